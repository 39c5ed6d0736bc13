/*
 * Checks what XMLParser reports to its receiver and what DomFragmentParser builds from those
 * events. Parse feeds the XML in growing pieces, so tokens are cut at many places in each test.
 * The first tests compare the log of a Recorder, or the code of the FilterError that ended the
 * parse. The later ones derive a small parser from DomFragmentParser, which picks the fragment
 * roots and the text to keep, and writes what it is handed into a log that is compared at the end.
 */
#include "xml/xml_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/result_codes.h"
#include "support/workbook_builder.h"
#include "text/strings.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {
namespace {

using Testing::Repeat;

// Starts with a space so that it can follow a tag name directly. Documents without it have no
// namespace, and the Recorder marks their elements with "!".
const std::string kMain = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

// Gives the bytes in pieces of 1, 2, 3 and more bytes, so that tokens and characters are cut at
// many places.
class SmallPieces final : public Platform::SaxSource {
public:
    // Keeps a view of the bytes and no copy, so the string must outlive the source.
    explicit SmallPieces(const std::string& bytes) : rest_(std::as_bytes(std::span(bytes))) {}

    std::size_t Read(std::span<std::byte> buffer) override {
        // The count of calls is also the limit for this piece: ten bytes come as 1, 2, 3 and 4,
        // and then 0, which tells the reader that the input has ended.
        const std::size_t size = std::min({buffer.size(), rest_.size(), ++pieces_});
        std::ranges::copy(rest_.first(size), buffer.begin());
        rest_ = rest_.subspan(size);
        return size;
    }

private:
    std::span<const std::byte> rest_;
    std::size_t pieces_ = 0;
};

void Parse(const std::string& xml, XmlNodeReceiver& receiver) {
    // Made before the parser and destroyed after it, so it is there for the whole parse.
    const Platform::SaxRuntime runtime;
    SmallPieces source(xml);
    XMLParser(receiver).Parse(source);
}

template <class Id>
std::string Spell(const std::u16string_view* table, Id id) {
    // Unknown is tested first, so that it is never used as an index into the table.
    return id == Id::Unknown ? "?" : WideToMultiByte(table[static_cast<int>(id)]);
}

// Writes the events down; a "!" marks what is not SpreadsheetML.
struct Recorder : XmlNodeReceiver {
    static std::string Mark(NamespaceId id) { return kSpreadsheetMl.Contains(id) ? "" : "!"; }

    void OnStartElement(const DOM::Element& element) override {
        log += "<" + Mark(element.namespaceId()) + Spell(kElementNameTable, element.id());
        for (const DOM::Attribute& attribute : element.GetAttributes()) {
            log += " " + Mark(attribute.namespaceId) + Spell(kAttributeNameTable, attribute.id) +
                   "=" + WideToMultiByte(attribute.Whole());
        }
        log += ">";
    }
    void OnEndElement(ElementId id, NamespaceId) override {
        log += "</" + Spell(kElementNameTable, id) + ">";
    }
    // Pieces of one text are joined.
    void OnText(DOM::TextNode text) override {
        // A closing bracket at the end means that the last event was text too, so the new piece
        // goes in before it: "a" and then "b" give [a] and then [ab]. After a tag the log ends
        // with ">", and a new pair is opened.
        if (!log.ends_with("]")) log += "[]";
        log.insert(log.size() - 1, WideToMultiByte(text.data));
    }
    bool WantsText() const override { return true; }

