/*
 * Feeds texts piece by piece to a CellValueText and checks that what it keeps still reads as the
 * whole text does. Keep takes one value from Start through Append to Result, and ExpectSameReading
 * runs the kept and the whole text through the parser that belongs to the reading. The first test
 * builds long values from a head, a repeated filler and a tail and compares readings; the second
 * gives short values and compares the kept characters themselves. Cases share no state, since Keep
 * makes a new CellValueText on each call.
 */
#include <gtest/gtest.h>

#include <bit>

#include "import/model/string_item.h"
#include "import/parsers/cell_value_text.h"
#include "numformat/serial_date.h"
#include "text/strings.h"
#include "xml/simple_types.h"

namespace TextFilters::Import::Parsers {
namespace {

std::u16string Keep(ValueReading reading, std::u16string_view text, std::size_t piece) {
    CellValueText value;
    value.Start(reading);
    // Stops early once the value wants no more text. The last piece may be shorter: "00012" in
    // pieces of 2 arrives as "00", "01", "2". An empty text reaches Result without any Append, and
    // a piece of 0 would never advance.
    for (std::size_t at = 0; at < text.size() && value.WantsText(); at += piece) {
        value.Append(text.substr(at, piece));
    }
    return std::u16string(value.Result());
}

// The bits of a number, so that one that is none, and -0 and 0, differ.
std::optional<std::uint64_t> Bits(std::optional<double> value) {
    return value ? std::optional(std::bit_cast<std::uint64_t>(*value)) : std::nullopt;
}

// What is kept reads as the whole text does, both within their white space where the reading trims;
// what reads as no value is shown as it stands, or else cut and still too long for a text block.
void ExpectSameReading(ValueReading reading, std::u16string_view whole, std::u16string_view kept) {
    // Both sides are trimmed, so white space left around the kept text goes unnoticed here; the
    // short-value test compares it exactly.
    if (reading != ValueReading::Shown && reading != ValueReading::Unused) {
        whole = TrimXmlSpace(whole);
        kept = TrimXmlSpace(kept);
    }
    // Built after the trimming, so "1" followed by a long run of spaces counts as one character
    // and is not cut.
    const std::u16string shown = whole.size() <= kShownTextToKeep
                                     ? std::u16string(whole)
                                     : std::u16string(whole.substr(0, kShownTextToKeep)) + u'#';
    switch (reading) {
        case ValueReading::Number:
            EXPECT_EQ(Bits(StringToDouble(kept)), Bits(StringToDouble(whole)));
            // A text that does parse may be kept in other characters, as long as its bits agree;
            // the characters are compared just where there is no number to show.
            if (!StringToDouble(whole)) {
                EXPECT_EQ(kept, shown);
            }
            break;
        case ValueReading::DateTime:
            EXPECT_EQ(Bits(ParseIsoDateTime(kept)), Bits(ParseIsoDateTime(whole)));
            if (!ParseIsoDateTime(whole)) {
                EXPECT_EQ(kept, shown);
            }
            break;
        case ValueReading::Index: EXPECT_EQ(TryParseInt(kept), TryParseInt(whole)); break;
        case ValueReading::OnOff:
            EXPECT_EQ(XmlSimpleTypeParser::ParseOnOff(kept),
                      XmlSimpleTypeParser::ParseOnOff(whole));
            break;
        // A string is cut without the '#' that marks the other cut texts.
        case ValueReading::Shown: EXPECT_EQ(kept, whole.substr(0, kShownTextToKeep)); break;
        case ValueReading::Trimmed:
            // "2005", spaces and "!" stay long after trimming, so past the limit the spaces are
            // cut and '#' follows; "2005" with spaces on one side shrinks to four characters.
            EXPECT_EQ(kept, whole.size() <= kShownTextToKeep ? std::u16string(whole) : shown);
            break;
        case ValueReading::Unused: EXPECT_EQ(kept, u""); break;
    }
    // The one character beyond the limit is the '#' of a cut text.
    EXPECT_LE(kept.size(), kShownTextToKeep + 1);
}

TEST(CellValueText, KeepsWhatReadsAsTheWholeValue) {
    // A value of each length around the one that a text block holds: its head, then its filler,
    // then its tail.
    const struct {
        ValueReading reading;
        std::u16string_view head;
        char16_t filler;
        std::u16string_view tail;
    } kCases[] = {
        {ValueReading::Number, u"", u'0', u"1.5"},
        {ValueReading::Number, u"-1.", u'0', u""},
        {ValueReading::Number, u"0.", u'0', u"1"},
        {ValueReading::Number, u"1.", u'3', u"e-2"},
        {ValueReading::Number, u"1e", u'0', u"5"},
        {ValueReading::Number, u"", u'9', u"e-70000"},
        {ValueReading::Number, u"", u'1', u""},
        {ValueReading::Number, u"1", u' ', u""},
        {ValueReading::Number, u"", u' ', u"1"},
        {ValueReading::Number, u"1", u'\n', u"2"},
        {ValueReading::Number, u"\r\n1", u'0', u"\t "},
        {ValueReading::Number, u"", u'0', u"x"},
        {ValueReading::Number, u"1.", u'0', u"."},
        {ValueReading::Index, u"", u' ', u"1"},
        {ValueReading::Index, u"\t-", u'0', u"1"},
        {ValueReading::Index, u"1", u' ', u""},
        {ValueReading::Index, u"", u'0', u"4294967296"},
        {ValueReading::Index, u"", u'0', u"2abc"},
        {ValueReading::Index, u"", u' ', u"x1"},
        {ValueReading::Index, u"+", u'0', u""},
        {ValueReading::DateTime, u"2005-01-01T18:00:0", u'0', u"Z"},
        {ValueReading::DateTime, u"18:00:05.", u'0', u"1"},
        {ValueReading::DateTime, u"T18:00:05.", u'5', u"Z"},
        {ValueReading::DateTime, u"2005-01-01T18:00:0", u'0', u"ZZ"},
        {ValueReading::DateTime, u"18:00:59.", u'9', u""},
        {ValueReading::DateTime, u"18:00:5.", u'0', u""},
        {ValueReading::DateTime, u"2005-01-01T18:00:00.", u'0', u"x"},
        {ValueReading::DateTime, u"2005-01-01", u'0', u""},
        {ValueReading::DateTime, u"2005-01-01", u' ', u""},
        {ValueReading::DateTime, u"", u' ', u"18:00:05"},
        {ValueReading::OnOff, u"true", u' ', u""},
        {ValueReading::OnOff, u"", u' ', u"false"},
        {ValueReading::OnOff, u"true", u' ', u"x"},
        {ValueReading::Trimmed, u"", u' ', u"2005"},
        {ValueReading::Trimmed, u"2005", u' ', u""},
        {ValueReading::Trimmed, u"2005", u' ', u"!"},
        {ValueReading::Shown, u"", u'x', u""},
        {ValueReading::Unused, u"", u'1', u""},
    };
    for (const auto& test : kCases) {
        for (const std::size_t length :
             {kShownTextToKeep - 1, kShownTextToKeep, kShownTextToKeep + 1, 3 * kShownTextToKeep}) {
            // The filler count is unsigned, so head and tail together must not exceed the shortest
            // length, or it would wrap. The longest pair here takes 21 characters.
            const std::u16string whole =
                std::u16string(test.head) +
                std::u16string(length - test.head.size() - test.tail.size(), test.filler) +
                std::u16string(test.tail);
            // Pieces of 7 split the longer heads, such as a date and time, across calls, while
            // whole.size() hands over everything in one Append.
            for (const std::size_t piece : {std::size_t{7}, std::size_t{4096}, whole.size()}) {
                SCOPED_TRACE(WideToMultiByte(test.head) + "..." + WideToMultiByte(test.tail) +
                             ", " + std::to_string(length) + " in pieces of " +
                             std::to_string(piece));
                ExpectSameReading(test.reading, whole, Keep(test.reading, whole, piece));
            }
        }
    }
}

TEST(CellValueText, AShortValueIsKeptAsItStands) {
    for (const ValueReading reading :
         {ValueReading::Number, ValueReading::Index, ValueReading::DateTime, ValueReading::Shown}) {
        for (const std::u16string_view text : {u"", u"1 . 50", u"00012", u"2005-01-01T18:00:00Z"}) {
            EXPECT_EQ(Keep(reading, text, 2), text);
        }
    }
    // Only a string keeps the white space around it.
    EXPECT_EQ(Keep(ValueReading::Shown, u" \t1.50\r\n", 2), u" \t1.50\r\n");
    for (const ValueReading reading : {ValueReading::Number, ValueReading::Index,
                                       ValueReading::DateTime, ValueReading::Trimmed}) {
        EXPECT_EQ(Keep(reading, u" \t1 50\r\n", 2), u"1 50");
    }
    // One character at a time, the white space arrives in pieces of its own, so trimming has to
    // work across calls.
    EXPECT_EQ(Keep(ValueReading::OnOff, u"\n true \n", 1), u"true");
    EXPECT_EQ(Keep(ValueReading::OnOff, u"false", 1), u"false");
    // One letter too many must not read as "false": six characters are kept and '#' stands for the
    // rest.
    EXPECT_EQ(Keep(ValueReading::OnOff, u"falsely", 1), u"falsel#");
    EXPECT_EQ(Keep(ValueReading::Unused, u"#N/A", 1), u"");
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
