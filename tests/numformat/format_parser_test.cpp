#include "numformat/format_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "numformat/number_format.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

// Fragments are parted by "|" and sections by ";".
std::u16string Outline(std::u16string_view code) {
    std::u16string outline;
    for (const NumberFormatSection& section : ParseNumberFormat(code).sections) {
        for (const NumberFormatFragment& fragment : section) outline += ToString(fragment) + u'|';
        outline += u';';
    }
    return outline;
}

TEST(FormatParser, CutsACodeIntoFragments) {
    constexpr std::pair<std::u16string_view, std::u16string_view> kCases[] = {
        {u"#,##0.00;[Red]-0%", u"#|,|##|0|.|00|;[Red]|-|0|%|;"},
        {u"0;;0;", u"0|;;0|;"},
        {u"# ?/?", u"#| |?|/|?|;"},
        {u"0.0E+00 0e-0", u"0|.|0|E+00| |0|E-0|;"},
        {u"(\\x)\"a\\\"\\\\\"\"\"@_)*-", u"(\\x)|\"a\\\"\\\\\"|\"\"|@|_)|*-|;"},
        {u"[>=100][<>][+5][red][hh][$€]0", u"[>=100]|[<>]|[+5]|0|;"},
        {u"[$€-407][$-409][$USD]", u"[$€-407]|[$-409]|[$USD]|;"},
        {u"[h]:mm:ss.00 AM/PM A/P", u"[h]|:|mm|:|ss|.|00| |AM/PM| |A/P|;"},
        {u"yyyymmddb1eggg rrb2 b", u"yyyy|mm|dd|b1|e|ggg| |rr|b2| |;"},
        {u"s0#", u"s|0|#|;"},
        {u"b", u""},
    };
    for (const auto& [code, outline] : kCases) EXPECT_EQ(Outline(code), outline);
}

TEST(FormatParser, SaysWhatIsWrongAndWhere) {
    constexpr char kEnd[] = "Unexpected end of input.";
    constexpr char kLength[] = "Invalid date / time placeholder length.";
    const struct {
        const char16_t* code;
        const char* message;
        std::size_t position;
    } kCases[] = {
        {u"", kEnd, 0},
        {u"0\"a", kEnd, 3},
        {u"0\\", kEnd, 2},
        {u"0.00E", kEnd, 5},
        {u"[Red", kEnd, 4},
        {u"0_", kEnd, 2},
        {u"h AM", kEnd, 2},
        {u"h AM/P", kEnd, 2},
        {u"General", "Unexpected token in generic state.", 0},
        {u"yyYY", "Unexpected token in generic state.", 2},
        {u"d#", "Number formatting symbol encountered in date / time format.", 1},
        {u"0;d", "Date / time formatting symbol encountered in number format.", 2},
        {u"0E5", "Unexpected token in exponent state.", 2},
        {u"0.00E+", "Missing zero(s) after scientific format placeholder.", 4},
        {u"0[]", "Empty square bracket content.", 1},
        {u" [Red]", "Color is not the first element in this section.", 2},
        {u"h AMX/PM", "Unexpected tokens in AM/PM state.", 2},
        {u"b3", "Unexpected token in Japanese calendar ID state.", 1},
        {u"yyy", kLength, 0},
        {u"d mmmmmm d", kLength, 2},
        {u"dhhh", kLength, 1},
        {u"yb1", kLength, 1},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(WideToMultiByte(test.code));
        try {
            ParseNumberFormat(test.code);
            ADD_FAILURE();
        } catch (const SyntaxError& error) {
            EXPECT_STREQ(error.what(), test.message);
            EXPECT_EQ(error.position(), test.position);
        }
    }
}

