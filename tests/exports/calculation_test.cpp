/*
 * Runs formulas through Evaluate and checks the answer, which is either the text to show or an
 * error code. Tables of cases go through ExpectResults, which compares the shown text of at most
 * ten digits, or through ExpectExactly, which has the evaluator itself confirm that two doubles
 * are the same. Where a table cannot cover enough, the expected values are computed apart from the
 * evaluator, with a decimal model, 128-bit integers or a small big-number class, and compared over
 * many generated inputs. The random inputs use fixed seeds. The last tests cover the spread of
 * random results, the use of stack, and the formulas of a real workbook.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "exports/decimal_model.h"
#include "support/host_calls.h"
#include "support/host_system.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

// The answer is given as a string for a text to show or as a number for an error code. The texts
// are those of the cells that the formula reads, in the order in which it reads them.
struct Case {
    const char16_t* formula;
    Answer expected;
    std::vector<std::u16string> texts = {};
};

using Cases = std::vector<Case>;

// Up to here each whole number is a double of its own. Beyond it the doubles are at least 2 apart,
// so results can be asked to be exact only below it.
constexpr std::uint64_t kMaxExactWhole = std::uint64_t{1} << 53;

// Any error value but #REF!, an array, or a number that is not finite.
constexpr int kError = 19;

void ExpectResults(const Cases& cases) {
    for (const auto& [formula, expected, texts] : cases) {
        EXPECT_EQ(Evaluate(formula, texts), expected) << Narrow(formula);
    }
}

// Evaluation is from left to right at equal rank, also for powers, and a sign binds tighter than a
// power: 2^3^2 is 8^2 = 64, and -2^2 is (-2)^2 = 4.
TEST(Calculation, Operators) {
    // Of two failing operands the right one decides: 1/0+#REF! gives 18, #REF!+1/0 gives 19. Among
    // arguments #REF! wins even where it would not be used, as in the IF. Codes 8, 9 and 11 come
    // from unknown names, wrong numbers of arguments and broken syntax.
    ExpectResults({
        {u"10-4-3+2*3/4", u"4.5"},
        {u"2^3^2", u"64"},
        {u"-2^2", u"4"},
        {u"1+2&3*4", u"312"},
        {u"1<2=TRUE", u"TRUE"},
        {u"-(1+2)%%", u"-0.0003"},
        {u"-\"12\"", u"-12"},
        {u"+\"a\"", kError},
        {u"-TRUE&--TRUE&TRUE%", u"-1TRUE0.01"},
        {u"-0", u"0"},
        {u"TRUE+TRUE", u"2"},
        {u"TRUE^2", kError},
        {u"\"1\"+1", kError},
        {u"{1}+1", kError},
        {u"1/0", kError},
        {u"0^-1", kError},
        {u"{1,\"a\";TRUE,#N/A}&\"\"", u"{1,a;TRUE,#N/A}"},
        {u"-{2,3}", u"-2"},
        {u"\"\"", u""},
        {u"(\"b\"=\"B\")&(\"a\"<\"B\")&(\"_\"<\"A\")&(FALSE<TRUE)", u"TRUETRUETRUETRUE"},
        {u"(1<\"a\")&(1>\"a\")&(1=\"a\")&(1<=\"a\")&(1>=\"a\")&(1<>\"a\")",
         u"FALSEFALSEFALSETRUETRUETRUE"},
        {u"1/0+#REF!", 18},
        {u"#REF!+1/0", kError},
        {u"SUMIF(1,2)+#REF!", 18},
        {u"SUM(#REF!,1/0)", 18},
        {u"IF(TRUE,1,#REF!)", 18},
        {u"(1,2)", kError},
        {u"1:2", kError},
        {u"1 2", kError},
        {u"1 2+#REF!", kError},
        {u"", kError},
        {u"{1}", kError},
        {u"1e999", kError},
        {u"sum(1)", 8},
        {u"SUMIF(1,2)", 8},
        {u"Total", 8},
        {u"SIN(1,2)", 9},
        {u"1+", 11},
    });
}

TEST(Calculation, CellTexts) {
    // Cell texts are read as numbers where they look like one: "$1,234.50" plus "5%" is 1234.50 +
    // 0.05 = 1234.55. In sums other text and empty cells count as 0 and TRUE as 1, so abc, an
    // empty cell, TRUE and 1 make 2. Texts left over are ignored, while one too few gives 9, also
    // for a range of billions of cells.
    ExpectResults({
        {u"R1C1+R1C2", u"1234.55", {u"$1,234.50", u"5%", u"left over"}},
        {u"-R1C1%", u"-0.05", {u"--5"}},
        {u"R1C1", u"-5", {u"-$5"}},
        {u"-R1C1&R1C2", u"-abc-TRUE", {u"-abc", u"-TRUE"}},
        {u"R1C1+R1C2+R1C3+1", u"2", {u"abc", u"", u"TRUE"}},
        {u"R1C1:R2C3&\"\"", u"{1,2,3;x,TRUE,}", {u"1", u"2", u"3", u"x", u"TRUE", u""}},
        {u"-R1C1:R1C2", kError, {u"1", u"2"}},
        {u"R1C1+R1C2", 9, {u"1"}},
        {u"SUM(R1C1:R2000000000C9)", 9, {u"1"}},
        {u"SUM(R1C1:R1C11)", kError},
        {u"Data!R1C1", 8, {u"1"}},
    });
    EXPECT_EQ(Evaluate(u"SUM(BELOW)", {}, nullptr, {.rows = 0}), 21);
    // The three cells to the left add up to 1002.5, and the number format of the result then adds
    // the grouping, the second decimal and the sign.
    EXPECT_EQ(Evaluate(u"SUM(LEFT)", {u"1,000", u"2", u"0.5"}, u"#,##0.00 \"€\""), u"1,002.50 €");
}

// Numbers are shown with ten significant digits, and the equals sign does not look further either:
// PI()=3.141592654 is TRUE although pi goes on differently after the tenth digit. ATAN2 takes x
// before y, which is why ATAN2(-1,2) lies in the second quadrant.
const Cases kElementary = {
    {u"ABS(-2.5)", u"2.5"},
    {u"SIGN(-0.001)&SIGN(0)&SIGN(9)", u"-101"},
    {u"SQRT(\"4\")+SQRT(TRUE)", u"3"},
    {u"SQRTPI(2)", u"2.506628275"},
    {u"PI()=3.141592654", u"TRUE"},
    {u"EXP(1)", u"2.718281828"},
    {u"LN(10)", u"2.302585093"},
    {u"LOG(8,2)+LOG(100)", u"5"},
    {u"LOG10(0.001)", u"-3"},
    {u"POWER(-2,3)", u"-8"},
    {u"DEGREES(1)", u"57.29577951"},
    {u"RADIANS(90)", u"1.570796327"},
    {u"SIN(1)", u"0.8414709848"},
    {u"COS(1)", u"0.5403023059"},
    {u"TAN(1)", u"1.557407725"},
    {u"ASIN(0.5)", u"0.5235987756"},
    {u"ACOS(0.5)", u"1.047197551"},
    {u"ATAN(2)", u"1.107148718"},
    {u"ATAN2(-1,2)", u"2.034443936"},
    {u"SINH(1)", u"1.175201194"},
    {u"COSH(1)", u"1.543080635"},
    {u"TANH(1)", u"0.761594156"},
    {u"ASINH(1)", u"0.881373587"},
    {u"ACOSH(2)", u"1.316957897"},
    {u"ATANH(0.5)", u"0.5493061443"},
    {u"1/EXP(1000)", u"0"},
    // Inside ISNUMBER, an error stays one, but a number that is merely not finite would give TRUE.
    {u"ISNUMBER(SQRT(-1))", kError},
    {u"ISNUMBER(LN(0))", kError},
    {u"ISNUMBER(LOG(8,0))", kError},
    {u"ISNUMBER(ASIN(1.01))", kError},
    {u"ISNUMBER(ACOSH(0.5))", kError},
    {u"ISNUMBER(POWER(-8,1/3))", kError},
    {u"ISNUMBER(ATANH(1))", u"TRUE"},
    {u"POWER(0,0)", kError},
    {u"ATAN2(0,0)", kError},
    {u"SQRTPI(TRUE)", kError},
    {u"SQRT(\" 4\")", kError},
    {u"SIN({1})", kError},
    {u"LOG(10,)", kError},
};

// Several results are often joined by & to fit one case. In the line that expects 11.500 they are
// 1, 1.5, 0 and 0: places beyond the number's digits change nothing, and places far to the left of
// them leave zero. A fraction in the places is cut off, so 1.25 at 1.9 places is rounded at one
// and gives 1.3.
const Cases kRounding = {
    {u"ROUND(-2.5,0)", u"-3"},
    {u"ROUND(1234.5678,-2)-1200&ROUNDDOWN(1234,-2)-1200&ROUNDUP(3e10,-10)-3e10", u"000"},
    {u"ROUND(1234.5678,-2)", u"1200"},
    {u"ROUND(1.005,2)", u"1.01"},
    {u"ROUND(1.25,1.9)", u"1.3"},
    {u"ROUND(1,1e300)&ROUND(1.5,400)&ROUND(1.5,-400)&ROUND(-1.5,-400)", u"11.500"},
    {u"ROUND(1e300,10)=1e300", u"TRUE"},
    {u"ROUND(1.7e308,-308)", kError},
    {u"ROUNDUP(-3.2,0)", u"-4"},
    {u"ROUNDUP(0.1*3,1)&ROUNDUP(-0.1*3,1)&ROUNDUP(1.1,1)", u"0.3-0.31.1"},
    {u"ROUNDDOWN(0.7*3,1)&ROUNDDOWN(-0.7*3,1)", u"2.1-2.1"},
    {u"ROUNDDOWN(123456789,0)", u"123456789"},
    {u"ROUNDDOWN(4.35,2)", u"4.35"},
    {u"TRUNC(-8.9)&TRUNC(8.99,1)", u"-88.9"},
    // Digits beyond the fifteenth are kept, and only noise is taken away.
    {u"ROUNDDOWN(1234567890123.456,2)-1234567890123.45", u"0"},
    {u"TRUNC(123456789012345.6)-123456789012345", u"0"},
    {u"TRUNC(100000000000000.6)-100000000000000", u"0"},
    {u"TRUNC(-100000000000000.6)+100000000000000", u"0"},
    {u"ROUNDUP(100000000000000.4,0)-100000000000001", u"0"},
    {u"ROUNDDOWN(123456789.1234567,6)-123456789.123456", u"0"},
    {u"ROUNDUP(0.56+0.68+0.11+0.13,2)", u"1.48"},
    // A scale that overflows leaves nothing to take away.
    {u"ROUNDDOWN(1.5,400)&ROUNDUP(0,1e300)&TRUNC(-2.5,1e300)", u"1.50-2.5"},
    {u"TRUNC(1e300,10)", u"1e+300"},
    {u"ROUNDDOWN(5,-400)&ROUNDUP(0,-400)&ROUNDUP(1e308,-308)", u"001e+308"},
    {u"ROUNDUP(5,-400)", kError},
    {u"ROUNDUP(1,FLOOR(2,0))", kError},
    {u"INT(-2.5)", u"-3"},
    {u"INT(5000000000.5)", u"5000000000"},
    {u"EVEN(0.1)&EVEN(-1)&EVEN(0)", u"2-20"},
    {u"ODD(2)&ODD(-2.5)&ODD(0)", u"3-31"},
    {u"CEILING(2.5,1)&CEILING(-2.5,-1)", u"3-3"},
    {u"CEILING(-2.5,1)", kError},
    {u"FLOOR(2.5,1)&FLOOR(-2.5,-1)", u"2-2"},
    {u"FLOOR(2,0)", kError},
    {u"CEILING(1.7E308,1E308)", kError},
    {u"MROUND(1.7E308,1E308)", kError},
    {u"MROUND(10,3)&MROUND(-10,-3)&MROUND(7.5,5)&MROUND(-8,-3)&MROUND(5,0)", u"9-910-90"},
    {u"MROUND(5,-2)", kError},
    {u"MROUND(-5,0)", kError},
    {u"MROUND(TRUE,1)", kError},
    {u"MROUND(-0,0)&ECMA.CEILING(0,-1)&ISO.CEILING(0,-5)", u"000"},
    {u"CEILING(0,0)", kError},
    {u"ISO.CEILING(-2.5)&ISO.CEILING(2.5,-1)&ISO.CEILING(5,0)", u"-230"},
    {u"ECMA.CEILING(-2.5,1)&ECMA.CEILING(-2.5,-1)", u"-2-3"},
    {u"ECMA.CEILING(2.5,-1)", kError},
};

// MOD takes the sign of the divisor, so "1-11.5" is 1, -1 and 1.5. GCD, LCM and the counting
// functions cut off fractions: GCD(0,12.7,18) is that of 12 and 18. MULTINOMIAL(169,2) is
// 171!/(169!·2!) = 171·170/2 = 14535, a small result although 171! exceeds the range of doubles.
const Cases kInteger = {
    {u"MOD(-5,3)&MOD(5,-3)&MOD(5.5,2)", u"1-11.5"},
    {u"MOD(5,3)&MOD(-5,-3)&MOD(6,3)&MOD(TRUE,2)", u"2-201"},
    {u"MOD(5,0)", kError},
    {u"QUOTIENT(-7,2)&QUOTIENT(-7,-2)", u"-33"},
    {u"QUOTIENT(7,0)", kError},
    {u"QUOTIENT(TRUE,1)", kError},
    {u"QUOTIENT(1e10,2)", u"5000000000"},
    {u"GCD(0,12.7,18)", u"6"},
    {u"GCD(2^53,3*2^32)", u"4294967296"},
    {u"GCD(2^54,2)", kError},
    {u"GCD(-4,2)", kError},
    {u"GCD({4})", kError},
    {u"LCM(4,6)&LCM(3,0)", u"120"},
    {u"LCM(65536,65537)", u"4295032832"},
    {u"LCM(2^52,3)", kError},
    {u"LCM(0,0)", kError},
    {u"FACT(3.9)&FACT(0)", u"61"},
    {u"FACT(170)", u"7.257415615e+306"},
    {u"FACT(1e300)", kError},
    {u"FACT(-1)", kError},
    {u"FACTDOUBLE(7)&FACTDOUBLE(6)&FACTDOUBLE(0)", u"105481"},
    {u"FACTDOUBLE(1e300)", kError},
    {u"COMBIN(5,2.5)", u"10"},
    // Below 2^53 the result is exact, where a running product in doubles is one off.
    {u"COMBIN(58,23)-8799226775309880", u"0"},
    {u"COMBIN(58,35)-8799226775309880", u"0"},
    {u"COMBIN(116,12)-6878045467021470", u"0"},
    {u"COMBIN(56,23)-3167295784216200", u"0"},
    {u"COMBIN(4045,5)-9001965160097559", u"0"},
    {u"COMBIN(2^63,1)=2^63", u"TRUE"},
    {u"COMBIN(1e300,1)&COMBIN(1e300,1e300)", u"1e+3001"},
    {u"COMBIN(200,2)", u"19900"},
    {u"COMBIN(1029,514)", u"1.429820686e+308"},
    {u"COMBIN(1e18,5e17)", kError},
    {u"COMBIN(2,3)", kError},
    {u"MULTINOMIAL(2.9,{3,4})", u"1260"},
    {u"MULTINOMIAL(0,0)&MULTINOMIAL(7)", u"11"},
    // Each factorial alone would be infinite.
    {u"MULTINOMIAL(169,2)&MULTINOMIAL(1,170)", u"14535171"},
    {u"MULTINOMIAL(100,71)", u"1.563547452e+49"},
    {u"MULTINOMIAL(30,40,50,60)", u"3.667892172e+102"},
    {u"MULTINOMIAL(2147483647,2)=2305843010287435776", u"TRUE"},
    {u"MULTINOMIAL(1E300,1)", u"1e+300"},
    {u"MULTINOMIAL(1E300,1E300)", kError},
    {u"MULTINOMIAL(1E308*10)", kError},
    {u"MULTINOMIAL(2,\"3\")", kError},
    {u"SERIESSUM(2,1,1,R1C1:R3C1)", u"26", {u"1", u"", u"3"}},
    {u"SERIESSUM(2,1,1,{1,2,3})", kError},
};

// One number, one text, one empty cell and one logical value, for the four cells above the
// formula. SUM takes only the 4, COUNTA counts three of them, and COUNTBLANK one.
const std::vector<std::u16string> kMixed = {u"4", u"x", u"", u"TRUE"};

// Text and logical values count when given directly, but not inside an array: the first case is 1
// + 2 + 1 + 10 = 14, without the "20", TRUE and #N/A of the array. In the case of the seven
// averages the factor 2^52 makes the last bit visible: 4 - 2^-51 times 2^52 is 2^54 - 2.
const Cases kAggregate = {
    {u"SUM(1,\"2\",TRUE,,\"x\",{10,\"20\",TRUE,#N/A})", u"14"},
    {u"SUM(ABOVE)", u"4", kMixed},
    {u"SUM()", 9},
    {u"PRODUCT(\"x\",2,{\"3\",TRUE})&PRODUCT(\"x\")", u"60"},
    {u"MIN({\"a\",5,7})&MIN(\"a\",5)&MINA(3,TRUE)", u"501"},
    {u"MAX(-3,-2)&MAXA({-1,TRUE})&MAX({\"a\"})", u"-2-10"},
    {u"COUNT(1,\"2\",TRUE,\"x\",,{1,TRUE})", u"4"},
    {u"COUNT(R1C1)", u"0", {u"TRUE"}},
    {u"COUNTA(ABOVE)", u"3", kMixed},
    {u"COUNTA(1,\"\",,{#N/A})", u"2"},
    {u"AVERAGE(2,\"x\",\"\",{4,\"y\"})", u"2"},
    {u"AVERAGE(1,2,3,4,5,6,7)*2^52-2^54", u"-2"},  // 4 less a unit in the last place
    {u"AVERAGE()", kError},
    {u"SUMSQ(3,{4,\"5\"})", u"25"},
    {u"SUMSQ(3,TRUE)", kError},
    {u"SUMX2MY2({2,3},{1;1})", u"11"},
    {u"SUMX2PY2({2,3,\"a\"},{1,1,1})", u"15"},
    {u"SUMXMY2({2,3},{1,1})", u"5"},
    {u"SUMXMY2({1,2},{1})", kError},
    {u"SUMXMY2(2,3)", kError},
    {u"SUMXMY2({\"a\"},{1})", kError},
};

// A cell that is referred to directly counts as text even if it looks like a number. TYPE thus
// gives 2 for "5%", and N gives 0 for it, while N(R1C2+1) is 8 because the addition has turned the
// 7 into a number. An empty cell is FALSE beside other values, but an error when OR has nothing
// else.
const Cases kLogical = {
    {u"IF(TRUE(),1,2)&IF(FALSE(),1,2)&IF(FALSE,1)&IF(TRUE,)", u"12FALSE0"},
    {u"IF(1,2,3)", kError},
    {u"NA(1)", kError},
    {u"AND(TRUE,1,,2)&AND({1,0})&AND(TRUE,R1C1)", u"TRUEFALSEFALSE", {u""}},
    {u"AND(FALSE,\"a\")", kError},
    {u"OR({FALSE,\"a\",1})&OR(FALSE,R1C1)", u"TRUEFALSE", {u""}},
    {u"OR(R1C1)", kError, {u""}},
    {u"NOT(0)&NOT(TRUE)", u"TRUEFALSE"},
    {u"NOT(\"a\")", kError},
    {u"ISBLANK(R1C1)&ISTEXT(R1C1)&ISNONTEXT(R1C1)", u"TRUEFALSETRUE", {u"", u"", u""}},
    {u"ISBLANK(0)&ISTEXT(\"a\")&ISNONTEXT(\"a\")", u"FALSETRUEFALSE"},
    {u"ISNUMBER(ABOVE)&ISNUMBER(\"1\")", u"TRUEFALSE", kMixed},
    {u"ISLOGICAL(FALSE)&ISLOGICAL(1)", u"TRUEFALSE"},
    {u"ISREF(R1C1+1)&ISREF(1)", u"TRUEFALSE", {u"1"}},
    {u"ISEVEN(2.5)&ISODD(-3.9)&ISODD(2^40+1)&ISEVEN(1)", u"TRUETRUETRUEFALSE"},
    {u"ISODD(TRUE)", kError},
    {u"TYPE(1)&TYPE(\"a\")&TYPE(TRUE)&TYPE({1})&TYPE(R1C1)", u"124642", {u"5%"}},
    {u"N(TRUE)&N(\"1\")&N({1})&N(R1C1)&N(R1C2+1)", u"10008", {u"5%", u"7"}},
};

// Unless a case says otherwise the formula stands in row 5, column 4 of a table of ten by ten.
// That leaves 5 cells below, 6 to the right and 3 to the left, which is where the 14 empty texts
// come from.
const Cases kReference = {
    {u"ROW()&COLUMN()", u"54"},
    {u"ROW(R[-2]C:R[-1]C)&COLUMN(R1C99)", u"399", {u"", u"", u""}},
    {u"ROW(5)", 18},
    {u"COLUMN(ABOVE)", 18, kMixed},
    {u"ROW(R1C1,1)", 18, {u""}},
    {u"ROWS(BELOW)&COLUMNS(RIGHT)&ROWS(LEFT)", u"561", std::vector<std::u16string>(14)},
    {u"ROWS(R1C1)", kError, {u""}},
    {u"COLUMNS({1,2})", 8},
    {u"ADDRESS(2,28)&ADDRESS(2,3,2)&ADDRESS(2,3,3.9)&ADDRESS(2,3,,,\"S\")", u"$AB$2C$2$C2S!$C$2"},
    {u"ADDRESS(2,3,2,FALSE)&ADDRESS(2,3,3,FALSE)", u"R2C[3]R[2]C3"},
    {u"ADDRESS(1)", kError},
    {u"ADDRESS(2^31,1)", kError},
    {u"ADDRESS(2,3,5)", kError},
    {u"ADDRESS(2,3,1,1)", kError},
    {u"CHOOSE(2.9,10,20)&CHOOSE(TRUE,10)&CHOOSE(2,10,)&CHOOSE({1,2;2,1},7,8)", u"20100{7,8,8,7}"},
    {u"CHOOSE(3,10,20)", kError},
    {u"SUM(CHOOSE({1},{2}))", kError},
    {u"COUNTBLANK(ABOVE)", u"1", kMixed},
    {u"COUNTBLANK(\"\")", kError},
};

// Only properties that hold for any draw can be checked here. RANDBETWEEN(1.2,"2.9") is certain
// because 2 is the only whole number in the range, and comparing two pairs of RAND makes a chance
// match of both all but impossible.
const Cases kRandom = {
    {u"AND(RAND()>=0,RAND()<1,OR(RAND()<>RAND(),RAND()<>RAND()))", u"TRUE"},
    {u"RAND(1)", 9},
    {u"RANDBETWEEN(1.2,\"2.9\")", u"2"},
    {u"RANDBETWEEN(1.2,1.4)", kError},
    {u"RANDBETWEEN(3,1)", kError},
    {u"RANDBETWEEN(TRUE,3)", kError},
    {u"ABS(RANDBETWEEN(-1e308,1e308))<=1e308", u"TRUE"},
};

// Besides checking the tables, this collects each name that stands before an opening parenthesis
// in them and demands the same set from the filter. A function added to the filter needs a case in
// one of the tables and a new count below.
TEST(Calculation, EveryListedFunctionGivesKnownResults) {
    std::set<std::u16string> called;
    for (const Cases* family :
         {&kElementary, &kRounding, &kInteger, &kAggregate, &kLogical, &kReference, &kRandom}) {
        ExpectResults(*family);
        for (const Case& test : *family) {
            std::u16string word;
            for (const char16_t c : std::u16string_view(test.formula)) {
                if (c == u'(') called.insert(word);
                // Letters, digits and dots extend the word and anything else empties it, so
                // "1/EXP(" leaves EXP and "LOG10(" keeps its digits. A parenthesis that only
                // groups inserts an empty word, which is erased after the loop.
                word = (c >= u'A' && c <= u'Z') || c == u'.' || (c >= u'0' && c <= u'9') ? word + c
                                                                                         : u"";
            }
        }
    }
    called.erase(u"");
    EXPECT_EQ(called.size(), 85u);
    // The set is sorted and free of repeats, so the filter has to list its functions in the same
    // order and once each.
    EXPECT_EQ(TakeTextList(GetSupportedFormulaFunctions()),
              std::vector(called.begin(), called.end()));
}

using ExactCases = std::vector<std::pair<std::u16string, const char16_t*>>;

// Each result is compared exactly, which the shown ten digits would not do.
void ExpectExactly(const ExactCases& cases) {
    for (const auto& [formula, expected] : cases) {
        // The expected side becomes part of a formula. It may therefore be a formula itself, such
        // as 2^53, and a joined text needs its own quotes inside the string. On failure the
        // message shows the result as text.
        EXPECT_EQ(Evaluate(SameDouble(formula, expected).c_str()), u"TRUE")
            << Narrow(formula) << " is " << Evaluate((formula + u"&\"\"").c_str());
    }
}

// Added up in doubles, a hundred times 0.01 comes out slightly above 1, so that rounding up
// naively would give 2.
const std::u16string kHundredCents = u"0.01" + Repeat(u"+0.01", 99);

// The rule under test has two sides. 0.1*3 is 0.30000000000000004 in doubles and must count as
// 0.3, or ROUNDUP at one place would give 0.4. Digits that belong to the number must survive,
// though: 9.279999999999994 is too far from 9.28 to count as noise, and rounding it down at two
// places gives 9.27.
TEST(Calculation, RoundingAtDigitsTakesTheDecimalThatANumberStandsFor) {
    ExpectExactly({
        // Digits that were typed survive any scale.
        {u"TRUNC(4.4,15)", u"4.4"},
        {u"TRUNC(41.2,14)", u"41.2"},
        {u"ROUNDDOWN(146775.0000000001,12)", u"146775.0000000001"},
        {u"TRUNC(5763040489197309,12)", u"5763040489197309"},
        {u"TRUNC(5763040489197309,-1)", u"5763040489197300"},
        // A fraction of few bits is not taken for noise.
        {u"TRUNC(600000000000000.5)", u"600000000000000"},
        {u"TRUNC(500000000000000.6)", u"500000000000000"},
        {u"TRUNC(-500000000000000.6)", u"-500000000000000"},
        {u"ROUNDDOWN(60000000000000.05,1)", u"60000000000000"},
        {u"ROUNDDOWN(414888336559685.06,1)", u"414888336559685"},
        {u"ROUNDUP(100000000000000.4,0)", u"100000000000001"},
        {u"ROUNDDOWN(1234567890123.456,2)", u"1234567890123.45"},
        {u"ROUNDDOWN(123456789.1234567,6)", u"123456789.123456"},
        // Only three units in the last place off its 15 digits, but 10^14 or more.
        {u"ROUNDUP(600000000000000.4,0)", u"600000000000001"},
        // Nor is a number a few units off its first 15 digits, where they are all its own.
        {u"ROUNDUP(0.008521729999999995,17)", u"0.00852173"},
        {u"ROUNDDOWN(0.008521730000000005,17)", u"0.00852173"},
        // What arithmetic leaves behind is.
        {u"ROUNDDOWN(9.999999999999996,0)", u"10"},
        {u"ROUNDUP(0.1*3,1)", u"0.3"},
        {u"ROUNDDOWN(0.7*3,1)", u"2.1"},
        {u"ROUNDUP(" + kHundredCents + u",0)", u"1"},
        {u"ROUNDUP(0.56+0.68+0.11+0.13,2)", u"1.48"},
        {u"ROUNDDOWN(9.279999999999994,2)", u"9.27"},
        {u"ROUNDUP(-8.037000000000006,3)", u"-8.038"},
        {u"ROUNDUP(43.45300000000001,6)", u"43.453"},
        // No scale below one leaves noise behind.
        {u"TRUNC(4355920045,-9)", u"4000000000"},
        {u"ROUNDUP(15685.597,-9)", u"1000000000"},
        {u"ROUND(4355920045,-9)", u"4000000000"},
        {u"ROUND(851073545609,6)", u"851073545609"},
        // At the ends of the range of doubles.
        {u"ROUNDDOWN(1.5E-310,309)", u"0"},
        {u"ROUNDUP(1.5E-310,309)", u"1E-309"},
        {u"ROUNDDOWN(1.5,400)", u"1.5"},
        {u"ROUNDDOWN(1.5,-400)", u"0"},
        // ROUND rounds the decimal as the others do, half away from zero, at any places.
        {u"ROUND(1.5E-310,309)", u"0"},
        {u"ROUND(2.5E-309,309)", u"3E-309"},
        {u"ROUND(-2.5E-309,309)", u"-3E-309"},
        {u"ROUND(1.5E-310,310)", u"2E-310"},
        {u"ROUND(5E-324,323)", u"1E-323"},
        {u"ROUND(-1.2345678901234567E-300,310)", u"-1.2345678901E-300"},
        {u"ROUND(2.2250738585072014E-308,320)", u"2.225073858507E-308"},
        {u"ROUND(1.5E-310,311)", u"1.5E-310"},
        {u"ROUND(5E-324,324)", u"5E-324"},
    });
}

// Steps are counted on decimals, since the quotient of two doubles can fall just short of a whole
// number and lose a step. The remainder profits as well: MOD(657.46,1) is the double 0.46 itself,
// without the tail that subtracting 657 in doubles would leave, and with a negative number it is 1
// - 0.46 = 0.54.
TEST(Calculation, MultiplesOfAStepAreThoseOfTheDecimalsThatTheNumbersStandFor) {
    ExpectExactly({
        // 0.3 / 0.1 is 2.9999999999999996 in doubles.
        {u"FLOOR(0.3,0.1)", u"0.3"},
        {u"FLOOR(-0.3,-0.1)", u"-0.3"},
        {u"FLOOR(19.99,0.01)", u"19.99"},
        {u"FLOOR(-19.99,-0.01)", u"-19.99"},
        {u"FLOOR(4.35,0.05)", u"4.35"},
        {u"FLOOR(-4.36,-0.05)", u"-4.35"},
        {u"CEILING(0.07,0.01)&ISO.CEILING(0.07,0.01)&ECMA.CEILING(0.07,0.01)", u"\"0.070.070.07\""},
        {u"CEILING(-0.07,-0.01)&ISO.CEILING(-0.07,0.01)&ECMA.CEILING(-0.07,0.01)",
         u"\"-0.07-0.07-0.07\""},
        {u"CEILING(2290.01,0.01)", u"2290.01"},
        {u"CEILING(-2290.01,-0.01)", u"-2290.01"},
        {u"ECMA.CEILING(-2290.011,-0.01)", u"-2290.02"},
        {u"ISO.CEILING(-2290.019,-0.01)", u"-2290.01"},
        // Halves go away from zero.
        {u"MROUND(100.05,0.1)", u"100.1"},
        {u"MROUND(-100.05,-0.1)", u"-100.1"},
        {u"MROUND(0.15,0.1)", u"0.2"},
        {u"MROUND(4.35,0.1)", u"4.4"},
        {u"MROUND(-4.35,-0.1)", u"-4.4"},
        {u"MROUND(1.005,0.01)", u"1.01"},
        {u"MROUND(4.3499,0.1)", u"4.3"},
        {u"MROUND(19.99,0.01)", u"19.99"},
        {u"MOD(19.99,0.01)", u"0"},
        {u"MOD(-0.3,0.1)", u"0"},
        {u"MOD(0.3,-0.1)", u"0"},
        {u"MOD(657.46,1)", u"0.46"},
        {u"MOD(-657.46,1)", u"0.54"},
        {u"MOD(657.46,-1)", u"-0.54"},
        {u"QUOTIENT(0.3,0.1)", u"3"},
        {u"QUOTIENT(-0.3,0.1)", u"-3"},
        {u"QUOTIENT(614.007,0.001)", u"614007"},
        {u"QUOTIENT(614.007,-0.001)", u"-614007"},
        // What arithmetic leaves behind stands for the decimal that it was meant to be.
        {u"FLOOR(0.1*3,0.1)", u"0.3"},
        {u"MOD(0.1*3,0.1)", u"0"},
        {u"MOD(0.7,0.1*7)", u"0"},
        {u"CEILING(" + kHundredCents + u",1)", u"1"},
        {u"MOD(-(" + kHundredCents + u"),0.25)", u"0"},
        // Numbers far apart, and at the ends of the range of doubles.
        {u"MOD(-1E-30,0.1*3)", u"0.3"},
        {u"MOD(1E-30,0.1*3)", u"1E-30"},
        {u"MOD(-5E-324,1E308)", u"1E308"},
        {u"MOD(5E-324,-1E308)", u"-1E308"},
        {u"CEILING(5E-324,1E308)", u"1E308"},
        {u"FLOOR(-5E-324,-1E308)", u"0"},
        {u"FLOOR(1.5E-310,5E-324)", u"1.5E-310"},
        {u"QUOTIENT(9007199254740991,1)", u"9007199254740991"},
        // Where the step lies below the number's last digit.
        {u"QUOTIENT(1E20,0.1)", u"1E21"},
        {u"MOD(1E20,0.5)", u"0"},
        {u"FLOOR(2^53,0.5)", u"2^53"},
        {u"QUOTIENT(2^53,0.5)", u"2^54"},
    });
}

// Past 2^53 steps no double lies near every multiple, and past 10^22 no power of ten is exact:
// there the decimals hold what the doubles do not.
TEST(Calculation, StepsAndRemaindersAreExactAtAnyDistanceOfNumberAndStep) {
    // The first cases can be checked by hand. 10^17 has the digit sum 1, so it leaves 1 when
    // divided by 3, and its negative leaves 3 - 1 = 2 because the result follows the divisor's
    // sign. 1.585E20 has the digit sum 19 and leaves 1 when divided by 9.
    ExpectExactly({
        {u"MOD(1E17,3)", u"1"},
        {u"MOD(-1E17,3)", u"2"},
        {u"MOD(1E17,-3)", u"-2"},
        {u"MOD(-1E17,-3)", u"-1"},
        {u"MOD(1.585E20,9)", u"1"},
        {u"MOD(-1.585E20,-9)", u"-1"},
        {u"MOD(-1E17,7)", u"2"},
        {u"MOD(1E17,-7)", u"-2"},
        {u"MOD(1E22,7)", u"4"},
        {u"MOD(3,1E-300)&MOD(-3,1E-300)&MOD(3,-1E-300)", u"\"000\""},
        {u"MOD(8.5129756E244,9.85132581E184)", u"9.009223E183"},
        {u"MOD(-8.5129756E244,9.85132581E184)", u"8.95040351E184"},
        {u"MOD(8.5129756E244,-9.85132581E184)", u"-8.95040351E184"},
        {u"MOD(-8.5129756E244,-9.85132581E184)", u"-9.009223E183"},
        {u"QUOTIENT(8.5129756E244,9.85132581E184)", u"8.641451682938501E59"},
        {u"QUOTIENT(-8.5129756E244,9.85132581E184)", u"-8.641451682938501E59"},
        {u"FLOOR(8.5129756E244,9.85132581E184)", u"8.5129756E244"},
        {u"CEILING(-8.5129756E244,-9.85132581E184)", u"-8.5129756E244"},
        {u"FLOOR(2147483648,1E-300)", u"2147483648"},
        {u"FLOOR(-2147483648,-1E-300)", u"-2147483648"},
        {u"CEILING(1E15,1E-300)", u"1E15"},
        {u"CEILING(-1E15,-1E-300)", u"-1E15"},
        {u"ISO.CEILING(-1E15,1E-300)&ECMA.CEILING(1E15,1E-300)", u"\"-1E+151E+15\""},
        {u"MROUND(2147483648,1E-300)", u"2147483648"},
        {u"MROUND(-2147483648,-1E-300)", u"-2147483648"},
        {u"QUOTIENT(1E-15,1E-300)", u"1E285"},
        // The step's last digit 21 places above the number's, where both are whole numbers of the
        // number's unit in 128 bits, and 22, where the quotient lies below 10^-5.
        {u"MOD(-1.2345678901234E-16,1E-8)", u"9.999999876543211E-9"},
        {u"MOD(-1.2345678901234E-17,1E-8)", u"9.999999987654321E-9"},
        {u"MOD(1.2345678901234E-17,-1E-8)", u"-9.999999987654321E-9"},
        {u"MOD(1.2345678901234E-17,1E-8)", u"1.2345678901234E-17"},
        {u"CEILING(1.2345678901234E-17,1E-8)", u"1E-8"},
        {u"CEILING(-1.2345678901234E-16,-1E-8)", u"-1E-8"},
        {u"FLOOR(-1.2345678901234E-16,-1E-8)&MROUND(1.2345678901234E-16,1E-8)", u"\"00\""},
        {u"QUOTIENT(-1.2345678901234E-17,1E-8)", u"0"},
        {u"MOD(-1E-38,0.47477175435459706)", u"0.47477175435459706"},
        {u"MOD(-1E-39,0.47477175435459706)", u"0.47477175435459706"},
        // The number's last digit 21 places above the step's, where 17 digits of it and 21
        // places stay within 128 bits, and 22, where they do not.
        {u"MOD(0.47477175435459706,3E-38)", u"1E-38"},
        {u"QUOTIENT(0.47477175435459706,3E-38)", u"1.5825725145153234E37"},
        {u"MOD(0.47477175435459706,3E-39)", u"1E-39"},
        {u"MOD(-0.47477175435459706,3E-39)", u"2E-39"},
        {u"MOD(0.47477175435459706,-7E-39)", u"-4E-39"},
        {u"QUOTIENT(0.47477175435459706,3E-39)", u"1.5825725145153236E38"},
        {u"FLOOR(0.47477175435459706,3E-39)", u"0.47477175435459706"},
        {u"CEILING(-0.47477175435459706,-3E-39)", u"-0.47477175435459706"},
        {u"MOD(4.7477175435459704E20,0.47477175435459706)", u"0.23492394175574957"},
        {u"MOD(-4.7477175435459704E20,0.47477175435459706)", u"0.2398478125988475"},
        {u"QUOTIENT(4.7477175435459704E20,0.47477175435459706)", u"1E21"},
        {u"MOD(9.876543210987654E21,0.47477175435459706)", u"0.32399678955332445"},
        {u"MOD(-9.876543210987654E21,0.47477175435459706)", u"0.1507749648012726"},
        {u"QUOTIENT(3.402824E21,0.47477175435459706)", u"7.167284002869518E21"},
        // Quotients just below 2^53 and just above it.
        {u"QUOTIENT(4503599627370495.5,0.5)", u"9007199254740991"},
        {u"QUOTIENT(4503599627370497,0.5)", u"9007199254740994"},
        {u"MOD(27021597764222972,3)", u"2"},
        {u"QUOTIENT(27021597764222972,3)", u"9007199254740990"},
        {u"MOD(27021597764222980,3)", u"1"},
        {u"MOD(-27021597764222980,3)", u"2"},
        {u"QUOTIENT(27021597764222980,3)", u"9007199254740992"},
        {u"FLOOR(27021597764222980,3)", u"27021597764222980"},
        {u"CEILING(27021597764222980,3)", u"27021597764222984"},
        {u"MROUND(-27021597764222980,-3)", u"-27021597764222980"},
        // ROUND takes the decimal too, at any places.
        {u"ROUND(1.005,2)", u"1.01"},
        {u"ROUND(-1.005,2)", u"-1.01"},
        {u"ROUND(0.285,2)&ROUND(4.435,2)&ROUND(17.185,2)", u"\"0.294.4417.19\""},
        {u"ROUND(-0.285,2)&ROUND(-4.435,2)&ROUND(-17.185,2)", u"\"-0.29-4.44-17.19\""},
        {u"ROUND(1.7976931348623157E308,-6)", u"1.7976931348623157E308"},
        {u"ROUND(-1.7976931348623157E308,-6)", u"-1.7976931348623157E308"},
        {u"ROUND(9.2E254,-15)", u"9.2E254"},
        {u"ROUND(-9.2E254,-15)", u"-9.2E254"},
        {u"ROUND(2.5E30,-30)", u"3E30"},
        {u"ROUND(-2.5E30,-30)", u"-3E30"},
        {u"ROUND(5.6E-300,300)", u"6E-300"},
        {u"ROUND(-5.6E-300,300)", u"-6E-300"},
        // The sum so far is not rounded before C(sum + m, m) is taken.
        {u"MULTINOMIAL(1,1E17)", u"1E17"},
        {u"MULTINOMIAL(1E17,1)", u"1E17"},
        {u"MULTINOMIAL(0,1E17)&MULTINOMIAL(1E17,0)", u"\"11\""},
        {u"MULTINOMIAL(3,1E16)", u"MULTINOMIAL(1E16,3)"},
        {u"MULTINOMIAL(2,1E16,3)", u"MULTINOMIAL(3,2,1E16)"},
    });
    // These are errors, or values given as shown text. 2147483648 divided by 1E-300 would be about
    // 2·10^309, beyond the largest double, so QUOTIENT fails there, while MOD with an equally
    // extreme pair still has the exact remainder 0.
    ExpectResults({
        {u"MULTINOMIAL(3,1E16)", u"1.666666667e+47"},
        {u"MULTINOMIAL({1E16;3})", u"1.666666667e+47"},
        {u"MULTINOMIAL(2,1E16,3)", u"8.333333333e+78"},
        {u"QUOTIENT(2147483648,1E-300)", kError},
        {u"CEILING(1.7E308,1E308)", kError},
        {u"QUOTIENT(1.7976931348623157E308,5E-324)", kError},
        {u"MOD(1.7976931348623157E308,5E-324)", u"0"},
        // Each failed once when the code that it names was broken.
        {u"MOD(-1E-39,0.47477175435459706)", u"0.4747717544"},
        {u"CEILING(0,1E23)", u"0"},
        {u"QUOTIENT(3.402824E21,0.47477175435459706)", u"7.167284003e+21"},
        {u"MOD(0.20729629665973126,1)=0.20729629665973126", u"TRUE"},
        {u"MOD(0.13469681801968061,1)=0.13469681801968061", u"TRUE"},  // odd, above 2^53
        {u"FLOOR(1000000.5,0.47477175435459706)", u"1000000.352"},
    });
}

// Typed decimals, sums and products of amounts, 16 and 17 digits, large numbers with a fraction
// of a few bits, and numbers a few units in the last place off a short decimal.
double RandomNumber(std::mt19937_64& random, int kind) {
    // Both ends are included, and the draws come from the caller's generator, so that the sequence
    // of samples depends on its seed.
    const auto between = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    // Gives a number of exactly that many digits, with the point moved left: 3 digits and 1
    // decimal give 10.0 to 99.9. With 17 digits, the most asked for here, the upper limit is still
    // below 10^17 and fits 64 bits.
    const auto typed = [&](int digits, int decimals) {
        const std::int64_t low = static_cast<std::int64_t>(std::pow(10.0, digits - 1));
        return Decimal{static_cast<std::uint64_t>(between(low, low * 10 - 1)), -decimals}.Value();
    };
    const auto amount = [&] { return static_cast<double>(between(1, 9'999'999)) / 100; };
    double x = 0;
    switch (kind) {
        case 0:
            x = typed(static_cast<int>(between(1, 15)), static_cast<int>(between(0, 15)));
            break;
        case 1:
            if (between(0, 1) == 0) {
                // Each addition may round, so a sum of 2 to 40 amounts carries the kind of error
                // that real columns of money do.
                for (std::int64_t terms = between(2, 40); terms-- > 0;) x += amount();
            } else {
                x = amount() *
                    typed(static_cast<int>(between(1, 4)), static_cast<int>(between(0, 4)));
            }
            break;
        case 2:
            x = typed(static_cast<int>(between(16, 17)), static_cast<int>(between(0, 17)));
            break;
        case 3:
            // The whole part takes 41 to 52 of the 53 bits of a double, so little is left for the
            // sixteenths, and for the largest numbers they are rounded to a half or to none.
            x = static_cast<double>(between(std::int64_t{1} << 40, (std::int64_t{1} << 52) - 1)) +
                static_cast<double>(between(1, 15)) / 16;
            break;
        default:
            x = typed(static_cast<int>(between(1, 8)), static_cast<int>(between(0, 8)));
            // Each step goes to the neighbouring double, down or up at random, so steps can cancel
            // out and the result is at most six units off the typed decimal.
            for (std::int64_t steps = between(1, 6); steps-- > 0;) {
                x = std::nextafter(x, between(0, 1) == 0 ? 0.0 : HUGE_VAL);
            }
    }
    return between(0, 1) == 0 ? x : -x;
}

// The expected values come from the decimal model and not from doubles. Five kinds of 250 numbers
// at four places each make 5000 formulas.
TEST(Calculation, RoundingAtDigitsRoundsTheDecimalExactly) {
    std::mt19937_64 random(14);
    for (int kind = 0; kind < 5; ++kind) {
        for (int sample = 0; sample < 250; ++sample) {
            const double x = RandomNumber(random, kind);
            const int decimals = Shortest(std::abs(x)).Decimals();
            // One random place from -3 to 16, then the places where mistakes are likely: one
            // before the last decimal, the last decimal itself, and any up to it. Decimals are
            // counted up to 20 only.
            const int placesToTry[] = {
                static_cast<int>(random() % 20) - 3, std::min(decimals, 20) - 1,
                std::min(decimals, 20),
                static_cast<int>(random() % static_cast<unsigned>(std::min(decimals, 20) + 1))};
            for (const int places : placesToTry) {
                // The model works on the magnitude and the sign is put in front again, because
                // down means towards zero and up means away from it for both signs.
                const Decimal stands = StandsFor(std::abs(x), places);
                const std::u16string sign = x < 0 ? u"-" : u"";
                const std::u16string down = sign + RoundedAt(stands, places, Rounding::Down).Text();
                const std::u16string up = sign + RoundedAt(stands, places, Rounding::Up).Text();
                const std::u16string call =
                    u"(" + ShortestText(x) + u"," + ShortestText(places) + u")";
                // Each part yields TRUE, and joined they must read TRUE five times. The last two
                // do not depend on the rounded values of the model: rounding down may not exceed
                // the decimal, and rounding up may not fall below it.
                std::u16string formula = SameDouble(u"ROUNDDOWN" + call, down) + u"&" +
                                         SameDouble(u"TRUNC" + call, down) + u"&" +
                                         SameDouble(u"ROUNDUP" + call, up) + u"&(ABS(ROUNDDOWN" +
                                         call + u")<=" + stands.Text() + u")&(ABS(ROUNDUP" + call +
                                         u")>=" + stands.Text() + u")";
                std::u16string expected = Repeat(u"TRUE", 5);
                // If the places reach the last decimal there is nothing to round, so ROUND and
                // ROUNDUP have to return the very same double. This adds two more TRUE to the
                // expected text.
                if (decimals <= places) {
                    formula += u"&" + SameDouble(u"ROUND" + call, ShortestText(x)) + u"&" +
                               SameDouble(u"ROUNDUP" + call, ShortestText(x));
                    expected += u"TRUETRUE";
                }
                ASSERT_EQ(Evaluate(formula.c_str()), Answer(expected.c_str())) << Narrow(formula);
            }
        }
    }
}

// Each case is COMBIN(n, k) minus its exact value, which is 0 when both are the same double.
std::vector<std::string> WrongCombinations(const std::vector<std::array<UInt128, 3>>& cases) {
    std::vector<std::string> wrong;
    for (const auto& [n, k, exact] : cases) {
        const std::u16string formula =
            u"COMBIN(" + Digits(n) + u"," + Digits(k) + u")-" + Digits(exact);
        // An error code differs from the text 0 as well, so a formula that fails is listed among
        // the wrong ones.
        if (Evaluate(formula.c_str()) != u"0") wrong.push_back(Narrow(formula));
    }
    return wrong;
}

// Two sets of cases are joined: all counts below 2^53 for n up to 400, and samples of larger n for
// small k.
TEST(Calculation, CombinIsExactBelow2To53) {
    constexpr UInt128 kExact = UInt128{1} << 53;
    std::vector<std::array<UInt128, 3>> cases;
    // Every count of Pascal's triangle up to n = 400, by exact sums; those of 2^53 or more stay
    // 2^53 and are left out.
    std::vector<UInt128> row = {1};
    for (UInt128 n = 0; n <= 400; ++n) {
        for (UInt128 k = 0; k <= n; ++k) {
            if (row[static_cast<std::size_t>(k)] < kExact) {
                cases.push_back({n, k, row[static_cast<std::size_t>(k)]});
            }
        }
        std::vector<UInt128> next = {1};
        for (std::size_t k = 1; k < row.size(); ++k) {
            // Each inner entry is the sum of the two above it, so 1 2 1 becomes 1 3 3 1. The cap
            // keeps the sums from growing beyond any type, and since sums only grow, a capped
            // entry can never lead back to a count below 2^53.
            next.push_back(std::min(row[k - 1] + row[k], kExact));
        }
        next.push_back(1);
        row = std::move(next);
    }
    // Large n and small k, up to the largest n whose count lies below 2^53: the falling product
    // over k!, in 128 bits.
    const auto count = [](UInt128 n, UInt128 k) {
        // Dividing once at the end keeps everything whole. The product stays far within 128 bits:
        // for counts near 2^53 and k = 7 it is about 5040 times as large, and doubling n adds some
        // 7 bits.
        UInt128 product = 1;
        UInt128 factorial = 1;
        for (UInt128 i = 0; i < k; ++i) {
            product *= n - i;
            factorial *= i + 1;
        }
        return product / factorial;
    };
    // For k = 8 the count at n = 400 is already about 1.5·10^16 and above 2^53, so 7 is the last k
    // with anything left to test beyond the triangle.
    for (UInt128 k = 2; k <= 7; ++k) {
        UInt128 last = 400;
        while (count(last * 2, k) < kExact) last *= 2;
        for (UInt128 step = last / 2; step > 0; step /= 2) {
            if (count(last + step, k) < kExact) last += step;
        }
        // Going down by about a hundredth of n each time covers a range that reaches above a
        // hundred million for k = 2 with some thousand cases.
        for (UInt128 n = last; n > 400; n -= n / 97 + 1) cases.push_back({n, k, count(n, k)});
    }
    // Guards the test itself: with an empty or short list the comparison below would pass without
    // having shown much.
    EXPECT_GT(cases.size(), 10'000u);
    EXPECT_EQ(WrongCombinations(cases), std::vector<std::string>{});
}

// A whole number of any size, in base 2^32 from the lowest place.
class BigWhole {
public:
    // The carry has 128 bits because a limb times a 64-bit factor needs up to 96. What remains
    // after the top limb is appended as new limbs: 0xFFFFFFFF times 2 leaves 0xFFFFFFFE and a new
    // limb of 1.
    void Multiply(std::uint64_t factor) {
        UInt128 carry = 0;
        for (std::uint32_t& limb : limbs_) {
            carry += UInt128{limb} * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        for (; carry != 0; carry >>= 32) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    // By a divisor that leaves no rest, or returns the rest.
    std::uint32_t Divide(std::uint32_t divisor) {
        // Long division from the highest limb down. The rest is smaller than the divisor, so the
        // rest and the next limb fit 64 bits and each quotient fits one limb. The divisor must not
        // be 0. Empty limbs at the top are dropped except the last one, so zero is held as a
        // single 0, which Digits relies on.
        std::uint64_t rest = 0;
        for (auto limb = limbs_.rbegin(); limb != limbs_.rend(); ++limb) {
            rest = rest << 32 | *limb;
            *limb = static_cast<std::uint32_t>(rest / divisor);
            rest %= divisor;
        }
        while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
        return static_cast<std::uint32_t>(rest);
    }

    std::string Digits() const {
        // Works on a copy, since each division by 10^9 changes the number.
        BigWhole left = *this;
        std::string digits;
        do {
            std::string group = std::to_string(left.Divide(1'000'000'000));
            // Nine digits are split off at a time, and as long as more follow on the left the
            // group needs its leading zeros. 5,000,000,012 first gives 12, padded to 000000012,
            // and then 5 without padding.
            if (left.limbs_ != std::vector<std::uint32_t>{0})
                group.insert(0, 9 - group.size(), '0');
            digits.insert(0, group);
        } while (left.limbs_ != std::vector<std::uint32_t>{0});
        return digits;
    }

private:
    // Starts as the empty product, so that values which multiply nothing in, such as a single one,
    // give the count 1.
    std::vector<std::uint32_t> limbs_ = {1};
};

// (m1 + m2 + ...)! / (m1! × m2! × ...), built up as C(s + m, m) one factor (s + j) / j at a time,
// which leaves a whole number after each division.
std::string ExactMultinomial(const std::vector<std::uint64_t>& values) {
    BigWhole count;
    std::uint64_t sum = 0;
    for (const std::uint64_t m : values) {
        // C(s + m, m) equals C(s + m, s), so the loop can run over the smaller of the two. With
        // one value in the billions and the others small it still takes a few steps, and j stays
        // well within the 32 bits that Divide takes.
        const std::uint64_t chosen = std::min(m, sum);
        for (std::uint64_t j = 1; j <= chosen; ++j) {
            // The multiplication has to come before the division, or the division would leave a
            // rest. For 2 and 3 the second value has s = 2 and m = 3, with 2 steps: 1·4/1 = 4,
            // then 4·5/2 = 10, which is 5!/(2!·3!).
            count.Multiply(sum + m - chosen + j);
            count.Divide(static_cast<std::uint32_t>(j));
        }
        sum += m;
    }
    return count.Digits();
}

TEST(Calculation, MultinomialIsExactBelow2To53AndFiniteWhereItsCountIs) {
    std::mt19937_64 random(122);
    const auto between = [&](std::uint64_t low, std::uint64_t high) {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
    };
    std::vector<std::string> wrong;
    int large = 0;
    for (int tried = 0, checked = 0; checked < 300; ++tried) {
        // Cases that are too large do not count as checked, so this limit ends the loop if too few
        // usable ones turn up.
        ASSERT_LT(tried, 3000);
        std::vector<std::uint64_t> values(between(1, 6));
        const std::uint64_t kind = between(0, 3);
        // Small values are the base of each case. Depending on the kind, one of them, at a random
        // position, is then replaced by a large one, so that the order of the arguments is tested
        // too.
        for (std::uint64_t& m : values) m = between(0, kind == 0 ? 40 : 5);
        if (kind == 1) values[between(0, values.size() - 1)] = between(0, 2'147'483'647);
        if (kind == 2) values[between(0, values.size() - 1)] = between(50, 300);
        // Past 2^53, where the sum of the values is no longer a double, wherever it stands.
        if (kind == 3) {
            // The detour through double rounds the value to one that the formula can pass on.
            // Otherwise the exact count would be taken for a different number than the one that
            // the evaluator sees.
            values[between(0, values.size() - 1)] = static_cast<std::uint64_t>(
                static_cast<double>(between(kMaxExactWhole, std::uint64_t{1} << 62)));
        }
        const std::string exact = ExactMultinomial(values);
        // Doubles end near 1.8·10^308, so a count of up to 300 digits is finite for certain.
        if (exact.size() > 300) continue;
        ++checked;
        // Fractions are cut off, and arrays are spread out.
        std::u16string call = u"MULTINOMIAL(";
        for (std::size_t i = 0; i < values.size(); ++i) {
            call += (i == 0 ? u"" : u",") + ShortestText(static_cast<double>(values[i]));
            // The fraction is added only below 2^53, as the doubles above it have no room for one.
            if (between(0, 3) == 0 && values[i] < kMaxExactWhole) call += u".7";
        }
        call += u")";
        if (values.size() >= 2 && between(0, 3) == 0) {
            // Puts the first two arguments into an array: MULTINOMIAL(2,3,4) becomes
            // MULTINOMIAL({2,3},4). The closing brace goes before the comma or parenthesis that
            // ends the second argument.
            call.replace(call.find(u'('), 1, u"({");
            call.insert(call.find_first_of(u",)", call.find(u',') + 1), u"}");
        }
        const std::u16string exactText(exact.begin(), exact.end());
        // Up to 15 digits the count is below 2^53 and must match to the last bit. The length is
        // checked first, so that stoull does not meet a number that is too large for it.
        if (exact.size() < 16 && std::stoull(exact) < kMaxExactWhole) {
            if (Evaluate(SameDouble(call, exactText).c_str()) != u"TRUE")
                wrong.push_back(Narrow(call));
            continue;
        }
        ++large;
        double nearest = 0;
        // Larger counts are rounded to the nearest double and then to ten digits, just as a result
        // is shown, and only that text is compared.
        std::from_chars(exact.data(), exact.data() + exact.size(), nearest);
        char shown[32];
        char* const end =
            std::to_chars(shown, std::end(shown), nearest, std::chars_format::general, 10).ptr;
        if (Evaluate(call.c_str()) != Answer(std::u16string(shown, end).c_str())) {
            wrong.push_back(Narrow(call) + " is not " + exact);
        }
    }
    // Makes sure that a good share of the 300 cases went through the comparison of large counts.
    EXPECT_GT(large, 100);
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST(Calculation, RandBetweenFavoursNoNumber) {
    std::map<std::u16string, int> counts;
    // An error would have no text, and value() would then throw and fail the test.
    for (int i = 0; i < 9000; ++i) ++counts[Evaluate(u"RANDBETWEEN(-1,1)").text.value()];
    EXPECT_EQ(counts.size(), 3u);
    for (const auto& [number, count] : counts) {
        // Each of the three numbers is drawn with probability 1/3, which gives a standard
        // deviation of the square root of 9000 · 1/3 · 2/3 = 2000, or about 45.
        EXPECT_NEAR(count, 3000, 400);  // nine standard deviations
    }
}

TEST(Calculation, LongAndDeepFormulasFitAWindowsStack) {
#ifdef __SANITIZE_ADDRESS__
    constexpr std::size_t kStack = 4 << 20;  // Its frames are several times as large.
#else
    // One MiB is what the main thread of a Windows program gets by default.
    constexpr std::size_t kStack = 1 << 20;
#endif
    RunOnStackOf(kStack, [] {
        // Each repetition adds 2 - 1 = 1, so 10,000 of them and the leading 1 give 10001. A chain
        // this long must not cost stack for each operator.
        EXPECT_EQ(Evaluate((u"1" + Repeat(u"+2*1-1", 10'000)).c_str()), u"10001");
        // Here each level goes through comparison, joining, sum, product and power, and so through
        // as many ranks of operators as possible. Any level gives 0: with 0 inside, 1+1*1^0 is 2,
        // 1&2 is "12", 1="12" is FALSE, and N(FALSE) is 0.
        const std::u16string deep = Repeat(u"N(1=1&1+1*1^", 256) + u"1" + Repeat(u")", 256);
        EXPECT_EQ(Evaluate(deep.c_str()), u"0");
        // There is no cell reference in the formula, so the conversion has to return it unchanged,
        // at the same depth and on the same stack.
        EXPECT_EQ(ToA1(deep), deep.c_str());
    });
}

// Each formula of the imported workbook is evaluated again from the texts of its input cells, and
// has to give the text that the import put into its own cell.
TEST(SampleWorkbook, ItsFormulasGiveTheTextsThatItsCellsShow) {
    const Host::Document document = Import(ReadFile(SAMPLE_WORKBOOK)).Read();
    std::vector<Host::Cell> cells;
    // The rows are joined into one list, so that a cell's number, counted from 1 across all rows,
    // leads straight to its text.
    for (const auto& row : document.rows) cells.insert(cells.end(), row.begin(), row.end());
    // Fails if the sample loses its formulas, as the loop below would then check nothing. It also
    // ensures that there is a first row before its size is read.
    ASSERT_EQ(
        std::ranges::count_if(cells, [](const Host::Cell& cell) { return !cell.formula.empty(); }),
        8);

    Place place{0, static_cast<std::uint32_t>(document.rows[0].size()),
                static_cast<std::uint32_t>(document.rows.size())};
    for (const Host::Cell& cell : cells) {
        // Has to come before the formula is looked at, since cells without one count in the
        // numbering as well.
        ++place.cell;
        if (cell.formula.empty()) continue;
        std::vector<std::u16string> texts;
        // The input cells are listed in the order in which Evaluate expects their texts. Their
        // numbers start at 1, hence the subtraction, and at() turns a number outside the table
        // into a failure.
        for (const std::uint32_t input : ListInputCells(cell.formula, place).cells) {
            texts.push_back(cells.at(input - 1).text);
        }
        // The number format takes part as well, since the cell shows the formatted result. A cell
        // without one passes an empty format.
        EXPECT_EQ(
            Evaluate(cell.formula.c_str(), texts, cell.numberFormat.value_or(u"").c_str(), place),
            cell.text.c_str());
    }
}

}  // namespace
}  // namespace Testing
