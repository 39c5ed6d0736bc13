// Cells, their places, and their formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <random>

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

using Host::Alignment;

Host::Document ImportSheet(const std::string& sheet) {
    return Import(Workbook{.sheet = sheet}.Package()).Read();
}

// One word for each cell; "|" ends a cell and "/" a row.
template <class Describe>
std::string Map(const Host::Document& document, Describe describe) {
    std::string map;
    for (const auto& row : document.rows) {
        for (const Host::Cell& cell : row) map += describe(cell) + "|";
        map.back() = '/';
    }
    return map;
}

std::string Text(const Host::Cell& cell) { return Narrow(cell.text); }
std::string Formula(const Host::Cell& cell) { return Narrow(cell.formula); }
std::string Flags(const Host::Cell& cell) { return std::to_string(cell.mergeFlags); }

TEST(Worksheet, ShowsEachTypeOfCell) {
    const struct {
        const char* xml;
        const char16_t* text;
        Alignment alignment;
        bool isValue;
    } kCases[] = {
        {"<c><v>1234.50</v></c>", u"1234.5", Alignment::Right, true},
        {"<c s='1' t='odd'><v>1234.5</v></c>", u"1,234.50", Alignment::Right, true},
        {"<c s='1'><v> 1</v></c>", u"1.00", Alignment::Right, true},
        {"<c s='2'><v>38353.75</v></c>", u"1/1/05 18:00", Alignment::Left, false},
        {"<c s='2' t='d'><v>2005-01-01T18:00:00</v></c>", u"1/1/05 18:00", Alignment::Left, false},
        {"<c s='2' t='d'><v>soon</v></c>", u"soon", Alignment::Left, false},
        {"<c s='1' t='d'><v>2005-01-01</v></c>", u"2005-01-01", Alignment::Right, true},
        {"<c t='b'><v>true</v></c>", u"TRUE", Alignment::Center, false},
        {"<c t='b'><v>on</v></c>", u"FALSE", Alignment::Center, false},
        {"<c t='e'><v>#N/A</v></c>", u"", Alignment::Left, false},
        {"<c t='s'><v>1</v></c>", u" a\vb ", Alignment::Left, false},
        {"<c t='s'><v>2</v></c>", u"", Alignment::Left, false},
        {"<c t='str'><v>1.50</v><v>!</v></c>", u"1.50!", Alignment::Left, true},
        {"<c t='inlineStr'><v>no</v><is><t>é</t><rPh><t>no</t></rPh></is></c>", u"é",
         Alignment::Left, false},
        {"<c t='inlineStr'><is><t>a</t></is><is/><is><r><t>b</t></r><r><rPr><b/></rPr><t>c</t>"
         "</r></is></c>",
         u"abc", Alignment::Left, false},
        {"<c t='str'><f>1+(2*SUM(1))</f><v>3</v></c>", u"3", Alignment::Right, true},
        {"<c><f>A1&amp;1</f><v>1</v></c>", u"1", Alignment::Left, false},
        {"<c><f>NOT(1)</f><v>0</v></c>", u"0", Alignment::Left, false},
        {"<c t='str'><f>IF(A1,SUM(1),2)</f><v>2</v></c>", u"2", Alignment::Left, true},
        {"<c t='b'><f>SUM(1)</f><v>1</v></c>", u"TRUE", Alignment::Center, false},
        {"<c><f>UPPER(A:A)</f><v>1</v></c>", u"1", Alignment::Right, true},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.xml);
        const Workbook workbook = {
            .sheet = SheetData(Row(test.xml + TextCell("", "end"))),
            .styles = R"(<cellXfs><xf/><xf numFmtId="4"/><xf numFmtId="22"/></cellXfs>)",
            .sharedStrings = "<si/><si><t xml:space='preserve'> a\nb </t></si>"};
        const Host::Cell cell = Import(workbook.Package()).Read().rows.at(0).at(0);
        EXPECT_EQ(cell.text, test.text);
        EXPECT_EQ(cell.alignment, test.alignment);
        EXPECT_EQ(cell.isValue, test.isValue);
    }
    EXPECT_EQ(Import(Workbook{.sheet = SheetData(Row(NumberCell("", "1", -1)))}.Package()).code, 9);
}

// XML white space around a value is no part of it, but a string and an inline string keep theirs.
TEST(Worksheet, ValuesAreReadWithinTheirWhiteSpace) {
    const struct {
        std::string xml;
        const char16_t* text;
    } kCases[] = {
        {"<c s='1'><v> 1234.5 </v></c>", u"1,234.50"},
        {"<c s='1'><v>\n1234.5\n</v></c>", u"1,234.50"},
        {"<c s='1'><v>\t\r\n1234.5</v></c>", u"1,234.50"},
        {"<c s='1'><v>12 34</v></c>", u"12 34"},
        {"<c t='b'><v> 1 </v></c>", u"TRUE"},
        {"<c t='b'><v>\nfalse\n</v></c>", u"FALSE"},
        {"<c s='2' t='d'><v> 2005-01-01T18:00:00 </v></c>", u"1/1/05 18:00"},
        {"<c t='d'><v> soon </v></c>", u"soon"},
        {"<c t='s'><v>\n1\n</v></c>", u"a"},
        {"<c t='str'><v> 1 </v></c>", u" 1 "},
        {"<c t='inlineStr'><is><t xml:space='preserve'> 1 </t></is></c>", u" 1 "},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.xml);
        const Workbook workbook = {
            .sheet = SheetData(Row(test.xml + TextCell("", "end"))),
            .styles = R"(<cellXfs><xf/><xf numFmtId="4"/><xf numFmtId="22"/></cellXfs>)",
            .sharedStrings = "<si/><si><t>a</t></si>"};
        EXPECT_EQ(Import(workbook.Package()).Read().rows.at(0).at(0).text, test.text);
    }
}

// Long values of attributes that are only parsed reach the parsers shortened, and give the block
// that their short forms give.
TEST(Worksheet, LongValuesThatAreParsedReadAsTheirShortForms) {
    const std::string zeros(5000, '0');
    const auto sheet = [](const std::string& rows, const std::string& merge = "A1:A1") {
        return Workbook{.sheet = SheetData(rows) + MergeCells({merge}),
                        .styles =
                            "<fonts><font/><font><b/></font></fonts>"
                            "<cellXfs><xf/><xf fontId=\"1\" numFmtId=\"4\"/></cellXfs>"};
    };
    // A merge matters where it covers cells.
    const std::string square =
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><v>4</v></c></row>";
    const auto cell = [&](const std::string& attributes) {
        return sheet(Row("<c " + attributes + "><v>1234.5</v></c>"));
    };
    const auto font = [](const std::string& index) {
        return Workbook{.sheet = SheetData(Row("<c s=\"1\"><v>1234.5</v></c>")),
                        .styles =
                            "<fonts><font/><font><b/></font></fonts><cellXfs><xf/><xf "
                            "fontId=\"" +
                            index + "\"/></cellXfs>"};
    };
    const auto formula = [&](const std::string& range) {
        return sheet(
            Row("<c r=\"A1\"><f t=\"shared\" si=\"0\" ref=\"" + range + "\">B1+1</f></c>") +
            Row("<c r=\"A2\"><f t=\"shared\" si=\"0\"/></c>"));
    };
    const struct {
        Workbook whole;
        Workbook shortForm;
    } kCases[] = {
        {cell("s=\"" + zeros + "1\""), cell("s=\"1\"")},
        {cell("s=\" " + zeros + "1x" + zeros + "\""), cell("s=\"1\"")},
        {cell("s=\"" + std::string(5000, '1') + "\""), cell("s=\"99999999999\"")},
        {cell("s=\"-" + zeros + "1\""), cell("s=\"-1\"")},
        {cell("r=\"C" + zeros + "3\" s=\"1\""), cell("r=\"C3\" s=\"1\"")},
        {cell("r=\"" + std::string(5000, 'C') + "3\""), cell("r=\"CCCCCCCCCCC3\"")},
        {cell("r=\"C3" + zeros + "x\""), cell("r=\"C3x\"")},
        {cell("t=\"" + std::string(5000, 's') + "\""), cell("t=\"ss\"")},
        {sheet("<row r=\"" + zeros + "4\"><c><v>1</v></c></row>"),
         sheet("<row r=\"4\"><c><v>1</v></c></row>")},
        {sheet(square, "A" + zeros + "1:B" + zeros + "2"), sheet(square, "A1:B2")},
        {sheet(square, std::string(5000, ':') + "A1" + std::string(5000, ':') + "B2"),
         sheet(square, ":A1::B2")},
        {sheet(square, "A1:B2:" + std::string(5000, 'C')), sheet(square, "A1:B2:C")},
        {formula("A" + zeros + "1:A" + zeros + "2"), formula("A1:A2")},
        {formula("A1:A2" + std::string(5000, 'x')), formula("A1:A2x")},
        {font(zeros + "1"), font("1")},
    };
    for (const auto& test : kCases) {
        const Imported whole = Import(test.whole.Package());
        const Imported shortForm = Import(test.shortForm.Package());
        EXPECT_EQ(whole.code, shortForm.code);
        EXPECT_EQ(whole.block, shortForm.block) << test.shortForm.sheet;
    }
}

TEST(Worksheet, PositionsOnlyMoveOn) {
    const std::string rows = "<row r='2'>" + TextCell("B2", "a") + TextCell("A2", "b") +
                             TextCell("x", "c") + "</row>" + "<row r='1'>" + TextCell("A1", "d") +
                             TextCell("A5", "e") + "<c r='Z5'/></row><row r='9'/>";
    EXPECT_EQ(Map(ImportSheet(SheetData(rows)), Text), "|||/|a|b|c/d|||/|||/|e||/");
}