TEST(FormatParser, TranslatesTheFirstSectionForTheHost) {
    constexpr std::pair<std::u16string_view, std::u16string_view> kCases[] = {
        {u"[Red][>=100]#,##0.00;(0)", u"#,##0.00"},
        {u"0.00E+00", u"0.00"},
        {u"[$€-407] ??0%\"a\"\\b", u"\"€\" ##0%\"a\"\\b"},
        {u"_(* #,##0_)@", u"#,##0"},
        {u"[$-409][h]:mm AM/PM", u"[h]:mm AM/PM"},
        {u"dd/mm/yyyy ggg", u"dd/mm/yyyy "},
        {u"General", u""},
    };
    for (const auto& [code, host] : kCases) {
        EXPECT_EQ(ConvertNumberFormat(ParseOrPlain(code)), host);
    }
}

// A long quoted text refers to the code; one with escapes is copied. Both show and convert alike,
// and the cache's host text is the code itself where the two are alike.
TEST(ParsedFormatCache, LongQuotedTextsShowAsTheyAreCopied) {
    std::u16string text;
    for (int i = 0; i < 3000; ++i) text += u"ab";
    const std::u16string code = u"0\"" + text + u"\"";
    const std::u16string escaped =
        u"0\"" + text.substr(0, 1000) + u"\\" + text.substr(1000) + u"\"";
    ParsedFormatCache cache;
    for (const std::u16string& written : {code, escaped}) {
        EXPECT_EQ(FormatNumberValue(1, ParseOrPlain(written)), u"1" + text);
        EXPECT_EQ(ConvertNumberFormat(ParseOrPlain(written)), code);
        const auto& entry = cache.Get(written);
        EXPECT_EQ(FormatNumberValue(2, entry.format), u"2" + text);
        EXPECT_EQ(entry.hostText, code);
    }
    EXPECT_EQ(&cache.Get(std::u16string(code)), &cache.Get(code));
    EXPECT_EQ(cache.Get(u"General").hostText, u"");
    EXPECT_EQ(cache.Get(u"").hostText, std::nullopt);
    EXPECT_EQ(cache.Get(u"0.0").hostText, u"0.0");
}

TEST(ParsedFormatCache, KeepsCodesWithEqualHashesApart) {
    ParsedFormatCache cache;
    const auto& first = cache.Get(u"0\"Aa\"");
    EXPECT_EQ(FormatNumberValue(1, cache.Get(u"0\"BB\"").format), u"1BB");
    EXPECT_EQ(&cache.Get(u"0\"Aa\""), &first);
}

