// Numbers taken as the decimals that they stand for: whole numbers, comparisons and differences;
// and rounding that is the same on every system.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

// Any error value, or a number that is not finite.
constexpr int kError = 19;

// The expected answer is either the text that the cell shows, TRUE and FALSE included, or kError,
// so one table can mix values and errors.
struct Case {
    const char16_t* formula;
    Answer expected;
};

// The format goes to each Evaluate call, and its null default is what all but the time cases use.
// A mismatch does not stop the loop, so the rest of the table still runs, and the formula is
// printed because every case fails at the same place in the source.
void ExpectResults(const std::vector<Case>& cases, const char16_t* format = nullptr) {
    for (const auto& [formula, expected] : cases) {
        EXPECT_EQ(Evaluate(formula, {}, format), expected) << Narrow(formula);
    }
}

// 0.3 / 0.1 is 2.9999999999999996, 4.35 * 100 is 434.99999999999994 and 0.7 * 3 * 10 is
// 20.999999999999996, but their cells show 3, 435 and 21.
TEST(WholeNumbers, AreThoseThatTheNumbersStandFor) {
    // Plain cutting would miss in both directions. 0.1*3*10*2/3 is 2.0000000000000004 as a double,
    // which EVEN would take up to 4, while ISEVEN(0.3/0.1) would see 2 and answer TRUE.
    // RANDBETWEEN can be tested because equal bounds leave one possible result; its error case has
    // the bounds 3.5 and 3.6, with no whole number between them.
    ExpectResults({
        {u"INT(0.3/0.1)", u"3"},
        {u"INT(-0.3/0.1)", u"-3"},
        {u"INT(4.35*100)", u"435"},
        {u"INT(-4.35*100)", u"-435"},
        {u"INT(0.7*3*10)", u"21"},
        {u"INT(-0.7*3*10)", u"-21"},
        {u"EVEN(0.1*3*10*2/3)", u"2"},
        {u"EVEN(-0.1*3*10*2/3)", u"-2"},
        {u"ODD(0.1*3*10-2)", u"1"},
        {u"ODD(2-0.1*3*10)", u"-1"},
        {u"ISODD(0.3/0.1)", u"TRUE"},
        {u"ISODD(-0.3/0.1)", u"TRUE"},
        {u"ISEVEN(0.3/0.1)", u"FALSE"},
        {u"FACT(0.3/0.1)", u"6"},
        {u"FACTDOUBLE(0.3/0.1)", u"3"},
        {u"COMBIN(0.3/0.1*2,2)", u"15"},
        {u"COMBIN(6,0.3/0.1)", u"20"},
        {u"GCD(0.3/0.1*4,6)", u"6"},
        {u"LCM(0.3/0.1,2)", u"6"},
        {u"MULTINOMIAL(0.3/0.1,1)", u"4"},
        {u"MULTINOMIAL(1,0.3/0.1)", u"4"},
        {u"ROUND(1.23456,0.3/0.1)", u"1.235"},
        {u"ROUND(-1.23456,0.3/0.1)", u"-1.235"},
        {u"ROUND(1499,-0.3/0.1)", u"1000"},
        {u"ROUNDDOWN(1.23456,0.3/0.1)", u"1.234"},
        {u"ROUNDUP(-1.23456,0.3/0.1)", u"-1.235"},
        {u"TRUNC(-1.23456,0.3/0.1)", u"-1.234"},
        {u"CHOOSE(0.3/0.1,1,2,3)", u"3"},
        {u"ADDRESS(0.3/0.1,0.3/0.1)", u"$C$3"},
        {u"ADDRESS(1,1,0.3/0.1)", u"$A1"},
        {u"RANDBETWEEN(0.3/0.1,0.3/0.1)", u"3"},
        {u"RANDBETWEEN(-0.3/0.1,-0.3/0.1)", u"-3"},
        {u"POWER(-8,0.3/0.1)", u"-512"},
        {u"POWER(-8,-0.3/0.1)", u"-0.001953125"},
        {u"(-8)^(0.3/0.1)", u"-512"},
        // A number that stands for no whole number is cut as a double.
        {u"INT(2.99999999999999)", u"2"},
        {u"INT(-2.99999999999999)", u"-3"},
        {u"INT(-2.5)", u"-3"},
        {u"EVEN(2.0000000000001)", u"4"},
        {u"ODD(-1.0000000000001)", u"-3"},
        {u"ISODD(2.99999999999999)", u"FALSE"},
        {u"FACT(3.99999999999999)", u"6"},
        {u"CHOOSE(2.99999999999999,1,2,3)", u"2"},
        {u"ROUND(1.23456,2.99999999999999)", u"1.23"},
        // Ranges and errors stay.
        {u"FACT(-0.3/0.1)", kError},
        {u"POWER(-8,1/3)", kError},
        {u"(-8)^(1/3)", kError},
        {u"POWER(-8,2.5)", kError},
        {u"CHOOSE(0.3/0.1,1,2)", kError},
        {u"GCD(-0.3/0.1,6)", kError},
        {u"ADDRESS(0.3/0.1-3,1)", kError},
        {u"RANDBETWEEN(0.3/0.1+0.5,0.3/0.1+0.6)", kError},
    });
    // (-2)^3 + (-2)^4
    EXPECT_EQ(Evaluate(u"SERIESSUM(-2,0.3/0.1,1,R1C1:R2C1)", {u"1", u"1"}), u"8");
    // The exponent 2.5 stands for no whole number, and a negative base has no real power there, so
    // the result is an error rather than the sum for a cut exponent of 2.
    EXPECT_EQ(Evaluate(u"SERIESSUM(-2,2.5,1,R1C1:R2C1)", {u"1", u"1"}), kError);
}

