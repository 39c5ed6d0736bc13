// Formulas of one source in many cells, held by their source and converted again at each cell's
// place as the block is written, give the blocks that their texts kept give.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "import/import_with.h"
#include "import/model/imported_document.h"
#include "import/model/workbook.h"
#include "import/parsers/cell_formula_reader.h"
#include "support/workbook_builder.h"

namespace TextFilters::Import {
namespace {

using Testing::Workbook;

// Sources that many cells share: relative references and ranges, of the sheet itself, another one,
// one that is missing, or another book; absolute ones, whose text is one; texts; long ones, which
// the store would pack; and one that does not convert.
constexpr const char* kSources[] = {
    "A1+1",
    "Data!A1+1",
    "'S p'!B2*2",
    "Nope!A1+1",
    "[1]S!A1+1",
    "SUM(A1:B2,C3:D4,E5:F6)",
    "A1+B2+C3+D4",
    "$A$1+1",
    "&quot;a&quot;&amp;A1",
    "A$1+$B2",
    "SUM(A1:A40)+SUM(B1:B40)+SUM(C1:C40)+SUM(D1:D40)+SUM(E1:E40)+SUM(F1:F40)",
    "A1+",
};

// Rows of cells, most of a few sources, some of their own; now and then a master with followers,
// a value, a style, a cell written behind its place or without a reference, an array, or a gap.
std::string RandomSheet(std::mt19937& random) {
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    const int sources = 1 + pick(4);
    int firstSource = pick(static_cast<int>(std::size(kSources)));
    const auto source = [&] {
        return std::string(
            kSources[static_cast<std::size_t>(firstSource + pick(sources)) % std::size(kSources)]);
    };
    std::string rows;
    int index = 0;
    const int rowCount = 2 + pick(40);
    const int columns = 1 + pick(12);
    for (int row = 1; row <= rowCount; ++row) {
        rows += "<row r=\"" + std::to_string(row) + "\">";
        for (int column = 1; column <= columns; ++column) {
            if (pick(12) == 0) continue;
            const std::string own = ColumnName(column) + std::to_string(row);
            std::string reference = " r=\"" + own + "\"";
            if (pick(25) == 0) reference = "";
            if (pick(30) == 0) reference = " r=\"A" + std::to_string(row) + "\"";
            std::string cell = "<c" + reference + (pick(4) == 0 ? " s=\"1\"" : "") + ">";
            const std::string value = pick(3) == 0 ? "<v>" + std::to_string(row) + "</v>" : "";
            switch (pick(12)) {
                case 0:
                    cell += "<f t=\"shared\" si=\"" + std::to_string(index) + "\" ref=\"" + own +
                            ":" + ColumnName(column + pick(3)) + std::to_string(row + pick(4)) +
                            "\">" + source() + "</f>";
                    ++index;
                    break;
                case 1:
                    cell += index == 0
                                ? "<f t=\"shared\"/>"
                                : "<f t=\"shared\" si=\"" + std::to_string(pick(index)) + "\"/>";
                    break;
                case 2: cell += "<f t=\"array\" ref=\"" + own + "\">" + source() + "</f>"; break;
                case 3:
                    // Its own text, which the next cell of its column gives too.
                    cell += "<f>" + ColumnName(column) + std::to_string(row + 1) + "*3</f>";
                    break;
                case 4: cell += "<v>" + std::to_string(row * column) + "</v>"; break;
                default: cell += "<f>" + source() + "</f>";
            }
            rows += cell + value + "</c>";
        }
        rows += "</row>";
        if (pick(10) == 0) firstSource = pick(static_cast<int>(std::size(kSources)));
    }
    return "<sheetData>" + rows + "</sheetData>";
}

// Formulas are placed from the sheet's first text on, from its second, or from its seventh, with
// the cells held plain or packed, and the texts too.
TEST(PlacedFormulas, CellsOfOneSourceGiveTheBlocksOfTextsKept) {
    std::mt19937 random(20270105);
    std::size_t blocks = 0;
    for (int i = 0; i < 300; ++i) {
        const Workbook workbook{.sheet = RandomSheet(random),
                                .styles = R"(<cellXfs><xf/><xf numFmtId="10"/></cellXfs>)",
                                .externalBook = "other.xlsx",
                                .sheetList = R"(<sheet name="Data" r:id="sheet"/>)"};
        const std::string package = workbook.Package();
        const std::string kept =
            ImportWith(package, CellStore::kCellsHeldPlain, StringStore::kTextHeldPlain);
        for (const std::size_t cellsHeldPlain :
             {std::size_t{0}, std::size_t{16}, std::size_t{100}}) {
            for (const std::size_t textHeldPlain : {std::size_t{0}, StringStore::kTextHeldPlain}) {
                // Compared whole: a block differs in bytes that are not worth printing.
                ASSERT_TRUE(ImportWith(package, cellsHeldPlain, textHeldPlain) == kept)
                    << workbook.sheet << "\ncells held plain: " << cellsHeldPlain
                    << ", text held plain: " << textHeldPlain;
            }
        }
        blocks += kept.starts_with("code") ? 0 : 1;
    }
    EXPECT_GT(blocks, 260u);
}

// A column and a row of one source, past the first texts, each cell of its own text.
TEST(PlacedFormulas, ARowAndAColumnOfOneSourceGiveTheirOwnTexts) {
    for (const bool column : {false, true}) {
        std::string rows;
        for (int i = 1; i <= 300; ++i) {
            if (column || i == 1) rows += "<row r=\"" + std::to_string(column ? i : 2) + "\">";
            const std::string own = column ? "B" + std::to_string(i) : ColumnName(i) + "2";
            rows += "<c r=\"" + own + "\"><f>A1+Data!C3</f></c>";
            if (column || i == 300) rows += "</row>";
        }
        const std::string package =
            Workbook{.sheet = "<sheetData>" + rows + "</sheetData>"}.Package();
        const std::string kept =
            ImportWith(package, CellStore::kCellsHeldPlain, StringStore::kTextHeldPlain);
        ASSERT_FALSE(kept.starts_with("code")) << kept;
        // The block holds each cell's text.
        const std::u16string last =
            column ? u"R[-299]C[-1]+Data!R[-297]C[1]" : u"R[-1]C[-299]+Data!R[1]C[-297]";
        EXPECT_NE(kept.find(std::string(reinterpret_cast<const char*>(last.data()),
                                        last.size() * sizeof(char16_t))),
                  std::string::npos);
        for (const std::size_t cellsHeldPlain : {std::size_t{0}, std::size_t{32}}) {
            EXPECT_TRUE(ImportWith(package, cellsHeldPlain, StringStore::kTextHeldPlain) == kept)
                << "in a column: " << column << ", cells held plain: " << cellsHeldPlain;
        }
    }
}

// A sheet whose formulas are placed past its first text, and one whose formulas never are.
struct Sheets {
    Sheets() : workbook(nullptr), placing(workbook.fonts, 16), keeping(workbook.fonts) {}