// An empty cell that the sheet has shows its format and type, unlike one that it leaves out,
// however many there are side by side, and only where its row is read.
TEST(Worksheet, EmptyCellsKeepTheirPlaceFormatAndType) {
    const auto shape = [](const Host::Cell& cell) {
        std::string word = Narrow(cell.text);
        if (cell.isValue) word += 'v';
        if (cell.alignment == Alignment::Right) word += 'r';
        if (cell.numberFormat) word += Narrow(*cell.numberFormat);
        if (!cell.hyperlink.empty()) word += '@';
        return word + std::to_string(cell.mergeFlags);
    };
    const std::string end = TextCell("", "e");
    const struct {
        std::string rows;
        const char* map;
        const char* merges = nullptr;
    } kCases[] = {
        {Row("<c/><c/>" + end + "<c/>" + TextCell("F1", "f")), "vr0|vr@0|e0|vr0|0|f0/"},
        // Runs end where the format or the type changes, whether with or without references.
        {Row("<c/><c s='1'/><c r='C1' s='1'/><c r='D1' t='str' s='1'/><c s='2'/><c t='e'/>" + end),
         "vr0|vr0.00%@0|vr0.00%0|v0.00%0|mm-dd-yy0|0|e0/"},
        {Row("<c r='B1'/><c r='C1'/><c r='A1'/><c r='F1'/><c s='9'/>" + end),
         "0|vr@0|vr0|vr0|0|vr0|vr0|e0/"},
        {Row("<c/><c><v></v></c><c t='s'><v>9</v></c><c>text</c><c><o:x xmlns:o='urn:o'/></c>" +
             end),
         "vr0|vr@0|0|vr0|vr0|e0/"},
        {Row("<c/><c/><c/><c/>") + Row("<c/>" + end), "vr0|vr@0/vr0|e0/"},
        // A row that ends unread gives no cells, and one read early none after that.
        {Row("<c/><c/><c><cols/></c><c/>") + Row(TextCell("C2", "x")), "0|@0|0/0|0|x0/"},
        {Row("<c/><c><row/></c><c/>") + Row(TextCell("C2", "x")), "vr0|vr@0|0/0|0|x0/"},
        {Row(TextCell("A1", "a") + "<c/><c/><c/>" + end) + Row("<c/><c/>" + end),
         "a0|vr@4|5|1|e0/vr0|6|7|3|0/", "B1:D2"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.rows);
        const Workbook workbook = {
            .sheet = SheetData(test.rows) + (test.merges ? MergeCells({test.merges}) : "") +
                     R"(<hyperlinks><hyperlink ref="B1" r:id="a"/></hyperlinks>)",
            .styles = R"(<cellXfs><xf/><xf numFmtId="10"/><xf numFmtId="14"/></cellXfs>)",
            .sharedStrings = "<si><t>s</t></si>",
            .sheetRelationships = Relationship("a", "hyperlink", "a", true)};
        EXPECT_EQ(Map(Import(workbook.Package()).Read(), shape), test.map);
    }
}

// What an empty cell shows of its format and type: its fill, the widths of its borders, whether it
// is a value, its alignment, its number format, and a bold font.
std::string LookOfEmpty(const Host::Cell& cell) {
    const Host::Layout& layout = cell.layout;
    std::string word;
    constexpr std::uint32_t kAutomaticBackground = 0x50000000;
    if (layout.background != kAutomaticBackground) word += std::to_string(layout.background);
    for (const int width : layout.borderWidths) {
        if (width != 0) word += std::to_string(width);
    }
    if (cell.isValue) word += 'v';
    word += "LRCJ"[static_cast<int>(cell.alignment)];
    if (cell.numberFormat) word += Narrow(*cell.numberFormat);
    if (!cell.runs.empty() && cell.runs[0].font.weight > 400) word += 'b';
    return word + Narrow(cell.text);
}

// Empty cells whose formats and types differ only in what an empty cell does not show are one
// kind to the sheet, but each still shows all of its own: a fill, a border that its neighbours
// share, a font or an alignment that it applies, a number format, and the type that decides
// whether it is a value and where it aligns. A later cell that takes the table over them shows
// them as they are, and the block is byte for byte that of the sheet in which the alike cells
// name one format and one type.
TEST(Worksheet, EmptyCellsThatShowAlikeAreOneKind) {
    const std::string styles =
        R"(<numFmts><numFmt numFmtId="164" formatCode="0.00%"/></numFmts>)"
        R"(<fonts><font/><font><b/></font></fonts><fills><fill/><fill/><fill><patternFill )"
        R"(patternType="solid"><fgColor rgb="FF0000FF"/></patternFill></fill></fills>)"
        R"(<borders><border/><border><left style="thick"/></border></borders><cellXfs>)"
        R"(<xf applyFont="0"/><xf applyFont="0" fontId="1"/>)"
        R"(<xf applyFont="0" applyAlignment="0"><alignment horizontal="center"/></xf>)"
        R"(<xf applyFont="0" fillId="2"/><xf applyFont="0" borderId="1"/><xf fontId="1"/>)"
        R"(<xf applyFont="0"><alignment horizontal="center"/></xf><xf applyFont="0" )"
        R"(numFmtId="10"/><xf applyFont="0" numFmtId="164"/></cellXfs>)";
    const struct {
        std::string rows;  // as the sheet has them
        std::string same;  // with one format and type for each kind
        const char* map;
    } kCases[] = {
        // Formats 1 and 2 show as 0 does, and 8 as 7.
        {"<row><c s='1'/><c s='0'/><c s='2'/><c s='3'/><c s='1'/></row>",
         "<row><c s='0'/><c s='0'/><c s='0'/><c s='3'/><c s='0'/></row>",
         "vR|vR|vR|16711680vR|vR|L|L|L/L|L|L|L|L|L|L|vR1/"},
        {"<row><c s='2'/><c s='4'/><c s='1'/><c s='5'/><c s='6'/><c s='8'/><c s='7'/></row>",
         "<row><c s='0'/><c s='4'/><c s='0'/><c s='5'/><c s='6'/><c s='7'/><c s='7'/></row>",
         "45vR|45vR|vR|vRb|vC|vR0.00%|vR0.00%|L/L|L|L|L|L|L|L|vR1/"},
        // Dates show as numbers; errors and shared or inline strings as cells without a value.
        {"<row><c t='d'/><c/><c t='e'/><c t='s'/><c t='inlineStr'/><c t='b'/><c t='str'/></row>",
         "<row><c t='n'/><c/><c t='e'/><c t='e'/><c t='e'/><c t='b'/><c t='str'/></row>",
         "vR|vR|L|L|L|C|vL|L/L|L|L|L|L|L|L|vR1/"},
        // By turns, in rows alike, and where a reference skips columns.
        {Repeat("<row><c s='1'/><c s='3'/><c s='2'/><c s='3'/><c r='F#' s='0'/></row>", 3),
         Repeat("<row><c s='0'/><c s='3'/><c s='0'/><c s='3'/><c r='F#' s='0'/></row>", 3),
         "vR|16711680vR|vR|16711680vR|L|vR|L|L/vR|16711680vR|vR|16711680vR|L|vR|L|L/"
         "vR|16711680vR|vR|16711680vR|L|vR|L|L/L|L|L|L|L|L|L|vR1/"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.rows);
        // With a number one column right of the cells and one row below them.
        const auto imported = [&](const std::string& rows) {
            std::string numbered;  // where "#" is the number of its row
            std::size_t row = 0;
            for (const char c : rows) {
                numbered += c == '#' ? std::to_string(row) : std::string(1, c);
                if (numbered.ends_with("<row>")) ++row;
            }
            const Workbook workbook = {
                .sheet = SheetData(numbered + Row(NumberCell("H" + std::to_string(row + 1), "1"))),
                .styles = styles};
            return Import(workbook.Package());
        };
        const Imported folded = imported(test.rows);
        EXPECT_EQ(Map(folded.Read(), LookOfEmpty), test.map);
        EXPECT_TRUE(folded.block == imported(test.same).block);
    }
}

// Four cell formats of empty cells, and the words of LookOfEmpty for them.
constexpr const char* kLooksOfEmptyCells =
    R"(<fonts><font/><font><b/></font></fonts><fills><fill/><fill/><fill><patternFill )"
    R"(patternType="solid"><fgColor rgb="FF0000FF"/></patternFill></fill></fills><cellXfs>)"
    R"(<xf applyFont="0"/><xf applyFont="0" fillId="2"/><xf applyFont="0" numFmtId="10"/>)"
    R"(<xf fontId="1"/></cellXfs>)";
constexpr const char* kWordsOfLooks[] = {"vR", "16711680vR", "vR0.00%", "vRb"};

// Empty cells keep their places and kinds through runs of a row whose formats come by turns, rows
// alike, rows alike but shifted or skipped, and rows that a reference leaves within their element,
// whether they have children that show nothing or none.
TEST(Worksheet, EmptyCellsOfRowsAlikeAndByTurnsKeepTheirPlaces) {
    constexpr std::size_t kColumns = 20;
    std::mt19937 random(25);
    const auto below = [&](std::size_t bound) { return std::size_t{random()} % bound; };
    const auto column = [](std::size_t number) {
        return std::string(1, static_cast<char>('A' + number));
    };
    for (int sheet = 0; sheet < 20; ++sheet) {
        std::vector<std::vector<std::string>> expected;
        std::string rows;
        std::vector<std::size_t> styleOf(kColumns);  // of the row before
        std::size_t first = 0;
        std::size_t width = 0;
        for (int row = 0; row < 40; ++row) {
            if (below(2) == 0) {  // a new row; otherwise one alike, or alike but shifted
                std::vector<std::size_t> pattern(1 + below(4));
                for (std::size_t& style : pattern) style = below(4);
                width = below(12);
                for (std::size_t i = 0; i < width; ++i) styleOf[i] = pattern[i % pattern.size()];
                first = 0;
            } else if (below(4) == 0) {
                first = below(4);
            }
            const std::size_t skipped = below(6) == 0 ? 1 + below(2) : 0;
            expected.resize(expected.size() + skipped);
            // The last of a few rows names a cell of the row after it.
            const bool down = width > 1 && below(8) == 0;
            const std::size_t number = expected.size() + 1;
            std::string cells;
            for (std::size_t i = 0; i < width; ++i) {
                const bool named = i == 0 || (down && i + 1 == width);
                const std::string reference =
                    column(first + i) + std::to_string(named && i != 0 ? number + 1 : number);
                // A formula that does not convert leaves its cell empty.
                cells += "<c" + (named ? " r='" + reference + "'" : std::string()) + " s='" +
                         std::to_string(styleOf[i]) + (below(3) == 0 ? "'><f>SUM(</f></c>" : "'/>");
            }
            rows += "<row r='" + std::to_string(number) + "'>" + cells + "</row>";
            expected.emplace_back();
            for (std::size_t i = 0; i < width; ++i) {
                if (down && i + 1 == width) expected.emplace_back();
                expected.back().resize(first + i + 1);
                expected.back()[first + i] = kWordsOfLooks[styleOf[i]];
            }
        }
        const std::size_t last = expected.size() + 1;
        rows += Row(NumberCell(column(kColumns) + std::to_string(last), "1"));
        std::string map;
        for (std::vector<std::string>& row : expected) {
            row.resize(kColumns + 1);
            for (const std::string& word : row) map += (word.empty() ? "L" : word) + "|";
            map.back() = '/';
        }
        map += Repeat("L|", kColumns) + "vR1/";
        SCOPED_TRACE(rows);
        const Workbook workbook = {.sheet = SheetData(rows), .styles = kLooksOfEmptyCells};
        EXPECT_EQ(Map(Import(workbook.Package()).Read(), LookOfEmpty), map);
    }
}