// Several comparisons are joined with & into one text, read from left to right: TRUETRUEFALSE is
// three answers. The case 600000000000000.4 guards against comparing only 15 digits, as both sides
// would then read 600000000000000 and come out equal. 1E-320 guards against taking a tiny number
// for zero.
TEST(Comparisons, CompareTheDecimalsThatTheNumbersStandFor) {
    ExpectResults({
        {u"0.1+0.2=0.3", u"TRUE"},
        {u"SUM(0.1,0.2)=0.3", u"TRUE"},
        {u"1.1*3=3.3", u"TRUE"},
        {u"IF(0.1+0.2=0.3,1,2)", u"1"},
        {u"0.1*3>0.3", u"FALSE"},
        {u"0.1+0.2<>0.3", u"FALSE"},
        {u"(0.1*3<=0.3)&(0.1*3>=0.3)&(0.1*3<0.3)", u"TRUETRUEFALSE"},
        {u"-0.1-0.2=-0.3", u"TRUE"},
        {u"-1.1*3=-3.3", u"TRUE"},
        {u"-0.1*3<-0.3", u"FALSE"},
        {u"(-0.1*3>=-0.3)&(-0.1*3>-0.3)", u"TRUEFALSE"},
        {u"0.30000000000000004=0.3", u"TRUE"},
        {u"1.0000000000000002=1", u"TRUE"},
        {u"-1.0000000000000002=-1", u"TRUE"},
        {u"4.35*100=435", u"TRUE"},
        // Digits beyond the noise are a number's own.
        {u"0.1+0.2=0.30000000000001", u"FALSE"},
        {u"0.30000000000000004<0.30000000000001", u"TRUE"},
        {u"0.3<0.30000000000001", u"TRUE"},
        {u"-0.30000000000001<-(0.1+0.2)", u"TRUE"},
        {u"0.1+0.2>0.29999999999999", u"TRUE"},
        {u"600000000000000.4=600000000000000", u"FALSE"},
        {u"1E-320=0", u"FALSE"},
        {u"-0=0", u"TRUE"},
        // Kinds still never meet.
        {u"(0.1+0.2=\"0.3\")&(0.1+0.2<>\"0.3\")&(0.1+0.2<\"0.3\")", u"FALSETRUEFALSE"},
        {u"(TRUE=1)&(FALSE<TRUE)", u"FALSETRUE"},
        {u"(0.1+0.2=0.3)=TRUE", u"TRUE"},
    });
}

// Only a difference of numbers that compare equal becomes 0; any other keeps the result of the
// doubles. So 0.3-0.30000000000001 is -9.992007222e-15 and not -1e-14, and
// 0.1+0.2-0.30000000000001 differs from it by about 5.55e-17, the noise of the sum. Replacing the
// operands by their decimals before subtracting would make those two alike. Sums of opposite signs
// follow the same rule as subtraction.
TEST(Differences, OfNumbersThatCompareEqualAreZero) {
    ExpectResults({
        {u"0.1+0.2-0.3", u"0"},
        {u"SUM(0.1,0.2)-0.3", u"0"},
        {u"1.1*3-3.3", u"0"},
        {u"0.3-0.1-0.2", u"0"},
        {u"3.3-1.1*3", u"0"},
        {u"-0.1-0.2+0.3", u"0"},
        {u"0.3+(-0.1-0.2)", u"0"},
        {u"-(0.1+0.2)+0.3", u"0"},
        {u"0.3-0.30000000000001", u"-9.992007222e-15"},
        {u"0.30000000000001-0.3", u"9.992007222e-15"},
        {u"0.1+0.2-0.30000000000001", u"-9.93649607e-15"},
        {u"-0.3+0.30000000000001", u"9.992007222e-15"},
        {u"5-3+0.5", u"2.5"},
    });
}