    std::string log;
};

// On a FilterError the events logged so far are dropped and just its code is returned. Other
// exceptions pass through to the test.
std::string EventsOf(const std::string& xml) {
    Recorder recorder;
    try {
        Parse(xml, recorder);
    } catch (const FilterError& error) {
        return "code " + std::to_string(static_cast<int>(error.code()));
    }
    return recorder.log;
}

std::string ToUtf16(std::u16string_view text) {
    // Copies the units in the byte order of the host. Callers put U+FEFF first, which tells the
    // reader that order.
    return {reinterpret_cast<const char*>(text.data()), 2 * text.size()};
}

TEST(XmlParser, ResolvesNamesAndNamespaces) {
    // The unknown attribute odd is left out, while an element of unknown name is still reported,
    // as "?". An attribute without a prefix goes with its element: r is unmarked on row and marked
    // on o:c.
    EXPECT_EQ(
        EventsOf(
            "<row" + kMain +
            R"( xmlns:o="urn:other" r="1" odd="2" xml:space="3" o:s="4"><odd r="5"/><o:c r="6"/></row>)"),
        "<row r=1 !space=3 s=4><!?></?><!c !r=6></c></row>");
    // Elements of unknown names and without a namespace between those of known ones.
    EXPECT_EQ(EventsOf("<row" + kMain +
                       R"( xmlns:o="urn:other"><c/><o:odd/><o:c/><c/><c xmlns=""/><c/><o:c/>)"
                       "<odd/><c/></row>"),
              "<row><c></c><!?></?><!c></c><c></c><!c></c><c></c><!c></c><!?></?><c></c></row>");
}

TEST(XmlParser, JoinsTextBetweenTags) {
    // A reference, a CDATA section and a comment do not split the text; the tag of v does. The
    // line end \r\n arrives as \n, as XML prescribes.
    EXPECT_EQ(EventsOf("<t" + kMain +
                       " r='&amp;é'> a&lt;&#x1F600;<![CDATA[<€>]]><!-- -->\r\nb<v> </v></t>"),
              "<t r=&é>[ a<😀<€>\nb]<v>[ ]</v></t>");
    // Each repeat takes 2, 3 and 1 bytes in UTF-8, 600,000 in all, so pieces of changing size cut
    // characters at each inner byte. Comparing with == inside EXPECT_TRUE keeps a failure from
    // printing both long strings.
    const std::string longText = Repeat("é€x", 100'000);
    EXPECT_TRUE(EventsOf("<t>" + longText + "</t>") == "<!t>[" + longText + "]</t>");
}

TEST(XmlParser, ReadsBothEncodingsAndAnyProlog) {
    EXPECT_EQ(EventsOf("\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- <!DOCTYPE --><?pi ?><t/>"),
              "<!t></t>");
    EXPECT_EQ(EventsOf(ToUtf16(u"\uFEFF<?xml version='1.0' encoding='UTF-16'?><t>é</t>")),
              "<!t>[é]</t>");
    EXPECT_EQ(EventsOf(" <!--" + Repeat("- ", 100'000) + "-->\n<t/>"), "<!t></t>");
}

// Each system's reader gives these same events.
TEST(XmlParser, ReadsWindows1252AndAscii) {
    const auto declared = [](const std::string& encoding, const std::string& body) {
        return "<?xml version='1.0' encoding='" + encoding + "'?>" + body;
    };
    // The e after \xDF is written as \x65, since a plain e would be taken as one more digit of the
    // escape. The five bytes at the end have no character in windows-1252 and are expected as the
    // control characters of the same number.
    const std::string german = "<t r='\x80\x9F'>Gr\xFC\xDF\x65 \x81\x8D\x8F\x90\x9D</t>";
    const std::string plain = "<t r='1'>Grusse</t>";
    // The case of an encoding's name does not matter, but other names, such as latin1 and cp1252,
    // are refused. Under ascii a byte above 0x7F is refused even inside a comment.
    const std::pair<std::string, std::string> kCases[] = {
        {declared("windows-1252", german), "<!t !r=€Ÿ>[Grüße \u0081\u008D\u008F\u0090\u009D]</t>"},
        {declared("WINDOWS-1252", german), "<!t !r=€Ÿ>[Grüße \u0081\u008D\u008F\u0090\u009D]</t>"},
        {declared("ascii", plain), "<!t !r=1>[Grusse]</t>"},
        {declared("ASCII", plain), "<!t !r=1>[Grusse]</t>"},
        {declared("ascii", german), "code 9"},
        {declared("ascii", "<!-- \xFC -->" + plain), "code 9"},
        {declared("windows-1252", "<t\x81/>"), "code 9"},  // an undefined byte is no name
        {declared("latin1", plain), "code 9"},
        {declared("cp1252", plain), "code 9"},
    };
    for (const auto& [xml, events] : kCases) EXPECT_EQ(EventsOf(xml), events) << xml;
}

TEST(XmlParser, RefusesMalformedAndDangerousParts) {
    const auto nested = [](std::size_t depth) {
        return Repeat("<t>", depth) + Repeat("</t>", depth);
    };
    // The long case ends its comment and its instruction at the last of 100,001 repeated
    // characters, and the document type behind them must still be found. A depth of 257 elements
    // is refused, and 256 is the deepest that passes.
    for (const std::string& xml :
         {std::string(), std::string("<t>"), std::string("<t></v>"), std::string("<t>&x;</t>"),
          std::string("<!DOCTYPE t><t/>"),
          std::string("<!-- --><!DOCTYPE t [<!ENTITY x 'y'>]><t>&x;</t>"),
          ToUtf16(u"\uFEFF<!DOCTYPE t SYSTEM 'file:///dtd'><t/>"),
          "<!--" + Repeat("-", 100'001) + "--><?a?" + Repeat("?", 100'001) + "><!DOCTYPE t><t/>",
          nested(257)}) {
        EXPECT_EQ(EventsOf(xml), "code 9") << xml.substr(0, 40);
    }
    EXPECT_NE(EventsOf(nested(256)), "code 9");
}

TEST(XmlParser, AReceiversExceptionEndsTheParse) {
    struct Thrower : XmlNodeReceiver {
        // Throws the new count as an int, a type that the parser cannot know. A count of 1
        // afterwards shows that neither the start of v nor an end tag was reported once the
        // exception was on its way.
        void OnStartElement(const DOM::Element&) override { throw ++events; }
        void OnEndElement(ElementId, NamespaceId) override { ++events; }
        int events = 0;
    } thrower;
    EXPECT_THROW(Parse("<t><v/></t>", thrower), int);
    EXPECT_EQ(thrower.events, 1);
}

TEST(DomFragmentParser, KeepsEachSubtreeWithoutForeignElements) {
    struct Rows : DomFragmentParser {
        Rows() : DomFragmentParser(kSpreadsheetMl) {}
        bool IsFragmentRoot(ElementId id) const override { return id == ElementId::row; }
        std::optional<std::size_t> TextToKeep(const DOM::Element& element) override {
            // Without a length of its own an element leaves the choice to those around it, so the
            // text of v inside c is kept with the cell's.
            if (element.id() != ElementId::c) return std::nullopt;
            return DOM::Fragment::kAllText;
        }
        void ProcessFragment(const DOM::Element& row) override {
            for (const DOM::Element& cell : row.GetChildElementsById(ElementId::c)) {
                log.append(cell.FindAttribute(AttributeId::r).value())
                    .append(cell.GetTextContent()) += u';';
            }
        }
        std::u16string log;
    } rows;
    Parse("<sheetData" + kMain +
              "><c r='-'/><row><c r='A'>1<v>2</v>3</c>x<f/><odd><c r='B'/></odd></row><row><c "
              "r='C'>4</c></row></sheetData>",
          rows);
    // The cell before the first row is in no fragment and leaves no trace. The cell B is found
    // among the row's children although the unknown element odd stands between them.
    EXPECT_EQ(rows.log, u"A123;B;C4;");
}

TEST(DomFragmentParser, CanDropEachChildOnceItIsRead) {
    struct Lists : DomFragmentParser {
        Lists() : DomFragmentParser(kSpreadsheetMl) {}
        bool IsFragmentRoot(ElementId id) const override {
            return id == ElementId::cols || id == ElementId::row;
        }
        std::optional<std::size_t> TextToKeep(const DOM::Element& /*element*/) override {
            return DOM::Fragment::kAllText;
        }
        bool ProcessChild(const DOM::Element& root, const DOM::Element& child) override {
            // Returning true drops the child once this call is over, and false keeps it for
            // ProcessFragment. Only children of cols are dropped here.
            if (root.id() != ElementId::cols) return false;
            log.append(child.FindAttribute(AttributeId::r).value())
                .append(child.GetTextContent()) += u',';
            return true;
        }
        void ProcessFragment(const DOM::Element& root) override {
            log += u"end:";
            for (const DOM::Element& child : root.GetChildElements()) {
                log.append(child.FindAttribute(AttributeId::r).value());
            }
            log.append(u"[").append(root.GetTextContent()) += u"];";
        }
        std::u16string log;
    } lists;
    Parse("<sheetData" + kMain +
              "><cols><c r='A'>1</c>x<c r='B'><v>2</v></c>y<c r='C'><cols/></c></cols><row><c "
              "r='D'/>z</row></sheetData>",
          lists);
    // A and B are gone when cols ends, and so is the text x that came before B. C, which holds a
    // cols of its own, is still there with y, and the inner cols brings no "end:" of its own. The
    // row keeps both D and z.
    EXPECT_EQ(lists.log, u"A1,B2,end:C[y];end:D[z];");
}

// Children forgotten as they end leave those before and after them, also when a child that is
// forgotten took a new piece of storage.
TEST(DomFragmentParser, CanForgetAChildAndKeepTheOthers) {
    struct Row : DomFragmentParser {
        Row() : DomFragmentParser(kSpreadsheetMl) {}
        bool IsFragmentRoot(ElementId id) const override { return id == ElementId::row; }
        std::optional<std::size_t> TextToKeep(const DOM::Element& /*element*/) override {
            return DOM::Fragment::kAllText;
        }
        bool ProcessChild(const DOM::Element& /*root*/, const DOM::Element& child) override {
            // A null result means that the child has no child elements, so here the cells with a v
            // are kept and the others forgotten.
            if (child.GetChildElements() == nullptr) {
                ++forgotten;
                // The child just ended is the newest one. It is not read after this call, and the
                // false below keeps the parser from being asked to drop it as well.
                DropNewestChild();
            }
            return false;
        }
        void ProcessFragment(const DOM::Element& root) override {
            log += "end:";
            for (const DOM::Element& child : root.GetChildElements()) {
                log += WideToMultiByte(child.FindAttribute(AttributeId::r).value()) +
                       WideToMultiByte(child.GetTextContent()) + ',';
            }
            // Sets the count back to 0 so that each row reports just its own.
            log += std::to_string(std::exchange(forgotten, 0)) + "[" +
                   WideToMultiByte(root.GetTextContent()) + "];";
        }
        std::string log;
        std::size_t forgotten = 0;
    } row;
    // Each copy brings 5,000 characters of attribute value, so 200 of them on either side of H
    // make a million each.
    const std::string large = "<c r='" + std::string(5000, '-') + "'>-</c>";
    Parse("<sheetData" + kMain +
              "><row><c r='A'/>x<c r='B'><v>1</v></c>y<c r='C'>2</c><c r='D'/><c "
              "r='E'><v>3</v></c><c r='F'/></row><row><c r='G'>4<v/></c>" +
              Repeat(large, 200) + "<c r='H'><v>5</v></c>" + Repeat(large, 200) +
              "</row><row><c/></row></sheetData>",
          row);
    // In the first row A, C, D and F are forgotten, with the 2 that C held, and the text from
    // between the cells stays. In the second the 400 large cells go with their dashes, and only 4
    // and 5 are left.
    EXPECT_EQ(row.log, "end:B1,E3,4[x1y3];end:G4,H5,400[45];end:1[];");
}

// Text is kept only up to the length that the nearest element which says so keeps.
TEST(DomFragmentParser, KeepsOnlyTheTextThatItsElementsWant) {
    struct Texts : DomFragmentParser {
        Texts() : DomFragmentParser(kSpreadsheetMl) {}
        bool IsFragmentRoot(ElementId id) const override { return id == ElementId::si; }
        std::optional<std::size_t> TextToKeep(const DOM::Element& element) override {
            // The length is counted over the element's whole text: jk and the lm inside b together
            // give jkl.
            if (element.id() == ElementId::t) return 3;
            if (element.id() == ElementId::v) return DOM::Fragment::kAllText;
            return std::nullopt;
        }
        void ProcessFragment(const DOM::Element& item) override {
            log.append(item.GetTextContent()) += u'|';
            for (const DOM::Element& child : item.GetChildElements()) {
                log.append(child.GetTextContent()) += u';';
            }
        }
        std::u16string log;
    } texts;
    Parse("<sst" + kMain + "> a <si> b <t>cdefg</t> h <r> i <t>jk<b>lm</b>n</t></r><v>" +
              Repeat("o", 100'000) + "<t>pqrs</t></v></si></sst>",
          texts);
    const std::u16string all = Repeat(u"o", 100'000) + u"pqrs";
    // Text under si and r alone is dropped, as neither names a length. The text pqrs stays whole
    // although its own t asks for 3, for it stands in a v that keeps all. The part before the bar
    // is the item's text, and the rest is that of its children one by one.
    EXPECT_EQ(texts.log, u"cdejkl" + all + u"|cde;jkl;" + all + u";");
}

// Once an element's text passes its length, all of it goes to the sink, with that of the children
// that it drops, until the element ends; a short one, and what follows, stay in the fragment.
TEST(DomFragmentParser, SpillsALongTextToItsSink) {
    struct Sink final : DOM::TextCondenser {
        void Append(std::u16string_view piece) override { text += piece; }
        bool WantsText() const override { return true; }
        void Finish(std::u16string& /*text*/) override {}
        // A text of 8 characters still stays in the fragment, and the ninth sends it to the sink:
        // 12345678 is kept and 123456789 is not.
        std::size_t LongestKept() const override { return 8; }
        std::u16string text;
    };
    struct Cells : DomFragmentParser {
        Cells() : DomFragmentParser(kSpreadsheetMl) {}
        bool IsFragmentRoot(ElementId id) const override { return id == ElementId::row; }
        std::optional<std::size_t> TextToKeep(const DOM::Element& element) override {
            if (element.id() == ElementId::f || element.id() == ElementId::c) {
                return DOM::Fragment::kAllText;
            }
            return std::nullopt;
        }
        Keeping KeepingOf(const DOM::Element& element) override {
            if (element.id() == ElementId::f) {
                // One sink serves each f in turn, so it is emptied when the next one starts;
                // otherwise a short f would log the long text before it.
                sink.text.clear();
                return {Keeping::Kind::KeptSpillingLongText, &sink};
            }
            // Inside a cell, elements other than f are dropped, but their text still counts for
            // the f around them: 1, 2, 34, 5678 and 9 make the nine characters that go to the
            // sink.
            if (OpenElements() > 2) return {Keeping::Kind::Dropped};
            return {};
        }
        bool ProcessDescendant(const DOM::Element& /*parent*/,
                               const DOM::Element& element) override {
            if (element.id() != ElementId::f) return false;
            // Called as the f ends, so that the cell's text after it, such as c, goes to the
            // fragment again.
            StopSpilling();
            (log += element.GetTextContent()) += u'/';
            (log += sink.text) += u';';
            return true;
        }
        void ProcessFragment(const DOM::Element& row) override {
            for (const DOM::Element& cell : row.GetChildElements()) {
                (log += cell.GetTextContent()) += u'|';
            }
        }
        Sink sink;
        std::u16string log;
    } cells;
    Parse("<sheetData" + kMain +
              "><row><c>a<f>12345678</f>b<f>1<v>2</v>34<zz>5678</zz>9</f>c<f>x</f>d</c>"
              "<c><f>" +
              Repeat("y", 100'000) + "</f>e</c></row></sheetData>",
          cells);
    // Each f logs what the fragment kept, a slash and what the sink got, and one of the two is
    // empty. The cells at the end hold the short texts of f among their own, while the long ones
    // have left nothing between b and c or before e.
    EXPECT_EQ(cells.log,
              u"12345678/;/123456789;x/;/" + Repeat(u"y", 100'000) + u";a12345678bcxd|e|");
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