// Rows of a few kinds, each its empty cells and its height, that come in patterns of runs by
// turns, some patterns longer than a block repeats, with row numbers that skip: each row keeps its
// own cells and height, and a skipped row takes the height of the row after it.
TEST(Worksheet, RowsThatRepeatAPatternOfKindsKeepTheirCellsAndHeights) {
    constexpr std::size_t kColumns = 12;
    struct Kind {
        std::size_t first;                // column
        std::vector<std::size_t> styles;  // of its cells, from the first
        int height;                       // in points, or none for 0
    };
    std::mt19937 random(2029);
    const auto below = [&](std::size_t bound) { return std::size_t{random()} % bound; };
    for (int sheet = 0; sheet < 60; ++sheet) {
        std::vector<Kind> kinds(1 + below(sheet % 3 == 0 ? 70 : 4));
        for (Kind& kind : kinds) {
            kind.first = below(3);
            kind.styles.resize(below(kColumns - 2));
            const std::size_t period = 1 + below(3);
            for (std::size_t i = 0; i < kind.styles.size(); ++i) {
                kind.styles[i] = i < period ? below(4) : kind.styles[i - period];
            }
            kind.height = below(3) == 0 ? 0 : 10 * static_cast<int>(1 + below(3));
        }
        std::vector<std::pair<std::size_t, std::size_t>> pattern(1 +
                                                                 below(sheet % 2 == 0 ? 4 : 70));
        for (auto& [kind, run] : pattern) {
            kind = below(kinds.size());
            run = 1 + (below(3) == 0 ? below(3) : 0);
        }
        const std::size_t skips = below(3);  // none, by one, or by chance
        std::string rows;
        std::string map;
        std::size_t number = 0;
        for (std::size_t repeat = 1 + below(6); repeat != 0; --repeat) {
            for (const auto& [index, run] : pattern) {
                const Kind& kind = kinds[index];
                const std::string height =
                    std::to_string(kind.height != 0 ? kind.height * 20 : 65535);
                for (std::size_t r = 0; r < run; ++r) {
                    const std::size_t skipped = skips == 2 ? below(3) : skips;
                    for (std::size_t i = 0; i < skipped; ++i) {
                        map += Repeat("L@" + height + "|", kColumns + 1);
                        map.back() = '/';
                    }
                    number += skipped + 1;
                    std::string cells;
                    std::vector<std::string> words(kColumns + 1, "L");
                    for (std::size_t i = 0; i < kind.styles.size(); ++i) {
                        const std::string reference =
                            i == 0 ? std::string(1, static_cast<char>('A' + kind.first)) +
                                         std::to_string(number)
                                   : std::string();
                        cells += "<c" + (reference.empty() ? "" : " r='" + reference + "'") +
                                 " s='" + std::to_string(kind.styles[i]) + "'/>";
                        words[kind.first + i] = kWordsOfLooks[kind.styles[i]];
                    }
                    rows += "<row" + (skips != 0 ? " r='" + std::to_string(number) + "'" : "") +
                            (kind.height != 0
                                 ? " ht='" + std::to_string(kind.height) + "' customHeight='1'"
                                 : "") +
                            ">" + cells + "</row>";
                    for (const std::string& word : words) map += word + "@" + height + "|";
                    map.back() = '/';
                }
            }
        }
        rows += Row(NumberCell(
            std::string(1, static_cast<char>('A' + kColumns)) + std::to_string(number + 1), "1"));
        map += Repeat("L@65535|", kColumns) + "vR1@65535/";
        SCOPED_TRACE(rows);
        const Workbook workbook = {.sheet = SheetData(rows), .styles = kLooksOfEmptyCells};
        EXPECT_EQ(Map(Import(workbook.Package()).Read(),
                      [](const Host::Cell& cell) {
                          return LookOfEmpty(cell) + "@" + std::to_string(cell.layout.rowHeight);
                      }),
                  map);
        if (HasFailure()) return;
    }
}

