/*
 * Checks that a SaxHandler gets the same events from XML whether or not a MarkupShortener stands
 * between the source and Expat, and that far fewer bytes are passed on where long markup is not
 * needed in full. A document goes through Pieces, which cuts it at many places, and then through
 * ReadXml or ReadXmlAsIs into a Recorder, which writes the events down as one string to compare.
 * ShortenedSize counts the bytes that leave the shortener. Documents written by hand cover the
 * single rules, and DocumentMaker adds random ones from fixed seeds, so that the same build meets
 * the same documents again.
 */
#include "platform/posix/markup_shortener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/result_codes.h"
#include "support/workbook_builder.h"
#include "text/a1_reference.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace TextFilters::Platform {
namespace {

using Testing::Repeat;

// Gives the bytes in pieces of changing sizes, so that tokens are cut at many places, or as much
// as the reader asks for.
class Pieces final : public SaxSource {
public:
    // A largest size of this much or more turns the changing sizes off, and each read then gives
    // up to that many bytes.
    static constexpr std::size_t kWhole = 1 << 16;

    Pieces(const std::string& bytes, std::size_t largest)
        : rest_(std::as_bytes(std::span(bytes))), largest_(largest) {}

    std::size_t Read(std::span<std::byte> buffer) override {
        // The sizes count up and start again: with a largest of 5 they run 1, 2, 3, 4, 5, 1. The
        // count grows with each call whatever was copied, and the largest must not be zero, as it
        // is the divisor.
        pieces_ = largest_ >= kWhole ? largest_ : pieces_ % largest_ + 1;
        // The size comes to zero once the rest is used up, which tells the reader that the
        // document has ended.
        const std::size_t size = std::min({buffer.size(), rest_.size(), pieces_});
        std::ranges::copy(rest_.first(size), buffer.begin());
        rest_ = rest_.subspan(size);
        return size;
    }

private:
    // A view of the document, whose string has to outlive this source.
    std::span<const std::byte> rest_;
    std::size_t largest_;
    std::size_t pieces_ = 0;
};

std::string Narrow(std::u16string_view text) {
    std::string narrow;
    for (const char16_t c : text) {
        if (c < 0x80) {
            narrow.push_back(static_cast<char>(c));
        } else {
            narrow += "\\u" + std::to_string(static_cast<unsigned>(c)) + ";";
        }
    }
    return narrow;
}

// Writes down what a handler can rely on: the names, the attributes that it wants, the texts, and
// whether the document is well-formed. A name longer than the shortener's longest is written as
// its beginning, since it reaches the handler shortened, and a namespace as long as its number
// among those, which tells which are the same.
class Recorder final : public SaxHandler {
public:
    std::string log;

    // Attributes that are read as an index, a range or a name are wanted too, besides the three
    // that are kept as text. Others, such as zz in the documents below, may reach the handler cut,
    // or with another value than was written.
    bool WantsAttribute(const SaxName& name) const override {
        return name.localName == u"s" || name.localName == u"r" || name.localName == u"val" ||
               ReadingOf(name) != AttributeReading::Whole;
    }
    // The prefix plays no part in the choice, so p:n is read as an index just as n is.
    AttributeReading ReadingOf(const SaxName& name) const override {
        return name.localName == u"n"   ? AttributeReading::Index
               : name.localName == u"g" ? AttributeReading::Range
               : name.localName == u"e" ? AttributeReading::Name
                                        : AttributeReading::Whole;
    }

    // The text gathered so far belongs before this tag, so it is written first.
    void StartElement(const SaxName& name, SAXAttrList attributes) override {
        EndText();
        log += "<" + Name(name);
        for (const SaxAttribute& attribute : attributes) {
            // Left out of the log because the value may differ between the two ways of reading.
            // Whether the attribute makes the document wrong, for instance by coming twice, still
            // shows at the end of the log.
            if (!WantsAttribute(attribute.name)) continue;
            log += " " + Name(attribute.name) + "=";
            // Of a value that is read, what it reads as, and not its text, which may come
            // shortened.
            if (ReadingOf(attribute.name) == AttributeReading::Index) {
                // A reader may take such a value as a signed number, an unsigned one or a cell
                // reference, so all three readings are written. A shortened value has to agree
                // with the full one in each of them, also in where it is no number at all.
                const auto value = TryParseInt(attribute.value);
                const auto unsignedValue = TryParseUInt(attribute.value);
                const A1Reference cell = ParseCellReference(attribute.value);
                log += (value ? std::to_string(*value) : "none") + "/" +
                       (unsignedValue ? std::to_string(*unsignedValue) : "none") + "/" +
                       std::to_string(cell.column) + "," + std::to_string(cell.row);
            } else if (ReadingOf(attribute.name) == AttributeReading::Range) {
                const auto range = ParseCellRange(attribute.value);
                // Besides the whole range, the first part between colons is read as a cell, since
                // a value that is no range may still begin with a usable one. A value without any
                // part, as one of nothing but colons, gives no first part, and the empty text
                // stands in for it.
                const auto ends = StringTokenizer(u":").Tokenize(attribute.value);
                const A1Reference first = ParseCellReference(ends.empty() ? u"" : ends.front());
                log += range ? std::to_string(range->first.column) + "," +
                                   std::to_string(range->first.row) + ":" +
                                   std::to_string(range->last.column) + "," +
                                   std::to_string(range->last.row)
                             : "none";
                log += "/" + std::to_string(ends.empty()) + "/" + std::to_string(first.column) +
                       "," + std::to_string(first.row);
            } else if (ReadingOf(attribute.name) == AttributeReading::Name) {
                // Of a name past the longest that is matched, it counts only that it is longer,
                // since its text may have been cut. A name up to that length has to come through
                // unchanged.
                log += attribute.value.size() <= kLongestMatchedName ? Narrow(attribute.value)
                                                                     : "(longer)";
            } else {
                log += Narrow(WholeValue(attribute));
            }
        }
        log += ">";
    }

    void EndElement() override {
        EndText();
        log += "</>";
    }

    // Expat gives one text in several calls, cut where its input pieces end, so the parts are
    // gathered here. Writing each call down would make the log depend on the piece size.
    void Characters(std::u16string_view text) override { text_ += text; }
    bool WantsCharacters() const override { return true; }

    // Called before each tag is logged, and once more by Events when a document has been read
    // without error, as text after the last tag would otherwise stay here unwritten.
    void EndText() {
        if (!text_.empty()) log += "[" + Narrow(text_) + "]";
        text_.clear();
    }

private:
    // A value held apart is read in pieces and whole by turns.
    std::u16string WholeValue(const SaxAttribute& attribute) {
        // A value that was not held back is complete in the attribute itself.
        if (attribute.held == nullptr) return std::u16string(attribute.value);
        // The flag turns with each held value, so the first is taken whole, the second in pieces,
        // the third whole again. It lives as long as the recorder, so values of later tags go on
        // with the turns, and both ways are tried within one document.
        if ((inPieces_ = !inPieces_)) return std::u16string(attribute.held->Whole());
        std::u16string value;
        // An empty piece marks the end of the value.
        for (std::u16string_view piece = attribute.held->NextPiece(); !piece.empty();
             piece = attribute.held->NextPiece()) {
            value += piece;
        }
        return value;
    }

    std::string Name(const SaxName& name) {
        std::string local = Narrow(name.localName);
        // A long name is logged by a beginning that stops 40 characters short of the limit, so
        // what the shortener puts near the end of a cut name does not show. Two names that differ
        // further on look alike here, but start and end tags that do not match, or attributes that
        // come twice, still show as a wrong document.
        if (local.size() > MarkupShortener::kLongestName) {
            local = local.substr(0, MarkupShortener::kLongestName - 40) + "...";
        }
        // The shortener counts the bytes of UTF-8.
        std::size_t bytes = 0;
        // Half of a surrogate pair counts 2, so that the pair gives the 4 bytes of its character.
        for (const char16_t c : name.uri)
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0xD800 || c >= 0xE000 ? 3 : 2;
        if (bytes <= MarkupShortener::kLongestName) {
            return "{" + Narrow(name.uri) + "}" + local;
        }
        // A namespace gets the number of those known before it: the first long one is #0, the next
        // other one #1, and the first is #0 again when it comes back. The text itself is not
        // logged, since it may be shortened, but which names are equal has to be the same in both
        // logs.
        const auto [found, added] =
            longNamespaces_.try_emplace(std::u16string(name.uri), longNamespaces_.size());
        return "{#" + std::to_string(found->second) + "}" + local;
    }

