// The input is a formula, for all the formula exports. Numbers for their other arguments are taken
// off its end.
#include <fuzzer/FuzzedDataProvider.h>

#include "checks.h"
#include "formulas/formula_printer.h"
#include "formulas/parser/formula_parser.h"
#include "platform/result_codes.h"

namespace {

using namespace TextFilters;
using ExcelFormulas::ReferenceNotation;

// The library has printed this formula for the given place, so the tree read back from it prints
// as the same text.
void RequireSameFormula(const std::u16string& printed, ReferenceNotation notation,
                        const Testing::Place& place) {
    std::u16string again;
    try {
        ExcelFormulas::Formula root;
        ExcelFormulas::ParseFormula(printed, notation, root);
        again = ExcelFormulas::ToString(
            root, ExcelFormulas::PositionOfCell(place.cell, place.columns), notation);
    } catch (const SyntaxError&) {
        again = u"(a syntax error)";
    } catch (const FormulaError&) {
        again = u"(a refusal)";
    }
    Testing::Require(again == printed,
                     Testing::Narrow(printed) + " reads back as " + Testing::Narrow(again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Testing;
    FuzzedDataProvider input(data, size);
    const auto number = [&]() -> std::uint32_t {
        const std::uint32_t small = input.ConsumeIntegral<std::uint8_t>();
        return small < 250 ? small % 50 : input.ConsumeIntegral<std::uint32_t>();
    };
    const Place place{number(), number(), number()};
    const std::uint32_t firstCell = number();
    const std::uint32_t lastCell = number();
    const std::vector<std::uint8_t> bytes = input.ConsumeRemainingBytes<std::uint8_t>();
    const std::u16string formula(bytes.begin(), std::ranges::find(bytes, 0));

    for (const std::uint32_t r1c1 : {0u, 1u}) {
        std::uint32_t position = 0;
        RequireCode(ValidateFormula(formula.c_str(), &position, r1c1), {0, 11, 20});
        Require(position <= formula.size(), "the error position");
    }
    if (const auto text = ToA1(formula, place).text) {
        RequireReadable(*text, false);
        RequireSameFormula(*text, ReferenceNotation::A1, place);
    }
    for (const Answer& answer :
         {ToR1C1(formula, place), Update(formula, Edit::Insert, firstCell, lastCell, place),
          Update(formula, Edit::Delete, firstCell, lastCell, place)}) {
        RequireCode(answer.code, {0, 8, 9, 11, 18, 21});
        if (!answer.text) continue;
        RequireReadable(*answer.text, true);
        RequireSameFormula(*answer.text, ReferenceNotation::R1C1, place);
    }

    const InputCells inputs = ListInputCells(formula, place);
    RequireCode(inputs.code, {0, 8, 9, 11, 18, 21});
    constexpr const char16_t* kTexts[] = {u"1",    u"",   u"-2.5",  u"abc",
                                          u"TRUE", u"5%", u"1e308", u"0"};
    std::vector<std::u16string> texts(std::min<std::size_t>(inputs.cells.size(), 1000));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = kTexts[inputs.cells[i] % std::size(kTexts)];
    }
    const Answer result = Evaluate(formula.c_str(), texts, nullptr, place);
    RequireCode(result.code, {0, 8, 9, 11, 18, 19, 21});
    Require(result.text.has_value() == (result.code == 0), "a result only on success");
    return 0;
}
