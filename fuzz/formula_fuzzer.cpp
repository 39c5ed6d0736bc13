// The input is a formula, for all the formula exports. Numbers for their other arguments are taken
// off its end.
#include <fuzzer/FuzzedDataProvider.h>

#include "checks.h"
#include "formulas/formula_printer.h"
#include "formulas/parser/formula_parser.h"
#include "formulas/reference_update.h"
#include "platform/result_codes.h"
#include "support/formula_trees.h"

namespace {

using namespace TextFilters;
using ExcelFormulas::ReferenceNotation;

// The library has printed this tree for the given place, so the text reads back as the same tree.
void RequireSameTree(const ExcelFormulas::Formula& tree, const std::u16string& printed,
                     ReferenceNotation notation, const ExcelFormulas::CellPosition& own) {
    // Stays empty only when both trees agree. The two parser exceptions become descriptions as
    // well, so a text that cannot be read back fails the same check as one that reads back
    // differently.
    std::string difference;
    try {
        ExcelFormulas::Formula root;
        ExcelFormulas::ParseFormula(printed, notation, root);
        difference = Testing::TreeDifference(tree, root, own);
    } catch (const SyntaxError&) {
        difference = "a syntax error";
    } catch (const FormulaError&) {
        difference = "a refusal";
    }
    Testing::Require(difference.empty(),
                     Testing::Narrow(printed) + " reads back with another " + difference);
}

// The tree that the export has printed: the formula read in `notation`, and changed by `change`.
template <class Change>
void RequireSameTree(const std::u16string& formula, ReferenceNotation notation,
                     const std::u16string& printed, ReferenceNotation printedNotation,
                     const Testing::Place& place, Change change) {
    // Builds the expected tree from the input rather than from the printed text. This parse stands
    // outside any try block: callers come here only after the export has accepted the same
    // formula.
    ExcelFormulas::Formula tree;
    ExcelFormulas::ParseFormula(formula, notation, tree);
    const ExcelFormulas::CellPosition own =
        ExcelFormulas::PositionOfCell(place.cell, place.columns);
    change(tree, own);
    RequireSameTree(tree, printed, printedNotation, own);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Testing;
    FuzzedDataProvider input(data, size);
    const auto number = [&]() -> std::uint32_t {
        // Bytes below 250 give 0 to 49, so most cells and tables stay small and the invalid 0
        // turns up too: 123 becomes 23. The bytes 250 to 255 instead draw a full 32-bit number.
        const std::uint32_t small = input.ConsumeIntegral<std::uint8_t>();
        return small < 250 ? small % 50 : input.ConsumeIntegral<std::uint32_t>();
    };
    // Braces evaluate the calls from left to right, which keeps the meaning of the input bytes
    // fixed.
    const Place place{number(), number(), number()};
    const std::uint32_t firstCell = number();
    const std::uint32_t lastCell = number();
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    // Every byte becomes one code unit. The text ends before the first zero, as the exports would
    // end it, so its size is a true limit for the error position checked below.
    const std::u16string formula(bytes.begin(), std::ranges::find(bytes, 0));

    for (const std::uint32_t r1c1 : {0u, 1u}) {
        std::uint32_t position = 0;
        RequireCode(ValidateFormula(formula.c_str(), &position, r1c1), {0, 11, 20});
        Require(position <= formula.size(), "the error position");
    }
    const auto unchanged = [](ExcelFormulas::Formula&, const ExcelFormulas::CellPosition&) {};
    if (const auto text = ToA1(formula, place).text) {
        RequireReadable(*text, false);
        RequireSameTree(formula, ReferenceNotation::R1C1, *text, ReferenceNotation::A1, place,
                        unchanged);
    }
    // The same text is now read as A1, although it was taken for R1C1 above. Most inputs suit one
    // notation at best, and a refusal is a valid answer.
    const Answer r1c1 = ToR1C1(formula, place);
    RequireCode(r1c1.code, {0, 8, 9, 11, 18, 21});
    if (r1c1.text) {
        RequireReadable(*r1c1.text, true);
        RequireSameTree(formula, ReferenceNotation::A1, *r1c1.text, ReferenceNotation::R1C1, place,
                        unchanged);
    }
    for (const Edit edit : {Edit::Insert, Edit::Delete}) {
        const Answer answer = Update(formula, edit, firstCell, lastCell, place);
        RequireCode(answer.code, {0, 8, 9, 11, 18, 21});
        // The text decides here, not the code: a deleted reference gives code 18 together with a
        // result that holds "#REF!".
        if (!answer.text) continue;
        RequireReadable(*answer.text, true);
        // Applies the same insertion or deletion directly to the parsed tree, with the band's cell
        // numbers turned into positions, to get the tree that the export should have printed.
        const auto update = [&](ExcelFormulas::Formula& tree,
                                const ExcelFormulas::CellPosition& own) {
            const ExcelFormulas::CellRange band = {
                ExcelFormulas::PositionOfCell(firstCell, place.columns),
                ExcelFormulas::PositionOfCell(lastCell, place.columns)};
            ExcelFormulas::UpdateFormulaReferences(
                tree, own, band, place.columns,
                edit == Edit::Insert ? ExcelFormulas::ReferenceUpdateMode::Insert
                                     : ExcelFormulas::ReferenceUpdateMode::Delete);
        };
        RequireSameTree(formula, ReferenceNotation::R1C1, *answer.text, ReferenceNotation::R1C1,
                        place, update);
    }

    const InputCells inputs = ListInputCells(formula, place);
    RequireCode(inputs.code, {0, 8, 9, 11, 18, 21});
    constexpr const char16_t* kTexts[] = {u"1",    u"",   u"-2.5",  u"abc",
                                          u"TRUE", u"5%", u"1e308", u"0"};
    // A short formula can name a huge range, so at most 1000 texts are made. Beyond that, the
    // evaluation gets fewer texts than the formula has input cells.
    std::vector<std::u16string> texts(std::min<std::size_t>(inputs.cells.size(), 1000));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The cell number picks the text, so a cell that is listed twice has the same content both
        // times. Cell 3 holds "abc", and cell 9 is empty since 9 % 8 is 1.
        texts[i] = kTexts[inputs.cells[i] % std::size(kTexts)];
    }
    const Answer result = Evaluate(formula.c_str(), texts, nullptr, place);
    RequireCode(result.code, {0, 8, 9, 11, 18, 19, 21});
    Require(result.text.has_value() == (result.code == 0), "a result only on success");
    return 0;
}
