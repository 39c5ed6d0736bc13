#include "import/parsers/cell_formula_reader.h"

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
        if (range) AddRange(*range, formula);
        // A follower may spell its formula out, too; only a new master has a range.
        if (index && (range || !mastersByIndex_.contains(*index))) {
            mastersByIndex_[*index] = formula;
        }
    } else if (ParseAttribute(element, AttributeId::t, XmlSimpleTypeParser::ParseFormulaType) ==
               FormulaType::Shared) {
        if (!index) {
            ranges_.Ask(own.column, own.row);
            waitingFollowers_.push_back({&cell});
            cell.waitsForMaster = true;
            return;
        }
        const std::optional<FormulaNumber> master = FindSharedFormula(*index);
        formula = master ? *master : document_.AddFormula(u"NA()");
    }
    SetFormula(formula, cell);
}

void CellFormulaReader::ReadPlainFormula(std::u16string_view text, const CellPosition& own,
                                         Cell& cell) {
    if (!text.empty()) SetFormula(Convert(text, own, cell), cell);
}

void CellFormulaReader::SetFormula(FormulaNumber formula, Cell& cell) {
    if (formula == kDropped) return;
    cell.formula = formula;
    cell.waitsForMaster = false;
    // The cell's last formula stands, so this one goes before those that the cell still waits for.
    for (auto waiting = waitingFollowers_.rbegin();
         waiting != waitingFollowers_.rend() && waiting->cell == &cell; ++waiting) {
        waiting->cell = nullptr;
    }
}

void CellFormulaReader::AddRange(const A1Range& range, FormulaNumber formula) {
    if (!range.IsComplete() || !rangesAdded_.insert(range).second) return;
    ranges_.Add(range);
    formulasOfRanges_.push_back(formula);
    for (const std::int64_t edge :
         {std::int64_t{range.first.column}, std::int64_t{range.last.column} + 1}) {
        if (edge > Cell::kMostColumns) edgesPastTable_.insert(edge);
    }
}

auto CellFormulaReader::ShownPastTable() -> FormulaNumber {
    if (shownPastTable_ == kDropped) shownPastTable_ = document_.AddFormula(u"NA()");
    return shownPastTable_;
}

void CellFormulaReader::AskPastTable(std::int64_t askedColumn, std::int64_t askedRow,
                                     std::size_t row, std::size_t column) {
    ranges_.Ask(askedColumn, askedRow);
    waitingFollowers_.push_back({nullptr, true, row, column});
}

// Within a stretch that no edge divides, every cell lies in the same ranges, so the last one
// answers for all.
void CellFormulaReader::AskRunPastTable(std::size_t firstColumn, std::size_t lastColumn,
                                        std::size_t row) {
    const auto ask = [&](std::size_t column) {
        AskPastTable(static_cast<std::int64_t>(column), static_cast<std::int64_t>(row), row,
                     column);
    };
    const auto last = static_cast<std::int64_t>(lastColumn);
    for (auto edge = edgesPastTable_.upper_bound(static_cast<std::int64_t>(firstColumn));
         edge != edgesPastTable_.end() && *edge <= last; ++edge) {
        ask(static_cast<std::size_t>(*edge - 1));
    }
    ask(lastColumn);
}

void CellFormulaReader::FinishFollowers() {
    const std::vector<std::optional<MasterRanges::Master>> masters = ranges_.Answer();
    for (std::size_t i = 0; i < masters.size(); ++i) {
        const Waiting& waiting = waitingFollowers_[i];
        if (waiting.pastTable) {
            // Without a master, it would show NA().
            if (!masters[i] || formulasOfRanges_[*masters[i]] != kDropped) {
                document_.ExtendTo(waiting.row, waiting.column);
            }
            continue;
        }
        if (waiting.cell == nullptr) continue;
        const FormulaNumber formula =
            masters[i] ? formulasOfRanges_[*masters[i]] : document_.AddFormula(u"NA()");
        // A master's formula that was dropped leaves the one that the cell had.
        if (formula != kDropped) waiting.cell->formula = formula;
        waiting.cell->waitsForMaster = false;
    }
    waitingFollowers_.clear();
}

std::optional<ChunkedText> CellFormulaReader::ConvertText(std::u16string_view text,
                                                          const CellPosition& own,
                                                          Formula& formula) const {
    try {
        ParseFormula(text, ReferenceNotation::A1, formula);
        ResolveExternalBookIndexes(
            formula, [this](std::int64_t number) { return workbook_.externalBooks.Find(number); });
        return PrintFormula(formula, own, ReferenceNotation::R1C1);
    } catch (const SyntaxError&) {
        return std::nullopt;
    } catch (const FormulaError&) {
        return std::nullopt;
    }
}

auto CellFormulaReader::TryFormula(std::u16string_view text, const A1Reference& reference) const
    -> Trial {
    Formula formula;
    const CellPosition own =
        reference.IsComplete() ? CellPosition{reference.column, reference.row} : CellPosition{0, 0};
    if (text.empty() || !ConvertText(text, own, formula)) return Trial::Dropped;
    const std::optional<FormulaResultKind> kind = GetFormulaResultKind(formula);
    if (!kind) return Trial::AnyKind;
    return kind == FormulaResultKind::Number ? Trial::Number : Trial::Text;
}

auto CellFormulaReader::Convert(std::u16string_view text, const CellPosition& own, Cell& cell)
    -> FormulaNumber {
    ChunkedText converted;
    std::optional<FormulaResultKind> kind;
    {
        // The tree of a long formula goes before its text is joined and kept.
        Formula formula;
        std::optional<ChunkedText> printed = ConvertText(text, own, formula);
        if (!printed) return kDropped;
        converted = std::move(*printed);
        if (cell.IsValue()) kind = GetFormulaResultKind(formula);
    }
    if (kind) {
        cell.type =
            kind == FormulaResultKind::Number ? CellValueType::Number : CellValueType::SharedString;
    }
    return document_.AddFormula(workbook_.strings.Keep(std::move(converted).Join()));
}

// The ranges of masters overlap in real files, so they serve only a follower without an index.
auto CellFormulaReader::FindSharedFormula(std::int32_t index) const
    -> std::optional<FormulaNumber> {
    const auto found = mastersByIndex_.find(index);
    return found != mastersByIndex_.end() ? std::optional(found->second) : std::nullopt;
}

}  // namespace TextFilters::Import::Parsers
