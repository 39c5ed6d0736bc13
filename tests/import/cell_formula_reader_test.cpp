#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "import/model/imported_document.h"
#include "import/model/workbook.h"
#include "import/parsers/cell_formula_reader.h"

namespace TextFilters::Import::Parsers {
namespace {

// A sum that converts to itself, of about `length` characters and ending in `last`.
std::u16string Sum(std::size_t length, std::size_t last) {
    std::u16string text;
    while (text.size() + 8 < length) text += u"1+";
    const std::string number = std::to_string(last);
    return text + u"1+" + std::u16string(number.begin(), number.end());
}

struct Sheet {
    explicit Sheet(std::size_t plainLimit) : workbook(nullptr), document(workbook.fonts) {
        workbook.strings = StringStore(plainLimit);
    }

    // The cell's formula and its text.
    std::pair<std::uint32_t, std::u16string> Read(const std::u16string& text) {
        Cell cell;
        reader.ReadFormula({{text}, std::nullopt, std::nullopt, false}, {}, cell);
        return {cell.formula, TextOf(cell.formula)};
    }

    // As the block is written.
    std::u16string TextOf(std::uint32_t formula) const {
        const FormulaSource* source = document.SourceOf(formula);
        if (source == nullptr)
            return std::u16string(workbook.strings.Text(document.Formula(formula).text));
        return document.ConvertAgain(*source, workbook.externalBooks).Join();
    }

    Workbook workbook;
    ImportedDocument document;
    CellFormulaReader reader{workbook, document};
};

// Past the store's plain text, the converted texts are not kept but converted again from their
// sources: each reads back as it was printed, and a repeat finds the formula of its text, held
// plain or converted again.
TEST(CellFormulaReader, ConvertedTextsHeldPackedComeBackAndAreFoundAgain) {
    std::vector<std::u16string> texts;
    // The first and the last are held plain, and the others are converted again.
    for (std::size_t i = 0; i < 10; ++i) {
        texts.push_back(Sum(i == 0 ? 400 : i == 4 ? 3'000 : i == 9 ? 100 : 500 + i, i));
    }
    Sheet sheet(500);
    std::vector<std::uint32_t> formulas;
    for (const std::u16string& text : texts) {
        const auto [formula, held] = sheet.Read(text);
        EXPECT_EQ(held, text) << formulas.size();
        // The last is short enough to be held plain too.
        EXPECT_EQ(sheet.document.SourceOf(formula) != nullptr,
                  !formulas.empty() && formulas.size() != 9);
        formulas.push_back(formula);
    }
    for (const std::size_t i : {9, 0, 3, 1, 9, 4, 5, 8, 2, 6, 7, 7, 0}) {
        const auto [formula, held] = sheet.Read(texts[i]);
        EXPECT_EQ(formula, formulas[i]) << i;
        EXPECT_EQ(held, texts[i]) << i;
    }
    // A text alike a packed one but in its last character has a formula of its own.
    std::u16string other = texts[5];
    other.back() = u'9';
    const auto [formula, held] = sheet.Read(other);
    EXPECT_EQ(held, other);
    EXPECT_EQ(std::ranges::count(formulas, formula), 0);
}

// Held once or not, plain or packed, each converted text counts as kept, so the store gives up
// where it would.
TEST(CellFormulaReader, EachConvertedTextCountsAsKept) {
    const std::u16string text = Sum(100, 7);
    for (const std::size_t plainLimit : {std::size_t{0}, StringStore::kTextHeldPlain}) {
        Sheet sheet(plainLimit);
        sheet.workbook.strings.CountText((std::uint64_t{1} << 31) - 250);
        sheet.Read(text);
        sheet.Read(text);
        EXPECT_THROW(sheet.Read(text), std::bad_alloc) << plainLimit;
    }
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
