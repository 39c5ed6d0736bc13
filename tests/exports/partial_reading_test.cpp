// What an import keeps of a part that it reads piece by piece: a cell's value and the elements
// inside it, a value too long to be shown, and lists read one child at a time. Each case shows
// what the whole text, read at once, would show.
#include <gtest/gtest.h>

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

// One word for each cell; "|" ends a cell and "/" a row.
std::string Texts(const Host::Document& document) {
    std::string map;
    for (const auto& row : document.rows) {
        for (const Host::Cell& cell : row) map += Narrow(cell.text) + "|";
        if (!row.empty()) map.back() = '/';
    }
    return map;
}

// The lengths of the texts, for long ones.
std::string Lengths(const Host::Document& document) {
    std::string map;
    for (const auto& row : document.rows) {
        for (const Host::Cell& cell : row) map += std::to_string(cell.text.size()) + "|";
        if (!row.empty()) map.back() = '/';
    }
    return map;
}

// What a sheet shows, or the code of a failed import.
std::string Shown(const Workbook& workbook,
                  std::string (*describe)(const Host::Document&) = Texts) {
    const Imported imported = Import(workbook.Package());
    return imported.code == 0 ? describe(imported.Read()) : "code " + std::to_string(imported.code);
}

const std::string kStyles = R"(<cellXfs><xf/><xf numFmtId="4"/><xf numFmtId="22"/></cellXfs>)";

// The text of a value goes on through elements inside it, however deep, and the end of a row
// below them ends the value and reads the row; the next row is read as any other.
TEST(PartialReading, ElementsInsideAValue) {
    const std::string next = "<row r='2'><c><v>5</v></c></row>";
    const struct {
        std::string rows;
        const char* map;
    } kCases[] = {
        {Row("<c><v>1<v/>2</v></c><c><v>3</v></c>"), "12|3/"},
        {Row("<c><v>1<v><v/></v>2</v></c><c><v>3</v></c>"), "12|3/"},
        {Row("<c><v>1<v>2<f>3<v/>4</f>5</v>6</v></c><c><v>7</v></c>"), "123456|7/"},
        {Row("<c><v>1<o:x xmlns:o='urn:o'>2</o:x>3</v></c><c><v>4</v></c>"), "123|4/"},
        {Row("<c t='s'><v>0<v/>1</v></c><c><v>3</v></c>"), "b|3/"},
        {Row("<c t='str'><v> 1<is><t>2</t></is> </v></c><c><v>3</v></c>"), " 12 |3/"},
        // A row that ends inside the value, at any depth.
        {"<row><c><v>1<row/>2</v></c></row>" + next, "1/5/"},
        {"<row><c><v>1<v><v><row/></v></v>2</v></c></row>" + next, "1/5/"},
        {"<row><c><v>1<row/>2</v><v>3</v></c><c><v>4</v></c></row>" + next, "1/5/"},
        // Only a v that is a child of the cell is its value.
        {Row("<c><is><v>5</v></is><v>6</v></c><c t='str'><is><v>5</v></is></c><c><v>7</v></c>"),
         "6||7/"},
        // A root of another kind ends the row unread.
        {"<row><c><v>1<cols/>2</v></c></row>" + next, "/5/"},
        {"<row><c><v>1<v><mergeCells/></v>2</v></c></row>" + next, "/5/"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.rows);
        const Workbook workbook = {.sheet = SheetData(test.rows),
                                   .styles = kStyles,
                                   .sharedStrings = "<si><t>a</t></si><si><t>b</t></si>"};
        EXPECT_EQ(Shown(workbook), test.map);
    }
}