// MinGW-w64's round takes 0.49999999999999994, the largest double below a half, to 1. ROUND
// rounds the decimal that a number stands for, and that of 0.49999999999999994 is the 0.5 that its
// cell shows, as 50 is that of 49.999999999999994: the same on every system.
TEST(Rounding, IsTheSameOnEverySystem) {
    // Halves go away from zero: 1-13-3 is 1, -1, 3 and -3 joined. 0.4999999999999 and
    // 49.9999999999 are too far below the half to stand for it, so both give 0.
    ExpectResults({
        {u"ROUND(0.49999999999999994,0)", u"1"},
        {u"ROUND(-0.49999999999999994,0)", u"-1"},
        {u"ROUND(49.999999999999994,-2)", u"100"},
        {u"ROUND(-49.999999999999994,-2)", u"-100"},
        {u"ROUND(0.4999999999999,0)&ROUND(49.9999999999,-2)", u"00"},
        {u"ROUND(0.5,0)&ROUND(-0.5,0)&ROUND(2.5,0)&ROUND(-2.5,0)", u"1-13-3"},
        {u"ROUND(50,-2)&ROUND(-50,-2)", u"100-100"},
    });
    // Times are fractions of a day, here multiplied by 86,400,000 to get milliseconds. Unlike
    // ROUND, the display keeps 0.49999999999999994 below the half. Adding 0.5 and cutting would
    // fail here, since that sum is already 1 in doubles.
    ExpectResults(
        {
            {u"5.787037037037036E-9", u"00:00:00.000"},  // 0.49999999999999994 ms
            {u"5.787037037037037E-9", u"00:00:00.001"},  // 0.5 ms
        },
        u"hh:mm:ss.000");
    // 0.49999999999999994 twips
    const Host::Document document =
        Import(Workbook{.sheet = "<sheetFormatPr defaultRowHeight='15'/>" +
                                 SheetData("<row ht='0.024999999999999998' customHeight='1'>" +
                                           TextCell("A1", "x") +
                                           "</row><row ht='0.025' "
                                           "customHeight='1'>" +
                                           TextCell("A2", "x") + "</row>")}
                   .Package())
            .Read();
    // An assertion that ends the test, because the next lines index both rows.
    ASSERT_EQ(document.rows.size(), 2);
    // A point is 20 twips. The first height rounds to 0 twips, and the row then has the default
    // height, 15 * 20 = 300.
    EXPECT_EQ(document.rows[0].at(0).layout.rowHeight, 300);
    // 0.025 * 20 is 0.5 twips, which rounds up to 1, so this row keeps a height of its own.
    EXPECT_EQ(document.rows[1].at(0).layout.rowHeight, 1);
}

// Typed decimals of up to six places, and arithmetic whose exact result is whole or equal to
// another typed decimal: the doubles are a few units in the last place off, the decimals not.
class DecimalArithmetic {
public:
    // Both bounds are included and low must not exceed high. Each call advances the shared
    // generator, so adding, removing or reordering calls changes all later samples.
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
    }

    // scaled / 10^places as it is typed.
    static std::u16string Text(std::int64_t scaled, int places) {
        // The number must not be negative, since a minus sign would be counted as a digit. For 5
        // at 3 places, three zeros are put in front to give 0005, and the point goes in before the
        // last three digits: 0.005. Zeros at the end stay, so 1200 at 2 places is 12.00.
        std::string digits = std::to_string(scaled);
        if (places > 0) {
            // Signed, so that a number with more than enough digits gives a negative count, which
            // the maximum turns into no padding.
            const auto length = static_cast<std::ptrdiff_t>(digits.size());
            digits.insert(
                0, static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, places + 1 - length)), '0');
            digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
        }
        return {digits.begin(), digits.end()};
    }

    // The double nearest to the typed text, read without regard to the locale. It serves only to
    // count how often plain doubles miss, not to work out expected results.
    static double Value(const std::u16string& text) {
        const std::string narrow = Narrow(text);
        double value = 0;
        std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
        return value;
    }

private:
    // The fixed seed repeats the same samples on each run with a given standard library; the
    // distribution's results may differ between libraries.
    std::mt19937_64 random_{24};
};

std::u16string Widen(const std::string& text) { return {text.begin(), text.end()}; }

