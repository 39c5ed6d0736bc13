// The functions that take multiples of a step, remainders and whole quotients, against models of
// their own. Everyday amounts and steps with at most four decimals are whole numbers of
// ten-thousandths, whose floors, ceilings, halves and remainders are exact in 64-bit integers;
// numbers and steps of any size and distance are whole numbers of the lower one's unit, of as
// many digits as they take. And the functions that round at a number of digits, at any places.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "exports/decimal_model.h"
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
    std::u16string expected;  // empty where the calculation error is
};

constexpr int kCalculationError = 19;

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

// Many checks go into one formula, each a comparison that gives TRUE or FALSE; a check that
// expects the calculation error is a formula of its own.
struct Tally {
    std::map<std::string, int> checked;
    std::map<std::string, int> wrong;
    std::vector<std::string> examples;

    void Run(const Amount& x, std::int64_t step) { Run(ChecksOf(x, step)); }

    void Run(const std::vector<Check>& checks) {
        std::u16string formula;
        std::vector<const Check*> compared;
        for (const Check& check : checks) {
            ++checked[check.function];
            if (check.expected.empty()) {
                if (Evaluate(check.call.c_str()).code != kCalculationError) Wrong(check);
                continue;
            }
            formula += (formula.empty() ? u"" : u"&") + SameDouble(check.call, check.expected);
            compared.push_back(&check);
        }
        if (compared.empty()) return;
        const Answer answer = Evaluate(formula.c_str());
        if (answer.code != 0) {
            // One error hides the others' answers.
            for (const Check* check : compared) {
                if (Evaluate(SameDouble(check->call, check->expected).c_str()) != u"TRUE") {
                    Wrong(*check);
                }
            }
            return;
        }
        const std::u16string text = answer.text.value_or(u"");
        std::u16string_view rest = text;
        for (const Check* check : compared) {
            const bool right = rest.starts_with(u"TRUE");
            rest.remove_prefix(std::min(rest.size(), std::size_t{right ? 4u : 5u}));
            if (!right) Wrong(*check);
        }
    }