// What a long value kept is forgotten when the next value starts.
TEST(PartialReading, ALongValueThenAnother) {
    const std::string zeros(70'000, '0');
    const std::string blanks(70'000, ' ');
    const std::string date = "<c s='2' t='d'><v>2005-01-01T18:00:00.";
    const struct {
        std::string cells;
        const char* map;
    } kCases[] = {
        {"<c><v>1." + zeros + "</v></c><c><v>2</v></c>", "1|2/"},
        {"<c><v>1." + zeros + "</v></c><c><v>2." + zeros + "</v></c>", "1|2/"},
        {"<c><v>1." + zeros + "x</v></c><c><v>2</v></c>", "code 9"},
        {"<c t='s'><v>" + zeros + "1</v></c><c t='s'><v>0</v></c>", "b|a/"},
        {"<c t='s'><v>" + zeros + "1</v></c><c t='s'><v>" + zeros + "</v></c>", "b|a/"},
        {"<c t='s'><v>" + zeros + "1</v></c><c><v>2." + zeros + "</v></c>", "b|2/"},
        {date + zeros + "Z</v></c>" + date + "5</v></c>", "1/1/05 18:00|1/1/05 18:00/"},
        {date + zeros + "Z</v></c>" + date + zeros + "</v></c>", "1/1/05 18:00|1/1/05 18:00/"},
        {date + zeros + "Z</v></c><c><v>2." + zeros + "</v></c>", "1/1/05 18:00|2/"},
        {"<c t='b'><v>true" + blanks + "</v></c><c t='b'><v>0</v></c>", "TRUE|FALSE/"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.cells.substr(0, 40));
        const Workbook workbook = {.sheet = SheetData(Row(test.cells)),
                                   .styles = kStyles,
                                   .sharedStrings = "<si><t>a</t></si><si><t>b</t></si>"};
        EXPECT_EQ(Shown(workbook), test.map);
    }
}

// Up to the length that a text block holds and a little more, a value is kept as it stands; past
// it, only what reads it as a number, an index or a date. Either way it shows what the whole does,
// wherever the cut falls.
TEST(PartialReading, AValueReadsAlikeOnBothSidesOfTheCut) {
    for (std::size_t zeros = 65'520; zeros <= 65'540; ++zeros) {
        // Numbers scaled back by as many places as they have zeros: their lengths cross the cut.
        const std::string number = "1" + std::string(zeros, '0') + "e-" + std::to_string(zeros);
        const std::string decimal =
            "-15" + std::string(zeros - 4, '0') + "e-" + std::to_string(zeros - 3);
        const std::string index = std::string(zeros, '0') + "1";
        const std::string date = "2005-01-01T18:00:00." + std::string(zeros - 20, '0') + "Z";
        SCOPED_TRACE(zeros);
        const Workbook workbook = {
            .sheet =
                SheetData(Row(NumberCell("", number) + NumberCell("", decimal) + "<c t='s'><v>" +
                              index + "</v></c><c s='2' t='d'><v>" + date + "</v></c>")),
            .styles = kStyles,
            .sharedStrings = "<si><t>a</t></si><si><t>b</t></si>"};
        EXPECT_EQ(Shown(workbook), "1|-1.5|b|1/1/05 18:00/");
    }
}

// A text that is shown as it stands fails once it is longer than a text block holds. The white
// space around a date that has no date format is no part of it, so it counts for nothing.
TEST(PartialReading, TheLengthOfAShownText) {
    const auto x = [](std::size_t count) { return std::string(count, 'x'); };
    const std::string blanks(10, ' ');
    const std::string many(70'000, ' ');
    const struct {
        std::string cell;
        const char* lengths;
    } kCases[] = {
        {"<c t='d'><v>" + blanks + x(65'530) + "</v></c>", "65530/"},
        {"<c t='d'><v>" + blanks + x(65'533) + "</v></c>", "65533/"},
        {"<c t='d'><v>" + many + x(65'533) + many + "</v></c>", "65533/"},
        {"<c t='d'><v>" + x(65'533) + blanks + "</v></c>", "65533/"},
        {"<c t='d'><v>" + blanks + x(65'534) + "</v></c>", "code 9"},
        {"<c t='d'><v>" + x(65'000) + blanks + x(523) + "</v></c>", "65533/"},
        {"<c t='d'><v>" + x(65'000) + blanks + x(524) + "</v></c>", "code 9"},
        {"<c t='d'><v>" + x(65'533) + many + "x</v></c>", "code 9"},
        // A string keeps its white space, and it counts.
        {"<c t='str'><v>" + blanks + x(65'523) + "</v></c>", "65533/"},
        {"<c t='str'><v>" + blanks + x(65'524) + "</v></c>", "code 9"},
        {"<c t='str'><v>" + x(65'523) + blanks + "</v></c>", "65533/"},
        // A value that is no number shows as its text does.
        {"<c><v>" + blanks + "1" + x(65'532) + blanks + "</v></c>", "65533/"},
        {"<c><v>" + blanks + "1" + x(65'533) + "</v></c>", "code 9"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.cell.substr(0, 30) + "... " + std::to_string(test.cell.size()));
        const Workbook workbook = {.sheet = SheetData(Row(test.cell))};
        EXPECT_EQ(Shown(workbook, Lengths), test.lengths);
    }
}

// White space that the reading of a long value holds back still counts once more text follows.
TEST(PartialReading, WhiteSpaceAtTheCut) {
    const std::string zeros(70'000, '0');
    const std::string full = "1." + std::string(65'534, '0');  // as long as is kept
    const struct {
        std::string value;
        const char* map;
    } kCases[] = {
        {full + "\n", "1/"},
        {full + "\n2", "code 9"},
        {full + "\n\n\n2", "code 9"},
        {"1." + zeros + "\n", "1/"},
        {"1." + zeros + "\n2", "code 9"},
        {"1." + zeros + "\n\n2", "code 9"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.value.size());
        EXPECT_EQ(Shown({.sheet = SheetData(Row(NumberCell("", test.value)))}), test.map);
    }
}

// A row's children other than cells leave the cells that it keeps. A row fails where its cells,
// with values or without, are more than its text block holds.
TEST(PartialReading, TheCellsThatARowKeeps) {
    const auto formulas = [](const Host::Document& document) {
        std::string map;
        for (const Host::Cell& cell : document.rows.at(0)) map += Narrow(cell.formula) + "|";
        return map;
    };
    EXPECT_EQ(
        Shown({.sheet = SheetData("<row><c><f>1+1</f><v>2</v></c><extLst/><c><f>2+2</f><v>4</v>"
                                  "</c><extLst><ext/></extLst></row>")},
              formulas),
        "1+1|2+2|");
    const auto last = [](const Host::Document& document) {
        const auto& row = document.rows.at(0);
        return std::to_string(row.size()) + " " + Narrow(row.back().text);
    };
    const std::string empty = Repeat("<c/>", 65'532);
    EXPECT_EQ(Shown({.sheet = SheetData(Row(empty + "<c><v>1</v></c>"))}, last), "65533 1");
    EXPECT_EQ(Shown({.sheet = SheetData(Row(empty + "<c/><c><v>1</v></c>"))}), "code 9");
}

// A cell's attributes are read once, as it starts. Of two types, the later one that names a type
// holds.
TEST(PartialReading, TwoTypesOfACell) {
    const std::string main = " xmlns:m='http://schemas.openxmlformats.org/spreadsheetml/2006/main'";
    const struct {
        const char* attributes;
        const char* map;
    } kCases[] = {
        {"t='s' m:t='zz'", "a/"},
        {"m:t='zz' t='s'", "a/"},
        {"t='b' m:t='s'", "a/"},
        {"m:t='s' t='b'", "FALSE/"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.attributes);
        const Workbook workbook = {
            .sheet = SheetData(Row("<c " + std::string(test.attributes) + main + "><v>0</v></c>")),
            .sharedStrings = "<si><t>a</t></si>"};
        EXPECT_EQ(Shown(workbook), test.map);
    }
}

// A row that fails once read is dropped whole when it ends unread, and the rows after it are read.
TEST(PartialReading, ARowThatWouldFailEndsUnread) {
    const std::string values = Repeat("<c><v>1</v></c>", 65'536);
    const std::string next = "<row r='2'><c r='A2'><v>7</v></c></row>";
    EXPECT_EQ(Shown({.sheet = SheetData("<row>" + values + "<mergeCells/></row>" + next)}), "/7/");
    EXPECT_EQ(Shown({.sheet = SheetData("<row>" + values + "<c><v><cols/></v></c></row>" + next)}),
              "/7/");
    EXPECT_EQ(Shown({.sheet = SheetData("<row>" + values + "</row>" + next)}), "code 9");
}

// A list that ends unread gives nothing, and a later list is read on its own.
TEST(PartialReading, AListThatEndsUnread) {
    const auto flags = [](const Host::Document& document) {
        std::string map;
        for (const Host::Cell& cell : document.rows.at(0)) {
            map += std::to_string(cell.mergeFlags) + Narrow(cell.hyperlink) + "|";
        }
        return map;
    };
    const struct {
        const char* lists;
        const char* map;
    } kCases[] = {
        {"<mergeCells><mergeCell ref='A1:B1'/><cols/></mergeCells>"
         "<mergeCells><mergeCell ref='C1:D1'/></mergeCells>",
         "0|0|4|1|"},
        {"<hyperlinks><hyperlink ref='A1' r:id='a'/><row/></hyperlinks>"
         "<hyperlinks><hyperlink ref='B1' r:id='b'/></hyperlinks>",
         "0|0b|0|0|"},
        {"<mergeCells><mergeCell ref='A1:B1'/><hyperlinks/></mergeCells>"
         "<hyperlinks><hyperlink ref='C1' r:id='a'/></hyperlinks>",
         "0|0|0a|0|"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.lists);
        const Workbook workbook = {
            .sheet = SheetData(Row(TextCell("A1", "x") + TextCell("B1", "x") + TextCell("C1", "x") +
                                   TextCell("D1", "x"))) +
                     test.lists,
            .sheetRelationships = Relationship("a", "hyperlink", "a", true) +
                                  Relationship("b", "hyperlink", "b", true)};
        EXPECT_EQ(Shown(workbook, flags), test.map);
    }
}

// Sections of one kind add up, and a section that ends inside its last child reads that child.
TEST(PartialReading, StyleSections) {
    const struct {
        const char* styles;
        const char* map;  // of a cell of style 1 and one of style 2
    } kCases[] = {
        {"<cellXfs><xf/><xf numFmtId='4'/></cellXfs><cellXfs><xf numFmtId='10'/></cellXfs>",
         "1,234.50|123450.00%/"},
        {"<cellXfs><xf/></cellXfs><cellXfs><xf numFmtId='4'/></cellXfs><cellXfs/>"
         "<cellXfs><xf numFmtId='10'/></cellXfs>",
         "1,234.50|123450.00%/"},
        {"<cellXfs><xf/><xf numFmtId='4'><cellXfs/></xf><xf numFmtId='10'/></cellXfs>",
         "1,234.50|1234.5/"},
        {"<cellXfs><xf/><xf numFmtId='4'><alignment><cellXfs/></alignment></xf></cellXfs>",
         "1,234.50|1234.5/"},
        {"<cellXfs><xf/><xf numFmtId='4'/><cellXfs/><xf numFmtId='10'/></cellXfs>",
         "1,234.50|1234.5/"},
        // The end of another section inside it drops the section, and the next one starts anew.
        {"<cellXfs><xf/><xf numFmtId='4'/><xf numFmtId='4'><fonts/></xf></cellXfs>"
         "<cellXfs><xf/><xf/><xf numFmtId='10'/></cellXfs>",
         "1234.5|123450.00%/"},
        // Of two formats with one id, the first holds, in one section or two.
        {"<numFmts><numFmt numFmtId='164' formatCode='0.0'/></numFmts>"
         "<numFmts><numFmt numFmtId='164' formatCode='0.000'/><numFmt numFmtId='165' "
         "formatCode='0.00'/></numFmts>"
         "<cellXfs><xf/><xf numFmtId='164'/><xf numFmtId='165'/></cellXfs>",
         "1234.5|1234.50/"},
        {"<numFmts><numFmt numFmtId='164' formatCode='0.0'><cellXfs/></numFmt></numFmts>"
         "<cellXfs><xf/><xf numFmtId='164'/></cellXfs>",
         "1234.5|1234.5/"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.styles);
        const Workbook workbook = {
            .sheet = SheetData(Row(NumberCell("", "1234.5", 1) + NumberCell("", "1234.5", 2))),
            .styles = test.styles};
        EXPECT_EQ(Shown(workbook), test.map);
    }
}

// Of two relationships with one id, the first in the part holds, whatever it is.
TEST(PartialReading, RelationshipsOfOneId) {
    const struct {
        std::string relationships;
        const char* link;
    } kCases[] = {
        {Relationship("a", "hyperlink", "one", true) + Relationship("a", "hyperlink", "two", true),
         "one"},
        {Relationship("a", "hyperlink", "one") + Relationship("a", "hyperlink", "two", true), ""},
        {Relationship("a", "unknown", "one", true) + Relationship("a", "hyperlink", "two", true),
         "two"},
        {Relationship("b", "hyperlink", "one", true) + Relationship("a", "hyperlink", "two", true) +
             Relationship("a", "hyperlink", "three", true),
         "two"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.relationships);
        const Workbook workbook = {
            .sheet = SheetData(Row(TextCell("A1", "x"))) +
                     "<hyperlinks><hyperlink ref='A1' r:id='a'/></hyperlinks>",
            .sheetRelationships = test.relationships};
        EXPECT_EQ(Narrow(Import(workbook.Package()).Read().rows.at(0).at(0).hyperlink), test.link);
    }
}

// Only a colour scheme that is a child of themeElements counts, and only a themeElements that is a
// child of the theme: one inside another element, or outside themeElements, is passed over, and
// the colours of the first scheme come first.
TEST(PartialReading, TheColourScheme) {
    const auto scheme = [](const std::string& accent) {
        return "<a:clrScheme><a:dk1/><a:lt1/><a:dk2/><a:lt2/><a:accent1><a:srgbClr val='" + accent +
               "'/></a:accent1></a:clrScheme>";
    };
    const std::string real = scheme("112233");
    const std::string other = scheme("445566");
    constexpr std::uint32_t kReal = 0x332211;
    constexpr std::uint32_t kBlack = 0;  // the foreground of a fill without a colour
    const struct {
        std::string theme;
        std::uint32_t background;
    } kCases[] = {
        {"<a:themeElements>" + real + "</a:themeElements>", kReal},
        {"<a:themeElements><a:extLst><a:ext>" + other + "</a:ext></a:extLst>" + real +
             "</a:themeElements>",
         kReal},
        {"<a:themeElements><a:extLst>" + other + "</a:extLst>" + real + "</a:themeElements>",
         kReal},
        {"<a:x><a:themeElements/></a:x><a:themeElements>" + real + "</a:themeElements>", kReal},
        {"<a:extLst><a:ext><a:themeElements><a:x/></a:themeElements></a:ext></a:extLst>"
         "<a:themeElements>" +
             real + "</a:themeElements>",
         kReal},
        {"<a:extLst><a:ext><a:themeElements>" + other +
             "</a:themeElements></a:ext></a:extLst><a:themeElements>" + real + "</a:themeElements>",
         kReal},
        {other + "<a:themeElements>" + real + "</a:themeElements>", kReal},
        {"<a:themeElements>" + real + other + "</a:themeElements>", kReal},
        {"<a:themeElements><a:clrScheme><a:dk1/><a:lt1/><a:dk2/><a:lt2/>" + other +
             "<a:accent1><a:srgbClr val='112233'/></a:accent1></a:clrScheme></a:themeElements>",
         kReal},
        // The end of a themeElements inside it ends both, and the next one is read from its start.
        {"<a:themeElements><a:x><a:themeElements/></a:x></a:themeElements><a:themeElements>" +
             real + "</a:themeElements>",
         kReal},
        {"<a:themeElements><a:x><a:themeElements/></a:x>" + real + "</a:themeElements>", kBlack},
        {"<a:themeElements>" + real + "</a:themeElements><a:themeElements>" + other +
             "</a:themeElements>",
         kReal},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.theme);
        const Workbook workbook = {
            .sheet = SheetData(Row(NumberCell("", "1", 1))),
            .styles =
                "<fills><fill><patternFill patternType='solid'><fgColor theme='4'/>"
                "</patternFill></fill></fills><cellXfs><xf/><xf fillId='0'/></cellXfs>",
            .colorScheme = "<dk1/>"};
        std::vector<ZipMember> parts = workbook.Parts();
        FindMember(parts, "xl/theme.xml").content =
            "<a:theme xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'>" +
            test.theme + "</a:theme>";
        EXPECT_EQ(Import(Zip(parts)).Read().rows.at(0).at(0).layout.background, test.background);
    }
}

}  // namespace
}  // namespace Testing