// Every amount is drawn as an integer scaled by 10^places, so the expected results come from exact
// integer arithmetic, and only the formulas see decimals.
TEST(DecimalArithmetic, WholeAndEqualResultsAgreeWithAnIntegerModel) {
    DecimalArithmetic generate;
    // How often the doubles miss the exact result, of each kind.
    std::map<std::string, int> noisy;
    // Failing formulas are gathered and compared with an empty list at the end, so one run shows
    // them all.
    std::vector<std::string> wrong;
    const auto check = [&](const std::u16string& formula, const std::u16string& expected) {
        if (Evaluate(formula.c_str()) != Answer(expected.c_str())) wrong.push_back(Narrow(formula));
    };
    for (int sample = 0; sample < 300; ++sample) {
        const int places = static_cast<int>(generate.Between(1, 6));
        std::int64_t scale = 1;
        // At most 10^6, so whole * scale and whole * steps stay below 10^12, far from overflow and
        // exact as doubles.
        for (int i = 0; i < places; ++i) scale *= 10;

        // Three amounts that add up to a whole number, and one that many times a step is whole.
        const std::int64_t whole = generate.Between(0, 999'999);
        // Each part is drawn from what the parts before it leave, so the third is never negative.
        // With 1 place and whole 7, the total is 70; 23 and 31 leave 16, which makes 2.3+3.1+1.6.
        const std::int64_t a = generate.Between(0, whole * scale);
        const std::int64_t b = generate.Between(0, whole * scale - a);
        const std::u16string x = DecimalArithmetic::Text(a, places);
        const std::u16string y = DecimalArithmetic::Text(b, places);
        const std::u16string z = DecimalArithmetic::Text(whole * scale - a - b, places);
        // Starts at 1 because the step is a divisor. With 1 place, 3 steps and whole 3, the
        // quotient is 0.9/0.3, exactly 3.
        const std::int64_t steps = generate.Between(1, 999'999);
        const std::u16string step = DecimalArithmetic::Text(steps, places);
        const std::u16string total = DecimalArithmetic::Text(whole * steps, places);
        const std::u16string n = Widen(std::to_string(whole));
        const std::u16string odd = whole % 2 != 0 ? u"TRUE" : u"FALSE";
        const std::u16string sum = u"(" + x + u"+" + y + u"+" + z + u")";
        const std::u16string quotient = u"(" + total + u"/" + step + u")";
        const std::u16string scaled = x + u"*1E" + Widen(std::to_string(places));
        const auto w = static_cast<double>(whole);
        // Adds 1 when the doubles miss, starting from the 0 that the map gives a new key. The
        // terms are added in the same order as in the formula.
        noisy["sums"] += DecimalArithmetic::Value(x) + DecimalArithmetic::Value(y) +
                             DecimalArithmetic::Value(z) !=
                         w;
        noisy["quotients"] += DecimalArithmetic::Value(total) / DecimalArithmetic::Value(step) != w;
        noisy["products"] +=
            DecimalArithmetic::Value(x) * static_cast<double>(scale) != static_cast<double>(a);
        // For whole 7 the expected text is 7-7TRUETRUE0. Zero is a case of its own because INT of
        // a negated zero shows 0, not -0.
        check(u"INT(" + sum + u")&INT(-" + sum + u")&ISODD(" + sum + u")&(" + sum + u"=" + n +
                  u")&(" + sum + u"-" + n + u")",
              n + (whole == 0 ? u"0" : u"-" + n) + odd + u"TRUE0");
        check(u"INT(" + quotient + u")&ISODD(-" + quotient + u")&(" + quotient + u"=" + n + u")",
              n + odd + u"TRUE");
        check(u"(INT(" + scaled + u")=" + Widen(std::to_string(a)) + u")&(" + scaled + u"=" +
                  Widen(std::to_string(a)) + u")",
              u"TRUETRUE");

        // Two amounts and their sum, and the amount one unit in the last place above it.
        const std::int64_t c = generate.Between(0, 499'999'999'999);
        const std::int64_t d = generate.Between(0, 499'999'999'999);
        const std::u16string left = DecimalArithmetic::Text(c, places);
        const std::u16string right = DecimalArithmetic::Text(d, places);
        const std::u16string exact = DecimalArithmetic::Text(c + d, places);
        const std::u16string above = DecimalArithmetic::Text(c + d + 1, places);
        noisy["pairs"] += DecimalArithmetic::Value(left) + DecimalArithmetic::Value(right) !=
                          DecimalArithmetic::Value(exact);
        const std::u16string added = u"(" + left + u"+" + right + u")";
        // Subtracts in both orders, since noise could survive in one only, and then checks that
        // the next typed amount stays strictly greater.
        check(u"(" + added + u"=" + exact + u")&(" + added + u"<>" + exact + u")&(" + added + u"-" +
                  exact + u")&(" + exact + u"-" + added + u")&(-" + added + u"=-" + exact + u")&(" +
                  added + u"<" + above + u")&(" + added + u"=" + above + u")&(" + added + u">=" +
                  above + u")",
              u"TRUEFALSE00TRUETRUEFALSEFALSE");
    }
    // Without enough noisy samples of each kind, the checks above could pass on plain double
    // arithmetic and prove nothing.
    for (const char* kind : {"sums", "quotients", "products", "pairs"}) {
        EXPECT_GT(noisy[kind], 10) << kind;
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace
}  // namespace Testing
