// The block as bytes, and its cutting into text blocks.
#include <gtest/gtest.h>

#include <sstream>

#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

// Pairs of hexadecimal digits are bytes, z12 is twelve zeros, and 'text is UTF-16 without a NUL.
std::string Bytes(const std::string& notation) {
    // The notation is split at whitespace, so blanks only group the digits and cannot stand inside
    // 'text. Digit pairs become bytes in the order written: 0E000000 gives 0E 00 00 00, so a
    // number of several bytes has to be spelled low byte first.
    std::string bytes;
    std::istringstream words(notation);
    for (std::string word; words >> word;) {
        if (word[0] == 'z') {
            bytes.append(std::stoul(word.substr(1)), '\0');
        } else if (word[0] == '\'') {
            // The cast keeps a character above 0x7F from turning negative and being widened with
            // its sign.
            for (const char c : word.substr(1)) Append(bytes, static_cast<unsigned char>(c), 2);
        } else {
            // Digits are taken two at a time, so a word needs an even number of them; a digit left
            // over at the end would become a byte of its own.
            for (std::size_t i = 0; i < word.size(); i += 2) {
                Append(bytes, std::stoul(word.substr(i, 2), nullptr, 16), 1);
            }
        }
    }
    return bytes;
}

// Worked out by hand from the layout, so that the writer and the reader cannot share a mistake.
TEST(DocumentBlock, ByteForByte) {
    const Workbook workbook = {
        .sheet = SheetData(R"(<row ht="20" customHeight="1"><c><f>1+1</f><v>2</v></c><c s="9"/>)" +
                           TextCell("C1", "ab", 9) + "</row>") +
                 MergeCells({"A1:B1"}) +
                 R"(<hyperlinks><hyperlink ref="C1" r:id="a"/></hyperlinks>)" +
                 R"(<pageMargins left="1" top="0.5"/><pageSetup orientation="landscape"/>)",
        .styles =
            R"(<fonts><font><b/><i/><u/><vertAlign val="superscript"/><sz val="10"/><name val="Ab"/><color rgb="FF010203"/></font></fonts>)"
            R"(<fills><fill><patternFill patternType="solid"><fgColor rgb="040506"/></patternFill></fill></fills>)"
            R"(<borders><border><top style="thick"><color rgb="070809"/></top></border></borders>)"
            R"(<cellXfs><xf fontId="0" fillId="0" borderId="0" numFmtId="1"><alignment vertical="top" indent="1"/></xf></cellXfs>)",
        .sheetRelationships = Relationship("a", "hyperlink", "u", true),
    };
    // Both paragraph layouts hold this same run of bytes, so it is spelled once and joined in
    // twice below, as is the companion after it.
    const std::string tabs =
        " 016E04 01DC08 014A0D 01B811 012616 01941A 01021F 017023 01DE27 014C2C 01BA30 012835 "
        "019639 01043E ";
    const std::string companion = " 01000100 09 06000100 00002E00 00 FFFF z4 22200100 z4 00000050 ";
    // The sum of 976 in the first note is 0x3D0 and stands in the bytes as D0030000. A change to
    // the size of a part that the sum counts has to be carried into that number as well as into
    // the bytes of the part.
    const std::string expected = Bytes(
        "08 07 0100 0E000000 z6 "
        // The text. S = 58 + 38 * 2 + 130 * 2 + 24 * 3 + 94 * 2 + 80 * 2 + 38 * 3 + 18 + 30 = 976.
        "05000200 '2 0A00 'ab 0A00 0000  D0030000 0200 0200 0300 0200 z4 0200 0100 9D8D "
        // Font runs, fonts, paragraph runs, paragraph formats and layouts: the first parts.
        "0100 0100 0200 0000 01020300 0000 00 00 00000050  0200 0300 0300 0000 00000040 0100 10 01 "
        "00000050 "
        "38FF z6 BC02 01 01 00 01 00 00 05 00 z32  24FF z6 9001 00 00 00 01 00 00 05 00 z32 "
        "0100 0100 0200  0200 0300 0500  0200 0600 0600 "
        "0040 9600 z8 6400 0002 z4" +
        tabs + "0000 0000 z8 6400 0002 z4" + tabs +
        "0000 2D00 0000 0000 0F000000 0F000000 04050600 00 01 9001 z4 "
        "z8 0F000000 0F000000 00000050 02 01 9001 z4 "
        // The field, and the second parts.
        "0100 01 z7 04000000 'u 0000  z16 'Ab z60  z16 'Calibri z50" +
        companion + companion +
        "z17 01 z18  z54 "
        // The table record, the strings, the layouts' second parts, and the cells.
        "0100 01000100 0600 z16  0300 'Calibri 0000 '1+1 0000 '0 0000 "
        "z4 00000040 07080900 00000040 00000040 z32  z4 00000040 00000040 00000040 00000040 z32 "
        "0100 0100 0300 z8 "
        "0100 0200 00000000 DA070000 0100 0400 0000  0300 0200 ED030000 ED030000 0200 0100 0000 "
        "0300 0500 DA070000 ED030000 0200 0000 0000  0100  0200 0300 01 z15  z20  z20 "
        // The page and the section.
        "z4 30000000  3000 0000 C6410000 822E0000 6E04 6E04 6E04 6E04 00000040 z24  0100 "
        "7A000000 32000000 0040 z4 3702 3702 3702 3702 C6410000 822E0000 A005 D002 6E04 6E04 "
        "200A3F40 "
        "z8 0100 z6 1B010000 z16 2C00 z32 07000000 z6");
    EXPECT_EQ(Import(workbook.Package()).block, expected);
}

