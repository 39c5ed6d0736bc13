// Fonts, colours, borders, number formats and measured widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/host_calls.h"
#include "support/host_system.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

// These two values mark a colour that is no RGB value. Both lie above 0xFFFFFF, so neither can be
// mistaken for a colour in the 0xBBGGRR form that the tests expect elsewhere.
constexpr std::uint32_t kAuto = 0x40000000;
constexpr std::uint32_t kNoFill = 0x50000000;

// The cell style with builtinId 0 makes font 0 the Normal font: Arial, 9.5 points (height 190) and
// bold. Font 1 gives only a size, so its name comes from the default, Calibri, at height 400. The
// text has no cellXfs of its own; each user appends what it needs, or leaves the cells without
// formats.
const std::string kArialNormal =
    R"(<fonts><font><name val="Arial"/><sz val="9.5"/><b/></font><font><sz val="20"/></font></fonts>)"
    R"(<cellStyleXfs><xf fontId="0"/></cellStyleXfs><cellStyles><cellStyle builtinId="0" xfId="0"/></cellStyles>)";

// One row, with a cell for each of the formats.
std::vector<Host::Cell> CellsWith(const std::string& sections,
                                  const std::vector<std::string>& xfs) {
    // The sections go in front of cellXfs, and the element is left open so that the loop can
    // append the formats. The scheme is the same for each caller: dk1 names a system colour that
    // the host knows, while lt1 names one that it does not, so only lt1 falls back on its lastClr.
    Workbook workbook{
        .styles = sections + "<cellXfs>",
        .colorScheme =
            R"(<dk1><sysClr val="windowText" lastClr="111111"/></dk1><lt1><sysClr val="odd" lastClr="EEDDCC"/></lt1><dk2><srgbClr val="102030"/></dk2>)"};
    std::string cells;
    // The index of a format is also the style number of its cell, so cell i of the result shows
    // xfs[i]. A test may therefore index the cells in the order in which it lists the formats.
    for (std::size_t i = 0; i < xfs.size(); ++i) {
        workbook.styles += xfs[i];
        cells += NumberCell("", "-1.5", static_cast<int>(i));
    }
    workbook.styles += "</cellXfs>";
    workbook.sheet = SheetData(Row(cells));
    // The one row is taken with at(), so an import that gives no rows throws here instead of
    // handing back an empty row to index.
    return Import(workbook.Package()).Read().rows.at(0);
}

// Puts a run into one line that a test can compare whole: text, colon, face, then height, weight,
// italic, underline, strike-out and position. Plain text in the default font is "-1.5:Calibri 220
// 400 0 0 0 0". The expected strings depend on this order of the fields.
std::string Describe(const Host::Run& run) {
    std::string text = Narrow(run.text) + ":" + Narrow(run.font.face);
    for (const int field : {run.font.height, run.font.weight, run.font.italic, run.font.underline,
                            run.font.strikeOut, run.position}) {
        text += " " + std::to_string(field);
    }
    return text;
}

// The block of one cell of format 0, with these styles and this colour scheme.
Imported ImportStyled(const std::string& styles, const std::string& scheme = {}) {
    // The sheet is the same in each call, so two blocks that differ do so because of the styles or
    // the scheme.
    return Import(Workbook{
        .sheet = SheetData(Row(NumberCell("A1", "1", 0))), .styles = styles, .colorScheme = scheme}
                      .Package());
}

