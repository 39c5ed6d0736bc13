// Formulas whose texts are converted again as the block is written give the blocks that the texts
// kept give.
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

// A reference near the cell at `row` and `column` (from 1), relative, absolute or mixed, and now
// and then of another sheet or book.
std::string Reference(std::mt19937& random, int row, int column) {
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    static const char* const kQualifiers[] = {"", "", "", "S!", "'S p'!", "[1]S!", "'[1]S p'!"};
    const std::string qualifier = kQualifiers[pick(7)];
    const auto one = [&] {
        const int r = std::max(1, row + pick(9) - 4);
        const int c = std::max(1, column + pick(5) - 2);
        return std::string(pick(4) == 0 ? "$" : "") + ColumnName(c) + (pick(4) == 0 ? "$" : "") +
               std::to_string(r);
    };
    std::string reference = qualifier + one();
    if (pick(4) == 0) reference += ":" + one();
    return reference;
}

// A formula of about `terms` terms of references near the cell, which converts to a text that is
// long enough to be packed.
std::string LongFormula(std::mt19937& random, int row, int column, int terms) {
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    std::string formula = pick(3) == 0 ? "SUM(" : "(";
    for (int i = 0; i < terms; ++i) {
        if (i > 0) formula += pick(5) == 0 ? "," : "+";
        formula +=
            pick(9) == 0 ? "\"a &quot;&quot;text&quot;&quot;\"" : Reference(random, row, column);
    }
    return formula + ")" + (pick(2) == 0 ? "*2" : "");
}

// Rows of long formulas: each its own, sources alike in many cells, sources that differ but give
// one text, masters with followers, arrays, and formulas that do not convert.
std::string RandomSheet(std::mt19937& random, std::vector<std::string>& pool) {
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    std::string rows;
    int index = 0;
    const int rowCount = 2 + pick(30);
    const int columns = 1 + pick(9);
    for (int row = 1; row <= rowCount; ++row) {
        rows += "<row r=\"" + std::to_string(row) + "\">";
        for (int column = 1; column <= columns; ++column) {
            const std::string own = ColumnName(column) + std::to_string(row);
            std::string cell = "<c r=\"" + own + "\"" + (pick(3) == 0 ? " s=\"1\"" : "") + ">";
            switch (pick(9)) {
                case 0:
                case 1:
                    cell += "<f>" + LongFormula(random, row, column, 2 + pick(40)) + "</f>";
                    break;
                case 2:
                    if (pool.empty() || pick(3) == 0) {
                        pool.push_back(LongFormula(random, 5, 3, 2 + pick(20)));
                    }
                    cell += "<f>" +
                            pool[static_cast<std::size_t>(pick(static_cast<int>(pool.size())))] +
                            "</f>";
                    break;
                case 3:
                    // The same text in R1C1 from the cell before in its column.
                    cell += "<f>" + ColumnName(column) + std::to_string(row + 1) + "+" +
                            ColumnName(column + 1) + std::to_string(row + 2) + "+$A$1+" +
                            ColumnName(column + 2) + std::to_string(row + 3) + "</f>";
                    break;
                case 4:
                    cell += "<f t=\"shared\" si=\"" + std::to_string(index) + "\" ref=\"" + own +
                            ":" + ColumnName(column + pick(3)) + std::to_string(row + pick(4)) +
                            "\">" + LongFormula(random, row, column, 2 + pick(10)) + "</f>";
                    ++index;
                    break;
                case 5:
                    cell += index == 0
                                ? "<f t=\"shared\"/>"
                                : "<f t=\"shared\" si=\"" + std::to_string(pick(index)) + "\"/>";
                    break;
                case 6:
                    cell += "<f t=\"array\" ref=\"" + own + "\">" +
                            LongFormula(random, row, column, 2 + pick(10)) + "</f>";
                    break;
                case 7: cell += "<f>SUM(" + Reference(random, row, column) + "</f>"; break;
                default: cell += "<v>" + std::to_string(row * column) + "</v>";
            }
            rows += cell + "</c>";
        }
        rows += "</row>";
    }
    return "<sheetData>" + rows + "</sheetData>";
}

// Every text that the store would pack is converted again, from the first one on or from the
// middle of the sheet.
TEST(ConvertedAgain, FormulasConvertedAgainGiveTheBlocksOfTextsKept) {
    std::mt19937 random(20270105);
    std::size_t blocks = 0;
    for (int i = 0; i < 300; ++i) {
        std::vector<std::string> pool;
        const Workbook workbook{.sheet = RandomSheet(random, pool),
                                .styles = R"(<cellXfs><xf/><xf numFmtId="10"/></cellXfs>)",
                                .externalBook = "other.xlsx",
                                .sheetList = R"(<sheet name="Data" r:id="sheet"/>)"};
        const std::string package = workbook.Package();
        const std::string kept =
            ImportWith(package, CellStore::kCellsHeldPlain, StringStore::kTextHeldPlain);
        for (const std::size_t textHeldPlain : {std::size_t{0}, std::size_t{300}}) {
            // Compared whole: a block differs in bytes that are not worth printing.
            ASSERT_TRUE(ImportWith(package, CellStore::kCellsHeldPlain, textHeldPlain) == kept)
                << workbook.sheet << "\nheld plain: " << textHeldPlain;
        }
        blocks += kept.starts_with("code") ? 0 : 1;
    }
    EXPECT_GT(blocks, 250u);
}