    // The formula that the placing sheet gives a cell at `row` and `column` whose file places it
    // at `own`, and checks its text against the keeping sheet's.
    std::uint32_t Read(const std::u16string& text, std::uint32_t row, std::uint32_t column,
                       const ExcelFormulas::CellPosition& own, bool master = false) {
        const std::optional<std::int32_t> index = master ? std::optional(0) : std::nullopt;
        Cell cell;
        cell.row = row;
        cell.column = column;
        Cell kept = cell;
        placingReader.ReadFormula({{text}, index, std::nullopt, false}, own, cell);
        keepingReader.ReadFormula({{text}, index, std::nullopt, false}, own, kept);
        if (cell.formula == 0 || kept.formula == 0) {
            ADD_FAILURE() << "dropped";
            return 0;
        }
        const std::u16string expected(workbook.strings.Text(keeping.GetFormula(kept).text));
        if (ImportedDocument::IsPlaced(cell.formula)) {
            EXPECT_EQ(placing.ConvertPlaced(cell, workbook.externalBooks).Join(), expected);
        } else {
            EXPECT_EQ(workbook.strings.Text(placing.GetFormula(cell).text), expected);
        }
        return cell.formula;
    }

    Import::Workbook workbook;
    ImportedDocument placing;
    ImportedDocument keeping;
    Parsers::CellFormulaReader placingReader{workbook, placing};
    Parsers::CellFormulaReader keepingReader{workbook, keeping};
};

// Sources by turns, more than a bucket of those lately read holds where their hashes fall: each is
// placed from its second cell on, and all its cells share one formula, which converts at each
// cell's place as the text kept does. A master, a cell that the file places elsewhere, and a text
// that the sheet kept before keep theirs.
TEST(PlacedFormulas, SourcesByTurnsArePlacedOnceEach) {
    Sheets sheets;
    const auto place = [](std::uint32_t row, std::uint32_t column) {
        return ExcelFormulas::CellPosition{column, row};
    };
    std::vector<std::u16string> sources;
    for (int i = 0; i < 300; ++i) {
        const std::string text = "S" + std::to_string(i) + "!A1+B2";
        sources.emplace_back(text.begin(), text.end());
    }
    std::vector<std::set<std::uint32_t>> formulas(sources.size());
    for (std::uint32_t row = 0; row < 8; ++row) {
        for (std::uint32_t column = 0; column < sources.size(); ++column) {
            const std::uint32_t formula =
                sheets.Read(sources[column], row, column + 1, place(row, column + 1));
            // The sheet keeps its first text before it places any.
            const bool placed = row > 1 || (row == 1 && column != 0);
            EXPECT_EQ(ImportedDocument::IsPlaced(formula), placed) << row << ", " << column;
            if (placed) formulas[column].insert(formula);
        }
    }
    // Sources enough to push those out of the ones lately read, each once: those stay placed.
    for (std::uint32_t column = 0; column < 10'000; ++column) {
        const std::string text = "'T " + std::to_string(column) + "'!A1";
        EXPECT_FALSE(ImportedDocument::IsPlaced(
            sheets.Read(std::u16string(text.begin(), text.end()), 10, column, place(10, column))));
    }
    for (std::uint32_t column = 0; column < sources.size(); ++column) {
        formulas[column].insert(
            sheets.Read(sources[column], 11, column + 1, place(11, column + 1)));
    }
    for (const std::set<std::uint32_t>& ofSource : formulas) {
        ASSERT_EQ(ofSource.size(), 1u);
        EXPECT_TRUE(ImportedDocument::IsPlaced(*ofSource.begin()));
    }

    EXPECT_FALSE(
        ImportedDocument::IsPlaced(sheets.Read(sources[0], 20, 1, place(20, 1), /*master=*/true)));
    EXPECT_FALSE(ImportedDocument::IsPlaced(sheets.Read(sources[0], 21, 2, place(21, 1))));
    // The first cell of the first source again, whose text the sheet kept.
    EXPECT_FALSE(ImportedDocument::IsPlaced(sheets.Read(sources[0], 0, 1, place(0, 1))));
}

}  // namespace
}  // namespace TextFilters::Import