// Below the children of an item, and in a theme below each colour of the scheme, the elements that
// no reader reads, and those that a reader reads once but for the one that it uses, change nothing:
// each padded item gives what the plain one does.
TEST(Styles, DescendantsThatAreNotReadChangeNothing) {
    // Both elements are left open here, so that a test can put children into the xf; whoever uses
    // the text closes it with "</xf></cellXfs>". The three ids are 0, so the one font, fill or
    // border of a case is the one that the cell shows.
    const std::string kXf =
        "<cellXfs><xf fontId='0' fillId='0' borderId='0' applyFill='1' applyBorder='1' "
        "applyAlignment='1'>";
    // Two spellings of one item, which must give equal blocks.
    struct Case {
        std::string plain;
        std::string padded;
    };
    // The additions carry values that would show if they were read. In the first case a size of 30
    // and a bold lie inside the colour, and an italic inside the size, so a reader that took
    // descendants for children would give 30 points, bold or italic instead of a plain 14.
    const Case kCases[] = {
        {"<fonts><font><color rgb='FF112233'/><sz val='14'/></font></fonts>",
         "<fonts><font><color rgb='FF112233'><sz val='30'/><b/><zz/></color><sz val='14'><i/>"
         "</sz></font></fonts>"},
        {"<borders><border><left style='thin'><color rgb='FF00FF00'/></left></border></borders>",
         "<borders><border><left style='thin'><color rgb='FFFF0000'/><b/><color "
         "rgb='FF0000FF'><b/><color rgb='FF123456'/></color><b/><color "
         "rgb='FF00FF00'/><b/></left><diagonal><color rgb='FF0000FF'/></diagonal></border>"
         "</borders>"},
        // The last colour holds even when it cannot be read.
        {"<borders><border><top style='thick'/></border></borders>",
         "<borders><border><top style='thick'><color rgb='FF0000FF'/><color "
         "rgb='bad'/></top></border></borders>"},
        // A section that ends inside a line reads the colour that is still open.
        {"<borders><border><left style='thin'><color rgb='FF00FF00'/></left></border></borders>",
         "<borders><border><left style='thin'><color rgb='FFFF0000'/><color "
         "rgb='FF00FF00'><borders/></color></left></border></borders>"},
        {"<fills><fill><patternFill patternType='solid'><fgColor rgb='FF123456'/><bgColor "
         "rgb='FF654321'/></patternFill></fill></fills>",
         "<fills><fill><gradientFill><stop position='0'><color rgb='FF0000FF'/></stop>" +
             Repeat("<stop><color/></stop>", 3) +
             "</gradientFill><patternFill patternType='solid'><fgColor rgb='FFFFFFFF'/><fgColor "
             "rgb='FF000000'><b/></fgColor><bgColor rgb='FF000000'/><zz/><fgColor "
             "rgb='FF123456'/><bgColor rgb='FF654321'><b/></bgColor><b/></patternFill></fill>"
             "</fills>"},
        {"<fills><fill><patternFill patternType='gray125'><bgColor rgb='FF654321'/><fgColor "
         "rgb='FF123456'/></patternFill></fill></fills>",
         "<fills><fill><patternFill patternType='gray125'><fgColor rgb='FF000000'/><bgColor "
         "rgb='FF654321'/><fgColor rgb='FF123456'/></patternFill></fill></fills>"},
        {"<fills><fill><patternFill patternType='gray125'/></fill></fills>",
         "<fills><fill><patternFill patternType='gray125'><fgColor rgb='FF000000'/><fgColor "
         "rgb='bad'/><bgColor><bgColor rgb='FF000000'/></bgColor><bgColor/></patternFill></fill>"
         "</fills>"},
    };
    const std::string kAlignment = "<alignment horizontal='center' vertical='top' indent='1'/>";
    // These items are children of the xf itself and not sections in front of cellXfs, so they need
    // a loop of their own that puts them between kXf and its closing tags.
    const Case kFormats[] = {
        {kAlignment,
         "<alignment horizontal='center' vertical='top' indent='1'><b/><alignment "
         "horizontal='left'/></alignment><protection><b/></protection>"},
    };
    for (const auto& [plain, padded] : kCases) {
        SCOPED_TRACE(padded);
        const Imported expected = ImportStyled(plain + kXf + "</xf></cellXfs>");
        // Guards the comparison below. If the plain item had no effect, its block would equal that
        // of a workbook without the section, and the padded one would match it even with nothing
        // read at all.
        EXPECT_NE(expected.block, ImportStyled(kXf + "</xf></cellXfs>").block);
        EXPECT_EQ(ImportStyled(padded + kXf + "</xf></cellXfs>").block, expected.block);
    }
    for (const auto& [plain, padded] : kFormats) {
        SCOPED_TRACE(padded);
        const Imported expected = ImportStyled(kXf + plain + "</xf></cellXfs>");
        // The same guard as for the sections: an alignment that changed nothing would make the
        // next check pass for no reason.
        EXPECT_NE(expected.block, ImportStyled(kXf + "</xf></cellXfs>").block);
        EXPECT_EQ(ImportStyled(kXf + padded + "</xf></cellXfs>").block, expected.block);
    }
    // Of the forms of a scheme's colour, the last holds.
    const std::string kThemed =
        "<fonts><font><color theme='1'/></font></fonts>" + kXf + "</xf></cellXfs>";
    // Theme 1 is dk1 and theme 0 is lt1, the reverse of their order in the scheme, so the font of
    // kThemed takes its colour from the dk1 of each case. Children such as lumMod, and a colour
    // nested in one, must not alter it.
    const Case kSchemes[] = {
        {"<dk1><srgbClr val='112233'/></dk1>",
         "<dk1><sysClr val='window'/><srgbClr val='445566'><lumMod val='1'/></srgbClr><zz/>"
         "<srgbClr val='112233'><lumMod/><lumOff/></srgbClr><lumMod/></dk1>"},
        {"<dk1><sysClr val='odd' lastClr='EEDDCC'/></dk1>",
         "<dk1><srgbClr val='445566'/><sysClr val='odd' lastClr='EEDDCC'><lumMod/></sysClr>"
         "<lumMod><srgbClr val='445566'/></lumMod></dk1>"},
    };
    for (const auto& [plain, padded] : kSchemes) {
        SCOPED_TRACE(padded);
        const std::string kLight = "<lt1><srgbClr val='FFFFFF'/></lt1>";
        const Imported expected = ImportStyled(kThemed, plain + kLight);
        // An empty dk1 is what the plain colour must differ from, so that a scheme that is not
        // read at all cannot pass.
        EXPECT_NE(expected.block, ImportStyled(kThemed, "<dk1/>" + kLight).block);
        EXPECT_EQ(ImportStyled(kThemed, padded + kLight).block, expected.block);
    }
}

TEST(Styles, Fonts) {
    // Heights are twentieths of a point: 10.5 gives 210, and no size or a size of 0 gives 220,
    // which is 11 points. A size of 1e30 is held at 32768, and a name of 40 characters is cut to
    // 31. In the third case the last b holds, and "on" does not count as true, so the weight is
    // 400. The double accounting underline is 2, and so is the position of a subscript.
    const std::pair<std::string, std::string> kCases[] = {
        {"", "Calibri 220 400 0 0 0 0"},
        {"<b/><i val='1'/><u/><strike/><sz val='10.5'/><name val='Arial'/>",
         "Arial 210 700 1 1 1 0"},
        {"<b/><b val='on'/><u val='doubleAccounting'/><sz val='0'/><vertAlign val='subscript'/>",
         "Calibri 220 400 0 2 0 2"},
        {"<sz val='1e30'/><name val='" + std::string(40, 'n') + "'/>",
         std::string(31, 'n') + " 32768 400 0 0 0 0"},
    };
    for (const auto& [xml, font] : kCases) {
        EXPECT_EQ(
            Describe(CellsWith("<fonts><font>" + xml + "</font></fonts>", {"<xf fontId='0'/>"})[0]
                         .runs.at(0)),
            "-1.5:" + font);
    }
}

TEST(Styles, Colors) {
    // Expected colours have blue in the high byte: 80FF0000 loses its alpha and becomes 0x0000FF,
    // and the EEDDCC of lt1 becomes 0xCCDDEE. Theme 1 gives the black of the system and not the
    // 111111 of its lastClr. A tint of 0.5 takes black half way to white, 127.5 rounded to 128, or
    // 0x80 in each part. A theme of -1 gives the automatic colour although the rgb beside it can
    // be read.
    const std::pair<std::string, std::uint32_t> kCases[] = {
        {"rgb='80FF0000'", 0x0000FF}, {"rgb='F00'", kAuto},    {"indexed='22'", 0xC0C0C0},
        {"indexed='65'", kNoFill},    {"indexed='66'", kAuto}, {"auto='1'", kAuto},
        {"theme='0'", 0xCCDDEE},      {"theme='1'", 0x000000}, {"tint='0.5' theme='1'", 0x808080},
        {"theme='2'", kAuto},         {"theme='3'", kAuto},    {"rgb='00FF00' theme='-1'", kAuto},
    };
    for (const auto& [attributes, color] : kCases) {
        const std::string fonts = "<fonts><font><color " + attributes + "/></font></fonts>";
        EXPECT_EQ(CellsWith(fonts, {"<xf fontId='0'/>"})[0].runs.at(0).color, color) << attributes;
    }
}

