#include "import/parsers/cell_formula_reader.h"

#include <algorithm>
#include <iterator>

#include "formulas/formula_printer.h"
#include "formulas/import_hooks.h"
#include "formulas/parser/formula_parser.h"
#include "platform/result_codes.h"
#include "text/numbers.h"
#include "xml/simple_types.h"

namespace TextFilters::Import::Parsers {

using namespace ExcelFormulas;

// R1C1 text does not depend on the cell that holds it, so followers reuse the master's text.
void CellFormulaReader::ReadFormula(const DOM::Element& element, const CellPosition& own,
                                    Cell& cell) {
    const std::optional<std::int32_t> index = ParseAttribute(element, AttributeId::si, TryParseInt);
    FormulaNumber formula = kDropped;
    if (const std::u16string_view text = element.GetTextContent(); !text.empty()) {
        formula = Convert(text, own, cell);
        const auto range = ParseAttribute(element, AttributeId::ref, ParseCellRange);
        if (range && range->IsComplete()) {
            openMasters_.push_back(mastersByRange_.size());
            mastersByRange_.push_back({*range, formula});
        }
        // A follower may spell its formula out, too; only a new master has a range.
        if (index && (range || !mastersByIndex_.contains(*index))) {
            mastersByIndex_[*index] = formula;
        }
    } else if (ParseAttribute(element, AttributeId::t, XmlSimpleTypeParser::ParseFormulaType) ==
               FormulaType::Shared) {
        const std::optional<FormulaNumber> master = FindSharedFormula(index, own);
        formula = master ? *master : document_.AddFormula(u"NA()");
    }
    if (formula != kDropped) cell.formula = formula;
}

auto CellFormulaReader::Convert(std::u16string_view text, const CellPosition& own, Cell& cell)
    -> FormulaNumber {
    ChunkedText converted;
    std::optional<FormulaResultKind> kind;
    {
        // The tree of a long formula goes before its text is joined and kept.
        Formula formula;
        try {
            ParseFormula(text, ReferenceNotation::A1, formula);
            ResolveExternalBookIndexes(formula, workbook_.externalBooks);
            converted = PrintFormula(formula, own, ReferenceNotation::R1C1);
        } catch (const SyntaxError&) {
            return kDropped;
        } catch (const FormulaError&) {
            return kDropped;
        }
        if (cell.IsValue()) kind = GetFormulaResultKind(formula);
    }
    if (kind) {
        cell.type =
            kind == FormulaResultKind::Number ? CellValueType::Number : CellValueType::SharedString;
    }
    return document_.AddFormula(workbook_.strings.Keep(std::move(converted).Join()));
}

// The ranges of masters overlap in real files, so they serve only a follower without an index.
auto CellFormulaReader::FindSharedFormula(std::optional<std::int32_t> index,
                                          const CellPosition& own) -> std::optional<FormulaNumber> {
    if (index) {
        const auto found = mastersByIndex_.find(*index);
        return found != mastersByIndex_.end() ? std::optional(found->second) : std::nullopt;
    }
    const auto holds = [&own](const SharedFormula& master) {
        const A1Range& range = master.range;
        return range.first.column <= own.column && own.column <= range.last.column &&
               range.first.row <= own.row && own.row <= range.last.row;
    };
    // Cells come row by row, so a range above this one is of no more use to the cells after it. A
    // cell may still name an earlier row, and then every master is asked.
    if (own.row < furthestRow_) {
        const auto found = std::ranges::find_if(mastersByRange_, holds);
        return found != mastersByRange_.end() ? std::optional(found->formula) : std::nullopt;
    }
    furthestRow_ = own.row;
    for (auto open = openMasters_.begin(); open != openMasters_.end();) {
        const SharedFormula& master = mastersByRange_[*open];
        if (holds(master)) return master.formula;
        open = master.range.last.row < own.row ? openMasters_.erase(open) : std::next(open);
    }
    return std::nullopt;
}

}  // namespace TextFilters::Import::Parsers