// Rows of short formulas that differ, of characters below 256 and beyond, some of which convert to
// the text of a number format's code.
std::string ShortFormulaSheet(std::mt19937& random) {
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    static const char* const kFormulas[] = {"A1+",
                                            "SUM(A1:B2)+",
                                            "&quot;x&quot;&amp;",
                                            "&quot;\xC3\xA9&quot;&amp;",
                                            "&quot;\xE2\x82\xAC&quot;&amp;",
                                            "$A$1*",
                                            "1+",
                                            "[1]S!A1+",
                                            "A1+1+"};
    std::string rows;
    const int rowCount = 1 + pick(40);
    for (int row = 1; row <= rowCount; ++row) {
        rows += "<row>";
        for (int column = 1 + pick(12); column > 0; --column) {
            const int kind = pick(static_cast<int>(std::size(kFormulas)) + 2);
            std::string formula = "&quot;ab&quot;";
            if (kind < static_cast<int>(std::size(kFormulas))) {
                formula = kFormulas[kind] + std::to_string(pick(3) == 0 ? 7 : pick(100'000));
            } else if (kind == static_cast<int>(std::size(kFormulas))) {
                formula = "A1+";  // does not parse
            }
            rows += std::string("<c") + (pick(4) == 0 ? " s=\"1\"" : "") + "><f>" + formula +
                    "</f></c>";
        }
        rows += "</row>";
    }
    return "<sheetData>" + rows + "</sheetData>";
}

// Once the store holds its plain text, a short text is held a byte a unit where its units allow;
// the blocks are those of texts held plain.
TEST(ConvertedAgain, ShortFormulasHeldCompactGiveTheBlocksOfTextsHeldPlain) {
    std::mt19937 random(20270106);
    std::size_t blocks = 0;
    for (int i = 0; i < 300; ++i) {
        const Workbook workbook{
            .sheet = ShortFormulaSheet(random),
            .styles = R"(<numFmts><numFmt numFmtId="164" formatCode="&quot;ab&quot;"/></numFmts>)"
                      R"(<cellXfs><xf/><xf numFmtId="164"/></cellXfs>)",
            .externalBook = "other.xlsx",
            .sheetList = R"(<sheet name="Data" r:id="sheet"/>)"};
        const std::string package = workbook.Package();
        const std::string kept =
            ImportWith(package, CellStore::kCellsHeldPlain, StringStore::kTextHeldPlain);
        for (const std::size_t textHeldPlain : {std::size_t{0}, std::size_t{40}}) {
            ASSERT_TRUE(ImportWith(package, CellStore::kCellsHeldPlain, textHeldPlain) == kept)
                << workbook.sheet << "\nheld plain: " << textHeldPlain;
            ASSERT_TRUE(ImportWith(package, 3, textHeldPlain) ==
                        ImportWith(package, 3, StringStore::kTextHeldPlain))
                << workbook.sheet << "\nheld plain: " << textHeldPlain;
        }
        blocks += kept.starts_with("code") ? 0 : 1;
    }
    EXPECT_GT(blocks, 250u);
}

// A number format whose code reads as a formula's text, a literal in quotes, shares its string in
// the block's table, whichever comes first.
TEST(ConvertedAgain, AFormulaConvertedAgainSharesTheStringOfANumberFormatOfItsText) {
    const std::string literal = "&quot;a literal of more than thirty-two characters&quot;";
    const std::string styles = R"(<numFmts><numFmt numFmtId="164" formatCode=")" + literal +
                               R"("/></numFmts><cellXfs><xf/><xf numFmtId="164"/></cellXfs>)";
    const std::string formula = "<f>" + literal + "</f>";
    for (const std::string& row :
         {"<c r=\"B2\">" + formula + "</c><c r=\"C2\" s=\"1\"><v>1</v></c>",
          "<c r=\"B2\" s=\"1\"><v>1</v></c><c r=\"C2\">" + formula + "</c>",
          "<c r=\"B2\" s=\"1\">" + formula + "</c>"}) {
        const std::string package =
            Workbook{.sheet = "<sheetData><row r=\"2\">" + row + "</row></sheetData>",
                     .styles = styles}
                .Package();
        const std::string kept =
            ImportWith(package, CellStore::kCellsHeldPlain, StringStore::kTextHeldPlain);
        ASSERT_FALSE(kept.starts_with("code")) << kept;
        EXPECT_TRUE(ImportWith(package, CellStore::kCellsHeldPlain, 0) == kept) << row;
    }
}

}  // namespace
}  // namespace TextFilters::Import