// A section read child by child still gives nothing when another section ends inside it.
TEST(Styles, ASectionThatEndsUnreadGivesNone) {
    // The cellXfs inside the second font ends the first fonts section early, so its bold font 0 is
    // dropped too. The second section then supplies font 0, in italics.
    const auto cells = CellsWith(
        "<fonts><font><b/></font><font><cellXfs/></font></fonts><fonts><font><i/></font></fonts>",
        {"<xf fontId='0'/>", "<xf fontId='1'/>"});
    EXPECT_EQ(Describe(cells[0].runs.at(0)), "-1.5:Calibri 220 400 1 0 0 0");
    // The section that holds has one font only, so font 1 does not exist and the cell shows the
    // default, neither bold nor italic.
    EXPECT_EQ(Describe(cells[1].runs.at(0)), "-1.5:Calibri 220 400 0 0 0 0");
}

TEST(Styles, AFormatInheritsWhatItDoesNotApply) {
    // The one cell style brings a bold font, a solid fill without colours, and an alignment. The
    // four formats differ in what they name themselves, what they refuse with an apply attribute
    // of 0, and whether their style exists.
    const auto cells = CellsWith(
        R"(<fonts><font><b/></font></fonts><fills><fill><patternFill patternType="solid"/></fill><fill><gradientFill/></fill>)"
        R"(<fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"><bgColor indexed="65"/></patternFill></fill></fills>)"
        R"(<cellStyleXfs><xf fontId="0" fillId="0"><alignment horizontal="justify" vertical="center" indent="2"/></xf></cellStyleXfs>)",
        {"<xf xfId='0' fillId='1' fontId='7'/>",
         "<xf xfId='0' fillId='2' applyFill='0' applyFont='0' applyAlignment='0'/>",
         "<xf xfId='0' fillId='2'/>", "<xf xfId='1' fillId='3'/>"});
    EXPECT_EQ(cells[0].layout.background, 0u);
    EXPECT_EQ(cells[0].layout.verticalAlignment, 1);
    // Font 7 does not exist, so the bold font of the style stays.
    EXPECT_EQ(cells[0].runs.at(0).font.weight, 700);
    EXPECT_EQ(cells[0].alignment, Host::Alignment::Justify);
    // An indent of 2 at 150 each, the width used when no device context is given.
    EXPECT_EQ(cells[0].indent, 300);
    // Fill 2 is named but applyFill is 0, so the solid fill of the style shows, with background 0.
    // Cell 2 names the same fill without that attribute and gets no fill.
    EXPECT_EQ(cells[1].layout.background, 0u);
    // Here applyFont is 0 and the format names no font, so the bold of the style is not taken
    // over. The alignment behaves alike: the number stands at the right instead of being
    // justified.
    EXPECT_EQ(cells[1].runs.at(0).font.weight, 400);
    EXPECT_EQ(cells[1].alignment, Host::Alignment::Right);
    EXPECT_EQ(cells[2].layout.background, kNoFill);
    // One eighth black on seven eighths white: 255 × 7 / 8 is 223, or 0xDF. Style 1 does not
    // exist, so neither the justified alignment nor the indent of style 0 reaches this cell.
    EXPECT_EQ(cells[3].layout.background, 0xDFDFDFu);
    EXPECT_EQ(cells[3].indent, 0);
}

TEST(Styles, NumberFormats) {
    // Id 2 is given a percent code here, but the built-in 0.00 holds. Id 5 is defined twice, and
    // the first definition holds.
    const auto cells = CellsWith(
        R"(<numFmts><numFmt numFmtId="2" formatCode="0%"/><numFmt numFmtId="5" formatCode='0";"\;;General'/><numFmt numFmtId="5" formatCode="0%"/>)"
        R"(<numFmt numFmtId="164" formatCode="General"/><numFmt numFmtId="165" formatCode=";;"/></numFmts>)",
        {"<xf numFmtId='2'/>", "<xf numFmtId='5'/>", "<xf numFmtId='164'/>", "<xf numFmtId='165'/>",
         "<xf numFmtId='0'/>"});
    // For id 5 the first section ends at the semicolon that is neither quoted nor escaped, so both
    // of the others are shown: -1.5 becomes "-2;;". A General code given by the workbook leaves an
    // empty name, whereas a code with an empty first section, and id 0, leave none.
    const std::pair<std::u16string, std::optional<std::u16string>> kExpected[] = {
        {u"-1.50", u"0.00"},
        {u"-2;;", u"0\";\"\\;"},
        {u"-1.5", u""},
        {u"-1.5", std::nullopt},
        {u"-1.5", std::nullopt}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(std::pair(cells[i].text, cells[i].numberFormat), kExpected[i]);
    }
}

// A long code and a long font name reach the parser whole, however they are written: references,
// line ends and tabs read as Expat reads them, and a long code waits packed until it is shown.
TEST(Styles, LongCodesAndNamesReadWhole) {
    constexpr std::size_t kLength = 50'000;
    // The code is used twice: as a format of its own, and as the second section behind "0.00;",
    // where it must not show even for a negative number.
    const auto shown = [](const std::string& code) {
        return CellsWith(R"(<numFmts><numFmt numFmtId="165" formatCode=")" + code +
                             R"("/><numFmt numFmtId="166" formatCode="0.00;)" + code +
                             R"("/></numFmts>)",
                         {"<xf numFmtId='165'/>", "<xf numFmtId='166'/>"});
    };
    const auto plain = shown("&quot;" + Repeat("ab c", kLength / 4) + "&quot;0.0");
    // Each group again reads as "ab c": the reference is a b, and the line end of two characters
    // and the tab each become one space. There are 6,250 groups of either kind, which makes the
    // 12,500 groups of the plain code.
    const auto written = shown("&#34;" + Repeat("a&#98;\r\nc", kLength / 8) +
                               Repeat("ab\tc", kLength / 8) + "&#x22;0.0");
    ASSERT_EQ(plain.size(), 2u);
    // Shows that the quoted part really reaches the text; otherwise two codes that were both
    // dropped would compare equal.
    EXPECT_GT(plain[0].text.size(), kLength);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::pair(written[i].text, written[i].numberFormat),
                  std::pair(plain[i].text, plain[i].numberFormat));
    }
    EXPECT_EQ(plain[1].text, u"-1.50");
    // Each piece reads as "nn ", and the name is cut to 31 characters after that: ten pieces are
    // 30 characters, and one n follows. A cut made before the references are read would end
    // elsewhere.
    const std::string name = Repeat("n&#110;\r\n", kLength / 4);
    EXPECT_EQ(Describe(CellsWith("<fonts><font><name val='" + name + "'/></font></fonts>",
                                 {"<xf fontId='0'/>"})[0]
                           .runs.at(0)),
              "-1.5:nn nn nn nn nn nn nn nn nn nn n 220 400 0 0 0 0");
}