    void Wrong(const Check& check) {
        if (++wrong[check.function] > 3) return;
        const std::u16string expected = check.expected.empty() ? u"an error" : check.expected;
        const Answer off = Evaluate(check.call.c_str());
        examples.push_back(Narrow(check.call) + " is not " + Narrow(expected) + " but " +
                           Narrow(off.text.value_or(u"an error")));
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

// A whole number of any size as its decimal digits, with the little arithmetic that the model of
// far-apart numbers and steps asks for.
class BigWhole {
public:
    // digits × 10^zeros
    explicit BigWhole(std::string digits, std::size_t zeros = 0) : digits_(std::move(digits)) {
        digits_.append(zeros, '0');
        Trim();
    }

    const std::string& digits() const { return digits_; }
    bool IsZero() const { return digits_ == "0"; }

    friend bool operator<(const BigWhole& a, const BigWhole& b) {
        return a.digits_.size() != b.digits_.size() ? a.digits_.size() < b.digits_.size()
                                                    : a.digits_ < b.digits_;
    }

    BigWhole Plus(const BigWhole& other) const {
        std::string sum;
        int carry = 0;
        for (std::size_t i = 0; i < std::max(digits_.size(), other.digits_.size()) || carry; ++i) {
            carry += DigitFromTheEnd(i) + other.DigitFromTheEnd(i);
            sum.insert(sum.begin(), static_cast<char>('0' + carry % 10));
            carry /= 10;
        }
        return BigWhole(sum);
    }

    // For a smaller or equal other.
    BigWhole Minus(const BigWhole& other) const {
        std::string difference;
        int borrow = 0;
        for (std::size_t i = 0; i < digits_.size(); ++i) {
            int digit = DigitFromTheEnd(i) - other.DigitFromTheEnd(i) - borrow;
            borrow = digit < 0 ? 1 : 0;
            difference.insert(difference.begin(), static_cast<char>('0' + digit + 10 * borrow));
        }
        return BigWhole(difference);
    }

    // The quotient and the rest, for a divisor below 10^18.
    std::pair<BigWhole, BigWhole> DividedBy(std::uint64_t divisor) const {
        std::string quotient;
        std::uint64_t rest = 0;
        for (const char digit : digits_) {
            rest = rest * 10 + static_cast<std::uint64_t>(digit - '0');
            quotient += static_cast<char>('0' + rest / divisor);
            rest %= divisor;
        }
        return {BigWhole(quotient), BigWhole(std::to_string(rest))};
    }

private:
    int DigitFromTheEnd(std::size_t i) const {
        return i < digits_.size() ? digits_[digits_.size() - 1 - i] - '0' : 0;
    }

    void Trim() {
        const std::size_t first = digits_.find_first_not_of('0');
        digits_ = first == std::string::npos ? "0" : digits_.substr(first);
    }

    std::string digits_;
};

// A double and the decimal that it stands for.
struct Exact {
    std::u16string text;
    bool negative;
    std::uint64_t digits;
    int position;  // of the last digit
};

std::optional<Exact> ExactOf(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const Decimal stands = StandsFor(std::abs(value), std::numeric_limits<int>::min() / 2);
    return Exact{ShortestText(value), std::signbit(value), stands.digits, stands.scale};
}

// The text of the double nearest to digits × 10^position, with its sign, or nothing where that
// lies beyond the range of doubles.
std::u16string NearestText(bool negative, const BigWhole& whole, int position) {
    const std::string text = whole.digits() + "e" + std::to_string(position);
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) {
        if (static_cast<int>(whole.digits().size()) + position > 0) return u"";
        value = 0;
    }
    return ShortestText(negative ? -value : value);
}

// What each function must give for x and step, where it gives a number or the calculation error:
// |x| = quotient × |step| + rest, all of them whole numbers of the unit 10^unit.
std::vector<Check> ExactChecksOf(const Exact& x, const Exact& step) {
    const int unit = x.digits == 0 ? step.position : std::min(x.position, step.position);
    const BigWhole number(std::to_string(x.digits), static_cast<std::size_t>(x.position - unit));
    const BigWhole divisor(std::to_string(step.digits),
                           static_cast<std::size_t>(step.position - unit));
    BigWhole quotient("0");
    BigWhole rest = number;
    if (!(number < divisor)) {
        // The divisor is the step's own digits, or the number's is no longer than they are.
        const std::uint64_t small = std::stoull(divisor.digits());
        std::tie(quotient, rest) = number.DividedBy(small);
    }
    const BigWhole down = number.Minus(rest);
    const bool fraction = !rest.IsZero();
    const BigWhole up = fraction ? down.Plus(divisor) : down;
    const bool half = fraction && !(rest.Plus(rest) < divisor);

    const std::u16string arguments = u"(" + x.text + u"," + step.text + u")";
    std::vector<Check> checks;
    const auto add = [&](const char* function, bool negative, const BigWhole& magnitude,
                         int position) {
        checks.push_back(
            {function, Widen(function) + arguments, NearestText(negative, magnitude, position)});
    };
    const bool xNegative = x.negative && x.digits != 0;
    const bool xPositive = !x.negative && x.digits != 0;
    const bool signsDiffer = xNegative != step.negative;
    if (!signsDiffer || (x.digits == 0 && !step.negative)) {
        add("FLOOR", xNegative, down, unit);
        add("CEILING", xNegative, up, unit);
        add("MROUND", xNegative, half ? up : down, unit);
    }
    add("ISO.CEILING", xNegative, xNegative ? down : up, unit);
    if (!(xPositive && step.negative)) {
        add("ECMA.CEILING", xNegative, xNegative && !step.negative ? down : up, unit);
    }
    add("MOD", step.negative, signsDiffer && fraction ? divisor.Minus(rest) : rest, unit);
    add("QUOTIENT", signsDiffer, quotient, 0);
    return checks;
}

class FarGenerator {
public:
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
    }