    std::u16string text_;
    std::map<std::u16string, std::size_t> longNamespaces_;
    bool inPieces_ = false;
};

std::string Events(const std::string& document, bool shortened, std::size_t largestPiece) {
    const SaxRuntime runtime;
    Pieces source(document, largestPiece);
    Recorder recorder;
    try {
        if (shortened) {
            ReadXml(source, recorder);
        } else {
            ReadXmlAsIs(source, recorder);
        }
        // Only a document read to its end gets its last text written. After an error the gathered
        // text is dropped, for the reason given below.
        recorder.EndText();
        recorder.log += " well-formed";
    } catch (const FilterError&) {
        // Expat gives the text before the place where it finds a document wrong as far as its
        // pieces reach, which the shortener moves: only what came before the last tag counts.
        recorder.log += " wrong";
    }
    return recorder.log;
}

// How many bytes the shortener passes on.
std::size_t ShortenedSize(const std::string& document, std::size_t largestPiece = Pieces::kWhole) {
    Pieces source(document, largestPiece);
    Recorder recorder;
    // No parser takes part here: the shortener is read directly with a large buffer, and the
    // recorder serves as the handler that it is made for.
    MarkupShortener shortener(source, recorder);
    std::vector<std::byte> buffer(1 << 16);
    std::size_t size = 0;
    while (const std::size_t read = shortener.Read(buffer)) size += read;
    return size;
}

void ExpectSameEvents(const std::string& document) {
    // The document as it is gives the measure and is read once, in large pieces. The shortened
    // readings must match it at each of the sizes below, which also shows that the result does not
    // depend on where tokens are cut.
    const std::string asIs = Events(document, false, Pieces::kWhole);
    // Expat reads a token anew with each piece: small pieces of a long one take long.
    const std::size_t smallest = document.size() < 30'000 ? 5 : 4093;
    // A short document is read in pieces of up to 65536, 102 and 5 bytes, a long one in pieces of
    // up to 65536, 4190 and 4093. The assertion leaves just this helper, so the caller goes on
    // with its next document.
    for (const std::size_t largest : {Pieces::kWhole, std::size_t{97} + smallest, smallest}) {
        ASSERT_EQ(Events(document, true, largest), asIs) << document.substr(0, 300);
    }
}

// Two such names agree in their first 3000 characters and differ in the last, so simply cutting
// them would make them equal.
std::string LongName(char last) { return std::string(3000, 'n') + last; }

const std::string kLongValue = "-" + Repeat("ab cd.ef", 500) + "-";

TEST(MarkupShortener, ShortensWhatNoReaderReads) {
    const std::string big(100'000, 'x');
    const std::string spaces(100'000, ' ');
    const std::string name(100'000, 'n');
    // Each document has one kind of token blown up to many thousands of bytes that no handler
    // needs in full: blanks in tags, comments, instructions, names, unwanted values. Values that
    // are read as numbers, cells or ranges belong here as well, since most of their characters do
    // not change the reading: a minus, 100,000 zeros and a 7 must still read as -7, and 100,000
    // nines must still be too large.
    for (const std::string& document : {
             "<a zz=\"" + big + "\"/>",
             "<a zz='" + Repeat("-x?>", 25'000) + "'/>",
             "<a" + spaces + "b='1'" + spaces + "/>",
             "<a" + spaces + "/>",
             "<a></a" + spaces + ">",
             "<a><!--" + big + "--></a>",
             "<a><?pi " + big + "?></a>",
             "<" + name + "/>",
             "<a " + name + "='1'/>",
             "<" + name + ":a xmlns:" + name + "='u'/>",
             "<?" + name + "?><a/>",
             "<?xml version='1.0'" + spaces + "?><a/>",
             "<a><!--" + Repeat("-x", 50'000) + "--></a>",
             "<a><?pi " + Repeat("?x", 50'000) + "?></a>",
             "<a><?pi " + Repeat("?", 100'000) + "?></a>",
             "<a zz='" + Repeat("\t\r\n", 30'000) + "'/>",
             "<a zz='" + Repeat("&amp;&#65;&#x10FFFF;", 10'000) + "'/>",
             "<a zz='&#" + std::string(100'000, '0') + "65;'/>",
             "<a s='&#x" + std::string(100'000, '0') + "41;'/>",
             "<a zz='&" + name + ";'/>",
             "<a xmlns:p=\"" + big + "\"/>",
             "<a xmlns=\"" + big + "\"><b/></a>",
             "<p:a xmlns:p='" + Repeat("&#65;\r\n\xC3\xA9", 20'000) + "'/>",
             // Values that are read as integers.
             "<a n='" + std::string(100'000, '0') + "'/>",
             "<a n='-" + std::string(100'000, '0') + "7'/>",
             "<a n='" + std::string(100'000, '9') + "'/>",
             "<a n='1" + std::string(100'000, '0') + "'/>",
             "<a n='" + Repeat(" \t\r\n", 25'000) + "12'/>",
             "<a n='" + Repeat("&#48;", 20'000) + "1'/>",
             "<a n='12" + big + "'/>",
             "<a n='" + big + "'/>",
             "<a n='" + std::string(100'000, 'A') + "1'/>",
             "<a n='XFD" + std::string(100'000, '0') + "1'/>",
             "<a e='" + big + "'/>",
             "<a g='A" + std::string(100'000, '0') + "1:B2'/>",
             "<a g='A1" + std::string(100'000, ':') + "B2'/>",
         }) {
        // Both checks are needed. The size alone would be met by a shortener that drops what
        // matters, and the events alone by one that shortens nothing.
        EXPECT_LT(ShortenedSize(document), 5000u) << document.substr(0, 30);
        ExpectSameEvents(document);
    }
}

TEST(MarkupShortener, KeepsWhatAReaderReads) {
    const std::string big(100'000, 'x');
    // Character data and CDATA reach the handler as text, so they may not shrink. The third
    // document has a DOCTYPE inside an element, which is not allowed there, and it has to come out
    // as wrong in both readings.
    for (const std::string& document : {
             "<a>" + big + "</a>",
             "<a><![CDATA[" + big + "]]></a>",
             "<a><!DOCTYPE " + big + "></a>",
         }) {
        EXPECT_GT(ShortenedSize(document), 10'000u) << document.substr(0, 30);
        ExpectSameEvents(document);
    }
}

// A long value that the handler keeps as text reaches it whole, though Expat sees only its
// beginning; one that makes the document wrong stays so.
TEST(MarkupShortener, HoldsBackLongValuesThatAReaderKeeps) {
    const std::string big(100'000, 'x');
    const std::string x(5000, 'x');
    // The third document has two held values in one tag, with an unwanted one between them, and
    // another in a tag within. Their ends differ, none, y and z, so a value given to the wrong
    // attribute would show. The quotes inside values are of the other kind and must not end them.
    for (const std::string& document : {
             "<a s=\"" + big + "\"/>",
             "<a p:val=\"" + big + "\" xmlns:p='u'/>",
             "<a xmlns:p='u' s='" + big + "' zz='1' p:val='" + big + "y'><b r='" + big + "z'/></a>",
             "<a s='" + Repeat("&amp;&lt;&#65;&#x10FFFF;&#10;&#13;&#9;&quot;&apos;", 10'000) +
                 "'/>",
             "<a s='" +
                 Repeat("\r\n\t\n\r \xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD\x7F\xC2\x80", 10'000) +
                 "'/>",
             "<a s='" + Repeat("\"x", 40'000) + "'/>",
             "<a s=\"" + Repeat("'x", 40'000) + "\"/>",
             // Of MiBs, held in pieces that are packed as they fill.
             "<a s='" + Repeat("ab\xC3\xA9\xF0\x9F\x98\x80&#65;\r\n", 250'000) + "'/>",
             "<a s='" + std::string(2'500'000, 'x') + "\xC3\xA9' r='" +
                 Repeat("\xE2\x82\xAC", 1'000'000) + "'/>",
         }) {
        // The value reaches the handler whole while the bytes passed on stay few, so it has to
        // travel beside the parser and not through it.
        EXPECT_LT(ShortenedSize(document), 30'000u) << document.substr(0, 30);
        ExpectSameEvents(document);
    }
    // What follows the 5000 characters is the part that Expat does not get to see as written, so
    // line ends, references and wrong bytes in it have to be judged as Expat would. The rows with
    // 4095 or 4094 characters put a line end or a character of several bytes across the 4096th
    // byte: after 4095 of them, the first byte of \xC3\xA9 is the 4096th and the second the
    // 4097th. Others end inside the value or right behind it, where no closing quote or bracket
    // follows.
    for (const std::string& document : {
             "<a s='" + x + "\r" + "'/>",
             "<a s='" + x + "\r\r\n\n" + "'/>",
             "<a s='" + std::string(4095, 'x') + "\n\r\n" + x + "'/>",
             "<a s='" + std::string(4095, 'x') + "\xC3\xA9" + x + "'/>",
             "<a s='" + std::string(4094, 'x') + "\xF0\x9F\x98\x80" + x + "'/>",
             "<a s='" + x + "<" + x + "'/>",
             "<a s='" + x + "&" + x + "'/>",
             "<a s='" + x + "&e;" + x + "'/>",
             "<a s='" + x + "&#0;" + x + "'/>",
             "<a s='" + x + "&#xFFFE;" + x + "'/>",
             "<a s='" + x + "&#x110000;" + x + "'/>",
             "<a s='" + x + "&#" + std::string(30, '1') + ";'/>",
             "<a s='" + x + "&" + std::string(30, 'a') + ";'/>",
             "<a s='" + x + "\x01" + x + "'/>",
             "<a s='" + x + "\xFF" + x + "'/>",
             "<a s='" + x + "\xC3" + x + "'/>",
             "<a s='" + x + "\xC3'/>",
             "<a s='" + x + "\xE0\x80\x80'/>",
             "<a s='" + x + "\xED\xA0\x80'/>",
             "<a s='" + x + "\xEF\xBF\xBE'/>",
             "<a s='" + x + "\xF4\x90\x80\x80'/>",
             "<a s='" + x + "\xC0\x80'/>",
             "<a s='" + x,
             "<a s='" + x + "\xC3",
             "<a s='" + x + "&amp",
             "<a s='" + x + "'",
             "<a s='" + x + "' s='" + x + "'/>",
             "<a s='" + x + "'<b/>",
             "<a s='" + x + "'></b>",
             "<a s='" + x + "'/><b s='" + x + "y' s='1'/>",
             "<a xmlns:p='u' p:s='" + x + "' q:s='" + x + "'/>",
             "<a xmlns='" + x + "' s='" + x + "' xmlns:p='" + x + "' p:r='" + x + "'/>",
             "<a s='1' r='" + x + "'/><a s='" + x + "' r='1'/><a/><a s='" + x + "'/>",
             "<?xml version='1.0' encoding='ISO-8859-1'?><a s='" + x + "\xE9" + x + "'/>",
         }) {
        // Only the events are compared, as many of these documents are wrong or not long enough
        // for a bound on their size to say much.
        ExpectSameEvents(document);
    }
}

TEST(MarkupShortener, AnswersAsTheReaderAlone) {
    // Used in pairs with the next one: a start tag of this name closed by the same name is
    // well-formed, and closed by the other it is not, though the difference lies in the last of
    // 3001 characters.
    const std::string a = LongName('a');
    const std::string b = LongName('b');
    const std::string x(5000, 'x');
    // Many rows come as near pairs, one sound and one just not. 2017 letters and 32 zeros are as
    // long as 2049 letters, and still must not match them. Namespaces count as equal when they
    // read the same, so &amp; equals &#38; and a line end equals a blank, but &#10; does not.
    // Among the integers, 4294967295 and 4294967296 behind 5000 zeros lie on both sides of the
    // largest unsigned 32-bit value. The last rows place a '<' inside values, instructions and
    // comments, where it starts no tag.
    for (const std::string& document : {
             // Names that are equal or not past what is kept of them.
             "<" + a + "></" + a + ">",
             "<" + a + "></" + b + ">",
             "<r " + a + "='1' " + a + "='2'/>",
             "<r " + a + "='1' " + b + "='2'/>",
             "<" + a + ":r xmlns:" + a + "='u'/>",
             "<" + a + ":r xmlns:" + b + "='u'/>",
             "<r xmlns:p='u' xmlns:q='u' p:" + a + "='1' q:" + a + "='2'/>",
             "<" + std::string(2048, 'n') + "></" + std::string(2049, 'n') + ">",
             "<" + std::string(2049, 'n') + "></" + std::string(2049, 'n') + ">",
             "<" + std::string(2017, 'n') + Repeat("0", 32) + "></" + std::string(2049, 'n') + ">",
             "<" + a + "\xC3\xA9" + b + "/>",
             "<" + a + "!/>",
             "<" + a,
             // Values of attributes that no reader reads.
             "<r zz='" + x + "&amp;" + x + "&#65;" + x + "&#x41;'/>",
             "<r zz='" + x + "&" + x + ";'/>",
             "<r zz='" + x + "&#" + std::string(5000, '0') + "65;'/>",
             "<r zz='" + x + "<'/>",
             "<r zz='" + x + "\x01'/>",
             "<r zz='" + x + "\xFF" + x + "'/>",
             "<r zz='" + x + "\xC3" + x + "'/>",
             "<r zz='" + x + "\r\n\t" + x + "'/>",
             "<r zz=\"" + x + "'" + x + "\"/>",
             "<r zz='" + x + "'zz='1'/>",
             "<r zz='" + x + "' zz='1'/>",
             "<r zz='" + x + "'",
             "<r zz='" + x,
             "<r zz=" + x + "/>",
             "<r xml:zz='" + x + "'/>",
             "<r p:zz='" + x + "'/>",
             // Names of namespaces, equal or not as Expat reads them.
             "<p:r xmlns:p='" + x + "'><p:s/><q:s xmlns:q='" + x + "'/><p:s xmlns:p='" + x +
                 "y'/></p:r>",
             "<r xmlns:p='" + x + "&amp;' xmlns:q='" + x + "&#38;' p:a='1' q:a='2'/>",
             "<r xmlns:p='" + x + "&amp;' xmlns:q='" + x + "&#38;x' p:a='1' q:a='2'/>",
             "<r xmlns:p='" + x + "\r\ny' xmlns:q='" + x + " y' p:a='1' q:a='2'/>",
             "<r xmlns:p='" + x + "\r\ny' xmlns:q='" + x + "\n\ty' p:a='1' q:a='2'/>",
             "<r xmlns:p='" + x + "\ny' xmlns:q='" + x + "&#10;y' p:a='1' q:a='2'/>",
             "<r xmlns:p='" + x + "\xC3\xA9' xmlns:q='" + x + "&#233;' p:a='1' q:a='2'/>",
             "<r xmlns:p='" + x + "\xF0\x9F\x98\x80' xmlns:q='" + x +
                 "&#x1F600;' p:a='1' q:a='2'/>",
             "<r xmlns:p='" + x + "' xmlns:q='" + x + "x' p:a='1' q:a='2'/>",
             "<r xmlns:p='" + std::string(2048, 'x') + "' xmlns:q='" + std::string(2049, 'x') +
                 "' p:a='1' q:a='2'/>",
             "<r xmlns:p='" + std::string(2017, 'x') + Repeat("0", 32) + "' xmlns:q='" +
                 std::string(2049, 'x') + "' p:a='1' q:a='2'/>",
             "<p:r xmlns:p='" + std::string(2016, 'x') + "\xC3\xA9" + x + "' xmlns:q='" +
                 std::string(2016, 'x') + "&#xE9;" + x + "' p:a='1' q:a='2'><q:s/></p:r>",
             "<p:r xmlns:p='" + std::string(2015, 'x') + "\xF0\x9F\x98\x80" + x + "' xmlns:q='" +
                 std::string(2015, 'x') + "\xF0\x9F\x98\x81" + x + "' p:a='1' q:a='2'><q:s/></p:r>",
             "<r xmlns:p='" + std::string(2040, 'x') + Repeat("&#65;", 40) + "'/>",
             "<r xmlns:p='" + x + "\xC3" + x + "'/>",
             "<r xmlns:p='" + x + "\xC0\x80'/>",
             "<r xmlns:p='" + x + "\xE0\x9F\xBF'/>",
             "<r xmlns:p='" + x + "\xED\xA0\x80'/>",
             "<r xmlns:p='" + x + "\xEF\xBF\xBE'/>",
             "<r xmlns:p='" + x + "\xEF\xBF\xBD\xEF\xB7\x90'/>",
             "<r xmlns:p='" + x + "\xF0\x8F\xBF\xBF'/>",
             "<r xmlns:p='" + x + "\xF4\x90\x80\x80'/>",
             "<r xmlns:p='" + x + "\xF5\x80\x80\x80'/>",
             "<r xmlns:p='" + x + "\x7F\x01'/>",
             "<r xmlns:p='" + x + "&foo;" + x + "'/>",
             "<r xmlns:p='" + x + "&#0;'/>",
             "<r xmlns:p='" + x + "&#" + std::string(5000, '0') + "65;'/>",
             "<r xmlns:p='" + x + "<'/>",
             "<r xmlns:p='" + x + "\"" + x + "' xmlns:q=\"" + x + "'" + x + "\"/>",
             "<r xmlns:p='" + x,
             "<r xmlns:p='" + x + "\xC3",
             "<r xmlns:p='" + x + "&amp",
             "<r xmlns:xml='" + x + "'/>",
             "<r xmlns:xmlns='" + x + "'/>",
             "<r xmlns:p='' xmlns:q='" + x + "'/>",
             "<r xmlns='" + x + "'><s xmlns=''/></r>",
             "<?xml version='1.0' encoding='ISO-8859-1'?><r xmlns:p='" + x + "\xE9' xmlns:q='" + x +
                 "&#233;' p:a='1' q:a='2'/>",
             "<?xml version='1.0' encoding='utf-8'?><r xmlns:p='" + x + "\xC3\xA9' xmlns:q='" + x +
                 "&#233;' p:a='1' q:a='2'/>",
             "<?xml version='1.0' encoding='US-ASCII'?><r xmlns:p='" + x + "\xC3\xA9'/>",
             // Comments and processing instructions.
             "<r><!--" + x + "-" + x + "--></r>",
             "<r><!--" + x + "--" + x + "--></r>",
             "<r><!--" + x + "---></r>",
             "<r><!--" + x + "\x02--></r>",
             "<r><!--" + x,
             "<r><?pi " + x + "?" + x + "?></r>",
             "<r><?xml " + x + "?></r>",
             "<r><?XmL " + x + "?></r>",
             "<r><?pi" + x + "?></r>",
             "<r><?" + a + " " + x + "?></r>",
             "<r><?pi " + x,
             "<r><!--" + Repeat("-x", 3000) + "--></r>",
             "<r><!--" + Repeat("-x", 3000) + "--->",
             "<r><!--" + Repeat("x-", 3000) + "-></r>",
             "<r><!--" + Repeat("-x", 3000) + "-\xC3\xA9-\x01--></r>",
             "<r><!--" + Repeat("-x", 3000) + "-",
             "<r><!--" + x + "\xC3-x\xA9--></r>",
             "<r><?pi " + x + "\xC3?x\xA9?></r>",
             "<r zz='" + x + "\xC3\t\xA9'/>",
             "<r><?pi " + Repeat("?", 5000) + "></r>",
             "<r><?pi " + Repeat("?", 5000) + "?></r>",
             "<r><?pi " + Repeat("?x", 3000) + "?></r>",
             "<r><?pi?" + Repeat("?x", 3000) + "?" + x +
                 "?"
                 "?></r>",
             "<r><?pi " + Repeat("?x", 3000) + "?\xFF?></r>",
             "<r><?pi " + Repeat("?x", 3000) + "?",
             "<r zz='" + Repeat("\t\r\n", 2000) + "'/>",
             "<r zz='" + Repeat("&amp;&lt;&gt;&quot;&apos;&#65;&#x41;", 500) + "\xC3&amp;\xA9'/>",
             "<r zz='" + x + "\xC3&amp;\xA9'/>",
             "<r zz='" + x + "&#0000000065;&#x000000041;&#X41;&#x;&#;&#0;&#00;'/>",
             "<r zz='" + x + "&#xD800;'/>",
             "<r zz='" + x + "&#xFFFE;'/>",
             "<r zz='" + x + "&#1114112;'/>",
             "<r zz='" + x + "&#8;'/>",
             "<r zz='" + x + "&foo;'/>",
             "<r zz='" + x + "&" + x + "\xC3\xA9;'/>",
             "<r zz='" + x + "&#" + std::string(5000, '1') + ";'/>",
             "<r zz='" + x + "&#x" + std::string(5000, '0') + "41;'/>",
             "<r zz='" + x + "&#x" + std::string(5000, '0') + "'/>",
             "<r zz='" + x + "&amp'/>",
             "<r zz='" + x + "&a:b;'/>",
             "<r zz='" + x + "&#65",
             "<r s='" + x + "&#0000000065;&#x000000041;&amp;" + x + "'/>",
             "<r s='" + Repeat("\t\r\n", 2000) + "'/>",
             // Integers whose digits are cut near where they are kept, and what they read alike.
             "<r n='" + std::string(5000, '0') + "4294967295'/>",
             "<r n='" + std::string(5000, '0') + "4294967296'/>",
             "<r n='-" + std::string(5000, '0') + "2147483648'/>",
             "<r n='+" + std::string(5000, '0') + "2147483648'/>",
             "<r n='" + std::string(5000, ' ') + "-" + std::string(5000, '0') + "1 2'/>",
             "<r n='" + std::string(70, '0') + "123'/>",
             "<r n='" + std::string(60, '0') + "1234567890123456789'/>",
             "<r n='" + std::string(63, ' ') + "00000000000000000000001'/>",
             "<r n='" + std::string(64, ' ') + "-" + std::string(20, '0') + "5'/>",
             "<r n='" + std::string(200, '1') + "'/>",
             "<r n='1" + std::string(200, '0') + "'/>",
             "<r n='" + std::string(50, '0') + "1" + std::string(8, '0') + "'/>",
             "<r n='" + std::string(50, '0') + "1" + std::string(10, '0') + "'/>",
             "<r n='" + std::string(5000, '0') + "&#49;&#x32;" + std::string(5000, '0') + "'/>",
             "<r n='" + Repeat("&#48;", 100) + "&#49;" + Repeat("&#48;", 8) + "'/>",
             "<r n='" + Repeat("&#32;&#9;&#10;", 100) + "&#45;" + Repeat("&#x30;", 100) + "9'/>",
             "<r n='" + std::string(5000, ' ') + "--1'/>",
             "<r n='" + std::string(5000, ' ') + "+-1'/>",
             "<r n='" + std::string(5000, ' ') + "x1'/>",
             "<r n='" + std::string(5000, '0') + "x" + std::string(5000, '1') + "'/>",
             "<r n='" + std::string(5000, '0') + "12e9" + x + "'/>",
             "<r n='" + std::string(5000, '0') + "0x1F'/>",
             "<r n='" + std::string(5000, '0') + "\xC3\xA9" + x + "'/>",
             "<r n='" + std::string(5000, '0') + "7" + x + "\xC3" + x + "'/>",
             "<r n='" + std::string(5000, '0') + "7" + x + "&#0;'/>",
             "<r n='" + std::string(5000, '0') + "7" + x + "&foo;'/>",
             "<r n='" + std::string(5000, '0') + "7" + x + "<'/>",
             "<r n='" + std::string(5000, '0') + "7" + x + "'",
             "<r n='" + std::string(5000, '0') + "&#0000000049;'/>",
             "<r n='" + std::string(5000, '0') + "&#x0000000031;'/>",
             "<r p:n='" + std::string(5000, '0') + "3' xmlns:p='u'/>",
             "<r n='XFD" + std::string(5000, '0') + "1048576'/>",
             "<r n='A" + std::string(5000, '0') + "2147483647'/>",
             "<r n='A" + std::string(5000, '0') + "2147483648'/>",
             "<r n='A" + std::string(5000, '0') + "'/>",
             "<r n='A" + std::string(5000, '0') + "1x'/>",
             "<r n='A" + std::string(5000, '0') + "1:B2'/>",
             "<r n='A" + std::string(5000, '0') + "1" + std::string(5000, ' ') + "'/>",
             "<r n='" + std::string(5000, 'A') + "1'/>",
             "<r n='" + std::string(60, 'Z') + "1'/>",
             "<r n='FXSHRXW1'/><r n='FXSHRXX1'/><r n='" + std::string(70, ' ') + "FXSHRXW1'/>",
             "<r n='" + std::string(5000, '0') + "A1'/>",
             "<r n='" + Repeat("&#65;", 100) + "1'/>",
             "<r g='A" + std::string(5000, '0') + "1:XFD" + std::string(5000, '0') + "1048576'/>",
             "<r g='" + std::string(5000, ':') + "A1" + std::string(5000, ':') + "B2" +
                 std::string(5000, ':') + "'/>",
             "<r g='A1:B2:" + std::string(5000, 'C') + "'/>",
             "<r g='A1:B2" + std::string(5000, ':') + "C3'/>",
             "<r g='A1" + std::string(5000, 'x') + ":B2'/>",
             "<r g='A1:" + std::string(5000, ' ') + "B2'/>",
             "<r g='" + std::string(5000, ' ') + "A1:B2'/>",
             "<r g='" + std::string(5000, 'A') + "1:B2'/>",
             "<r g='1:" + std::string(5000, '0') + "2'/>",
             "<r g='A1" + Repeat("&#58;", 100) + "B2'/>",
             "<r g='A1:" + std::string(70, '0') + "'/>",
             "<r e='" + std::string(63, 'x') + "'/><r e='" + std::string(64, 'x') + "'/>",
             "<r e='" + std::string(65, 'x') + "'/><r e='" + x + "'/>",
             "<r e='" + Repeat("&#65;", 100) + "'/><r e='" + x + "&#0;'/>",
             "<r n='" + std::string(5000, '0') + "3' n='" + std::string(5000, '0') + "3'/>",
             "<?xml version='1.0'" + std::string(5000, ' ') + "encoding='UTF-8'?><r/>",
             "<?xml version='1.0" + std::string(5000, ' ') + "'?><r/>",
             "<?xml version='1.0'" + std::string(5000, '\n') + "?" + std::string(5000, ' ') +
                 "><r/>",
             "<!--" + x + "--><r/><!--" + x + "-->",
             // White space in tags.
             "<r" + std::string(5000, '\n') + "s='1'" + std::string(5000, '\t') + "></r" +
                 std::string(5000, ' ') + ">",
             "<r s" + std::string(5000, ' ') + "=" + std::string(5000, ' ') + "'1'/>",
             "<r" + std::string(5000, ' ') + "/" + std::string(5000, ' ') + ">",
             "<r" + std::string(5000, ' ') + "<",
             // Declarations, character data and other encodings.
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r zz='" + x + "'/>",
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r zz='" + x + "\xE9" + x + "'/>",
             "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r zz='" + x + "'/>",
             "\xEF\xBB\xBF<r zz='" + x + "'/>",
             "<r><![CDATA[" + x + "]]" + x + "]]></r>",
             "<r><![CDATA[" + x + "]]></r><!-- " + x + "-->",
             "<r><![CDAT[" + x + "]]></r>",
             "<!DOCTYPE r [<!ENTITY e '" + x + "'>]><r zz='&e;" + x + "'/>",
             "<r>]]>" + x + "</r>",
             "<r zz='" + x + "'></s>",
             // A '<' soon after a tag's own, where it is not where a tag starts.
             "<r s=\"> <!--" + x + "--> \"/>",
             "<r s='x>y' <?pi " + x + "?>/>",
             "<r s='<" + x + "'/>",
             "<r><a/ <!--" + x + "--></r>",
             "<r>" + Repeat("<a/>", 40) + "<?pi <r zz='?>" + x + "'/></r>",
             "<r>" + Repeat("<a/>", 40) + "<!-- <r zz=' -->" + x + "'/></r>",
             "<r>" + Repeat("<a>t</a>", 20) + "<?pi <r zz='?>" + x + "'/></r>",
         }) {
        // Wrong documents count as much as sound ones: both readings must refuse them, and with
        // the same events up to the last tag before the error.
        ExpectSameEvents(document);
    }
    // UTF-16 of either order, with its mark and without.
    for (const std::string& head :
         {std::string("\xFF\xFE", 2), std::string("\xFE\xFF", 2), std::string()}) {
        for (const bool big : {false, true}) {
            // A byte order mark settles the order, so the order that contradicts it is passed
            // over. Without a mark both orders are tried, which makes four documents in all.
            if (head.size() == 2 && (head[0] == '\xFE') != big) continue;
            std::string document = head;
            for (const char c : "<r zz='" + x + "'/>") {
                // The braces make a string of two characters, so the zero byte is kept and not
                // taken for the end of a literal.
                document += big ? std::string{'\0', c} : std::string{c, '\0'};
            }
            ExpectSameEvents(document);
        }
    }
}

// Past the first declarations of a tag, those that no name of their scope uses.
std::string Declarations(std::size_t count, const std::string& prefix = "n",
                         const std::string& name = "urn:n") {
    // Two of them give " xmlns:n0='urn:n0' xmlns:n1='urn:n1'". The leading blank lets the result
    // stand right behind an element's name or behind other attributes.
    std::string declarations;
    for (std::size_t i = 0; i < count; ++i) {
        declarations +=
            " xmlns:" + prefix + std::to_string(i) + "='" + name + std::to_string(i) + "'";
    }
    return declarations;
}

TEST(MarkupShortener, HoldsBackDeclarationsThatNoNameUses) {
    // At least 200 declarations whatever the constant is, so prefixes such as n70, n100 and n102
    // in the documents below are declared.
    const std::string many = Declarations(MarkupShortener::kFewDeclarations + 200);
    // Numbers start at 0, so the last of them is one less than the count.
    const std::string last = "n" + std::to_string(MarkupShortener::kFewDeclarations + 199);
    // Unused, they cost nothing past the first ones.
    EXPECT_LT(ShortenedSize("<r" + many + "/>"), MarkupShortener::kFewDeclarations * 30);
    // A declaration like xmlns:n100='urn:n100' takes 22 bytes with its blank, so the bound of 30
    // for each of the first ones leaves little room for the 200 others. With two tags of such
    // declarations the bound is twice as high, since the first ones pass in each tag.
    EXPECT_LT(ShortenedSize("<r><c" + many + "/><c" + many + "/></r>"),
              MarkupShortener::kFewDeclarations * 60);
    // A declaration that was held back has to come back where a name in its scope uses the prefix,
    // and to lose its effect where the scope ends. If n100 is redeclared as urn:m in c, then
    // n100:d within c is in urn:m, and n100:d after c is in urn:n100 again. Two prefixes of one
    // namespace make n100:s and n101:s the same attribute, which Expat can refuse only if it gets
    // both declarations. Wrong declarations must be refused even where no name uses them.
    for (const std::string& document : {
             "<r" + many + "/>",
             "<r" + many + "><c/></r>",
             // Names that use them: the element's own, its attributes before and after them, and
             // those within, in turn, nested, and after the element that used them.
             "<n100:r" + many + "/>",
             "<n100:r" + many + "></n100:r>",
             "<r n100:a='1'" + many + " n101:s='2' n100:b='3'/>",
             "<r" + many + "><n100:c n101:s='1'/><c n100:s='2'><n102:d/></c><n100:c/></r>",
             "<r" + many + "><c><d><n100:e><n100:f n100:s='1'/></n100:e></d><n100:g/></c></r>",
             "<r" + many + "><" + last + ":c/></r><!-- -->",
             "<r" + many + "><c></c><n70:c>t</n70:c><n70:c/>x</r>",
             "<r" + many + "><c" + many + "><n100:c/></c><n100:c/></r>",
             // Redeclared within, as they are held or not, to the same name or another.
             "<r" + many + "><c xmlns:n100='urn:m'><n100:d/></c><n100:d/></r>",
             "<r" + many + "><c" +
                 Declarations(MarkupShortener::kFewDeclarations + 200, "n", "urn:m") +
                 "><n100:d n101:s='1'/></c><n100:d n101:s='2'/></r>",
             "<r" + many + "><c xmlns:n100='urn:m' n100:s='1'/><n100:s/></r>",
             "<r" + many + "><n100:c xmlns:n100='urn:m'/></r>",
             "<r" + many + "><n100:c n100:s='1' xmlns:n100='urn:m'/></r>",
             "<r" + many + "><c n100:s='1' xmlns:n100='urn:n100'/></r>",
             // Two prefixes of one name: the attributes are then the same.
             "<r" + many + "><c n100:s='1' n101:s='2' xmlns:n101='urn:n100'/></r>",
             "<r" + many + " xmlns:m='urn:n100'><c n100:s='1' m:s='2'/></r>",
             // Used before its declaration, or by the default namespace, or not at all.
             "<r n5000:a='1'" + many + " xmlns:n5000='u'/>",
             "<r" + many + " xmlns='urn:n100'><c/></r>",
             "<r" + many + "><n5000:c/></r>",
             "<r" + many + "></r><n100:c/>",
             // Wrong, or in scope of what makes it wrong.
             "<r" + many + " xmlns:n100='v'/>",
             "<r" + many + " xmlns:n5='v'/>",
             "<r xmlns:n100='v'" + many + "/>",
             "<r" + many + " xmlns:p='' xmlns:q='u'/>",
             "<r" + many + " xmlns:xml='urn:x'/>",
             "<r" + many + " xmlns:xml='http://www.w3.org/XML/1998/namespace'/>",
             "<r" + many + " xmlns:p='http://www.w3.org/XML/1998/namespace'/>",
             "<r" + many + " xmlns:p='http://www.w3.org/2000/xmlns/'/>",
             "<r" + many + " xmlns:xmlns='urn:x'/>",
             "<r" + many + " xmlns:1p='u'/>",
             "<r" + many + " xmlns:p:q='u'/>",
             "<r" + many + " xmlns:='u'/>",
             "<r" + many + " xmlns:p='u'q='v'/>",
             "<r" + many + " xmlns:p='u'q/>",
             "<r" + many + " xmlns:p='u'/ >",
             "<r" + many + " xmlns:p='u'",
             "<r" + many + " xmlns:p='u' <",
             "<r" + many + "><c></d></r>",
             "<r" + many + "><c/></r></r>",
             "<r" + many + "><c><" + std::string(3000, 'n') + ":d/></c></r>",
             // Names as the reader reads them, which differ from as they are written.
             "<r" + many +
                 " xmlns:p='&#x75;' xmlns:q=' u\t' xmlns:e='\xC3\xA9'><p:c q:s='1' e:s='2'/></r>",
             "<r" + many + " xmlns:p = \"u\"\n xmlns:q\t=\t'v'><p:c q:s='1'/></r>",
             "<r" + many + " xmlns:p='" + std::string(3000, 'u') + "'><p:c/></r>",
             "<r" + many + " xmlns:" + std::string(3000, 'p') + "='u'><" + std::string(3000, 'p') +
                 ":c/></r>",
         }) {
        ExpectSameEvents(document);
    }
    // Declarations written again into one tag, or into many, that fill more than the buffer.
    const std::string more = Declarations(5000);
    std::string uses;
    std::string users;
    // Steps of two: the first string uses the even prefixes, all in one tag, while the second uses
    // an even one for each element and the odd one after it for its attribute. Together its
    // elements use all 5000, the last pair being 4998 and 4999.
    for (std::size_t i = 0; i < 5000; i += 2) {
        uses += " n" + std::to_string(i) + ":a='1'";
        users += "<n" + std::to_string(i) + ":c n" + std::to_string(i + 1) + ":s='1'/>";
    }
    // A long value that a reader keeps, held back after them, still finds its tag.
    const std::string kept = " s='" + std::string(3 * MarkupShortener::kHeldFrom, 'x') + "'";
    for (const std::string& document :
         {"<r" + more + "><c" + uses + "/><c" + uses + "/></r>", "<r" + more + ">" + users + "</r>",
          "<r" + more + uses + ">" + users + "</r>",
          "<r" + more + "><c" + uses + kept + "/><c" + kept + "/>" + users + "<c" + kept +
              "/></r>"}) {
        ExpectSameEvents(document);
        // The bound is turned around here: declarations that names use have to be passed on, so
        // more than a third of the document must come out.
        EXPECT_GT(ShortenedSize(document), document.size() / 3);
    }
    // So many written again into one tag that they fill the reader's buffer more than once.
    std::string all;
    for (std::size_t i = 0; i < 40'000; ++i) all += " n" + std::to_string(i) + ":a='1'";
    // The first inner tag uses all 40,000 prefixes at once. The second uses none of them and
    // carries a held value, which has to find its own tag after all that was written before it.
    ExpectSameEvents("<r" + Declarations(40'000) + "><c" + all + "/><c" + kept + "/></r>");
}

// Declarations of long names, each of which differs from the one before by its number at `at`
// (0 its start, 1 its middle, 2 its end); and long prefixes.
std::string LongDeclarations(std::size_t count, const std::string& prefix, std::size_t length,
                             int at = 2) {
    std::string declarations;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name(length, 'u');
        const std::string number = std::to_string(i);
        // The number overwrites letters and is not inserted, so names keep one length and differ
        // in a few characters only. With a length of 1000, number 12 stands at 0, at 500 or at
        // 998. The length must leave room for the digits.
        name.replace(at == 0   ? 0
                     : at == 1 ? length / 2
                               : length - number.size(),
                     number.size(), number);
        declarations += " xmlns:" + prefix + std::to_string(i) + "='" + name + "'";
    }
    return declarations;
}

TEST(MarkupShortener, HoldsBackDeclarationsOfLongNamesAndPrefixes) {
    // The longest name that is held as it is. The documents use names of this length, one less and
    // one more, so that both sides of the limit are met.
    constexpr std::size_t kHeld = MarkupShortener::kLongestHeldName;
    const std::string longPrefix(kHeld + 100, 'p');  // which the reader gets shortened
    // Prefixes from the start, the middle and the end of the declarations are used, in and out of
    // order, in nested tags and after tags that have ended. A name that comes back wrong, or with
    // the text of its neighbour, would change the namespace in the log, or the number of a long
    // one.
    for (const std::string& document : {
             "<r" + LongDeclarations(100, "a", kHeld) + "><a7:c a8:s='1'/><c/><a99:d/></r>",
             "<r" + LongDeclarations(100, "a", kHeld - 1, 0) + LongDeclarations(100, "b", 1000, 1) +
                 "><b70:c a80:s='1'/><c/></r>",
             "<r" + LongDeclarations(100, "a", kHeld + 1, 1) + "><a70:c/></r>",
             "<r" + LongDeclarations(80, "a", 3000, 0) + LongDeclarations(80, "b", 20'000, 2) +
                 "><a70:c b79:s='1'/><b75:c/></r>",
             "<r" + LongDeclarations(100, std::string(300, 'p'), 40) + "><" +
                 std::string(300, 'p') + "80:c/></r>",
             "<r" + LongDeclarations(100, longPrefix, 40) + "><" + longPrefix + "80:c " +
                 longPrefix + "90:s='1'/><" + longPrefix + "9:c/></r>",
             // Blocks of texts deflated, inflated where a later one is written, and truncated.
             "<r" + LongDeclarations(150, "a", 2000) + "><c" + LongDeclarations(300, "b", 2000) +
                 "><a100:x/><b200:y/></c><c" + LongDeclarations(300, "c", 2000, 0) +
                 "><a5:x/><c250:y/><b200:y/></c><a149:z/><c a3:s='1'" +
                 LongDeclarations(100, "b", 1000) + "><b99:z/></c></r>",
             // Redeclared, twice in a tag, with a reference, or too long to be held.
             "<r" + LongDeclarations(100, "a", kHeld) + "><c" + LongDeclarations(100, "a", 900, 1) +
                 "><a70:d/></c><a70:d/></r>",
             "<r" + LongDeclarations(100, "a", kHeld) + " xmlns:a90='v'/>",
             "<r" + LongDeclarations(100, "a", kHeld) + " xmlns:x='" + std::string(1000, 'u') +
                 "&#x75;'><x:c/></r>",
             "<r" + LongDeclarations(100, "a", kHeld) + " xmlns:x='" + std::string(kHeld, 'u') +
                 "Ã©'><x:c/></r>",
             "<r" + LongDeclarations(100, "a", kHeld) + " xmlns:x='" + std::string(kHeld, 'u'),
         }) {
        ExpectSameEvents(document);
    }
    // Held whatever their length, also where pieces cut them.
    const std::string many = "<r" + LongDeclarations(500, "a", 2 * kHeld, 1) + "/>";
    // The same with short names and long prefixes: the prefixes alone exceed 500 * kHeld bytes, of
    // which less than a fifth may be passed on.
    const std::string prefixes = "<r" + LongDeclarations(500, longPrefix, 40) + "/>";
    for (const std::size_t piece : {Pieces::kWhole, std::size_t{4093}, std::size_t{97}}) {
        // The size is measured with small pieces too, since a shortener that gives up where a
        // token is cut would still give the right events, only many more bytes.
        EXPECT_LT(ShortenedSize(many, piece), 100 * kHeld) << piece;
        EXPECT_LT(ShortenedSize(prefixes, piece), 100 * kHeld) << piece;
    }
}

// Random documents, well-formed and not, made of the tokens that the shortener changes.
class DocumentMaker {
public:
    // A dense document has mostly short tags side by side, with now and then a long token. Where
    // `longNames`, one in so many names of namespaces is long, and some documents have long
    // prefixes.
    DocumentMaker(unsigned seed, bool dense, unsigned wrongDeclarations = 400,
                  unsigned longNames = 0)
        : random_(seed),
          dense_(dense),
          wrongDeclarations_(wrongDeclarations),
          longNames_(longNames) {}

    // Each call goes on with the same generator and gives another document. Any draw that is
    // added, removed or moved changes all that follow it, and with them the counts that the tests
    // below expect.
    std::string Make() {
        std::string document;
        // Drawn before any name is made, because declarations and the names that use them must
        // take the same length, here 200 to 3099. A maker without long names draws nothing here.
        if (longNames_ != 0) longPrefix_ = Chance(3) ? 200 + Below(2900) : 0;
        if (Chance(4)) document += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        if (Chance(4)) document += Misc();
        Element(document, 0);
        if (Chance(4)) document += Misc();
        // One change of a single byte in a third of the documents, often enough to make a tag, a
        // value or a character wrong.
        if (Chance(3)) Mutate(document);
        // A document that ends within a long value.
        if (Chance(20)) {
            // A long value starts with at least this many of the letter, so the search finds the
            // first of them, or another run as long.
            const std::size_t held =
                document.find(std::string(MarkupShortener::kHeldFrom - 8, 'x'));
            if (held != std::string::npos) {
                // Cuts the document from 8 bytes before to 55 bytes after the length from which a
                // value is held, so it ends just before, at or after the point where holding back
                // begins.
                document.resize(held + MarkupShortener::kHeldFrom - 8 + Below(64));
            }
        }
        return document;
    }

private:
    // True once in so many draws, and always for 1. Zero is not allowed, as it is the divisor.
    bool Chance(unsigned in) { return random_() % in == 0; }
    // Gives 0 up to one less than the limit, which must not be zero.
    std::size_t Below(std::size_t limit) { return random_() % limit; }

    template <class T>
    const T& Pick(const std::vector<T>& items) {
        // The list must not be empty. The result refers to the list, so it lasts no longer than
        // that.
        return items[Below(items.size())];
    }

    std::string Run() {
        static const std::vector<std::string> clean = {"x",    "ab",    " ",     "\t",      ">",
                                                       "\r\n", "&amp;", "&#65;", "\xC3\xA9"};
        static const std::vector<std::string> pieces = {
            "x",  "ab",    " ",     "-",      "--",  "?",        ">",    "\t", "\r\n", "'",
            "\"", "&amp;", "&#65;", "&#x41;", "&e;", "\xC3\xA9", "\xFF", "<",  "]]>",  "\x01"};
        std::string run;
        // Drawn once for the whole run and not for each piece. Three of four runs hold only what
        // is allowed in a value or a text; if any piece could be wrong, hardly a long document
        // would stay well-formed, and the comparison would mostly stop early.
        const bool wrong = Chance(4);
        const std::size_t count = Chance(3) ? 1 + Below(3) : 1 + Below(20);
        for (std::size_t i = 0; i < count; ++i) {
            if (Chance(2)) {
                // In dense documents one stretch in thirty is long, in the others two of three.
                // Long means 50 to 3049 characters, short means up to 8 or up to 100.
                const bool long_ = dense_ ? Chance(30) : !Chance(3);
                run += std::string(long_ ? 50 + Below(3000) : 1 + Below(dense_ ? 8 : 100), 'x');
            } else {
                run += Pick(wrong ? pieces : clean);
            }
        }
        return run;
    }

    // A value as an integer may be written, or nearly: blanks, signs, zeros and digits, long or
    // not, as characters or references, and what may follow them.
    std::string Integer() {
        // Some of these can end the value or make it wrong, as the quotes, the '<', the lone \xC3
        // and &#0; do. The others are what a number, a cell or a range may be made of, partly
        // written as references.
        static const std::vector<std::string> pieces = {
            " ",     "\t",       "\r\n",  "-",     "+",    "0",  "1",    "9",         "&#48;",
            "&#49;", "&#x30;",   "&#32;", "&#45;", "&#9;", "e",  ".",    "x",         "&amp;",
            "&#0;",  "\xC3\xA9", "\xC3",  "<",     "'",    "\"", "\x01", "4294967295"};
        std::string value;
        for (std::size_t count = 1 + Below(6); count > 0; --count) {
            if (Chance(2)) {
                // Zero stands twice in this list of eight, so a quarter of the runs are zeros, the
                // case in which digits can be left out of a number.
                static const std::string kRuns = " 0019AZ:";
                const std::size_t length = Chance(3) ? 1 + Below(30) : 1 + Below(3000);
                value += std::string(length, kRuns[Below(kRuns.size())]);
            } else {
                value += Pick(pieces);
            }
        }
        return value;
    }

    // A value that a reader keeps, long enough to be held back in part, with what Expat reads
    // otherwise than it is written, and what makes the document wrong.
    std::string LongValue() {
        static const std::vector<std::string> clean = {"\r",   "\r\n",         "\n",
                                                       "\t",   "&#10;",        "&#13;",
                                                       "&#9;", "&#x1F600;",    "\xF0\x9F\x98\x80",
                                                       "&lt;", "&quot;",       "&apos;",
                                                       "'",    "\"",           "\xC3\xA9",
                                                       "\x7F", "\xEF\xBF\xBD", "&#x0041;"};
        static const std::vector<std::string> wrong = {"<",
                                                       "&",
                                                       "&e;",
                                                       "&#0;",
                                                       "&#xFFFE;",
                                                       "\xC3",
                                                       "\xE0\x80\x80",
                                                       "\xED\xA0\x80",
                                                       "\xEF\xBF\xBE",
                                                       "\xFF",
                                                       "\x01",
                                                       "\xC0\x80",
                                                       "&#99999999;"};
        // From 8 characters below the length from which values are held to 7 above it, so that the
        // limit falls now into this run and now into what follows.
        std::string value(MarkupShortener::kHeldFrom - 8 + Below(16), 'x');
        // Only one value in five may get wrong pieces, and then one piece in six, so most long
        // values are read to their end. The clean list has both quotes, so the value's own kind
        // can still end it early.
        const bool spoiled = Chance(5);
        for (std::size_t count = 1 + Below(12); count > 0; --count) {
            if (Chance(2)) value += std::string(1 + Below(Chance(4) ? 3000 : 20), 'y');
            value += spoiled && Chance(6) ? Pick(wrong) : Pick(clean);
        }
        return value;
    }

    std::string Name() {
        // A short list, so that one tag often gets the same name twice, or the same one through p
        // and q. The prefix x is declared nowhere in this class, and a name cannot start with a
        // digit as 1a does, so these make documents wrong.
        static const std::vector<std::string> names = {
            "a",   "b",  "s",  "r",         "val", "p:a", "p:s", "q:s", "xml:s",
            "x:a", "zz", "1a", "a\xC3\xA9", ":a",  "u:a", "v:a", "n",   "p:n"};
        static const std::vector<std::string> declared = {"d1:a",  "d3:s",  "d7:a",  "d11:n",
                                                          "h20:a", "h70:s", "h100:a"};
        // Names with the prefixes d and h are used only within an element that declares many, its
        // own tag included. Elsewhere they would be unbound and make nearly each document wrong.
        if (declaring_ != 0 && Chance(3)) {
            const std::string& name = Pick(declared);
            if (longPrefix_ == 0 || name[0] != 'h') return name;
            // Puts the filler between the number and the colon, as Declarations does: with a
            // length of 300, h70:s becomes h70, 300 letters and :s. The two places have to stay
            // alike, or the name would have no declaration.
            return name.substr(0, name.find(':')) + std::string(longPrefix_, 'l') +
                   name.substr(name.find(':'));
        }
        if (Chance(dense_ ? 40 : 6)) {
            // Long names that differ at their end, or where they are cut.
            std::string name(2000 + Below(80) * (Chance(2) ? 1 : 50), 'n');
            name += static_cast<char>('a' + Below(2));
            return Chance(2) ? "p:" + name : name;
        }
        return Pick(names);
    }

    std::string Space() {
        static const std::vector<std::string> spaces = {" ", "\n", "\t", "\r\n", "  "};
        // Now and then a long blank of 10 to 509 characters, more rarely in dense documents, so
        // that white space within tags gets shortened too.
        if (Chance(dense_ ? 40 : 8)) return std::string(10 + Below(500), ' ');
        return Pick(spaces);
    }

    std::string Misc() {
        switch (Below(3)) {
            case 0: return "<!--" + Run() + "-->";
            // The target is now and then a name from the common list, such as one with a colon.
            // The run inside may also hold what ends a comment or an instruction early.
            case 1: return "<?" + (Chance(3) ? Name() : std::string("pi")) + " " + Run() + "?>";
            default: return Space();
        }
    }

    // Enough declarations that some are held back, of prefixes that names use and do not use, the
    // same in nested tags, and wrong ones among them.
    std::string Declarations() {
        // Not all of these are wrong alone; some are only written in an unusual way, with blanks
        // around the sign, a reference or a tab. Those for d0 to d10 still spoil their tag,
        // because each of these prefixes is declared there anyway and a tag must not declare one
        // twice.
        static const std::vector<std::string> wrong = {
            " xmlns:d1=''",
            " xmlns:xml='urn:x'",
            " xmlns:xml='http://www.w3.org/XML/1998/namespace'",
            " xmlns:d2='http://www.w3.org/XML/1998/namespace'",
            " xmlns:d3='http://www.w3.org/2000/xmlns/'",
            " xmlns:xmlns='urn:x'",
            " xmlns:1d='u'",
            " xmlns:d:d='u'",
            " xmlns:='u'",
            " xmlns:d4='u'd5='v'",
            " xmlns:d4='u'/",
            " xmlns:d6",
            " xmlns:d7='&#x75;'",
            " xmlns:d8=' u\t'",
            " xmlns:d9='\xC3\xA9'",
            " xmlns:d10 = 'u'",
            " xmlns='urn:d'",
            " xmlns:d0='urn:again'",
        };
        // Few names, with or without one of four digits, so that several prefixes often share a
        // namespace. urn:p is also what p stands for, so an attribute with a d prefix can be the
        // same as one with p.
        static const std::vector<std::string> names = {"urn:p", "urn:d", "u", "v", "urn:n"};
        // A quarter of the tags have from 12 declarations to 11 more than the first few, and the
        // others from the first few to 79 more. Many tags thus have some held back, and some tags
        // have none.
        const std::size_t count = Chance(4) ? 12 + Below(MarkupShortener::kFewDeclarations)
                                            : MarkupShortener::kFewDeclarations + Below(80);
        // Each of d0 to d11 once, anywhere, and h0, h1, ... in the other places.
        std::vector<std::string> prefixes;
        for (std::size_t i = 0; i < count; ++i) {
            prefixes.push_back(i < 12 ? "d" + std::to_string(i)
                                      : "h" + std::to_string(i) + std::string(longPrefix_, 'l'));
        }
        // The prefixes that names use would otherwise all stand among the first, which are passed
        // on at once. Shuffled, they fall on both sides of that limit.
        std::shuffle(prefixes.begin(), prefixes.end(), random_);
        std::string declarations;
        for (const std::string& prefix : prefixes) {
            // Drawn anew before each declaration, so a rate has to be seen against the size of a
            // tag: of tags with 100 declarations, about a fifth get an entry at one in 400, but
            // about nine in ten at one in 40.
            if (Chance(wrongDeclarations_)) declarations += Pick(wrong);
            // Zero means no long names and must be tested first, since a chance of one in zero
            // cannot be drawn.
            const std::string name = longNames_ != 0 && Chance(longNames_) ? LongNamespace()
                                     : Chance(3) ? Pick(names) + std::to_string(Below(4))
                                                 : Pick(names);
            declarations += (Chance(10) ? Space() : " ") + "xmlns:" + prefix + "='" + name + "'";
        }
        return declarations;
    }

    // Long names that differ a little, by a number at their start, middle or end, or that come
    // again by turns; about the longest that is held, and longer, which reaches the reader
    // shortened; now and then with a reference, which the reader reads otherwise.
    std::string LongNamespace() {
        // Mostly lengths close beside a limit: just below the longest held name, equal to it and
        // just above, with a few that are clearly on either side.
        static const std::vector<std::size_t> lengths = {1000,
                                                         2047,
                                                         MarkupShortener::kLongestHeldName - 1,
                                                         MarkupShortener::kLongestHeldName,
                                                         MarkupShortener::kLongestHeldName + 1,
                                                         3000,
                                                         20'000};
        std::string name(Pick(lengths), 'u');
        // Half of the numbers are 0 to 8, so that the same long name comes again, in this tag or a
        // later one. The others go up by one with each use and give a name not numbered so before.
        const std::string number = std::to_string(Chance(2) ? Below(9) : ++numbered_);
        // The list is gone after this statement, so the chosen place is copied and not kept as a
        // reference.
        const std::size_t at = Pick(std::vector<std::size_t>{0, name.size() / 2, name.size()});
        // Overwrites as many letters as the number has, moved back from the end where needed: in a
        // name of 1000 letters, number 12 at the end starts at 998.
        name.replace(std::min(at, name.size() - number.size()), number.size(), number);
        // The reference reads as the letter u, so the name looks 6 characters longer in the
        // document but is only one longer to Expat.
        if (Chance(8)) name.insert(Below(name.size()), "&#x75;");
        return name;
    }

    void Element(std::string& document, int depth) {
        const bool many = Chance(depth == 0 ? 2 : 4);
        // Raised before the element's own name is drawn, as that name and the attributes may use
        // prefixes which the same tag declares. It has to be lowered again on both ways out of
        // this method.
        declaring_ += many;
        const std::string name = Name();
        document += "<" + name;
        if (many) document += Declarations();
        // The root always declares p, so names with p are bound in the whole document. q, where
        // declared, is the same namespace, so p:s and q:s in one tag are the same attribute twice,
        // which Expat refuses.
        if (depth == 0 || Chance(3)) document += " xmlns:p='urn:p'";
        if (Chance(6)) document += " xmlns:q=\"urn:p\"";
        if (Chance(6)) document += " xmlns='" + Run() + "'";
        if (Chance(6)) {
            // Two names for namespaces that may be the same.
            const std::string uri = Run();
            // Half of the time the two names are written alike, so that u:a and v:a can be one
            // attribute. Otherwise they are two separate runs, which may still be equal as read.
            document += " xmlns:u='" + uri + "' xmlns:v='" + (Chance(2) ? uri : Run()) + "'";
        }
        for (std::size_t count = Below(4); count > 0; --count) {
            // The order in which the calls of one expression draw is left to the compiler, so
            // another compiler can make other documents from the same seed.
            document +=
                Space() + Name() + (Chance(8) ? Space() : "") + "=" + (Chance(8) ? Space() : "");
            const char quote = Chance(2) ? '"' : '\'';
            const std::size_t kind = Below(6);
            // One third of the values are written as integers, one sixth are long and half are
            // common runs. Name and value are drawn apart, so each kind of value meets attributes
            // of each reading.
            document += quote + (kind < 2 ? Integer() : kind == 2 ? LongValue() : Run()) + quote;
        }
        if (Chance(4)) document += Space();
        // An element at depth 4 is always closed at once, which bounds the recursion; at the other
        // depths one in four is.
        if (depth > 3 || Chance(4)) {
            document += "/>";
            declaring_ -= many;
            return;
        }
        document += ">";
        for (std::size_t count = Below(dense_ ? 12 : 5); count > 0; --count) {
            // Three of five draws are an element, a comment or the like, or CDATA; the other two,
            // which fall to the default, are plain text.
            switch (Below(5)) {
                case 0: Element(document, depth + 1); break;
                case 1: document += Misc(); break;
                case 2: document += "<![CDATA[" + Run() + "]]>"; break;
                default: document += Chance(2) ? "text" : Run(); break;
            }
        }
        // One end tag in ten gets a newly drawn name, which seldom fits and then makes the
        // document wrong. The count of declaring elements is still up here, so that name too may
        // use their prefixes.
        document += "</" + (Chance(10) ? Name() : name) + (Chance(4) ? Space() : "") + ">";
        declaring_ -= many;
    }

    void Mutate(std::string& document) {
        static const std::vector<std::string> bytes = {"<", ">", "'", "\"", "-",    "?", "&",
                                                       "=", "/", " ", "!",  "\xC3", ":"};
        // The place may be the very end, where a byte can be inserted but none removed, hence the
        // test before erasing.
        const std::size_t at = Below(document.size() + 1);
        if (Chance(2) && at < document.size()) {
            document.erase(at, 1);
        } else {
            document.insert(at, Pick(bytes));
        }
    }

    // The standard fixes the numbers of this generator for a given seed, and taking remainders
    // adds nothing that differs by library. The shuffle of the prefixes is left to the library.
    std::mt19937 random_;
    bool dense_;
    unsigned wrongDeclarations_;  // one in so many declarations is wrong
    unsigned longNames_;          // one in so many names of namespaces is long, or none
    std::size_t longPrefix_ = 0;  // of the prefixes h0, h1, ... in this document
    std::size_t numbered_ = 0;
    std::size_t declaring_ = 0;  // open elements of many declarations
};

TEST(MarkupShortener, AnswersAsTheReaderAloneForRandomDocuments) {
    // Both kinds of document start from the same seed but soon differ, since the kind changes what
    // is drawn. Dense ones test many short tags in one piece, the others long tokens cut in many
    // places.
    for (const bool dense : {false, true}) {
        DocumentMaker maker(2027, dense);
        std::size_t wellFormed = 0;
        std::size_t shortened = 0;
        for (int i = 0; i < 1500; ++i) {
            const std::string document = maker.Make();
            const std::string asIs = Events(document, false, Pieces::kWhole);
            wellFormed += asIs.ends_with(" well-formed");
            shortened += ShortenedSize(document) < document.size();
            // Pieces long enough for many short tags in a row, or short enough to cut many tokens.
            const auto piece = static_cast<std::size_t>(dense ? 200 + i * 7 : 1 + i % 300);
            ASSERT_EQ(Events(document, true, piece), asIs)
                << "document " << i << ": " << document.substr(0, 400);
        }
        // Both kinds are well represented, and many are shortened.
        EXPECT_GT(wellFormed, dense ? 150u : 250u) << wellFormed;
        EXPECT_LT(wellFormed, 1250u) << wellFormed;
        EXPECT_GT(shortened, dense ? 300u : 900u) << shortened;
    }
}

// Tags of many declarations, wrong ones more often among them.
TEST(MarkupShortener, AnswersAsTheReaderAloneForRandomDeclarations) {
    // One in 40 declarations is drawn from the odd list here, ten times as often as by default, so
    // the bound for well-formed documents below is much lower.
    DocumentMaker maker(25, false, 40);
    std::size_t wellFormed = 0;
    for (int i = 0; i < 800; ++i) {
        const std::string document = maker.Make();
        const std::string asIs = Events(document, false, Pieces::kWhole);
        wellFormed += asIs.ends_with(" well-formed");
        ASSERT_EQ(Events(document, true, 1 + i % 500), asIs)
            << "document " << i << ": " << document.substr(0, 400);
    }
    EXPECT_GT(wellFormed, 60u) << wellFormed;
}

// The same with long names of namespaces and long prefixes, in pieces that cut many of them.
TEST(MarkupShortener, AnswersAsTheReaderAloneForRandomLongDeclarations) {
    // As above, and one in four names of namespaces is long, which also makes a third of the
    // documents take long prefixes.
    DocumentMaker maker(2510, false, 40, 4);
    std::size_t wellFormed = 0;
    std::size_t halved = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string document = maker.Make();
        const std::string asIs = Events(document, false, Pieces::kWhole);
        wellFormed += asIs.ends_with(" well-formed");
        // Every third document is read in large pieces, the others in pieces of up to 1 to 3000
        // bytes: number 100 gets 3700 % 3000 + 1 = 701.
        const std::size_t piece = i % 3 == 0 ? Pieces::kWhole : 1 + i * 37 % 3000;
        // Measured with the piece size that is used for the comparison, so that long names cut by
        // the end of a piece have to be shortened as well. Only a reduction to less than half is
        // counted.
        halved += ShortenedSize(document, piece) < document.size() / 2;
        ASSERT_EQ(Events(document, true, piece), asIs)
            << "document " << i << ": " << document.substr(0, 400);
    }
    EXPECT_GT(wellFormed, 30u) << wellFormed;
    EXPECT_GT(halved, 30u) << halved;
}

}  // namespace
}  // namespace TextFilters::Platform