// A value of thousands of characters, which the reader holds apart, is read by every parser of
// numbers, names and colours as a short one of the same meaning is: numbers with long runs of
// zeros, a tint that only starts with one, and names and colours that are too long to be any.
TEST(Styles, LongParsedValuesReadAsTheirShortForms) {
    const std::string zeros(6'000, '0');
    // Builds a workbook with one cell. The second argument goes in front of the sheet data, where
    // the default row height and the columns belong, and the styles end in one format that uses
    // item 0 of each section.
    const auto cell = [](const std::string& styles, const std::string& sheet = "") {
        return Workbook{
            .sheet =
                sheet + SheetData(Row(NumberCell("A1", "1", 0))) +
                R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)",
            .styles = styles + "<cellXfs><xf fontId='0' fillId='0' borderId='0'/></cellXfs>",
            .colorScheme = R"(<dk1><srgbClr val="112233"/></dk1><lt1/>)"}
            .Package();
    };
    const auto font = [&](const std::string& properties) {
        return cell("<fonts><font>" + properties + "</font></fonts>");
    };
    // Each case has a function that puts a value into a package, a long value, and a short one
    // that must give the same result. The exponents are chosen to undo the zeros: "-0.", 6,000
    // zeros and "1e5999" is 10^-6001 × 10^5999, or -0.01, and "1", 6,000 zeros and "e-5999" is 10.
    const struct {
        std::function<std::string(const std::string&)> package;
        std::string longer;
        std::string shorter;
    } kCases[] = {
        {[&](const std::string& v) { return font("<sz val='" + v + "'/>"); }, zeros + "14", "14"},
        {[&](const std::string& v) { return font("<sz val='" + v + "'/>"); }, "14." + zeros + "1",
         "14"},
        {[&](const std::string& v) { return font("<color theme='1' tint='" + v + "'/>"); },
         "-0.5" + std::string(6'000, 'x'), "-0.5x"},
        {[&](const std::string& v) { return font("<color theme='1' tint='" + v + "'/>"); },
         "-0." + zeros + "1e5999", "-0.01x"},
        {[&](const std::string& v) { return font("<color rgb='" + v + "'/>"); }, "FF00FF00" + zeros,
         "FF00FF000"},
        {[&](const std::string& v) { return font("<u val='" + v + "'/>"); },
         "double" + std::string(6'000, ' '), "double "},
        {[&](const std::string& v) { return font("<b val='" + v + "'/>"); }, zeros + "1", "01"},
        {[&](const std::string& v) {
             return cell("<borders><border><left style='" + v + "'/></border></borders>");
         },
         "thin" + zeros, "thin0"},
        {[&](const std::string& v) {
             return cell("<fills><fill><patternFill patternType='solid'><fgColor rgb='" + v +
                         "'/></patternFill></fill></fills>");
         },
         "FF112233" + std::string(6'000, ' '), "FF112233 "},
        {[&](const std::string& v) {
             // The height belongs to the row itself, so this case writes its own sheet data
             // instead of using the shared helper.
             return Workbook{.sheet = SheetData("<row r='1' ht='" + v +
                                                "' customHeight='1'><c r='A1'><v>1</v></c></row>")}
                 .Package();
         },
         "+" + zeros + "2.5e+" + zeros + "1", "25"},
        {[&](const std::string& v) {
             return cell("", "<sheetFormatPr defaultRowHeight='" + v + "'/>");
         },
         "1" + zeros + "e-5999", "10"},
        {[&](const std::string& v) {
             return cell("", "<cols><col min='1' max='1' width='" + v + "'/></cols>");
         },
         "+" + zeros + "7.5", "7.5"},
        {[&](const std::string& v) {
             return cell("", "<cols><col min='1' max='1' width='" + v + "'/></cols>");
         },
         "7.5e" + zeros, "7.5"},
    };
    // Both the code and the block are compared, so a long value that made the import fail where
    // the short one does not would be noticed. The message shows the short value, as the long one
    // has thousands of characters.
    for (const auto& [package, longer, shorter] : kCases) {
        const Imported read = Import(package(longer));
        const Imported expected = Import(package(shorter));
        EXPECT_EQ(read.code, expected.code) << shorter;
        EXPECT_EQ(read.block, expected.block) << shorter;
    }
}

// A long code reaches its format in pieces: its first section ends at the first semicolon outside
// quotes and escapes, wherever the pieces end, and what follows it, of MiBs here, is not kept. On
// Linux the reader's pieces end 4 KiB into the value and then every 8 KiB, where the escape
// stands here.
TEST(Styles, LongCodesEndTheirFirstSectionAcrossPieces) {
    // Shows a code of a quoted run of q, an escaped semicolon and the tail. The escaped semicolon
    // must not end the first section.
    const auto shown = [](std::size_t quoted, const std::string& tail) {
        const auto cells =
            CellsWith("<numFmts><numFmt numFmtId='165' formatCode='\"" + std::string(quoted, 'q') +
                          "\"\\;" + tail + "'/></numFmts>",
                      {"<xf numFmtId='165'/>"});
        return cells.at(0).text;
    };
    // Each tail is paired with a short one that must show the same. The first has 2.5 million
    // characters behind an unquoted semicolon, and they are dropped. The last has semicolons
    // inside quotes only, so it is kept whole.
    const std::string kTails[][2] = {
        {"0;" + Repeat("\"a;b\"", 500'000), "0;"},
        {"0;x", "0;x"},
        {"0" + Repeat("\"a;b\"", 300), "0" + Repeat("\"a;b\"", 300)},
    };
    // Two quotes and 4,093 letters are 4,095 characters, so the backslash is number 4,096, the
    // last of the first piece, and its semicolon starts the next. The second length puts the same
    // split five pieces of 8,192 further on.
    for (const std::size_t quoted : {std::size_t{4093}, std::size_t{4093 + 8192 * 5}}) {
        for (const auto& [tail, shortTail] : kTails) {
            // The expected text comes from a code with a single q, into which the other quoted - 1
            // are inserted. This works because no tail contains a q, so the first one found is the
            // quoted run.
            std::u16string expected = shown(1, shortTail);
            expected.insert(expected.find(u'q'), quoted - 1, u'q');
            // A failure prints the two lengths rather than the texts, which can have more than
            // 40,000 characters.
            EXPECT_TRUE(shown(quoted, tail) == expected) << quoted << " " << tail.size();
        }
    }
    // Three million characters, of which 31 are kept: fifteen times "Fo" and one more F.
    const std::string name = Repeat("Fo", 1'500'000);
    EXPECT_EQ(Describe(CellsWith("<fonts><font><name val='" + name + "'/></font></fonts>",
                                 {"<xf fontId='0'/>"})[0]
                           .runs.at(0)),
              "-1.5:FoFoFoFoFoFoFoFoFoFoFoFoFoFoFoF 220 400 0 0 0 0");
}

// A long code is read a piece at a time and held packed. A cell shows it, and the block names it,
// as the code with its long part written once would be shown and named, with that part long: in
// front of the digits, between and behind them, as a currency's symbol, in a date whose "m" and
// "/" are settled only behind the long part, and shown by many cells of many formats.
TEST(Styles, LongCodesShowAsTheirShortForms) {
    constexpr std::size_t kLength = 5'000;  // past a piece of text
    struct Case {
        std::string code;  // where "Q" stands for the long part
        std::string unit;  // of which the long part is made
        std::u16string shown;
        std::u16string named;
    };
    // The shown unit and the named unit differ where the code needs an escape: "\q" is shown as q
    // but named with its backslash. In the last case both are empty, because "_q" leaves nothing
    // to lengthen, so text and name must equal those of the short code.
    const Case kCases[] = {
        {"\"Q\"0.0", "q", u"q", u"q"},
        {"0\"Q\"0", "q", u"q", u"q"},
        {"#,##0.00,,Q", "$", u"$", u"$"},
        {"0%Q", "\\q", u"q", u"\\q"},
        {"[$Q-407]#,##0.00", "q", u"q", u"q"},
        {"[Red]\"Q\"0;0", "q", u"q", u"q"},
        {"0Q", "\\~", u"~", u"~"},
        {"m\"Q\"ss", "q", u"q", u"q"},
        {"mm/\"Q\"", "q", u"q", u"q"},
        {"mm/\"Q\"ss", "q", u"q", u"q"},
        {"d/mm/yyyy h:mm AM/PM\"Q\"", "q", u"q", u"q"},
        {"[h]:mm:ss.00 Q", "_q", u"", u""},
    };
    // Builds and imports one workbook with each long part repeated this often, and returns the
    // cells of its rows in one list. Called with 1 it gives the short forms and with kLength the
    // long ones, in the same order.
    const auto read = [&](std::size_t repeats) {
        Workbook workbook{.styles = "<numFmts>"};
        std::string xfs = "<cellXfs>";
        std::string rows;
        int style = 0;
        for (std::size_t i = 0; i < std::size(kCases); ++i) {
            const std::string id = std::to_string(164 + i);
            workbook.styles += "<numFmt numFmtId='" + id + "' formatCode='" +
                               ReplaceAll(kCases[i].code, "Q", Repeat(kCases[i].unit, repeats)) +
                               "'/>";
            // Two formats of one code, each shown by two values, in a row of each code.
            std::string cells;
            // The style number runs on across the codes and is not reset, since each copy adds an
            // xf of its own. A code therefore takes two styles and four cells, which is why cell i
            // belongs to case i / 4, and why 4 * 7 + 1 is the value 45000.75 in the case with
            // index 7.
            for (int copy = 0; copy < 2; ++copy, ++style) {
                xfs += "<xf numFmtId='" + id + "'/>";
                cells += NumberCell("", "-1.5", style) + NumberCell("", "45000.75", style);
            }
            rows += Row(cells);
        }
        workbook.styles += "</numFmts>" + xfs + "</cellXfs>";
        workbook.sheet = SheetData(rows);
        std::vector<Host::Cell> shown;
        for (auto& row : Import(workbook.Package()).Read().rows) {
            shown.insert(shown.end(), row.begin(), row.end());
        }
        return shown;
    };
    // Replaces the first place where the unit stands with kLength copies of it. A text without the
    // unit is returned unchanged, and so is each text whose unit is empty. The unit must not occur
    // earlier in the text than the long part does.
    const auto lengthen = [](std::u16string text, const std::u16string& unit) {
        if (unit.empty()) return text;
        const std::u16string along = [&] {
            std::u16string repeated;
            for (std::size_t i = 0; i < kLength; ++i) repeated += unit;
            return repeated;
        }();
        const std::size_t at = text.find(unit);
        if (at != std::u16string::npos) text.replace(at, unit.size(), along);
        return text;
    };
    const auto shortCells = read(1);
    const auto longCells = read(kLength);
    // The loop indexes kCases by i / 4, so a wrong number of cells must stop the test here.
    ASSERT_EQ(longCells.size(), 4 * std::size(kCases));
    for (std::size_t i = 0; i < longCells.size(); ++i) {
        const Case& test = kCases[i / 4];
        const Host::Cell& brief = shortCells.at(i);
        // The name is dereferenced below, so a short code that gives none has to end the test
        // first.
        ASSERT_TRUE(brief.numberFormat) << test.code;
        EXPECT_TRUE(longCells[i].text == lengthen(brief.text, test.shown)) << test.code << " " << i;
        EXPECT_TRUE(longCells[i].numberFormat == lengthen(*brief.numberFormat, test.named))
            << test.code << " " << i;
    }
    // Minutes, however long the text before the seconds, and the separator of a date.
    EXPECT_EQ(shortCells[4 * 7 + 1].text, u"0q00");
    EXPECT_EQ(longCells[4 * 7 + 1].text.substr(0, 2), u"0q");
    EXPECT_EQ(shortCells[4 * 8 + 1].text, u"03/q");
    // The seconds turn mm into minutes here, 00, where the case before gives the month, 03.
    EXPECT_EQ(shortCells[4 * 9 + 1].text, u"00/q00");
}

// Runs in a process of its own, whose environment names a German locale: a "/" behind a month is
// the user's separator only once no second has made the month minutes, however far behind.
TEST(GermanUser, GetsTheSeparatorsOfLongDateCodes) {
    const std::string text(5000, 'q');
    // The three codes differ in what settles the "/": nothing behind the month, seconds far behind
    // it, and a year in front of it.
    const std::string codes[] = {"mm/\"" + text + "\"", "mm/\"" + text + "\"ss",
                                 "yyyy/mm/\"" + text + "\""};
    Workbook workbook{.styles = "<numFmts>"};
    std::string cells;
    for (int i = 0; i < 3; ++i) {
        workbook.styles +=
            "<numFmt numFmtId='" + std::to_string(164 + i) + "' formatCode='" + codes[i] + "'/>";
        cells += NumberCell("", "45000.75", i);
    }
    // The formats are written out in the order of the codes, so that the cell with style i shows
    // code i.
    workbook.styles +=
        "</numFmts><cellXfs><xf numFmtId='164'/><xf numFmtId='165'/>"
        "<xf numFmtId='166'/></cellXfs>";
    workbook.sheet = SheetData(Row(cells));
    const auto shown = Import(workbook.Package()).Read().rows.at(0);
    const std::u16string longText(5000, u'q');
    // With no seconds the month stays a month, and its "/" becomes the German full stop.
    EXPECT_TRUE(shown.at(0).text == u"03." + longText);
    // The seconds make mm minutes, so the "/" stays as it was written.
    EXPECT_TRUE(shown.at(1).text == u"00/" + longText + u"00");
    EXPECT_TRUE(shown.at(2).text == u"2023.03." + longText);
}

// Id 0 is General, in a cell style as in a cell format, and replaces the format of the style.
TEST(Styles, GeneralReplacesTheFormatOfTheCellStyle) {
    // Four cell styles: 0 has the percent format of id 10 and the bold font, 1 has the thousands
    // code of the workbook, 2 has the date of id 14, and 3 has General.
    const std::string kStyles =
        R"(<fonts><font><b/></font></fonts><cellStyleXfs><xf numFmtId="10" fontId="0"/>)"
        R"(<xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="0"/></cellStyleXfs>)";
    const auto cells =
        CellsWith(R"(<numFmts><numFmt numFmtId="164" formatCode="#,##0.0,"/></numFmts>)" + kStyles,
                  {"<xf xfId='0'/>", "<xf xfId='0' numFmtId='0'/>", "<xf xfId='1' numFmtId='0'/>",
                   "<xf xfId='2' numFmtId='0' applyNumberFormat='1'/>", "<xf xfId='3'/>",
                   "<xf xfId='1' numFmtId='2'/>", "<xf numFmtId='0'/>"});
    // Only the first cell takes over the format of its style: -1.5 becomes -150.00%. An id of 0
    // wins over a percent, a custom and a date format alike, with or without applyNumberFormat,
    // and id 2 replaces the custom code in the same way.
    const std::pair<std::u16string, std::optional<std::u16string>> kExpected[] = {
        {u"-150.00%", u"0.00%"}, {u"-1.5", std::nullopt}, {u"-1.5", std::nullopt},
        {u"-1.5", std::nullopt}, {u"-1.5", std::nullopt}, {u"-1.50", u"0.00"},
        {u"-1.5", std::nullopt},
    };
    ASSERT_EQ(cells.size(), std::size(kExpected));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(std::pair(cells[i].text, cells[i].numberFormat), kExpected[i]) << i;
    }
    // The font of the style stays.
    EXPECT_EQ(cells[1].runs.at(0).font.weight, 700);

    // A workbook cannot give id 0 a format of its own.
    const auto own =
        CellsWith(R"(<numFmts><numFmt numFmtId="0" formatCode="0.00"/></numFmts>)" + kStyles,
                  {"<xf xfId='0' numFmtId='0'/>"});
    EXPECT_EQ(std::pair(own.at(0).text, own.at(0).numberFormat),
              std::pair(std::u16string(u"-1.5"), std::optional<std::u16string>()));
}

TEST(Styles, NeighboursShareTheWiderBorder) {
    // Puts a cell with the given style into the middle of a grid of three by three and returns the
    // layout of that cell, B2. The cells around it have the medium red border of format 0, so each
    // side of B2 meets a line that is wider than a thin one.
    const auto import = [](int style, const std::string& merges = "") {
        const std::string outer = Row(Repeat(NumberCell("", "1"), 3));
        const auto box = [](const std::string& line, const std::string& color) {
            std::string xml = "<border>";
            // The sides are written as start and end instead of left and right. The widths come
            // back in the order left, top, right, bottom.
            for (const std::string side : {"start", "top", "end", "bottom"}) {
                xml += "<" + side + " style='" + line + "'><color rgb='" + color + "'/></" + side +
                       ">";
            }
            return xml + "</border>";
        };
        const Workbook workbook = {
            .sheet = SheetData(outer +
                               Row(NumberCell("", "1") + NumberCell("", "1", style) +
                                   NumberCell("", "1")) +
                               outer) +
                     merges,
            .styles = "<borders>" + box("medium", "FF0000") + box("thin", "FF0000") +
                      box("thin", "0000FF") + "</borders>" +
                      "<cellXfs><xf borderId='0'/><xf borderId='1'/><xf borderId='2'/><xf "
                      "borderId='0' applyBorder='0'/></cellXfs>"};
        return Import(workbook.Package()).Read().rows.at(1).at(1).layout;
    };
    // The thin red line gives way to the medium red line of the neighbours on each side.
    EXPECT_EQ(import(1).borderWidths, (std::array{30, 30, 30, 30}));
    // The thin line is blue here, and it keeps its own width of 15 against the medium red
    // neighbours.
    EXPECT_EQ(import(2).borderWidths, (std::array{15, 15, 15, 15}));
    // With applyBorder 0 the cell draws nothing itself, so the red that it shows, 0xFF, is that of
    // its neighbours.
    EXPECT_EQ(import(3).borderColors, (std::array{0xFFu, 0xFFu, 0xFFu, 0xFFu}));
    // B2 is the top left cell of the merged area, so its right and bottom edges lie inside and
    // take no line. In the next check it is the bottom right cell of A1:B2, and the other two
    // edges lie inside.
    EXPECT_EQ(import(3, MergeCells({"B2:C3"})).borderWidths, (std::array{30, 30, 0, 0}));
    EXPECT_EQ(import(3, MergeCells({"A1:B2"})).borderWidths, (std::array{0, 0, 30, 30}));
}

TEST(Styles, RichTextAndTheNormalFont) {
    // The first two runs have the font of the cell and must come out joined as "ab". The third has
    // a font but no text and leaves no run. The last text stands outside the runs and must not
    // show, since the item has runs.
    const std::string runs =
        "<r><t>a</t></r><r><t>b</t></r><r><rPr><b/></rPr></r><r><rPr><i/></rPr><t>c</t></r><t>no</"
        "t>";
    const Workbook workbook = {
        .sheet = SheetData(Row("<c t='s'><v>0</v></c><c t='inlineStr'><is>" + runs + "</is></c>")),
        .styles = kArialNormal,
        .sharedStrings = "<si>" + runs + "</si>"};
    const Host::Document document = Import(workbook.Package()).Read();
    std::vector<std::string> found;
    for (const Host::Cell& cell : document.rows.at(0)) {
        // The runs of both cells go into one list: first the shared string, then the inline one.
        // The run with properties of its own does not take the bold of the cell.
        std::ranges::transform(cell.runs, std::back_inserter(found), Describe);
    }
    // The shared strings are read before the styles have named the Normal font.
    EXPECT_EQ(found,
              (std::vector<std::string>{"ab:Arial 190 700 0 0 0 0", "c:Calibri 220 400 1 0 0 0",
                                        "ab:Arial 190 700 0 0 0 0", "c:Arial 200 400 1 0 0 0"}));
}

// An item is its runs if it has any, wherever they stand, and otherwise its first text.
TEST(Styles, AnItemIsItsRunsOrElseItsFirstText) {
    // In the expected text a bar separates runs, and " b" or " i" marks a bold or an italic one. A
    // run without text still counts as a run, so the third item shows nothing although it has a
    // text. The last item has 2,000 runs whose fonts alternate, so no two neighbours can be
    // joined.
    const std::pair<std::string, std::string> kCases[] = {
        {"<t>a</t><r><t>b</t></r><t>c</t>", "b"},
        {"<t>a</t><rPh sb='0' eb='1'><t>p</t></rPh><t>b</t><phoneticPr fontId='0'/>", "a"},
        {"<t>a</t><r><rPr><b/></rPr></r>", ""},
        {"<t>a</t><r><rPr><b/></rPr></r><r><t></t></r><r/>", ""},
        {"<r><rPr><i/></rPr></r><r><t></t></r><r><rPr><b/></rPr><t>a</t></r><r/><r><t>b</t></r>",
         "a b|b"},
        {"<r><t>a</t></r><rPh><t>p</t></rPh><phoneticPr fontId='0'/><r><rPr><i/></rPr><t>b</t></r>",
         "a|b i"},
        {"<r><t>a<b/>b</t><t>x</t><rPr><b/></rPr><rPr><i/></rPr></r>", "ab b"},
        {"<x:w xmlns:x='urn:x'><r><t>a</t></r></x:w><r><x:t xmlns:x='urn:x'>q</x:t></r>", "a"},
        {Repeat("<r><rPr><b/></rPr><t>a</t></r><r><t>b</t></r>", 1000),
         Repeat("a b|b|", 999) + "a b|b"},
    };
    // Writes the runs in the form of the expected strings. Only weight and italics are told apart,
    // as the items vary nothing else.
    const auto describe = [](const Host::Cell& cell) {
        std::string runs;
        for (const Host::Run& run : cell.runs) {
            if (!runs.empty()) runs += '|';
            runs += Narrow(run.text) + (run.font.weight == 700 ? " b" : "") +
                    (run.font.italic != 0 ? " i" : "");
        }
        return runs;
    };
    for (const auto& [item, runs] : kCases) {
        // The last item is tens of thousands of characters long, so the trace shows only its
        // beginning.
        SCOPED_TRACE(item.substr(0, 200));
        // Each item is shown once inline, and once from the shared strings, between two others.
        const Workbook workbook = {
            .sheet = SheetData(Row("<c t='inlineStr'><is>" + item +
                                   "</is></c><c t='s'><v>1</v></c><c t='s'><v>2</v></c>")),
            .sharedStrings = "<si><t>before</t></si><si>" + item + "</si><si><t>after</t></si>"};
        const std::vector<Host::Cell> cells = Import(workbook.Package()).Read().rows.at(0);
        EXPECT_EQ(describe(cells.at(0)), runs);
        EXPECT_EQ(describe(cells.at(1)), runs);
        // The string behind the item must keep its index: an item whose end was read wrongly would
        // shift or swallow it.
        EXPECT_EQ(describe(cells.at(2)), "after");
    }
}

// Of a string item, the elements below its children that are not read, and those that are read
// once but for the one that is used, change nothing: each padded item shows as the plain one does,
// inline and from the shared strings.
TEST(Styles, WhatAStringItemDoesNotReadChangesNothing) {
    // Within one rPr the last form of a property holds: the sizes "bad", 30 and 14 give 14, and an
    // italic that ends in "x" is off. Of two rPr or two texts in a run the first holds. A text
    // includes what its child elements contain, so "a" and a nested "b" read as "ab".
    const std::pair<std::string, std::string> kCases[] = {
        {"<r><rPr><b/><sz val='14'/></rPr><t>a</t></r>",
         "<r><rPr><b val='0'/><i/><b><i/></b><zz/><sz val='bad'/><sz val='30'/><i val='0'/>" +
             Repeat("<sz val='14'/>", 3) +
             "<b val='1'/><i val='x'/></rPr><t>a</t><t>x</t><rPr><i/></rPr></r>"},
        {"<r><rPr><rFont val='Arial'/><color "
         "rgb='FF00FF00'/></rPr><t>a</t></r><r><rPr/><t>b</t></r>",
         "<r><rPr><name val='Courier'/><rFont val='Arial'/><color rgb='FFFF0000'/><color "
         "rgb='FF00FF00'><b/></color><color/></rPr><t>a</t></r><r><rPr/><rPr><b/></rPr><t>b</t>"
         "</r>"},
        {"<r><rPr><b/><u/><i val='0'/></rPr><t>a</t></r>",
         "<r><rPr><i/><b/><u/><i val='0'/></rPr><t>a</t></r>"},
        {"<r><t>ab</t></r>", "<r><t>a<r/><b>b</b></t><t>x</t><zz/><t>y</t></r>"},
        {"<t>ab</t>", "<t>a<r/><r><t>b</t></r></t><t>c</t><rPh><t>p</t><t>q</t></rPh>"},
    };
    const auto import = [](const std::string& item) {
        return Import(Workbook{
            .sheet = SheetData(Row("<c t='inlineStr'><is>" + item +
                                   "</is></c><c t='s'><v>1</v></c><c t='s'><v>2</v></c>")),
            .styles = kArialNormal,
            .sharedStrings = "<si><t>before</t></si><si>" + item + "</si><si><t>after</t></si>"}
                          .Package());
    };
    for (const auto& [plain, padded] : kCases) {
        SCOPED_TRACE(padded);
        const Imported expected = import(plain);
        // Two failed imports could give equal blocks, so the plain item must first be known to
        // succeed.
        EXPECT_EQ(expected.code, 0);
        // The plain item must also differ from some other item; otherwise equal blocks would say
        // nothing about how it was read.
        EXPECT_NE(expected.block, import("<t>x</t>").block);
        EXPECT_EQ(import(padded).block, expected.block);
    }
    // An item inside an item fails, however deep it lies.
    EXPECT_EQ(import("<r><rPr><b><si/></b></rPr><t>a</t></r>").code, 9);
}

// Only C1 is written, and the row still gives A and B in front of it. Column A is covered by two
// col elements, of which the first, 8.43, holds. B has width 5 and the larger font through style
// 1. The col without a min does not count, so C has the default width that follows from
// baseColWidth.
const Workbook kMeasured = {
    .sheet =
        R"(<sheetFormatPr baseColWidth="10" defaultRowHeight="30"/><cols><col min="1" max="1" width="8.43"/><col min="1" max="2" width="5" style="1"/><col max="3" width="1"/></cols>)" +
        SheetData(Row(TextCell("C1", "x", 1))),
    .styles = kArialNormal +
              "<cellXfs><xf fontId='0'/><xf fontId='1'><alignment indent='2'/></xf></cellXfs>"};

// The other settings are zero. An import with these measures its widths in the given context,
// while one without them uses fixed widths.
FilterSettings Measuring() {
    FilterSettings settings{};
    settings.ReferenceDc = MeasuringContext();
    return settings;
}

TEST(Measuring, WidthsComeFromTheDeviceContext) {
    // Works out the width of a column from the widest of the ten digits. The quotient 128 / digit
    // is a whole number, and the result is cut before 45 is added. With a digit of 105 and 8.43
    // characters, 1 + 2158.08 over 256, times 105, is 885.56, and the width is 930.
    const auto widthOf = [](double characters, const char16_t* face, int height) {
        const int digit =
            WidestOf(face, height, {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"});
        // A failure here does not leave the lambda, so the division below still needs max() to
        // keep clear of zero.
        EXPECT_GT(digit, 0);
        return static_cast<std::uint32_t>((128 / std::max(digit, 1) + 256 * characters) / 256 *
                                          digit) +
               45;
    };
    const std::vector<Host::Cell> measured =
        Import(kMeasured.Package(), Measuring()).Read().rows.at(0);
    EXPECT_EQ(measured[0].width, widthOf(8.43, u"Arial", 190));
    EXPECT_EQ(measured[1].width, widthOf(5, u"Calibri", 400));
    // The default width made from baseColWidth has 45 more than a column with the same number of
    // characters in a col element.
    EXPECT_EQ(measured[2].width, widthOf(10, u"Arial", 200) + 45);
    // The two steps of the indent are each as wide as three spaces in the Normal font, Arial at
    // 190, and not in the font of the cell, whose height is 400.
    EXPECT_EQ(measured[2].indent, 2 * WidestOf(u"Arial", 190, {u"   "}));

    Workbook padded = kMeasured;
    // The same 10 is now given as the default width itself, which counts the padding in, instead
    // of as the number of characters to which padding is added.
    padded.sheet = ReplaceAll(padded.sheet, "baseColWidth", "defaultColWidth");
    // The division is one of whole numbers, and adding 7 first rounds to the nearest pixel of 15
    // units. Five of the pixels are padding: at 75 pixels, 70 / 7.5 leaves 9.33 characters for the
    // formula.
    const double pixels = (widthOf(10, u"Arial", 200) + 7) / 15;
    EXPECT_EQ(Import(padded.Package(), Measuring()).Read().rows.at(0)[2].width,
              widthOf((pixels - 5) / (pixels / 10), u"Arial", 200) + 45);

    // Without a device context the same workbook gives fixed widths: 960 is 64 pixels of 15 units,
    // and the default column again has 45 more. The indent of 2 is 300.
    const std::vector<Host::Cell> fixed = Import(kMeasured.Package()).Read().rows.at(0);
    EXPECT_EQ(fixed[0].width, 960u);
    EXPECT_EQ(fixed[2].width, 1005u);
    EXPECT_EQ(fixed[2].indent, 300);
}

TEST(Measuring, ARowWiderThan32BitsIsRefused) {
    Workbook workbook = kMeasured;
    // The width is a finite number that a double can hold but 32 bits cannot, so the import must
    // end with an error code instead of a width that has been cut or wrapped.
    workbook.sheet =
        "<cols><col min='1' max='9' width='1e300'/></cols>" + SheetData(Row(TextCell("C1", "x")));
    EXPECT_EQ(Import(workbook.Package(), Measuring()).code, 9);
}

TEST(Measuring, AnImportDoesNotDependOnEarlierOnes) {
    // The first import sets a Normal font of Arial at 190, a default row height of 30 and measured
    // widths. None of these may turn up in the second one, which has no fonts, no row height and
    // no device context.
    ASSERT_EQ(Import(kMeasured.Package(), Measuring()).code, 0);
    const Host::Cell cell = CellsWith("", {"<xf><alignment indent='1'/></xf>"})[0];
    EXPECT_EQ(Describe(cell.runs.at(0)), "-1.5:Calibri 220 400 0 0 0 0");
    EXPECT_EQ(cell.layout.rowHeight, 0xFFFF);
    EXPECT_EQ(cell.indent, 150);
    EXPECT_EQ(cell.width, 1005u);
}

}  // namespace
}  // namespace Testing
