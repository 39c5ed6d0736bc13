/*
 * Checks how number format codes turn doubles into text, how the first number is taken out of a
 * text, and how ISO 8601 dates and times become serial day numbers. The rendering tables go
 * through one helper that parses the code, formats the value and compares the text, and some tests
 * call the formatter themselves. The last two tests call their parsers directly and compare
 * optionals, where an empty one means that the text is refused. The tests share no state, and a
 * wrong table row is reported with its code or text while the rows after it still run.
 */
#include <gtest/gtest.h>

#include <limits>

#include "numformat/built_in_formats.h"
#include "numformat/number_format.h"
#include "numformat/serial_date.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

struct RenderCase {
    std::u16string_view code;
    double value;
    std::u16string_view text;
};

void ExpectRendered(std::initializer_list<RenderCase> cases) {
    for (const auto& [code, value, text] : cases) {
        EXPECT_EQ(FormatNumberValue(value, ParseOrPlain(code)), text) << WideToMultiByte(code);
    }
}

// Plain text holds ten significant digits: -9999999999 is still written out, while 1e10 needs
// eleven and turns to an exponent. A code that cannot be applied falls back to this form, as does
// 1e308 under "0%", since a hundred times that value overflows a double.
TEST(Rendering, PlainValues) {
    ExpectRendered({
        {u"", 1.0 / 3, u"0.3333333333"},
        {u"", -9999999999, u"-9999999999"},
        {u"", 1e10, u"1e+10"},
        {u"", 0.00001, u"1e-05"},
        {u"", -0.0, u"0"},
        {u"General", 1234.5, u"1234.5"},
        {u"\"text\"", 100, u"100"},
        {u"[h]", 1.5, u"1.5"},
        {u"b", 1.5, u"1.5"},
        {u"0%", 1e308, u"1e+308"},
    });
}

// A comma after the last digit place divides by a thousand, so 1234567 under "0," is 1234.567 and
// shows as 1235. Padding, fill and the second section leave no trace: -5 takes the first section
// with a minus. A code without a digit place, as "\"x\"%", drops the value.
TEST(Rendering, Numbers) {
    ExpectRendered({
        {u"#,##0.00", 1234567.891, u"1,234,567.89"},
        {u"#,##0.00", -999.999, u"-1,000.00"},
        {u"0", 2.5, u"3"},
        {u"0.00", -0.0, u"0.00"},
        {u"0", 1e20, u"100000000000000000000"},
        {u"0,000,000", 1234, u"0,001,234"},
        {u"#", 0, u"0"},
        {u".00", 0.5, u".50"},
        {u"#.00", 0.5, u"0.50"},
        {u"0.0#", 1.5, u"1.5"},
        {u"0.##", 5, u"5"},
        {u"0%", -0.5, u"-50%"},
        {u"#,##0,", 1234567, u"1,235"},
        {u"0,", 1234567, u"1235"},
        {u"#,##0.0,", 1234567, u"1,234.6"},
        {u"[$€-407]#,##0", -1234, u"€-1,234"},
        {u"0.00;[Red](0.00)", -5, u"-5.00"},
        {u"000-00-0000", 12345, u"000012345"},
        {u"_(* 0_)", 7, u"7"},
        {u"\"x\"%", 7, u"x%"},
    });
}

// A number shows its first 15 significant digits, rounded half away from zero as a decimal.
TEST(Rendering, HalvesRoundAwayFromZero) {
    // 1.005 is stored as a little less than it says, so rounding the binary value would give 1.00;
    // its first 15 digits are 1.00500000000000, which give 1.01. 0.0049999999999999996 has 17
    // digits and becomes 0.005 first, while 0.00499999999999999 has just 15, stays below the half
    // and shows 0.00.
    ExpectRendered({
        {u"0.00", 45.625, u"45.63"},
        {u"0.00", 0.125, u"0.13"},
        {u"0.00", -0.125, u"-0.13"},
        {u"0.00", 1.005, u"1.01"},
        {u"0.0", 0.15, u"0.2"},
        {u"#,##0.00", 3977267.135, u"3,977,267.14"},
        {u"0.0%", 0.1845, u"18.5%"},
        {u"0.00%", 0.00625, u"0.63%"},
        {u"0.0,", 1250, u"1.3"},
        {u"0", 2.5, u"3"},
        {u"0", -2.5, u"-3"},
        {u"0", 0.49999999999999994, u"1"},
        {u"0.00", 0.0049999999999999996, u"0.01"},
        {u"0.00", 0.00499999999999999, u"0.00"},
        {u"0.00", -0.004, u"-0.00"},
        {u"0.00", 9.995, u"10.00"},
        {u".00", 0.995, u"1.00"},
        {u"#,##0", 999.5, u"1,000"},
        {u"#,##0.00", 999999.995, u"1,000,000.00"},
        {u"0.00", 5e-324, u"0.00"},
        {u"0.##", 1e-10, u"0"},
        {u"0.#", 0.04, u"0"},
        {u"0.#", 0.05, u"0.1"},
    });
}

