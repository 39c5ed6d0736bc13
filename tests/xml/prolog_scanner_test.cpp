/*
 * Checks the verdict on what stands before a document's root: Plain when white space, comments,
 * processing instructions or an XML declaration lead up to a start tag, Refused for the other
 * documents given here. Most tests go through VerdictOn, which feeds the same bytes whole and in
 * small pieces and expects one answer, and through Utf16 for both byte orders. The last test calls
 * Scan itself to see when the verdict falls.
 */
#include "xml/prolog_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace TextFilters::Import::Parsers {
namespace {

using Verdict = PrologScanner::Verdict;
using Testing::Repeat;

// Writes each unit as it stands, lone surrogates included, and adds no mark; a caller that wants
// one puts U+FEFF before the text.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The verdict on the whole document, which must not depend on how it is cut.
Verdict VerdictOn(const std::string& document) {
    const auto bytes = std::as_bytes(std::span(document));
    PrologScanner whole;
    whole.Scan(bytes);
    const Verdict verdict = whole.End();
    // Pieces of 1, 3 and 7 bytes also cut UTF-16 units in half. Each size needs a new scanner, as
    // a scanner carries its state from one Scan to the next.
    for (const std::size_t piece : {1u, 2u, 3u, 7u}) {
        PrologScanner cut;
        for (std::size_t i = 0; i < bytes.size(); i += piece) {
            cut.Scan(bytes.subspan(i, std::min(piece, bytes.size() - i)));
        }
        EXPECT_EQ(cut.End(), verdict) << piece;
    }
    return verdict;
}

TEST(PrologScanner, PassesWhatMayPrecedeTheRoot) {
    for (const std::u16string& prolog :
         {std::u16string(), std::u16string(u"<?xml version='1.0'?>"),
          std::u16string(u" \t\r\n<!----><!-- <!DOCTYPE - -- ->--><?pi <!DOCTYPE ?\?\?>\n"),
          u"<!--" + Repeat(u"- ", 10'000) + u"-->", std::u16string(u"<!-- \U0001F600 -->")}) {
        const std::u16string document = prolog + u"<t/>";
        const std::string utf8 = Testing::Narrow(document);
        SCOPED_TRACE(utf8.substr(0, 40));
        if (document.find(u"\U0001F600") == std::u16string::npos) {
            EXPECT_EQ(VerdictOn(utf8), Verdict::Plain);
            EXPECT_EQ(VerdictOn("\xEF\xBB\xBF" + utf8), Verdict::Plain);
        }
        for (const bool bigEndian : {false, true}) {
            EXPECT_EQ(VerdictOn(Utf16(document, bigEndian)), Verdict::Plain);
            EXPECT_EQ(VerdictOn(Utf16(u"\uFEFF" + document, bigEndian)), Verdict::Plain);
        }
    }
    EXPECT_EQ(VerdictOn("<t"), Verdict::Plain);
    EXPECT_EQ(VerdictOn("<!-- \xF0\x9F\x98\x80 --><t/>"), Verdict::Plain);
}

TEST(PrologScanner, RefusesADocumentTypeAndAnythingElse) {
    for (const std::u16string& document : {
             // Two cases give their length, as a string made from the bare literal would stop at
             // the NUL. Those that end before any root are refused at End.
             std::u16string(u"<!DOCTYPE t><t/>"),
             std::u16string(u"<?xml version='1.0'?><!-- --><!DOCTYPE t [<!ENTITY e 'x'>]><t/>"),
             std::u16string(u"<!-- -- --><!DOCTYPE t><t/>"),
             std::u16string(u"<![CDATA[x]]><t/>"),
             std::u16string(u"x<t/>"),
             std::u16string(u"<1/>"),
             std::u16string(u"\uFEFF<t/>"),  // a second mark
             std::u16string(u"<!-- \0 --><t/>", 14),
             std::u16string(u"<?pi \0?><t/>", 12),
             std::u16string(u"<!-- --"),
             std::u16string(u"<?pi"),
             std::u16string(u" "),
             std::u16string(),
         }) {
        SCOPED_TRACE(Testing::Narrow(document).substr(0, 40));
        EXPECT_EQ(VerdictOn(Testing::Narrow(document)), Verdict::Refused);
        for (const bool bigEndian : {false, true}) {
            EXPECT_EQ(VerdictOn(Utf16(u"\uFEFF" + document, bigEndian)), Verdict::Refused);
        }
    }
    EXPECT_EQ(VerdictOn("<"), Verdict::Refused);
    EXPECT_EQ(VerdictOn("\xEF\xBB\xBF"), Verdict::Refused);
}

// A reader that takes a lead surrogate with whatever follows it would see this comment go on where
// another sees it end, and so the document type that only one of them reads.
TEST(PrologScanner, RefusesHalfCharactersInUtf16) {
    for (const std::u16string& document :
         {std::u16string(u"<!-- \xD800--><!DOCTYPE t> --><t/>"),
          std::u16string(u"<!-- \xDC00 --><t/>"), std::u16string(u"<!-- \xD800\xD800 --><t/>"),
          std::u16string(u"<\xD800")}) {
        for (const bool bigEndian : {false, true}) {
            EXPECT_EQ(VerdictOn(Utf16(document, bigEndian)), Verdict::Refused);
        }
    }
}

TEST(PrologScanner, DecidesAsSoonAsItCan) {
    const std::string document = "<!-- --><t>";
    PrologScanner scanner;
    // Nine bytes end just after the second <, which could still open a document type, so the
    // verdict waits. The tenth, t, settles it.
    EXPECT_EQ(scanner.Scan(std::as_bytes(std::span(document).first(9))), Verdict::Pending);
    EXPECT_EQ(scanner.Scan(std::as_bytes(std::span(document).subspan(9))), Verdict::Plain);
    EXPECT_EQ(scanner.End(), Verdict::Plain);
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
