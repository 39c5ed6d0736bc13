// Cells held packed give the block that cells held as they are give.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "import/excel_importer.h"
#include "import/import_with.h"
#include "platform/result_codes.h"
#include "support/workbook_builder.h"

namespace TextFilters::Import {
namespace {

using Testing::Workbook;

const std::string kStyles =
    R"(<numFmts><numFmt numFmtId="164" formatCode="0.000"/></numFmts>)"
    R"(<fonts><font/><font><b/></font></fonts>)"
    R"(<borders><border/><border><left style="thick"/></border></borders>)"
    R"(<cellXfs><xf/><xf numFmtId="164"/><xf borderId="1" applyBorder="1"/>)"
    R"(<xf fontId="1" applyFont="1" numFmtId="14"/></cellXfs>)";

const std::string kSharedStrings =
    R"(<si><t>a</t></si><si><t>a text of more than thirty-two characters</t></si>)"
    R"(<si><r><t>x</t></r><r><rPr><b/></rPr><t>y</t></r></si><si><t></t></si>)";

// A cell of any kind: values short and long, several values, inline strings with runs, formulas
// that convert or not, masters, and followers with and without an index, which wait for theirs.
std::string RandomCell(std::mt19937& random, const std::string& reference) {
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    std::string cell = "<c";
    if (!reference.empty()) cell += " r=\"" + reference + "\"";
    if (pick(2) == 0) cell += " s=\"" + std::to_string(pick(4)) + "\"";
    static const char* const kTypes[] = {"", "n", "s", "str", "b", "e", "inlineStr", "d"};
    const std::string type = kTypes[pick(8)];
    if (!type.empty()) cell += " t=\"" + type + "\"";
    cell += ">";
    static const char* const kFormulas[] = {
        "<f>A1+1</f>",
        "<f>SUM(</f>",
        "<f>\"text\"</f>",
        "<f t=\"shared\" ref=\"A1:H40\" si=\"0\">B1*2</f>",
        "<f t=\"shared\" si=\"0\"/>",
        "<f t=\"shared\"/>",
        "<f t=\"shared\" si=\"7\"/>",
    };
    if (pick(3) == 0) cell += kFormulas[pick(7)];
    // Texts of up to 255 code units are held in place, and longer ones apart.
    static const std::string kValues[] = {
        "1",
        "12.5",
        "-3",
        "0.000001",
        "38353.75",
        "2005-01-01T18:00:00",
        "2",
        "x",
        std::string(255, 'p'),
        std::string(256, 'a'),
        "line\nbreak",
        "é€😀",
        "",
    };
    if (type == "inlineStr") {
        static const std::string kInline[] = {
            "<is><t>i</t></is>",
            "<is><t>an inline string of more than thirty-two units</t></is>",
            "<is><r><t>p</t></r><r><rPr><b/></rPr><t>q</t></r></is>",
            "<is/>",
        };
        for (int i = pick(3); i > 0; --i) cell += kInline[pick(4)];
    } else {
        for (int i = pick(4) == 0 ? 2 : pick(2); i > 0; --i) {
            cell += "<v>" + kValues[pick(13)] + "</v>";
        }
    }
    return cell + "</c>";
}

std::string RandomSheet(std::mt19937& random) {
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    std::string rows;
    int row = 0;
    for (int rowCount = 1 + pick(14); rowCount > 0; --rowCount) {
        row += 1 + (pick(4) == 0 ? pick(5) : 0);
        rows += pick(5) == 0 ? "<row>" : "<row r=\"" + std::to_string(row) + "\">";
        int column = 0;
        for (int cells = pick(9); cells > 0; --cells) {
            column += 1 + (pick(3) == 0 ? pick(4) : 0);
            std::string reference;
            if (pick(4) != 0) {
                // Now and then a cell takes itself to a later row.
                const int cellRow = pick(12) == 0 ? row + 1 + pick(2) : row;
                reference = std::string(1, static_cast<char>('A' + (column - 1) % 26)) +
                            std::to_string(cellRow);
                if (cellRow != row) row = cellRow;
            }
            rows += RandomCell(random, reference);
        }
        rows += "</row>";
    }
    std::string sheet = "<sheetData>" + rows + "</sheetData>";
    if (pick(3) == 0) sheet += R"(<mergeCells><mergeCell ref="A1:B2"/></mergeCells>)";
    return sheet;
}

TEST(CellStore, PackedCellsGiveTheBlocksOfCellsHeldAsTheyAre) {
    std::mt19937 random(20270104);
    std::size_t packages = 0;
    for (int i = 0; i < 600; ++i) {
        const std::string sheet = RandomSheet(random);
        const std::string package =
            Workbook{.sheet = sheet, .styles = kStyles, .sharedStrings = kSharedStrings}.Package();
        const std::string plain =
            ImportWith(package, CellStore::kCellsHeldPlain, StringStore::kTextHeldPlain);
        // Packed from the first cell, and from the middle of a row.
        for (const std::size_t cellsHeldPlain : {std::size_t{0}, std::size_t{3}}) {
            // Compared whole: a block differs in bytes that are not worth printing.
            ASSERT_TRUE(ImportWith(package, cellsHeldPlain, StringStore::kTextHeldPlain) == plain)
                << sheet << "\nheld plain: " << cellsHeldPlain;
        }
        packages += plain.starts_with("code") ? 0 : 1;
    }
    // Most of them are blocks.
    EXPECT_GT(packages, 500u);
}

// Records go into pieces of some 64 KiB; a sheet of many cells fills several, and its texts, short
// ones held in place, come back from each.
TEST(CellStore, ManyCellsFillSeveralPieces) {
    std::string rows;
    for (int row = 1; row <= 6000; ++row) {
        rows += "<row><c><v>" + std::to_string(row * 7) + "</v></c><c t=\"s\"><v>" +
                std::to_string(row % 4) + "</v></c><c t=\"str\"><v>" + std::string(row % 40, 'w') +
                "</v></c><c s=\"" + std::to_string(row % 4) + "\"><f>A1+" +
                std::to_string(row % 9) + "</f></c></row>";
    }
    const std::string package = Workbook{.sheet = "<sheetData>" + rows + "</sheetData>",
                                         .styles = kStyles,
                                         .sharedStrings = kSharedStrings}
                                    .Package();
    const std::string plain =
        ImportWith(package, CellStore::kCellsHeldPlain, StringStore::kTextHeldPlain);
    ASSERT_FALSE(plain.starts_with("code"));
    EXPECT_TRUE(ImportWith(package, 0, StringStore::kTextHeldPlain) == plain);
    EXPECT_TRUE(ImportWith(package, 10000, StringStore::kTextHeldPlain) == plain);
}

}  // namespace
}  // namespace TextFilters::Import
