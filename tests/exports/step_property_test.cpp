// The functions that take multiples of a step, remainders and whole quotients, against a model of
// their own: amounts and steps with at most four decimals are whole numbers of ten-thousandths,
// and their floors, ceilings, halves and remainders are exact in 64-bit integers.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

constexpr std::int64_t kScale = 10'000;

std::u16string Widen(const std::string& text) { return {text.begin(), text.end()}; }

// The ten-thousandths as a decimal, with no trailing zeros: 123400 is 12.34.
std::u16string DecimalText(std::int64_t tenThousandths) {
    const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(tenThousandths));
    std::string text = (tenThousandths < 0 ? "-" : "") + std::to_string(magnitude / kScale);
    std::string fraction = std::to_string(kScale + magnitude % kScale).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return Widen(text);
}

std::int64_t FloorOf(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return a % b != 0 && (a < 0) != (b < 0) ? q - 1 : q;
}

std::int64_t CeilingOf(std::int64_t a, std::int64_t b) { return -FloorOf(-a, b); }

std::int64_t HalfAwayOf(std::int64_t a, std::int64_t b) {
    const std::int64_t whole = (2 * std::llabs(a) + std::llabs(b)) / (2 * std::llabs(b));
    return (a < 0) != (b < 0) ? -whole : whole;
}

bool SignsDiffer(std::int64_t x, std::int64_t step) {
    return (x < 0 && step >= 0) || (x >= 0 && step < 0);
}

// An amount as the formula writes it, and the ten-thousandths that it stands for.
struct Amount {
    std::u16string text;
    std::int64_t value;
};

struct Check {
    const char* function;
    std::u16string call;
    std::u16string expected;
};

// What each function must give for x and step, where it gives a number.
std::vector<Check> ChecksOf(const Amount& x, std::int64_t step) {
    const std::u16string arguments = u"(" + x.text + u"," + DecimalText(step) + u")";
    const std::int64_t a = x.value;
    std::vector<Check> checks;
    const auto add = [&](const char* function, std::int64_t expected, bool scaled = true) {
        checks.push_back({function, Widen(function) + arguments,
                          scaled ? DecimalText(expected) : Widen(std::to_string(expected))});
    };
    if (!SignsDiffer(a, step)) {
        add("FLOOR", FloorOf(a, step) * step);
        add("CEILING", CeilingOf(a, step) * step);
        add("MROUND", HalfAwayOf(a, step) * step);
    }
    add("ISO.CEILING", a == 0 ? 0 : CeilingOf(a, std::llabs(step)) * std::llabs(step));
    if (!(a > 0 && step < 0)) add("ECMA.CEILING", a == 0 ? 0 : CeilingOf(a, step) * step);
    add("MOD", a - step * FloorOf(a, step));
    add("QUOTIENT", a / step, /*scaled=*/false);
    return checks;
}

// The double that arithmetic leaves for a computed amount lies a few units in the last place off
// the decimal, where a cell shows the decimal itself.
bool ShowsAsItsDecimal(double computed, std::int64_t tenThousandths) {
    const std::string digits = std::to_string(tenThousandths) + "e-4";
    double exact = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), exact);
    double close = exact;
    for (int step = 0; step < 4 && close != computed; ++step) {
        close = std::nextafter(close, computed);
    }
    char shown[32];
    char* const end =
        std::to_chars(shown, std::end(shown), computed, std::chars_format::scientific, 14).ptr;
    double shownValue = 0;
    std::from_chars(shown, end, shownValue);
    return close == computed && shownValue == exact;
}