// 9007199254740992 has 16 digits, so its last one is rounded off and a zero takes its place.
// Infinities and NaN have no digits to place and come out as words.
TEST(Rendering, DigitsBeyondTheFifteenthAreZeros) {
    ExpectRendered({
        {u"0.00000000000000000", 0.3, u"0.30000000000000000"},
        {u"0.000000000000000", 11342283.4233124, u"11342283.423312400000000"},
        {u"0", 9007199254740992, u"9007199254740990"},
        {u"0", 999999999999999, u"999999999999999"},
        {u"#,##0.00", 123456789012345.67, u"123,456,789,012,346.00"},
        {u"0.0#", 0.1 + 0.2, u"0.3"},
        {u"0.00", std::numeric_limits<double>::infinity(), u"inf"},
        {u"0.00", -std::numeric_limits<double>::infinity(), u"-inf"},
        {u"0.00", std::numeric_limits<double>::quiet_NaN(), u"nan"},
    });
    const std::u16string largest =
        FormatNumberValue(std::numeric_limits<double>::max(), ParseNumberFormat(u"#,##0"));
    EXPECT_EQ(largest.substr(0, 20), u"179,769,313,486,232,");
    // The largest double has 309 digits before the point, and groups of three need 102 commas
    // between them. The first 20 characters are the 15 significant digits with 5 commas, and what
    // follows may hold nothing but zeros and commas.
    EXPECT_EQ(largest.size(), 309 + 102);
    EXPECT_EQ(largest.find_first_not_of(u"0,", 20), std::u16string::npos);
}

// Serial 60 is 29 February 1900, a day the calendar never had, so 61 has to be 1 March. Values
// below 1 or past 2958465, the last day of 9999, show as plain numbers. An m beside hours means
// minutes, but "mmm" stays a month even before seconds.
TEST(Rendering, Dates) {
    ExpectRendered({
        {u"dddd ddd dd mmmmm mmmm", 38353, u"Saturday Sat 01 J January"},
        {u"yyyy-mm-dd", 23802, u"1965-03-01"},
        {u"yyyy-mm-dd", 1, u"1900-01-01"},
        {u"yyyy-mm-dd", 59, u"1900-02-28"},
        {u"yyyy-mm-dd", 60, u"1900-02-29"},
        {u"yyyy-mm-dd ddd", 61, u"1900-03-01 Thu"},
        {u"yyyy-mm-dd", 2958465, u"9999-12-31"},
        {u"yyyy-mm-dd", 2958466, u"2958466"},
        {u"yyyy", 0.5, u"0.5"},
        {u"yyyy", -1, u"-1"},
        {u"yyyy ggg", 38353, u"2005 "},
        {u"mmm:ss", 38353, u"Jan:00"},
        {u"h\"h\" m", 38353.51, u"12h 14"},
    });
}