// A code read a piece at a time shows every value and converts as the whole code does, also where
// its texts and symbols are longer than a piece and where "m" and "/" are settled only later.
TEST(ParsedFormatCache, PackedCodesShowAndConvertAsWholeOnes) {
    const std::u16string longText(5000, u'x');
    const std::vector<std::u16string> tokens = {u"0",
                                                u"#",
                                                u"?",
                                                u".",
                                                u",",
                                                u"%",
                                                u"E+00",
                                                u"e-0",
                                                u"\"ab\"",
                                                u"\\x",
                                                u"-",
                                                u"/",
                                                u" ",
                                                u"d",
                                                u"dd",
                                                u"ddd",
                                                u"m",
                                                u"mm",
                                                u"mmm",
                                                u"mmmmm",
                                                u"yyyy",
                                                u"yy",
                                                u"h",
                                                u"hh",
                                                u"s",
                                                u"ss",
                                                u"AM/PM",
                                                u"A/P",
                                                u"[Red]",
                                                u"[$\u20ac-407]",
                                                u"[$-407]",
                                                u"[>=100]",
                                                u"[h]",
                                                u"[mm]",
                                                u"[ss]",
                                                u"_x",
                                                u"*x",
                                                u"@",
                                                u";",
                                                u"b1",
                                                u"g",
                                                u"\\\"",
                                                u"\"",
                                                u"[",
                                                u"\"" + longText + u"\"",
                                                longText.substr(0, 4095) + u"/",
                                                u"[$" + longText + u"-1]",
                                                u"[$-" + longText + u"]",
                                                u"[<" + longText + u"]",
                                                std::u16string(8300, u'-')};
    const double values[] = {0, 1, -1234.5678, 45000.75, 0.001, 1e300, -0.5, 61.999999};
    // Where the records of the text behind a month are packed before a second settles it.
    const std::u16string longerText = u"\"" + std::u16string(70'000, u'y') + u"\"";
    const std::u16string kSettledLate[] = {u"m/" + longerText + u"ss", u"mm/" + longerText + u"d",
                                           u"m/" + longerText, u"h m/" + longerText + u"s",
                                           u"mm" + longerText + u"ss;m/s"};
    std::mt19937 random(25);
    PiecePacker packer;
    // The cache's groups of the texts of many codes, which each keeps the records of the code
    // before it in the groups.
    TextGroups groups(KeptTexts::kGroupBytes);
    int packedOnes = 0;
    int groupedOnes = 0;
    for (std::size_t i = 0; i < 3000 + std::size(kSettledLate); ++i) {
        std::u16string code;
        const std::size_t count = 1 + random() % 10;
        for (std::size_t t = 0; t < count; ++t) code += tokens[random() % tokens.size()];
        if (i < std::size(kSettledLate)) code = kSettledLate[i];
        const ParsedNumberFormat whole = ParseOrPlain(code);
        ParsedNumberFormat packed;
        ParsedNumberFormat grouped;
        try {
            packed = ParsePackedNumberFormat(PackedText(code, packer), packer);
            ++packedOnes;
            grouped = ParsePackedNumberFormat(PackedText(code, packer), packer, &groups);
            groupedOnes += grouped.packed->records.grouped() ? 1 : 0;
        } catch (const SyntaxError&) {
        }
        std::u16string brief;
        for (std::size_t k = 0; k < code.size(); ++k) {
            if (code[k] == u'x' && k > 0 && code[k - 1] == u'x') continue;
            brief += code[k];
        }
        const std::string shown = WideToMultiByte(brief);
        std::size_t errorPosition = 0;
        ASSERT_EQ(packed.packed != nullptr, TryParseNumberFormat(code, errorPosition)) << shown;
        ASSERT_EQ(packed.category, whole.category) << shown;
        if (!packed.packed) continue;
        // A limited rendering is the whole one, or the beginning of it that shows more.
        constexpr RenderingLimit kLimit{20, [](std::u16string_view text) { return text.size(); }};
        for (const double value : values) {
            const std::u16string expected = FormatNumberValue(value, whole);
            ASSERT_EQ(FormatNumberValue(value, packed), expected) << shown << " " << value;
            ASSERT_EQ(FormatNumberValue(value, grouped), expected) << shown << " " << value;
            const std::u16string limited = FormatNumberValue(value, packed, &kLimit);
            if (limited != expected) {
                ASSERT_GT(limited.size(), kLimit.longest) << shown << " " << value;
                ASSERT_TRUE(expected.starts_with(limited)) << shown << " " << value;
            }
        }
        std::u16string host;
        const std::u16string_view hostText = packed.packed->hostText.Text(host, packer);
        ASSERT_EQ(hostText, ConvertNumberFormat(whole)) << shown;
        std::u16string groupedHost;
        ASSERT_EQ(grouped.packed->hostText.Text(groupedHost, packer), hostText) << shown;
        ASSERT_TRUE(grouped.packed->hostText.Equals(packed.packed->hostText, packer)) << shown;
        ASSERT_EQ(grouped.packed->hostHash, packed.packed->hostHash) << shown;
        std::uint64_t hash = 0;
        for (const char16_t c : hostText) hash = hash * 31 + c;
        ASSERT_EQ(packed.packed->hostHash, hash) << shown;
    }
    EXPECT_GT(packedOnes, 500);
    EXPECT_GT(groupedOnes, 250);
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