    // count random digits, the first of them not 0
    std::string RandomDigits(std::int64_t count) {
        std::string digits(1, static_cast<char>('0' + Between(1, 9)));
        while (static_cast<std::int64_t>(digits.size()) < count) {
            digits += static_cast<char>('0' + Between(0, 9));
        }
        return digits;
    }

    // Few digits mostly, or as many as a double has.
    std::string Significant() {
        return RandomDigits(Between(0, 3) == 0 ? Between(15, 17) : Between(1, 6));
    }

    std::optional<Exact> Read(const std::string& digits, std::int64_t position) {
        const std::string text =
            (Between(0, 1) == 0 ? "-" : "") + digits + "e" + std::to_string(position);
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return ExactOf(value);
    }

    // A whole amount up to 10^22, mostly beyond 10^15.
    std::optional<Exact> WholeAmount() {
        return Read(RandomDigits(Between(0, 4) == 0 ? Between(1, 15) : Between(16, 22)), 0);
    }

    // The steps of everyday tables.
    std::optional<Exact> EverydayStep() {
        static constexpr const char* kSteps[] = {"3",   "7",    "9",   "11",   "12",   "60",
                                                 "365", "1000", "0.3", "0.07", "0.05", "0.25"};
        double value = 0;
        const std::string text = kSteps[Between(0, std::size(kSteps) - 1)];
        std::from_chars(text.data(), text.data() + text.size(), value);
        return ExactOf(Between(0, 1) == 0 ? value : -value);
    }

    // Any magnitude of doubles, and a step whose last digit lies a random distance below or above
    // the number's, or near 21 places off in either direction, but not below 1E-300.
    std::optional<std::pair<Exact, Exact>> FarApart() {
        const std::string digits = Significant();
        const std::int64_t position = Between(-300, 308 - static_cast<std::int64_t>(digits.size()));
        const std::optional<Exact> x = Read(digits, position);
        const std::string stepDigits = Significant();
        const std::int64_t lowest = -300 - static_cast<std::int64_t>(stepDigits.size());
        const std::int64_t highest = 308 - static_cast<std::int64_t>(stepDigits.size());
        const std::int64_t kind = Between(0, 2);
        const std::int64_t apart = kind == 0   ? Between(19, 23) * (Between(0, 1) == 0 ? 1 : -1)
                                   : kind == 1 ? Between(-40, 40)
                                               : Between(lowest - highest, highest - lowest);
        const std::int64_t stepPosition = std::clamp(position - apart, lowest, highest);
        const std::optional<Exact> step = Read(stepDigits, stepPosition);
        if (!x || !step || step->digits == 0) return std::nullopt;
        return std::pair{*x, *step};
    }

    // x a whole multiple of the step near 2^53, or one and a half more, and the step.
    std::optional<std::pair<Exact, Exact>> NearTwoTo53() {
        const std::uint64_t step = static_cast<std::uint64_t>(Between(1, 999));
        const std::uint64_t times =
            (std::uint64_t{1} << 53) + static_cast<std::uint64_t>(Between(-3, 3));
        const bool half = Between(0, 1) == 0;
        const std::int64_t position = Between(-200, 200);
        // (times + 1/2) × step is (2 × times + 1) × step × 5 tenths.
        const UInt128 multiple = half ? UInt128{2 * times + 1} * step * 5 : UInt128{times} * step;
        const std::optional<Exact> x =
            Read(Narrow(Digits(multiple)), half ? position - 1 : position);
        const std::optional<Exact> divisor = Read(std::to_string(step), position);
        if (!x || !divisor) return std::nullopt;
        return std::pair{*x, *divisor};
    }

private:
    std::mt19937_64 random_{24};
};