class Generator {
public:
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
    }

    std::int64_t Signed(std::int64_t magnitude) {
        return Between(0, 1) == 0 ? magnitude : -magnitude;
    }

    // Up to a million, with up to four decimals.
    std::int64_t TypedAmount() {
        const std::int64_t decimals = Between(0, 4);
        std::int64_t power = 1;
        for (std::int64_t i = decimals; i < 4; ++i) power *= 10;
        return Between(0, 1'000'000 * kScale / power) * power;
    }

    // Everyday steps, or any with up to four decimals, never 0.
    std::int64_t Step() {
        static constexpr std::int64_t kEveryday[] = {
            1,    10,   50,   100,    200,    250,     500,     1000,
            2000, 2500, 5000, 10'000, 50'000, 100'000, 250'000, 1'000'000};
        if (Between(0, 1) == 0) return kEveryday[Between(0, std::size(kEveryday) - 1)];
        const std::int64_t step = TypedAmount() / 100;
        return step == 0 ? 1 : step;
    }

    // A magnitude that is a whole multiple of the step, up to 100,000.
    std::int64_t Multiple(std::int64_t step) {
        return Between(0, 100'000 * kScale / std::llabs(step)) * std::llabs(step);
    }

    // 0.1*3, a hundred cents added up, and the like: products and sums of typed amounts.
    std::optional<Amount> Computed() {
        const int kind = static_cast<int>(Between(0, 3));
        if (kind == 0) {
            const std::int64_t cents = Between(1, 99);
            const std::int64_t count = Between(2, 100);
            std::u16string text = u"(" + DecimalText(cents * 100);
            double sum = static_cast<double>(cents) / 100;
            for (std::int64_t i = 1; i < count; ++i) {
                text += u"+" + DecimalText(cents * 100);
                sum += static_cast<double>(cents) / 100;
            }
            return Checked(text + u")", sum, cents * 100 * count);
        }
        const std::int64_t a = Signed(Between(1, 100'000) * Between(1, 10));
        const std::int64_t b = kind == 1 ? Between(2, 12) : Signed(TypedAmount() / 10);
        const double x = static_cast<double>(a) / kScale;
        const double y = kind == 1 ? static_cast<double>(b) : static_cast<double>(b) / kScale;
        const std::u16string bText = kind == 1 ? Widen(std::to_string(b)) : DecimalText(b);
        switch (kind) {
            case 1: return Checked(u"(" + DecimalText(a) + u"*" + bText + u")", x * y, a * b);
            case 2: return Checked(u"(" + DecimalText(a) + u"+" + bText + u")", x + y, a + b);
            default: return Checked(u"(" + DecimalText(a) + u"-" + bText + u")", x - y, a - b);
        }
    }

private:
    std::optional<Amount> Checked(std::u16string text, double computed, std::int64_t value) {
        if (!ShowsAsItsDecimal(computed, value)) return std::nullopt;
        return Amount{std::move(text), value};
    }

    std::mt19937_64 random_{19};
};

struct Tally {
    std::map<std::string, int> checked;
    std::map<std::string, int> wrong;
    std::vector<std::string> examples;

    void Run(const Amount& x, std::int64_t step) {
        const std::vector<Check> checks = ChecksOf(x, step);
        std::u16string formula;
        for (const Check& check : checks) {
            formula += (formula.empty() ? u"" : u"&") + SameDouble(check.call, check.expected);
        }
        const Answer answer = Evaluate(formula.c_str());
        const std::u16string text = answer.text.value_or(u"");
        std::u16string_view rest = text;
        for (const Check& check : checks) {
            ++checked[check.function];
            const bool right = answer.code == 0 && rest.starts_with(u"TRUE");
            rest.remove_prefix(std::min(rest.size(), std::size_t{right ? 4u : 5u}));
            if (right) continue;
            if (++wrong[check.function] <= 3) {
                const Answer off = Evaluate((check.call + u"-" + check.expected).c_str());
                examples.push_back(Narrow(check.call) + " is " + Narrow(check.expected) + " + " +
                                   Narrow(off.text.value_or(u"an error")));
            }
        }
    }
};

TEST(StepProperty, MultiplesAndRemaindersAreThoseOfTheDecimals) {
    Generator generate;
    Tally tally;
    int computed = 0;
    for (int sample = 0; sample < 1500; ++sample) {
        const std::int64_t step = generate.Signed(generate.Step());
        const std::int64_t multiple = generate.Multiple(step);
        std::vector<std::int64_t> magnitudes = {generate.TypedAmount(), multiple,
                                                multiple + generate.Signed(1)};
        if (step % 2 == 0) magnitudes.push_back(multiple + std::llabs(step) / 2);
        for (const std::int64_t magnitude : magnitudes) {
            // Mostly of the step's sign, where every function gives a number.
            const std::int64_t x =
                (generate.Between(0, 3) == 0) != (step < 0) ? -magnitude : magnitude;
            tally.Run({DecimalText(x), x}, step);
        }
        if (const std::optional<Amount> amount = generate.Computed()) {
            tally.Run(*amount, generate.Between(0, 1) == 0 ? step : generate.Step());
            ++computed;
        }
    }
    EXPECT_GT(computed, 1000);
    EXPECT_GT(tally.checked["MROUND"], 4000);
    EXPECT_EQ(tally.wrong, (std::map<std::string, int>{}))
        << ::testing::PrintToString(tally.checked);
    EXPECT_EQ(tally.examples, std::vector<std::string>{});
}

}  // namespace
}  // namespace Testing