// A long run of empty cells keeps its length: the cells after it keep their places and their
// format, so a table that grows past 65,535 columns still fails. So it is for cells without
// children, with values that show nothing, and with elements that show nothing.
TEST(Worksheet, ALongRunOfEmptyCellsKeepsItsLength) {
    for (const std::string empty : {"<c s='1'/>", "<c s='1'><v/></c>", "<c s='1'><f/></c>"}) {
        SCOPED_TRACE(empty);
        const std::string run = Repeat(empty, 140'000);
        const std::string styles = R"(<cellXfs><xf/><xf numFmtId="10"/></cellXfs>)";
        const Workbook trimmed = {.sheet = SheetData(Row(run) + Row(TextCell("C2", "x"))),
                                  .styles = styles};
        EXPECT_EQ(
            Map(Import(trimmed.Package()).Read(),
                [](const Host::Cell& cell) { return Narrow(cell.numberFormat.value_or(u"")); }),
            "0.00%|0.00%|0.00%/||/");
        // As wide as the part of the run that 16 bits would lose past 65,535.
        const Workbook broad = {
            .sheet = SheetData(Row(run) + Row(Repeat("<c/>", 9'999) + TextCell("", "x"))),
            .styles = styles};
        const Host::Document document = Import(broad.Package()).Read();
        ASSERT_EQ(document.rows.at(0).size(), 10'000);
        EXPECT_EQ(document.rows[0].back().numberFormat, u"0.00%");
        const Workbook wide = {.sheet = SheetData(Row(run + "<c/>" + TextCell("", "x"))),
                               .styles = styles};
        EXPECT_EQ(Import(wide.Package()).code, 9);
    }
}

// Past the widest table a cell makes the sheet too wide where it would show something: a formula
// that converts, a follower, an inline string with text. Then the import fails as the sheet's size
// is checked, with the code of the size that the cells with content reach: 9 in the second row, 3
// in row 5,000, which is too large a table. A value there fails its row, and with it the import,
// with 9 at once. One that can show nothing is an empty one, and may be followed by a cell that
// shows something where the table may still have it.
TEST(Worksheet, ACellPastTheWidestTableFailsWhereItShows) {
    struct Case {
        std::string cell;
        int inRowTwo;
        int inRow5000;
    };
    const std::string master =
        "<c r='A2'><f t='shared' si='0' ref='A2:A3'>1</f></c><c "
        "r='B2'><f t='shared' si='8' ref='B2:B3'>SUM(</f></c>";
    for (const auto& [cell, inRowTwo, inRow5000] : std::vector<Case>{
             {"<c><v>1</v></c>", 9, 9},
             {"<c><v></v></c>", 0, 0},
             {"<c><f>1+1</f></c>", 9, 3},
             {"<c><f>SUM(</f></c>", 0, 0},
             {"<c><f></f></c>", 0, 0},
             {"<c><f>SUM(</f><f>1</f></c>", 9, 3},
             {"<c><f t='shared' si='0'/></c>", 9, 3},
             {"<c><f t='shared' si='5'/></c>", 9, 3},
             {"<c><f t='shared' si='8'/></c>", 0, 0},
             {"<c><f t='shared' si='7' ref='A1:A2'>SUM(</f></c><c><f t='shared' si='7'/></c>", 0,
              0},
             {"<c><f t='shared' si='7' ref='A1:A2'>1</f></c>", 9, 3},
             {"<c><f t='shared' si='8' ref='A1:A2'>1</f></c><c><f t='shared' si='8'/></c>", 9, 3},
             // In one cell, a follower sees only the masters before it.
             {"<c><f t='shared' si='9' ref='A1:A2'>SUM(</f><f t='shared' si='9'/></c>", 0, 0},
             {"<c><f t='shared' si='9'/><f t='shared' si='9' ref='A1:A2'>SUM(</f></c>", 9, 3},
             {"<c t='inlineStr'><is><t>x</t></is></c>", 9, 3},
             {"<c t='inlineStr'><is><r><t></t></r><r><t>x</t></r></is></c>", 9, 3},
             {"<c t='inlineStr'><is><t></t></is></c>", 0, 0},
             {"<c t='inlineStr'><is><r><t></t></r><t>x</t></is></c>", 0, 0},
             {"<c><is><t>x</t></is></c>", 0, 0},
             // Followers without an index, which no master's range holds, or that of B2.
             {"<c><f t='shared'/></c>", 9, 3},
             {"<c r='A3'><f t='shared'/></c>", 9, 3},
             {"<c r='B2'><f t='shared'/></c>", 0, 0},
             {"<c s='-1'/>", 9, 9},
             {"<c s='-1'><f>1</f></c>", 9, 9},
         }) {
        SCOPED_TRACE(cell);
        for (const auto& [number, code] : {std::pair{"1", inRowTwo}, {"5000", inRow5000}}) {
            const std::string row =
                "<row r='" + std::string(number) + "'>" + Repeat("<c/>", 65'535) + cell + "</row>";
            EXPECT_EQ(Import(Workbook{.sheet = SheetData(Row(master) + row)}.Package()).code, code);
        }
    }
}

// Once a row is too wide, later rows count only as far as their content reaches: a value, a
// formula, a follower whose master gives one or is missing, an inline string in row 5,000 makes the
// table too large (3); cells there that show nothing leave it too wide (9). Followers without an
// index in A5000 to C5000 find the masters of columns A and C dropped, and that of B not.
TEST(Worksheet, RowsAfterOneTooWideCountAsFarAsTheirContentReaches) {
    const std::string wide =
        "<row r='1'><c r='A1'><f t='shared' si='1' ref='A1:A9999'>SUM(</f></c><c><f t='shared' "
        "si='2' ref='B1:B9999'>1</f></c><c><f t='shared' si='3' ref='C1:C9999'>SUM(</f></c>" +
        Repeat("<c/>", 65'532) + "<c><f>1+1</f></c></row>";
    const std::string follower = "<c><f t='shared'/></c>";
    struct Case {
        std::string cells;
        int code;
    };
    for (const auto& [cells, code] : std::vector<Case>{
             {"<c><v>1</v></c>", 3},
             {"<c><v></v></c>", 9},
             {"<c t='inlineStr'><is><t>x</t></is></c>", 3},
             {"<c><f>SUM(</f></c>", 9},
             {"<c><f>1</f></c>", 3},
             {"<c><f t='shared' si='1'/></c>", 9},
             {"<c><f t='shared' si='2'/></c>", 3},
             {"<c><f t='shared' si='4'/></c>", 3},
             {"<c r='A5000'><f t='shared'/></c>", 9},
             {"<c r='B5000'><f t='shared'/></c>", 3},
             {"<c r='D5000'><f t='shared'/></c>", 3},
             {follower, 9},
             {Repeat(follower, 3), 3},
             {"<c/><c/>" + follower, 9},
             {"<c/><c/><c/>" + follower, 3},
             {"<c s='-1'/>", 9},
             {"<c r='A9000'/>", 9},
             {"<c r='A9000'><v>1</v></c>", 3},
         }) {
        SCOPED_TRACE(cells);
        const std::string sheet = SheetData(wide + "<row r='5000'>" + cells + "</row>");
        EXPECT_EQ(Import(Workbook{.sheet = sheet}.Package()).code, code);
    }
}

// A master beyond the widest table that shows nothing still leaves its index to later rows, as one
// within the table would: their followers then keep what they had, where without a master they
// would show NA(). One without a range leaves an index that a master has already.
TEST(Worksheet, AMasterPastTheWidestTableLeavesItsIndexToLaterRows) {
    struct Case {
        std::string inTable;
        std::string pastTable;
        const char* formula;  // of the follower in the next row
    };
    const std::string seven = "<c><f t='shared' si='3' ref='B1:B2'>7</f></c>";
    const std::string dropped = "<c><f t='shared' si='3' ref='A1:A2'>SUM(</f></c>";
    const std::string withoutRange = "<c><f t='shared' si='3'>SUM(</f></c>";
    for (const auto& [inTable, pastTable, formula] : std::vector<Case>{
             {"", "", "NA()"},
             {"", dropped, ""},
             {"", withoutRange, ""},
             {"", "<c><f t='shared' si='4' ref='A1:A2'>SUM(</f></c>", "NA()"},
             {seven, "", "7"},
             {seven, dropped, ""},
             {seven, withoutRange, "7"},
             {seven, dropped + withoutRange, ""},
         }) {
        SCOPED_TRACE(inTable + pastTable);
        const std::string rows = "<row r='1'>" + inTable + Repeat("<c/>", 65'535) + pastTable +
                                 "</row><row r='2'><c r='A2'><f t='shared' si='3'/><v>5</v></c>"
                                 "</row>";
        const Host::Document document = ImportSheet(SheetData(rows));
        ASSERT_FALSE(document.rows.empty());
        EXPECT_EQ(Formula(document.rows.back().at(0)), formula);
    }
}

// A table of 642 rows fails with 3 from 65,589 columns on, and with 9 below; so the code tells how
// far the followers without an index reach that show NA(), as no master holds them, and which of
// them a master whose formula is dropped holds.
TEST(Worksheet, FollowersPastTheWidestTableReachAsFarAsTheLastThatShows) {
    struct Case {
        std::string master;  // its range, of columns CRXP (65,536) to CSAC (65,601)
        int code;
    };
    for (const auto& [range, code] : std::vector<Case>{
             {"", 3},
             {"CRXQ642:CSAC642", 9},
             {"CRXP642:CRZS642", 3},
             {"CRXP1:CSAC642", 0},
             {"CRXP643:CSAC643", 3},
         }) {
        SCOPED_TRACE(range);
        const std::string master =
            range.empty() ? "<c/>"
                          : "<c r='A642'><f t='shared' si='4' ref='" + range + "'>SUM(</f></c>";
        const std::string row = "<row r='642'>" + master + Repeat("<c/>", 65'534) +
                                Repeat("<c><f t='shared'/></c>", 66) + "</row>";
        EXPECT_EQ(Import(Workbook{.sheet = SheetData(row)}.Package()).code, code);
    }
}

// A long plain text that several strings have is held once, and each shows its own.
TEST(Worksheet, LongSharedStringsThatRepeatShowThemselves) {
    const std::string a(70, 'a');
    const std::string b = std::string(69, 'a') + "b";
    const Workbook workbook = {
        .sheet = SheetData(Row("<c t='s'><v>0</v></c><c t='s'><v>1</v></c><c t='s'><v>2</v></c>"
                               "<c t='s'><v>3</v></c><c t='s'><v>4</v></c>")),
        .sharedStrings = "<si><t>" + a + "</t></si><si><t>" + b + "</t></si><si><t>" + a +
                         "</t></si><si><t>" + a + "\n</t></si><si><t>" + b + "</t></si>"};
    const std::vector<Host::Cell> row = Import(workbook.Package()).Read().rows.at(0);
    const std::u16string wideA(a.begin(), a.end());
    const std::u16string wideB(b.begin(), b.end());
    ASSERT_EQ(row.size(), 5);
    EXPECT_EQ(row[0].text, wideA);
    EXPECT_EQ(row[1].text, wideB);
    EXPECT_EQ(row[2].text, wideA);
    EXPECT_EQ(row[3].text, wideA + u"\v");
    EXPECT_EQ(row[4].text, wideB);
}

// Equal neighbours of a list are one run, and equal shared strings one item: cells name the first
// and the last of each run, items after runs and before them, and one past the list.
TEST(Worksheet, IndexesIntoRunsFindTheirItems) {
    // Items, and how each shows: the text of each run, and whether it is bold.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"<t>a</t>", "a"},
        {"<t>b</t>", "b"},
        {"<t>x</t>", "x"},
        {"<t>x</t>", "x"},
        {"<t>x</t>", "x"},
        {"<t>y</t>", "y"},
        {"<t>x</t>", "x"},
        {"<r><t>x</t></r>", "x"},
        {"<r><rPr><b/></rPr><t>x</t></r>", "x b"},
        {"<r><rPr><b/></rPr><t>x</t></r>", "x b"},
        {"<r><t>x</t></r>", "x"},
        {"<r><rPr><b/></rPr><t>x</t></r><r><t>y</t></r>", "x b|y"},
        {"<r><rPr><b/></rPr><t>xy</t></r>", "xy b"},
        {"<r><rPr><b/></rPr><t>x</t></r><r><t>y</t></r>", "x b|y"},
        {"<t>b</t>", "b"},
        {"", ""},
        {"", ""},
        {"<t>x</t>", "x"},
    };
    // The cell formats' number formats, and what they show.
    const std::vector<int> formats = {0, 201, 202, 202, 202, 201, 202, 202, 203, 203};
    const std::map<int, std::u16string> shows = {
        {0, u"1"}, {201, u"1.0"}, {202, u"1.00"}, {203, u"1.000"}};
    std::string sharedStrings;
    for (const auto& [item, description] : strings) sharedStrings += "<si>" + item + "</si>";
    // Of neighbours with one id the first holds.
    std::string styles =
        "<numFmts><numFmt numFmtId='201' formatCode='0.0'/><numFmt numFmtId='202' "
        "formatCode='0.00'/><numFmt numFmtId='202' formatCode='0'/><numFmt numFmtId='203' "
        "formatCode='0.000'/><numFmt numFmtId='201' formatCode='0'/></numFmts><cellXfs>";
    for (const int id : formats) styles += "<xf numFmtId='" + std::to_string(id) + "'/>";
    styles += "</cellXfs>";
    std::string stringCells, formatCells;
    for (std::size_t i = 0; i <= strings.size(); ++i) {
        stringCells += "<c t='s'><v>" + std::to_string(i) + "</v></c>";
    }
    for (std::size_t i = 0; i <= formats.size(); ++i) {
        formatCells += "<c s='" + std::to_string(i) + "'><v>1</v></c>";
    }
    // A value after them, so that the row does not end with an empty cell.
    stringCells += "<c><v>5</v></c>";
    const Workbook workbook = {.sheet = SheetData(Row(stringCells) + Row(formatCells)),
                               .styles = styles,
                               .sharedStrings = sharedStrings};
    const Host::Document document = Import(workbook.Package()).Read();
    ASSERT_EQ(document.rows.size(), 2);
    const std::vector<Host::Cell>& shown = document.rows[0];
    ASSERT_EQ(shown.size(), strings.size() + 2);
    const auto describe = [](const Host::Cell& cell) {
        std::string runs;
        for (const Host::Run& run : cell.runs) {
            runs +=
                (runs.empty() ? "" : "|") + Narrow(run.text) + (run.font.weight == 700 ? " b" : "");
        }
        return runs;
    };
    for (std::size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(describe(shown[i]), strings[i].second) << i;
    EXPECT_EQ(describe(shown[strings.size()]), "");
    const std::vector<Host::Cell>& formatted = document.rows[1];
    ASSERT_GT(formatted.size(), formats.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        EXPECT_EQ(formatted[i].text, shows.at(formats[i])) << i;
    }
    EXPECT_EQ(formatted[formats.size()].text, u"1");
}

TEST(Worksheet, RowHeights) {
    const std::string rows = SheetData("<row ht='30'/><row r='3' ht='30.03' customHeight='1'>" +
                                       TextCell("A4", "x") + "</row>");
    const auto height = [](const Host::Cell& cell) {
        return std::to_string(cell.layout.rowHeight);
    };
    EXPECT_EQ(Map(ImportSheet("<sheetFormatPr defaultRowHeight='15'/>" + rows), height),
              "300/601/601/300/");
    EXPECT_EQ(Map(ImportSheet(rows), height), "65535/601/601/65535/");
    // Heights keep 16 bits, and a default that reads as negative there is none.
    EXPECT_EQ(Map(ImportSheet("<sheetFormatPr defaultRowHeight='1638.35'/>" + rows), height),
              "32767/601/601/32767/");
    EXPECT_EQ(Map(ImportSheet("<sheetFormatPr defaultRowHeight='1638.4'/>" + rows), height),
              "65535/601/601/65535/");
    // By turns and in runs, where rows are skipped and where one has no height of its own.
    const auto ofHeight = [](const char* points, const char* number = nullptr) {
        return std::string("<row") + (number ? std::string(" r='") + number + "'" : "") + " ht='" +
               points + "' customHeight='1'/>";
    };
    const std::string turns = Repeat(ofHeight("20") + ofHeight("30"), 3) + ofHeight("30") +
                              ofHeight("20", "10") + "<row/>" + ofHeight("20") + ofHeight("30") +
                              Row(TextCell("A14", "x"));
    EXPECT_EQ(Map(ImportSheet(SheetData(turns)), height),
              "400/600/400/600/400/600/600/400/400/400/65535/400/600/65535/");
}

TEST(Worksheet, Merges) {
    const std::string cells =
        SheetData(Row(TextCell("A1", "a") + TextCell("B1", "hidden") + TextCell("D1", "d")) +
                  Row("<c r='F4'/>"));
    const Host::Document document =
        ImportSheet(cells + MergeCells({"A1:C2", "D3:F3", "A4:A4", "A4:A5", "C4:A4"}));
    EXPECT_EQ(Map(document, Flags), "4|5|1|0/6|7|3|0/0|0|0|0/");
    EXPECT_EQ(Map(document, Text), "a|||d/|||/|||/");
    EXPECT_EQ(
        Map(document, [](const Host::Cell& cell) { return std::to_string(cell.width / 1005); }),
        "3|1|1|1/1|1|1|1/1|1|1|1/");
    EXPECT_EQ(document.rows[0][3].x, 3 * 1005u);
    EXPECT_EQ(Map(ImportSheet(cells + MergeCells({"A1:B2", "B2:C3", "A1:B2"})), Flags),
              "4|1|0|0/6|7|1|0/0|6|3|0/");
}

// A text that no text block can hold fails where it shows, however long it is, and nowhere else.
TEST(Worksheet, ATextLongerThanATextBlockFailsWhereItShows) {
    const auto string = [](const std::string& reference, std::size_t length) {
        return "<c r='" + reference + "' t='str'><v>" + std::string(length, 'x') + "</v></c>";
    };
    const std::string huge(1'000'000, 'x');
    const std::string item = "<c t='s'><v>0</v></c>";
    // An inline string of `length` characters, in `parts` runs or in as many items.
    const auto runs = [](const std::string& reference, std::size_t length, std::size_t parts) {
        return "<c r='" + reference + "' t='inlineStr'><is><r><t>" +
               std::string(length - parts + 1, 'x') + "</t></r>" +
               Repeat("<r><rPr><b/></rPr><t>x</t></r>", parts - 1) + "</is></c>";
    };
    const auto items = [](std::size_t length, std::size_t parts) {
        return "<c t='inlineStr'><is><t>" + std::string(length - parts + 1, 'x') + "</t></is>" +
               Repeat("<is><r><t>x</t></r></is>", parts - 1) + "</c>";
    };
    const struct {
        std::string sheet;
        std::string sharedStrings;
        int code;
        std::size_t length = 0;  // of the first cell's text
    } kCases[] = {
        {SheetData(Row(string("A1", 65533))), "", 0, 65533},
        {SheetData(Row(string("A1", 65534))), "", 9},
        {SheetData(Row(string("A1", 1'000'000))), "", 9},
        {SheetData(Row(TextCell("A1", huge))), "", 9},
        {SheetData(Row(item)), "<si><t>" + huge + "</t></si>", 9},
        {SheetData(Row(item)), "<si><r><t>" + huge + "</t></r><r><t>y</t></r></si>", 9},
        {SheetData(Row(TextCell("A1", "a") + string("B1", 1'000'000))) + MergeCells({"A1:B1"}), "",
         0, 1},
        {SheetData(Row(runs("A1", 65533, 3))), "", 0, 65533},
        {SheetData(Row(runs("A1", 65534, 3))), "", 9},
        {SheetData(Row(runs("A1", 200'000, 100'000))), "", 9},
        {SheetData(Row(items(65533, 3))), "", 0, 65533},
        {SheetData(Row(items(65534, 3))), "", 9},
        {SheetData(Row(items(200'000, 100'000))), "", 9},
        {SheetData(Row(TextCell("A1", "a") + runs("B1", 200'000, 100'000))) + MergeCells({"A1:B1"}),
         "", 0, 1},
        {SheetData(Row(item)), "<si><t>a</t></si><si><t>" + huge + "</t></si>", 0, 1},
        {SheetData(Row(NumberCell("A1", std::string(1'000'000, '0') + "1"))), "", 0, 1},
        {SheetData(Row("<c t='str'><f>\"" + huge + "\"</f><v>1</v></c>")), "", 0, 1},
    };
    for (const auto& test : kCases) {
        const Imported imported =
            Import(Workbook{.sheet = test.sheet, .sharedStrings = test.sharedStrings}.Package());
        EXPECT_EQ(imported.code, test.code) << test.sheet.substr(0, 200);
        if (imported.code == 0) {
            EXPECT_EQ(imported.Read().rows[0][0].text.size(), test.length);
        }
    }
}

// Far past what a text block holds, a value still reads as its whole text does.
TEST(Worksheet, AValueOfAnyLengthReadsAsTheWholeText) {
    const std::string zeros(100'000, '0');
    const std::string blanks(100'000, ' ');
    const struct {
        std::string xml;
        int code;
        const char16_t* text = u"";
    } kCases[] = {
        {"<c><v>" + zeros + "1.5</v></c>", 0, u"1.5"},
        {"<c><v>-0." + zeros + "</v></c>", 0, u"0"},
        {"<c><v>1" + blanks + "</v></c>", 0, u"1"},
        {"<c><v>1" + blanks + "2</v></c>", 9},
        {"<c><v>0." + zeros + "x</v></c>", 9},
        {"<c><v>1" + zeros + "e-100000</v></c>", 0, u"1"},
        {"<c t='s'><v>" + blanks + "1</v></c>", 0, u"a"},
        {"<c t='s'><v>" + zeros + "2" + blanks + "</v></c>", 0, u""},
        {"<c s='1' t='d'><v>2005-01-01T18:00:00." + zeros + "Z</v></c>", 0, u"1/1/05 18:00"},
        {"<c s='1' t='d'><v>2005-01-01T18:00:00." + zeros + "ZZ</v></c>", 9},
        {"<c t='b'><v>true" + blanks + "</v></c>", 0, u"TRUE"},
        {"<c t='b'><v>true" + blanks + "x</v></c>", 0, u""},
        {"<c t='e'><v>" + blanks + "</v></c>", 0, u""},
        // A row that ends inside a value has the row read before the value ends.
        {"<c><v>" + zeros + "1<row/>2</v></c>", 0, u"1"},
        {"<c t='s'><c t='str'/><v>" + blanks + "1</v></c>", 0, u"a"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.xml.substr(0, 40));
        const Workbook workbook = {.sheet = SheetData(Row(test.xml + TextCell("", "end"))),
                                   .styles = R"(<cellXfs><xf/><xf numFmtId="22"/></cellXfs>)",
                                   .sharedStrings = "<si/><si><t>a</t></si>"};
        const Imported imported = Import(workbook.Package());
        ASSERT_EQ(imported.code, test.code);
        if (imported.code == 0) {
            EXPECT_EQ(imported.Read().rows.at(0).at(0).text, test.text);
        }
    }
}

TEST(Worksheet, KeepsOnlyExternalHyperlinks) {
    const Workbook workbook = {
        .sheet =
            SheetData(Row(TextCell("D1", "x"))) +
            R"(<hyperlinks><hyperlink ref="A1" r:id="a"/><hyperlink ref="A1:C1" r:id="b"/><hyperlink ref="B1" r:id="inner"/>)"
            R"(<hyperlink ref="C1" location="A1"/><hyperlink ref="D1" r:id="a"/><hyperlink ref="E1" r:id="a"/></hyperlinks>)",
        .sheetRelationships = Relationship("a", "hyperlink", "../a%20", true) +
                              Relationship("b", "hyperlink", "b", true) +
                              Relationship("inner", "hyperlink", "c"),
    };
    EXPECT_EQ(Map(Import(workbook.Package()).Read(),
                  [](const Host::Cell& cell) { return Narrow(cell.hyperlink); }),
              "b|||../a%20/");
}

// A long id and a long target, which the reader holds apart, are kept whole; of two
// relationships with one id, the first still holds.
TEST(Worksheet, KeepsLongRelationshipsWhole) {
    const std::string id = Repeat("id", 3000);
    const std::string target = "http://x/" + Repeat("y&#122;", 5000) + "/end";
    const std::string shown = "http://x/" + Repeat("yz", 5000) + "/end";
    const Workbook workbook = {
        .sheet = SheetData(Row(TextCell("B1", "x"))) + R"(<hyperlinks><hyperlink ref="A1" r:id=")" +
                 id + R"("/><hyperlink ref="B1" r:id="b"/></hyperlinks>)",
        .sheetRelationships = Relationship(id, "hyperlink", target, true) +
                              Relationship(id, "hyperlink", "later", true) +
                              Relationship("b", "hyperlink", target + "b", true),
    };
    EXPECT_EQ(Map(Import(workbook.Package()).Read(),
                  [](const Host::Cell& cell) { return Narrow(cell.hyperlink); }),
              shown + "|" + shown + "b/");
}

// Ids of MiBs that differ only at their ends name only their own relationships, and a long
// target reaches its link whole.
TEST(Worksheet, FindsLongRelationshipsByTheirWholeIds) {
    const std::string id = Repeat("id", 600'000);
    const std::string target = "http://x/" + Repeat("yz", 1'300'000);
    const auto link = [](const std::string& cell, const std::string& name) {
        return "<hyperlink ref=\"" + cell + "\" r:id=\"" + name + "\"/>";
    };
    const Workbook workbook = {
        .sheet = SheetData(Row(TextCell("A1", "x") + TextCell("B1", "x") + TextCell("C1", "x") +
                               TextCell("D1", "x"))) +
                 "<hyperlinks>" + link("A1", id + "1") + link("B1", id + "2") +
                 link("C1", id + "3") + link("D1", "b") + "</hyperlinks>",
        .sheetRelationships = Relationship(id + "1", "hyperlink", target + "/one", true) +
                              Relationship(id + "2", "hyperlink", "two", true) +
                              Relationship(id + "1", "hyperlink", "later", true) +
                              Relationship("b", "hyperlink", target + "/b", true),
    };
    const Host::Document document = Import(workbook.Package()).Read();
    ASSERT_EQ(document.rows.size(), 1u);
    const std::vector<Host::Cell>& cells = document.rows[0];
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_TRUE(Narrow(cells[0].hyperlink) == target + "/one");
    EXPECT_EQ(Narrow(cells[1].hyperlink), "two");
    EXPECT_EQ(Narrow(cells[2].hyperlink), "");
    EXPECT_TRUE(Narrow(cells[3].hyperlink) == target + "/b");
}

// The children of a list are read one by one, yet a later child or the end of the list can still
// decide what an earlier one gives.
TEST(Worksheet, ListsKeepTheirOrder) {
    const auto width = [](const Host::Cell& cell) { return std::to_string(cell.width); };
    const auto link = [](const Host::Cell& cell) { return Narrow(cell.hyperlink); };
    const struct {
        std::string (*describe)(const Host::Cell&);
        const char* lists;
        const char* map;
        bool beforeData = false;
    } kCases[] = {
        // Where column formats overlap, the first one holds.
        {width, "<cols><col min='1' max='2'/><col min='2' max='3' width='5'/></cols>",
         "1005|1005|960|1005/"},
        {width, "<cols><col min='2' max='3' width='5'/><col min='1' max='2'/></cols>",
         "1005|960|960|1005/"},
        {width, "<cols><col min='1' max='1'/></cols><cols><col min='1' max='2' width='5'/></cols>",
         "1005|960|1005|1005/"},
        // A column inside a column is no column of the list; one inside a foreign element is.
        {width,
         "<cols><col min='1' max='1' width='5'><col min='2' max='2' width='5'/></col></cols>",
         "960|1005|1005|1005/"},
        {width,
         "<cols><o:g xmlns:o='urn:o'><col min='2' max='2' width='5'/></o:g><col min='4' max='4' "
         "width='5'/></cols>",
         "1005|960|1005|960/"},
        // A row ends the list unread, and a later list is read on its own.
        {width,
         "<cols><col min='1' max='1' width='5'/><row/><col min='3' max='3' "
         "width='5'/></cols><cols><col "
         "min='2' max='2' width='5'/></cols>",
         "1005|960|1005|1005/"},
        {width, "<cols><col min='1' max='1' width='5'><row/></col></cols>", "1005|1005|1005|1005/"},
        // A list that ends inside a child still reads that child, and no child after it.
        {width,
         "<cols><col min='1' max='1' width='5'/><col min='2' max='2' width='5'><cols/></col><col "
         "min='3' max='3' width='5'/></cols>",
         "960|960|1005|1005/"},

        {Flags, "<mergeCells><mergeCell ref='A1:B1'/><mergeCell ref='A1:B1'/></mergeCells>",
         "4|1|0|0/"},
        {Flags, "<mergeCells><mergeCell ref='A1:B1'/><cols/><mergeCell ref='C1:D1'/></mergeCells>",
         "0|0|0|0/"},
        {Flags,
         "<mergeCells><mergeCell ref='A1:B1'/><mergeCell ref='C1:D1'><mergeCells/></mergeCell>"
         "<mergeCell ref='B1:C1'/></mergeCells>",
         "4|1|4|1/"},
        // Merges and links meet the grid as it stands when their list ends.
        {Flags, "<mergeCells><mergeCell ref='A1:B1'/></mergeCells>", "0|0|0|0/", true},

        {link,
         "<hyperlinks><hyperlink ref='A1' r:id='a'/><hyperlink ref='A1:B1' r:id='b'/></hyperlinks>",
         "b|||/"},
        {link,
         "<hyperlinks><hyperlink ref='A1' r:id='a'/><mergeCells/><hyperlink ref='B1' "
         "r:id='b'/></hyperlinks>",
         "|||/"},
        {link,
         "<hyperlinks><hyperlink ref='A1' r:id='a'/><hyperlink ref='B1' "
         "r:id='b'><hyperlinks/></hyperlink><hyperlink ref='C1' r:id='b'/></hyperlinks>",
         "a|b||/"},
        {link, "<hyperlinks><hyperlink ref='A1' r:id='a'/></hyperlinks>", "|||/", true},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.lists);
        const std::string data = SheetData(Row(TextCell("A1", "x") + TextCell("B1", "x") +
                                               TextCell("C1", "x") + TextCell("D1", "x")));
        const Workbook workbook = {.sheet = test.beforeData ? test.lists + data : data + test.lists,
                                   .styles = "<cellXfs><xf/></cellXfs>",
                                   .sheetRelationships = Relationship("a", "hyperlink", "a", true) +
                                                         Relationship("b", "hyperlink", "b", true)};
        EXPECT_EQ(Map(Import(workbook.Package()).Read(), test.describe), test.map);
    }
}

TEST(Worksheet, PageSetup) {
    const std::array<std::uint32_t, 3> kPapers[] = {
        {4, 24480, 15840},  {11, 8391, 11906},  {23, 7920, 16560}, {42, 14173, 20012},
        {48, 11906, 16838}, {50, 13356, 17280}, {68, 18255, 25228}};
    for (const auto& [code, width, height] : kPapers) {
        const Host::Document document = ImportSheet(
            "<pageSetup orientation='Landscape' paperSize='" + std::to_string(code) + "'/>");
        EXPECT_EQ(document.pageWidth, width) << code;
        EXPECT_EQ(document.pageHeight, height) << code;
    }
    EXPECT_EQ(ImportSheet("<pageMargins left='0.7' top='-1' right='0' bottom='x'/>").margins,
              (std::array{1008, 1134, 0, 1134}));
}

TEST(CellFormulas, AreConvertedOrDropped) {
    std::string cells;
    for (const char* formula : {"$A2+Sheet2!$A$1", "Total*2", "SUM(", "1 2", "[7]S!A1"}) {
        cells += std::string("<c><f>") + formula + "</f><v>1</v></c>";
    }
    const Host::Document document = ImportSheet(SheetData(Row(cells)));
    EXPECT_EQ(Map(document, Formula), "R[1]C1+Sheet2!R1C1||||'[7]S'!R[0]C[-4]/");
    EXPECT_EQ(Map(document, Text), "1|1|1|1|1/");
}

// A cell of more long masters than a row holds plain, each of its own index, and in the next row
// their followers: each finds its master's text, the last of them from blocks that were deflated,
// and the cell keeps its last one.
TEST(CellFormulas, ACellOfManyLongMastersLeavesEachItsText) {
    const auto formula = [](std::size_t number) {
        return '"' + std::string(2'000, 'x') + std::to_string(number) + "\"&" +
               std::to_string(number);
    };
    constexpr std::size_t kMasters = 2'200;  // 4.4 million characters
    std::string master;
    for (std::size_t i = 0; i < kMasters; ++i) {
        std::string text = formula(i);
        text.replace(text.find('&'), 1, "&amp;");
        master += "<f t='shared' si='" + std::to_string(i) + "' ref='A1'>" + text + "</f>";
    }
    std::string followers;
    for (std::size_t i = 0; i < kMasters; ++i) {
        followers += "<c><f t='shared' si='" + std::to_string(i) + "'/></c>";
    }
    const Host::Document document =
        ImportSheet(SheetData(Row("<c>" + master + "</c>") + Row(followers)));
    ASSERT_EQ(document.rows.size(), 2u);
    EXPECT_EQ(Formula(document.rows[0].at(0)), formula(kMasters - 1));
    for (std::size_t i = 0; i < kMasters; ++i) {
        ASSERT_EQ(Formula(document.rows[1].at(i)), formula(i)) << i;
    }
}

// Rows of ten cells, each of the formula that `formulaOf` gives for its number from 0.
template <class FormulaOf>
std::string RowsOfTenFormulas(std::size_t cells, FormulaOf formulaOf) {
    std::string rows;
    for (std::size_t first = 0; first < cells; first += 10) {
        std::string row;
        for (std::size_t i = first; i < first + 10; ++i) {
            row += "<c><f>" + formulaOf(i) + "</f></c>";
        }
        rows += Row(row);
    }
    return rows;
}

// Past the text that the import holds plain, formula texts are packed as cell texts are. Each cell
// still shows its own, whole, and a text that repeats one far before it or one just packed is
// found.
TEST(CellFormulas, ManyLongFormulasKeepTheirTexts) {
    const std::string text(4'000, 'x');
    const auto formula = [&](std::size_t number, const char* ampersand = "&") {
        return '"' + text + '"' + ampersand + std::to_string(number);
    };
    // Some 4,500 texts, of which those past the 4,190th are packed.
    constexpr std::size_t kCells = 5'000;
    const auto numberOf = [](std::size_t cell) {
        return cell % 20 == 9 ? cell / 3 : cell % 20 == 19 ? cell - 15 : cell;
    };
    std::string rows = RowsOfTenFormulas(
        kCells, [&](std::size_t cell) { return formula(numberOf(cell), "&amp;"); });
    // Two texts of one hash, as a block's table of strings finds them, in one block.
    const std::string aa = formula(kCells) + "&\"Aa\"";
    const std::string bb = formula(kCells) + "&\"BB\"";
    rows += Row("<c><f>" + formula(kCells, "&amp;") + "&amp;\"Aa\"</f></c><c><f>" +
                formula(kCells, "&amp;") + "&amp;\"BB\"</f></c>");
    const Host::Document document = ImportSheet(SheetData(rows));
    ASSERT_EQ(document.rows.size(), kCells / 10 + 1);
    for (std::size_t i = 0; i < kCells; ++i) {
        ASSERT_EQ(Formula(document.rows[i / 10][i % 10]), formula(numberOf(i))) << i;
    }
    EXPECT_EQ(Formula(document.rows.back()[0]), aa);
    EXPECT_EQ(Formula(document.rows.back()[1]), bb);
}

// A formula text of more than 65,536 characters is packed alone, and a block takes it over from
// the store: each cell still shows its own, and a repeat, near or far, is found again.
TEST(CellFormulas, LongFormulasPackedAloneKeepTheirTexts) {
    const std::string text(70'000, 'x');
    const auto formula = [&](std::size_t number, const char* ampersand = "&") {
        return '"' + text + '"' + ampersand + std::to_string(number);
    };
    // Some 240 texts are held plain, the rest packed.
    constexpr std::size_t kCells = 300;
    const auto numberOf = [](std::size_t cell) {
        return cell % 7 == 3 ? cell - 1 : cell % 11 == 5 ? cell / 2 : cell;
    };
    const std::string rows = RowsOfTenFormulas(
        kCells, [&](std::size_t cell) { return formula(numberOf(cell), "&amp;"); });
    const Host::Document document = ImportSheet(SheetData(rows));
    ASSERT_EQ(document.rows.size(), kCells / 10);
    for (std::size_t i = 0; i < kCells; ++i) {
        ASSERT_EQ(Formula(document.rows[i / 10][i % 10]), formula(numberOf(i))) << i;
    }
}

TEST(CellFormulas, FollowersFindTheirMaster) {
    const auto shared = [](const std::string& attributes, const std::string& text = "") {
        return "<c><f t='shared' " + attributes + ">" + text + "</f></c>";
    };
    const std::string rows =
        Row(shared("si='0' ref='A1:B3'", "$D$1*D1") + shared("si='1' ref='B1:B3'", "1") +
            shared("si='2' ref='C1:C2'", "Total")) +
        Row(shared("si='1'", "2") + shared("si='1'") + shared("si='2'")) +
        Row(shared("") + shared("si='9'") + shared("si='0'") + shared(""));
    EXPECT_EQ(Map(ImportSheet(SheetData(rows)), Formula),
              "R1C4*R[0]C[3]|1||/2|1||/R1C4*R[0]C[3]|NA()|R1C4*R[0]C[3]|NA()/");
}

// Of several formulas in a cell, which no schema allows, the last one that converts stands, and the
// first whose result is a text, or else any whose result is a number, gives the cell its type.
// Between them may stand masters, followers and formulas that do not convert.
TEST(CellFormulas, OfSeveralTheLastThatConvertsStands) {
    const auto f = [](const std::string& text, const std::string& attributes = "") {
        return "<f" + attributes + ">" + text + "</f>";
    };
    const std::string many = Repeat(f("1") + f("\"a\"") + f("SUM(") + f(""), 3000);
    const struct {
        std::string cell;
        std::string shows;
    } kCases[] = {
        {"<c>" + f("1") + f("2") + "<v>5</v></c>", "2|5|v"},
        {"<c>" + f("1") + f("SUM(") + "<v>5</v></c>", "1|5|v"},
        {"<c>" + f("1") + f("") + f("SUM(") + "<v>5</v></c>", "1|5|v"},
        {"<c>" + f("\"a\"") + f("2") + "<v>5</v></c>", "2|5|"},
        {"<c>" + f("2") + f("\"a\"") + f("3") + "<v>5</v></c>", "3|5|"},
        {"<c t='str'>" + f("2") + f("B1") + "<v>5</v></c>", "R[0]C[0]|5|v"},
        {"<c t='b'>" + f("\"a\"") + f("2") + "<v>1</v></c>", "2|TRUE|"},
        {"<c>" + f("1") + f("7", " t='shared' si='3' ref='A1:A2'") + f("SUM(") + "<v>5</v></c>",
         "7|5|v"},
        {"<c>" + f("1") + f("", " t='shared'") + f("2") + "<v>5</v></c>", "2|5|v"},
        {"<c>" + many + "<v>5</v></c>", "\"a\"|5|"},
        {"<c>" + Repeat(f("1"), 3000) + f("SUM(") + "<v>5</v></c>", "1|5|v"},
        {"<c>" + f("\"a\"") + f("", " t='shared' si='0'") + f("2") + "<v>5</v></c>", "2|5|"},
        {"<c>" + f("1") + f("", " t='shared' si='0'") + f("SUM(") + "<v>5</v></c>", "NA()|5|v"},
        {"<c>" + Repeat(f("\"a\"") + f("", " t='shared' si='0'"), 3000) + f("2") + "<v>5</v></c>",
         "2|5|"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.cell.substr(0, 200));
        const Host::Cell cell =
            ImportSheet(SheetData(Row("<c><v>0</v></c>" + test.cell))).rows.at(0).at(1);
        EXPECT_EQ(Formula(cell) + "|" + Text(cell) + "|" + (cell.isValue ? "v" : ""), test.shows);
    }
    // A row that ends inside the later formula reads what came of it.
    for (const auto& [later, shows] : {std::pair{"SUM(", "1"}, std::pair{"2", "2"}}) {
        const std::string row =
            "<row><c><v>0</v></c><c>" + f("1") + "<f>" + later + "<row/>3</f>" + "</c></row>";
        EXPECT_EQ(Formula(ImportSheet(SheetData(row)).rows.at(0).at(1)), shows) << later;
    }
}

// A formula that repeats the one before it in its cell, with its type, index, range and text,
// changes nothing, however often it does.
TEST(CellFormulas, AFormulaThatRepeatsTheOneBeforeChangesNothing) {
    const auto f = [](const std::string& text, const std::string& attributes = "") {
        return "<f" + attributes + ">" + text + "</f>";
    };
    const auto sheet = [&](std::size_t times) {
        const std::string master = f("B1+1", " t='shared' si='3' ref='A1:B2'");
        const std::string other = " t='shared' si='4' ref='C1:C2'";
        return SheetData(
            Row("<c r='A1'>" + Repeat(master, times) + "<v>1</v></c><c r='B1'>" +
                Repeat(f("", " t='shared' si='3'"), times) + f("SUM(") + "</c><c r='C1'>" +
                Repeat(f("1", other), times) + Repeat(f("2", other), times) +
                Repeat(f("\"a\"", " ref='D1'"), times) + "<v>2</v></c>") +
            Row("<c r='A2'><f t='shared'/></c><c r='B2'>" + Repeat(f("", " t='shared'"), times) +
                "</c><c r='C2'><f t='shared' si='4'/></c>"));
    };
    const auto shows = [](const Host::Cell& cell) {
        return Formula(cell) + "," + Text(cell) + (cell.isValue ? ",v" : "");
    };
    const std::string once = Map(ImportSheet(sheet(1)), shows);
    EXPECT_EQ(once, "R[0]C[1]+1,1,v|R[0]C[1]+1,,v|\"a\",2/R[0]C[1]+1,,v|R[0]C[1]+1,,v|2,,v/");
    EXPECT_EQ(Map(ImportSheet(sheet(3000)), shows), once);
}

// What a master leaves other cells, an index or a range, stays where it stands among the formulas
// of its cell, however many of them there are and whichever of them the cell keeps.
TEST(CellFormulas, WhatAMasterLeavesKeepsItsPlaceAmongItsCellsFormulas) {
    const auto f = [](const std::string& text, const std::string& attributes = "") {
        return "<f" + attributes + ">" + text + "</f>";
    };
    const auto master = [&](const std::string& text, const std::string& index,
                            const std::string& range = "") {
        return f(text,
                 " t='shared' si='" + index + "'" + (range.empty() ? "" : " ref='" + range + "'"));
    };
    const std::string asks = "<f t='shared'/>";
    const std::string follows = "<f t='shared' si='0'/>";
    const struct {
        std::string first;   // the formulas of A1
        std::string second;  // of B1
        std::string below;   // of A2
        std::string shows;   // the formulas of A1, B1 / A2
    } kCases[] = {
        // The index goes to the later master that has a range, or else stays with the first.
        {master("10", "0", "C5") + f("1") + master("20", "0", "C6") + f("2"), follows, "", "2|20/"},
        {master("10", "0") + f("1") + master("20", "0") + f("2"), follows, "", "2|10/"},
        {f("1") + master("10", "0") + f("2") + follows + f("3"), follows, "", "3|10/"},
        // A master again leaves what it left; with another text it leaves that text to its index,
        // and its range holds the first text still.
        {Repeat(master("10", "0", "A2:A3") + f("1"), 3) + f("2"), follows, asks, "2|10/10"},
        {master("10", "0", "A2:A3") + f("1") + master("20", "0", "A2:A3") + f("2"), follows, asks,
         "2|20/10"},
        // A range that a master left between formulas that stand over it.
        {f("1") + master("30", "5", "A2:B2") + f("2") + asks + f("3"), "", asks, "3|/30"},
        // A follower without an index asks of the masters before it only: the first finds none and
        // gives NA(), which the dropped master after it leaves standing.
        {f("5") + asks + master("SUM(", "1", "A1") + asks, "", "", "NA()|/"},
        {f("5") + master("SUM(", "1", "A1") + asks, "", "", "5|/"},
        {f("5") + asks + master("7", "1", "A1") + asks, "", "", "7|/"},
        // A follower takes the formula of its index as its cell's masters before it leave it.
        {f("5") + follows + master("8", "0") + follows + f("SUM("), "", "", "8|/"},
        {f("5") + follows + f("SUM("), "", "", "NA()|/"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.first);
        const std::string sheet =
            SheetData(Row("<c r='A1'>" + test.first + "<v>1</v></c><c r='B1'>" + test.second +
                          "<v>1</v></c>") +
                      Row("<c r='A2'>" + test.below + "<v>1</v></c>"));
        EXPECT_EQ(Map(ImportSheet(sheet), Formula), test.shows + "|/");
    }
}

// A master that a later master of its cell supersedes, of its index or of a range already added,
// leaves others nothing, and its cell only the kind of its result; a master before a later one that
// does not convert, or that leaves a range of its own, stays, however far back. So does a follower
// between, which only its cell reads. A1's masters leave B1 index 0, A2 their ranges, and B2
// index 1.
TEST(CellFormulas, AMasterThatALaterOneSupersedesLeavesOnlyTheKindOfItsResult) {
    const auto m = [](const std::string& text, const std::string& attributes) {
        return "<f t='shared' " + attributes + ">" + text + "</f>";
    };
    const auto zero = [&](const std::string& text) { return m(text, "si='0' ref='A2:B2'"); };
    const auto one = [&](const std::string& text) { return m(text, "si='1' ref='A2:B2'"); };
    // Masters of the indexes from 2 on, by turns, `count` of them in all, with `text` or else
    // texts of their own, and with `range` if there is one.
    const auto turns = [&](std::size_t indexes, std::size_t count, const std::string& range,
                           const std::string& text = "") {
        std::string formulas;
        for (std::size_t i = 0; i < count; ++i) {
            formulas += m(text.empty() ? std::to_string(100 + i) : text,
                          "si='" + std::to_string(2 + i % indexes) + "'" +
                              (range.empty() ? "" : " ref='" + range + "'"));
        }
        return formulas;
    };
    // Masters of the index 2, each of a range of its own in the third column from row `first` on.
    const auto ownRanges = [&](std::size_t first, std::size_t count) {
        std::string formulas;
        for (std::size_t row = first; row < first + count; ++row) {
            formulas += m(std::to_string(row), "si='2' ref='C" + std::to_string(row) + "'");
        }
        return formulas;
    };
    // Masters of the range A2:B2 without an index that do not convert, each of a text of its own.
    const auto unconverted = [&](std::size_t count) {
        std::string formulas;
        for (std::size_t i = 0; i < count; ++i) {
            formulas += m("SUM(" + std::to_string(i), "ref='A2:B2'");
        }
        return formulas;
    };
    // Followers of an index, with a range of their own or without, and one that asks.
    const auto follows = [](int index, const std::string& range = "") {
        return "<f t='shared' si='" + std::to_string(index) + "'" +
               (range.empty() ? "" : " ref='" + range + "'") + "/>";
    };
    const std::string asks = "<f t='shared'/>";
    const struct {
        std::string formulas;  // of A1
        std::string shows;     // A1, B1 / A2, B2; ! where A1 is no value
    } kCases[] = {
        {zero("1") + zero("\"a\"") + zero("2"), "2!|2/1|NA()/"},
        {zero("\"a\"") + zero("2") + zero("1"), "1!|1/\"a\"|NA()/"},
        {zero("1") + zero("2") + zero("SUM("), "2|/1|NA()/"},
        {zero("1") + zero("5") + "<f t='shared' si='0'/>" + zero("7"), "7|7/1|NA()/"},
        {zero("1") + one("\"a\"") + zero("3") + one("4") + zero("5") + one("6"), "6!|5/1|6/"},
        {zero("1") + Repeat(one("\"a\"") + zero("3"), 3000) + one("4") + zero("5"), "5!|5/1|4/"},
        {m("3", "ref='A2:B2'") + m("\"t\"", "ref='A2:B2'") + m("4", "ref='A2:B2'"),
         "4!|NA()/3|NA()/"},
        {m("10", "si='0'") + m("20", "si='0'") + m("30", "si='0'"), "30|10/NA()|NA()/"},
        {Repeat(m("SUM(", "si='0' ref='A2:B2'") + zero("2"), 3000), "2|2/|NA()/"},
        // Further back than a few formulas: the kind of a superseded master stays; a master that
        // gave its index first, or a range first, keeps it; one that does not convert supersedes
        // none.
        {zero("1") + one("\"a\"") + turns(9, 9, "A2:B2") + one("4") + zero("5"), "5!|5/1|4/"},
        {zero("1") + one("\"a\"") + turns(20, 4000, "A2:B2") + one("4") + zero("5"), "5!|5/1|4/"},
        {m("10", "si='0'") + turns(9, 900, "") + m("20", "si='0'") + m("30", "si='0'"),
         "30|10/NA()|NA()/"},
        {m("10", "si='0'") + turns(9, 900, "A2:B2") + m("20", "si='0'") + turns(12, 50, ""),
         "149|10/100|NA()/"},
        {m("1", "si='1'") + m("3", "ref='C9'") + turns(9, 20, "C9") + m("4", "ref='A2:B2'") +
             turns(9, 20, "A2:B2") + m("5", "si='1'"),
         "5|NA()/4|1/"},
        {zero("1") + m("\"t\"", "ref='A2:B2'") + turns(12, 12, "", "SUM("), "\"t\"!|1/1|NA()/"},
        {zero("1") + m("\"t\"", "ref='A2:B2'") + turns(12, 12, "", "SUM(") + zero("2"),
         "2!|2/1|NA()/"},
        {turns(9, 9000, "A2:B2") + zero("1") + one("2"), "2|1/100|2/"},
        // Where the cell's formulas are written again without the dropped ones, a master of one
        // index that a later one supersedes is found where it now stands.
        {zero("1+1+1+1+1+1") + m("100", "ref='A2:B2'") + one("7") + unconverted(20) + zero("50") +
             one("9"),
         "9|50/1+1+1+1+1+1|9/"},
        // A follower between masters reads what they gave its index then, however far back; the
        // last one is the cell's formula, and a later master that does not convert leaves it so.
        {zero("1") + one("\"a\"") + follows(1) + one("3") + follows(1), "3!|1/1|3/"},
        {zero("1") + Repeat(one("\"a\"") + follows(1) + zero("3") + follows(0), 3000) + one("4") +
             follows(1) + zero("5"),
         "5!|5/1|4/"},
        {Repeat(zero("1") + follows(0) + zero("2") + follows(0), 3000), "2|2/1|NA()/"},
        {zero("1") + Repeat(follows(0) + one("2"), 3000) + follows(0) + zero("SUM(") + follows(0),
         "1|/1|2/"},
        {zero("1") + Repeat(follows(1) + zero("2") + follows(0) + one("3"), 3000) + follows(1),
         "3|2/1|3/"},
        {turns(9, 900, "A2:B2") + follows(5) + turns(9, 9, "A2:B2") + follows(3) + zero("1") +
             one("2"),
         "2|1/100|2/"},
        // Of an index that no master gives, with a range of its own, or asking.
        {Repeat(zero("1") + follows(7) + one("3") + follows(7), 2000), "NA()|1/1|3/"},
        {Repeat(zero("1") + follows(7) + one("3") + follows(7), 2000) + zero("2"), "2|2/1|3/"},
        {Repeat(zero("1") + follows(0, "C1:C5") + one("2") + follows(0, "A2:B2"), 2000),
         "1|1/1|2/"},
        {Repeat(zero("1") + asks + one("2") + asks, 2000), "NA()|1/1|2/"},
        {Repeat(zero("1") + asks + one("2"), 2000), "2|1/1|2/"},
        // A master whose range is new keeps it, however many masters of its index, each of a range
        // of its own, come before it and after it.
        {m("1", "si='0' ref='C1'") + m("2", "si='0' ref='A2'") + m("3", "si='0' ref='C3'"),
         "3|3/2|NA()/"},
        {ownRanges(1, 3001) + m("2", "si='2' ref='A2'") + ownRanges(3002, 3000) +
             m("3", "si='0' ref='C9999'"),
         "3|3/2|NA()/"},
        // Followers that a plain formula took the place of leave no mark on the masters after it.
        {one("1") + follows(0) + follows(1) + "<f>7</f>" + m("8", "si='1' ref='C9'") + zero("2"),
         "2|2/1|8/"},
        {one("1") + follows(0) + follows(1) + "<f>7</f>" + m("SUM(", "si='1' ref='C9'") + zero("2"),
         "2|2/1|/"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.formulas.substr(0, 200));
        const std::string sheet =
            SheetData(Row("<c r='A1'>" + test.formulas +
                          "<v>1</v></c><c r='B1'><f t='shared' "
                          "si='0'/></c>") +
                      Row("<c r='A2'><f t='shared'/></c><c r='B2'><f t='shared' si='1'/></c>"));
        EXPECT_EQ(
            Map(ImportSheet(sheet),
                [](const Host::Cell& cell) { return Formula(cell) + (cell.isValue ? "" : "!"); }),
            test.shows);
    }
}

// Without an index, a follower is found by where the file says that it stands.
TEST(CellFormulas, AFollowerWithoutAnIndexIsFoundByItsOwnReference) {
    const auto follower = [](const std::string& reference) {
        return "<c r='" + reference + "'><f t='shared'/><v>5</v></c>";
    };
    const std::string rows =
        Row("<c r='A1'><f t='shared' ref='A1:A2'>B1+1</f></c>"
            "<c r='C1'><f t='shared' ref='C1:C9'>SUM(</f><v>4</v></c>") +
        Row(NumberCell("B2", "1") + follower("A2")) +  // A2 stands in the third column
        Row(follower("A3") + follower("C3")) +         // C3's master was dropped
        Row(follower("A2"));                           // an earlier row once more
    const Host::Document document = ImportSheet(SheetData(rows));
    EXPECT_EQ(Map(document, Formula), "R[0]C[1]+1||/||R[0]C[1]+1/NA()||/R[0]C[1]+1||/");
    EXPECT_EQ(Map(document, Text), "||4/|1|5/5||5/5||/");
}

// A follower waits for its master without a value of its own, beside empty cells that the sheet
// model would otherwise join it to.
TEST(CellFormulas, AFollowerWithoutAValueKeepsItsPlaceBesideEmptyCells) {
    const std::string rows =
        Row("<c r='A1'><f t='shared' ref='A1:E1'>7</f><v>7</v></c><c/>"
            "<c r='C1'><f t='shared'/></c><c/><c r='E1'><f t='shared'/></c>");
    EXPECT_EQ(Map(ImportSheet(SheetData(rows)), Formula), "7||7||7/");
}

// Small sheets of shared formulas whose ranges overlap, with rows in every order. A follower with
// an index takes the last formula of that index that had a range, else the first; one without
// takes the first master whose range holds the cell, asking each in turn. A cell keeps the last
// formula that it is given.
TEST(CellFormulas, FollowersFindWhatAskingEachMasterFinds) {
    struct Master {
        int firstColumn, firstRow, lastColumn, lastRow;
        std::optional<std::string> formula;  // none when it was dropped
    };
    std::mt19937 random(10);
    const auto below = [&random](int bound) {
        return std::uniform_int_distribution<int>(0, bound - 1)(random);
    };
    const auto a1 = [](int column, int row) {
        return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
    };
    for (int sheet = 0; sheet < 600; ++sheet) {
        const int rows = 1 + below(8);
        const int columns = 1 + below(5);
        // In some sheets a cell has many formulas, of many indexes; in the last ones, its masters
        // take their indexes by turns, and its followers mostly that of the master before.
        const bool byTurns = sheet >= 400;
        const int indexes = sheet % 4 == 3 || byTurns ? 2 + below(19) : 3;
        const int most = sheet % 4 == 3 || byTurns ? 200 : 6;
        int turn = 0;
        std::vector<int> order(static_cast<std::size_t>(rows));
        std::iota(order.begin(), order.end(), 0);
        if (sheet % 3 == 1) std::reverse(order.begin(), order.end());
        if (sheet % 3 == 2) std::shuffle(order.begin(), order.end(), random);

        std::vector<Master> masters;
        std::map<int, std::optional<std::string>> byIndex;
        std::vector<std::string> expected;
        std::string xml;
        int formulas = 0;
        // The formula of a cell's f element, or none when it leaves the cell's formula as it was.
        const auto f = [&](int column,
                           int row) -> std::pair<std::string, std::optional<std::string>> {
            std::optional<int> index = below(3) == 0 ? std::nullopt : std::optional(below(indexes));
            const bool gives = below(2) == 0;
            if (byTurns && index && below(4) != 0)
                index = gives ? ++turn % indexes : turn % indexes;
            const std::string si = index ? " si='" + std::to_string(*index) + "'" : "";
            if (gives) {
                // A master, or a follower that spells its formula out.
                std::optional<std::string> formula;
                if (below(6) != 0) {
                    formula = std::to_string(below(2) == 0 ? ++formulas : 1 + below(2));
                }
                std::string ref;
                if (below(4) != 0) {
                    // Some ranges run the wrong way, and hold nothing.
                    const Master master = {below(columns + 1), below(rows + 1), below(columns + 1),
                                           below(rows + 1), formula};
                    ref = " ref='" + a1(master.firstColumn, master.firstRow) + ":" +
                          a1(master.lastColumn, master.lastRow) + "'";
                    masters.push_back(master);
                }
                if (index && (!ref.empty() || !byIndex.contains(*index))) byIndex[*index] = formula;
                return {"<f t='shared'" + si + ref + ">" + formula.value_or("SUM(") + "</f>",
                        formula};
            }
            std::optional<std::optional<std::string>> found;
            if (index) {
                if (const auto master = byIndex.find(*index); master != byIndex.end()) {
                    found = master->second;
                }
            } else {
                const auto holds = [&](const Master& master) {
                    return master.firstColumn <= column && column <= master.lastColumn &&
                           master.firstRow <= row && row <= master.lastRow;
                };
                if (const auto master = std::ranges::find_if(masters, holds);
                    master != masters.end()) {
                    found = master->formula;
                }
            }
            return {"<f t='shared'" + si + "/>", found ? *found : "NA()"};
        };
        for (const int row : order) {
            xml += "<row r='" + std::to_string(row + 1) + "'>";
            for (int column = 0; column < columns; ++column) {
                if (below(4) == 0) continue;
                xml += "<c r='" + a1(column, row) + "'>";
                std::string formula;
                for (int n = below(5) == 0 ? 2 + below(most) : 1; n > 0; --n) {
                    const auto [element, given] = f(column, row);
                    xml += element;
                    if (given) formula = *given;
                }
                xml += "<v>1</v></c>";
                expected.push_back(formula);
            }
            xml += "</row>";
        }
        // Each document row has a table row of its own, in document order.
        std::vector<std::string> formulasFound;
        for (const auto& row : ImportSheet(SheetData(xml)).rows) {
            for (const Host::Cell& cell : row) {
                if (!cell.text.empty()) formulasFound.push_back(Formula(cell));
            }
        }
        ASSERT_EQ(formulasFound, expected) << xml;
    }
}

}  // namespace
}  // namespace Testing