TEST(DocumentBlock, ASheetWithoutContentHasNoTextBlock) {
    // The first sheet has no sheetData at all. The second has a cell and a merge but no text, and
    // must come out just as short.
    for (const std::string& sheet :
         {std::string(), SheetData(Row("<c r='B2'/>")) + MergeCells({"A1:B2"})}) {
        const Imported imported = Import(Workbook{.sheet = sheet}.Package());
        EXPECT_EQ(imported.block.size(), 194u);
        const Host::Document document = imported.Read();
        EXPECT_EQ(document.pageWidth, 11906u);
        EXPECT_FALSE(document.landscape);
    }
}

// One row for each length, which counts the paragraph mark.
Imported ImportRowsOf(std::initializer_list<std::size_t> lengths, const std::string& merges = "") {
    // A length counts the paragraph mark, so a row of 1000 gets 999 letters. A length must be at
    // least 1, since 0 - 1 would wrap around to the largest size.
    std::string rows;
    for (const std::size_t length : lengths) {
        rows += Row(TextCell("", std::string(length - 1, 'x')));
    }
    return Import(Workbook{.sheet = SheetData(rows) + merges}.Package());
}

TEST(DocumentBlock, IsCutBetweenRowGroups) {
    using Cuts = std::vector<std::size_t>;
    // A block takes whole rows and closes once it holds 2000 characters or more. Here 1000 + 1000
    // closes the first, 1000 + 999 = 1999 is one short and takes the next 5 as well, and the last
    // row is left for a block of its own.
    EXPECT_EQ(ImportRowsOf({1000, 1000, 1000, 999, 5, 5}).Read().rowsPerBlock, (Cuts{2, 3, 1}));
    // The first row alone would fill a block, but the merge ties rows 1 to 3 together, and a cut
    // may only fall between such groups.
    EXPECT_EQ(ImportRowsOf({2000, 5, 5, 5}, MergeCells({"A1:A3"})).Read().rowsPerBlock,
              (Cuts{3, 1}));
    // The upper bound is 65534 characters. 1500 + 64034 just reaches it, so the rows share a
    // block; one character more makes the second row start a new one, although the first block is
    // still short of 2000.
    EXPECT_EQ(ImportRowsOf({1500, 64034}).Read().rowsPerBlock, Cuts{2});
    EXPECT_EQ(ImportRowsOf({1500, 64035}).Read().rowsPerBlock, (Cuts{1, 1}));
    EXPECT_EQ(ImportRowsOf({65534}).Read().rowsPerBlock, Cuts{1});
}

TEST(DocumentBlock, RefusesWhatItsFieldsCannotHold) {
    const auto codeOf = [](const std::string& sheet) {
        return Import(Workbook{.sheet = sheet}.Package()).code;
    };
    // A row cannot be cut, so one that is a single character past the bound is refused, where the
    // test above still accepts 65534.
    EXPECT_EQ(ImportRowsOf({65535}).code, 9);
    // Row 70000 makes the sheet taller than both merges, so that they differ only in their span:
    // 65535 rows are the most that 16 bits can count, and 65536 are one too many.
    const std::string tall = SheetData(Row(TextCell("A1", "x")) + "<row r='70000'/>");
    EXPECT_EQ(codeOf(tall + MergeCells({"A1:A65535"})), 0);
    EXPECT_EQ(codeOf(tall + MergeCells({"A1:A65536"})), 9);
    // CRXP is column 65536: C, R, X and P are 3, 18, 24 and 16, and ((3 * 26 + 18) * 26 + 24) * 26
    // + 16 = 65536.
    EXPECT_EQ(codeOf(SheetData(Row(TextCell("CRXP1", "65536 columns"))) + MergeCells({"A1:CRXP1"})),
              9);
}

}  // namespace
}  // namespace Testing