// A value a hair below midnight must carry into the day as well: 0.4 ms before day 2 shows "2
// 0:00:00" and not day 1. Seconds are cut where numbers would round, so 12.045 gives 12.04.
// Elapsed time in brackets may be negative, clock time may not.
TEST(Rendering, Times) {
    constexpr double kSecond = 1.0 / 86400;
    ExpectRendered({
        {u"h:mm", 0.5, u"12:00"},
        {u"h:mm:ss", 38353.7, u"16:48:00"},
        {u"h AM/PM", 38353, u"12 AM"},
        {u"hh:mm A/P", 0.75, u"06:00 P"},
        {u"d h:mm:ss", 2 - 0.0004 * kSecond, u"2 0:00:00"},
        {u"s.0 s.00 s.000 s.00000", 12.045 * kSecond, u"12.0 12.04 12.045 12.04500"},
        {u"[h]:mm", 1.5, u"36:00"},
        {u"[ss] s", 100'000, u"8640000000 0"},
        {u"[mm]:ss", -0.5, u"-720:00"},
        {u"h:mm", -0.5, u"-0.5"},
        {u"[h]:mm", 1e300, u"1e+300"},
    });
}

// Most minutes have no exact binary fraction of a day, so the sum lies slightly beside the minute.
// Cutting it without rounding first would show 59.999 for some of them.
TEST(Rendering, EveryWholeMinuteIsItself) {
    const ParsedNumberFormat format = ParseNumberFormat(u"ss.000");
    for (int minute = 0; minute < 1440; ++minute) {
        ASSERT_EQ(FormatNumberValue(45000 + minute / 1440.0, format), u"00.000") << minute;
    }
}

// Joining the results into one string checks the order and the length of the table along with each
// text. Day 1234 is 18 May 1903, and 0.5678 of a day is 13:37:37; in elapsed hours that is 1234 *
// 24 + 13 = 29629.
TEST(Rendering, BuiltInAndOfferedFormats) {
    std::u16string shown;
    for (const auto& format : kBuiltInNumberFormats) {
        shown += FormatNumberValue(1234.5678, ParseNumberFormat(format.code)) + u'|';
    }
    EXPECT_EQ(
        shown,
        u"1235|1234.57|1,235|1,234.57|123457%|123456.78%|1234.57|1235|1235|05-18-03|18-May-03|"
        u"18-May|May-03|1:37 PM|1:37:37 PM|13:37|13:37:37|5/18/03 13:37|1,235 |1,235 |1,234.57|"
        u"1,234.57|37:37|29629:37:37|3737.9|1234.6|1234.5678|");
    shown.clear();
    for (const auto code : kSupportedNumberFormats) {
        shown += FormatNumberValue(2500.5, ParseNumberFormat(code)) + u'|';
    }
    EXPECT_EQ(shown,
              u"2501|2500.50|2500.5|2500.5|2,501|2,500.50|2,500.5|2,500.5|$2,501|$2,500.50|2,501 €|"
              u"2,500.50 €|250050%|250050.00%|3K|0M|0B|");
}

// Commas count only between proper groups of three: "1,2345" stops at 1, and "1234,567" at 1234
// because its first group is too long. A minus must touch its number, a percent sign divides by
// 100, and "5e" gives nothing at all.
TEST(NumberText, TakesTheFirstNumberInAText) {
    const std::pair<const char16_t*, std::optional<double>> kCases[] = {
        {u"x12.5y", 12.5},
        {u"50%", 0.5},
        {u"$-1,234.50", -1234.5},
        {u"1,234,567 €", 1234567},
        {u"1,5", 1},
        {u"1,2345", 1},
        {u"1234,567", 1234},
        {u"1,234,56", 1234},
        {u"0.5,000", 0.5},
        {u"- 5", 5},
        {u"", {}},
        {u"%", {}},
        {u"abc", {}},
        {u"5e", {}},
    };
    for (const auto& [text, number] : kCases) {
        EXPECT_EQ(TryParseNumberText(text), number) << WideToMultiByte(text);
    }
}

// A time alone is a fraction of a day, so T06:00 gives 0.25. Dates before 1900, days that do not
// exist, hours past the day, offsets other than Z and durations are refused. February 28 gives 59
// and March 1 gives 61, which leaves 60 free as in the rendering.
TEST(SerialDate, ReadsIso8601) {
    const std::pair<const char16_t*, std::optional<double>> kCases[] = {
        {u"2005-01-01", 38353},
        {u"2005-01-01T18:00:00Z", 38353.75},
        {u"1900-02-28T06:00", 59.25},
        {u"1900-03-01", 61},
        {u"12:00:00.000", 0.5},
        {u"T06:00", 0.25},
        {u"2005-02-30", {}},
        {u"1899-12-31", {}},
        {u"2005-01-01T25:00", {}},
        {u"12:00:00+01:00", {}},
        {u"PT1H", {}},
        {u"", {}},
    };
    for (const auto& [text, serial] : kCases) {
        EXPECT_EQ(ParseIsoDateTime(text), serial) << WideToMultiByte(text);
    }
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