// Whole amounts up to 10^22 and magnitudes anywhere in the range of doubles, by steps down to
// 1E-300, against exact whole numbers: MOD exact and of the step's sign, the others the doubles
// nearest to the exact multiples and quotients.
TEST(StepProperty, MultiplesAndRemaindersAreExactAtAnyDistance) {
    FarGenerator generate;
    Tally tally;
    int pairs = 0;
    for (int sample = 0; sample < 1500; ++sample) {
        const std::optional<Exact> amount = generate.WholeAmount();
        const std::optional<Exact> step = generate.EverydayStep();
        if (amount && step && sample % 3 == 0) {
            tally.Run(ExactChecksOf(*amount, *step));
            ++pairs;
        }
        if (const auto apart = generate.FarApart()) {
            tally.Run(ExactChecksOf(apart->first, apart->second));
            ++pairs;
        }
        if (sample % 3 != 1) continue;
        if (const auto close = generate.NearTwoTo53()) {
            tally.Run(ExactChecksOf(close->first, close->second));
            ++pairs;
        }
    }
    EXPECT_GT(pairs, 2000);
    EXPECT_EQ(tally.wrong, (std::map<std::string, int>{}))
        << ::testing::PrintToString(tally.checked);
    EXPECT_EQ(tally.examples, std::vector<std::string>{});
}

// ROUND, ROUNDUP and ROUNDDOWN round the same decimal, at any places.
TEST(StepProperty, RoundingAtAnyPlacesRoundsTheDecimal) {
    std::mt19937_64 random(121);
    const auto between = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    Tally tally;
    for (int sample = 0; sample < 1500; ++sample) {
        // Typed digits anywhere, a few units in the last place off them, or a subnormal.
        const std::int64_t kind = between(0, 3);
        const std::string digits =
            Narrow(Digits(static_cast<UInt128>(between(1, 9)) *
                              static_cast<UInt128>(std::pow(10.0, 16)) +
                          static_cast<UInt128>(between(0, 9999999999999999))))
                .substr(0, static_cast<std::size_t>(between(1, 17)));
        const std::string text = digits + "e" + std::to_string(between(-323, 292));
        double x = 0;
        std::from_chars(text.data(), text.data() + text.size(), x);
        if (kind == 1) {
            for (std::int64_t steps = between(1, 6); steps-- > 0;) {
                x = std::nextafter(x, between(0, 1) == 0 ? 0.0 : HUGE_VAL);
            }
        } else if (kind == 2) {
            x = std::ldexp(static_cast<double>(between(1, std::int64_t{1} << 52)), -1074);
        }
        if (between(0, 1) == 0) x = -x;
        const Decimal shortest = Shortest(std::abs(x));
        const int first = static_cast<int>(Digits(shortest.digits).size()) - 1 + shortest.scale;
        // Anywhere from -310 to 330, and at the number's own digits, the last of them included.
        const int placesToTry[] = {static_cast<int>(between(-310, 330)),
                                   static_cast<int>(between(-310, 330)),
                                   -first + static_cast<int>(between(-1, 17)), -shortest.scale - 1};
        std::vector<Check> checks;
        for (const int places : placesToTry) {
            const std::u16string call = u"(" + ShortestText(x) + u"," + ShortestText(places) + u")";
            const Decimal stands = StandsFor(std::abs(x), places);
            for (const auto& [function, rounding] :
                 {std::pair{"ROUND", Rounding::HalfAway}, std::pair{"ROUNDUP", Rounding::Up},
                  std::pair{"ROUNDDOWN", Rounding::Down}}) {
                const double rounded = RoundedAt(stands, places, rounding).Value();
                checks.push_back(
                    {function, Widen(function) + call,
                     std::isinf(rounded) ? u"" : ShortestText(std::copysign(rounded, x))});
            }
        }
        tally.Run(checks);
    }
    EXPECT_EQ(tally.wrong, (std::map<std::string, int>{}))
        << ::testing::PrintToString(tally.checked);
    EXPECT_EQ(tally.examples, std::vector<std::string>{});
}

}  // namespace
}  // namespace Testing
