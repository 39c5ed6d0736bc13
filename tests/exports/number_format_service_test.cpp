/*
 * Checks the list of offered number formats, the validation of a format code with the position of
 * its fault, and the formatting of a value through Evaluate, with and without a formula.
 */
#include <gtest/gtest.h>

#include "support/host_calls.h"

namespace Testing {
namespace {

TEST(NumberFormatService, OffersSeventeenValidFormats) {
    const std::vector<std::u16string> codes = TakeTextList(GetSupportedNumberFormats()).value();
    ASSERT_EQ(codes.size(), 17u);
    // The joined codes are 118 characters, and with a terminator they take 2 * 119 = 238 bytes in
    // UTF-16.
    EXPECT_EQ(2 * (JoinTexts(codes).size() + 1), 238u);
    std::uint32_t position = 0;
    for (const std::u16string& code : codes) {
        EXPECT_EQ(ValidateNumberFormat(code.c_str(), &position), 0);
    }
}

TEST(NumberFormatService, Validates) {
    std::uint32_t position = 7;
    EXPECT_EQ(ValidateNumberFormat(u"", &position), 0);
    EXPECT_EQ(position, 0u);
    // The exponent lacks its digits, and the position names its E, counted from 0.
    EXPECT_EQ(ValidateNumberFormat(u"0.00E+", &position), 11);
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(ValidateNumberFormat(nullptr, &position), 9);
    EXPECT_EQ(ValidateNumberFormat(u"0", nullptr), 9);
}

TEST(NumberFormatService, FormatsTheFirstValueWithoutAFormula) {
    // Only the first text counts. One that reads as a number is formatted, or printed plainly
    // without a format, and other text passes through unchanged.
    EXPECT_EQ(Evaluate(nullptr, {u"0.5", u"7"}, u"0%"), u"50%");
    EXPECT_EQ(Evaluate(nullptr, {u"$1,234.50"}), u"1234.5");
    EXPECT_EQ(Evaluate(nullptr, {u"hello"}, u"0%"), u"hello");
    EXPECT_EQ(Evaluate(nullptr, {}), 9);
}

// Runs in a process of its own, whose environment names a German locale.
TEST(GermanUser, GetsGermanDatesButClassicNumbers) {
    // The unquoted slashes become the German dots and the quoted one stays. The 1.5 seconds take a
    // decimal comma, and the last mm is the month, as minutes would give 00.
    EXPECT_EQ(Evaluate(u"38412+1.5/86400", {}, u"dddd d/m/yyyy\"/\"mmmm ss.0 mm."),
              u"Dienstag 1.3.2005/März 01,5 03.");
    EXPECT_EQ(Evaluate(u"1234.5", {}, u"#,##0.00"), u"1,234.50");
}

}  // namespace
}  // namespace Testing
