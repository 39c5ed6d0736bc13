#include "import/parsers/worksheet_parser.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <utility>

#include "formulas/literals.h"
#include "import/parsers/font_parser.h"
#include "import/parsers/list_index.h"
#include "import/parsers/page_setup_reader.h"
#include "import/parsers/shared_string_parser.h"
#include "import/parsers/twips.h"
#include "numformat/serial_date.h"
#include "platform/result_codes.h"
#include "text/nearest_whole.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

using namespace XmlSimpleTypeParser;

const ParsedNumberFormat& NumberFormatOf(const CellFormat* format) {
    static const ParsedNumberFormat general;
    return format != nullptr && format->numberFormat != nullptr ? *format->numberFormat : general;
}

bool HasDateFormat(const CellFormat* format) {
    return NumberFormatOf(format).category == NumberFormatCategory::DateTime;
}

// Of a row whose number was read as it started.
RowProperties ReadRowAttributes(const DOM::Element& row, std::int32_t number) {
    RowProperties properties;
    properties.number = number;
    if (ParseAttribute(row, AttributeId::customHeight, ParseOnOff).value_or(false)) {
        const double twips =
            ParseAttribute(row, AttributeId::ht, StringToDouble).value_or(0) * kTwipsPerPoint;
        if (NearestWhole(twips) > 0) properties.customHeight = ToTwipsField(twips);
    }
    return properties;
}

// The host cannot calculate with the text of a date.
CellValueType ShownType(const CellFormat* format, CellValueType type) {
    Cell cell;
    cell.type = type;
    return cell.IsValue() && HasDateFormat(format) ? CellValueType::SharedString : type;
}

void RetypeDate(Cell& cell) { cell.type = ShownType(cell.format, cell.type); }

ValueReading ReadingOf(CellValueType type, const CellFormat* format) {
    switch (type) {
        case CellValueType::Number: return ValueReading::Number;
        case CellValueType::SharedString: return ValueReading::Index;
        case CellValueType::Boolean: return ValueReading::OnOff;
        case CellValueType::Date:
            return HasDateFormat(format) ? ValueReading::DateTime : ValueReading::Trimmed;
        case CellValueType::String: return ValueReading::Shown;
        default: return ValueReading::Unused;
    }
}

}  // namespace

bool WorksheetParser::IsFragmentRoot(ElementId id) const {
    return id == ElementId::row || id == ElementId::cols || id == ElementId::mergeCells ||
           id == ElementId::hyperlinks;
}

void WorksheetParser::OnOuterStart(const DOM::Element& element) {
    if (state_ == State::SheetData) {
        if (element.id() == ElementId::row) {
            // A row that ended unread left what its children gave.
            ClearRow();
            cellsInRow_ = 0;
            rowMasters_.Clear();
            rowMastersRead_ = false;
            rowFails_ = false;
            pastTable_.Clear();
            rowNumber_ = ParseAttribute(element, AttributeId::r, TryParseInt).value_or(0);
            placedRows_ = ImportedDocument::RowsOnStart(document_.rowCount(), rowNumber_);
            nextColumn_ = 0;
            BeginFragment(element);
        }
    } else if (state_ == State::Worksheet) {
        OnSectionStart(element);
    } else if (state_ == State::Start && element.id() == ElementId::worksheet) {
        state_ = State::Worksheet;
    }
}

void WorksheetParser::OnSectionStart(const DOM::Element& element) {
    switch (element.id()) {
        case ElementId::sheetFormatPr: return ReadSheetFormat(element);
        case ElementId::pageMargins: return ReadPageMargins(element, document_.page);
        case ElementId::pageSetup: return ReadPageSetup(element, document_.page);
        case ElementId::cols:
        case ElementId::mergeCells:
        case ElementId::hyperlinks:
            // A list that ended unread left what its children gave.
            columns_.clear();
            merges_.Clear();
            mergeCounts_.clear();
            linkedCells_.Clear();
            linkTargets_.clear();
            return BeginFragment(element);
        case ElementId::sheetData: state_ = State::SheetData; return;
        default: return;
    }
}

void WorksheetParser::OnOuterEnd(ElementId id) {
    if (state_ == State::SheetData && id == ElementId::sheetData) {
        state_ = State::Worksheet;
    } else if (state_ == State::Worksheet && id == ElementId::worksheet) {
        document_.Finish();
        state_ = State::Done;
    }
}

void WorksheetParser::ProcessFragment(const DOM::Element& root) {
    if (root.id() == ElementId::row) return ReadRow(root);
    // A list can end inside one of its children.
    DomFragmentParser::ProcessFragment(root);
    AddListItems(root.id());
}

// The children of a list do not depend on each other, so each is read as it ends. The cells of a
// row are read when the row ends, as it may still end unread and what a cell gives (a shared
// formula, say) cannot be taken back; until then a cell keeps its values and what its formulas
// give, and its element only while it is open.
bool WorksheetParser::ProcessChild(const DOM::Element& root, const DOM::Element& child) {
    switch (root.id()) {
        case ElementId::row:
            if (child.id() == ElementId::c) return EndRowCell(child);
            return rowFails_;
        case ElementId::cols:
            if (child.id() == ElementId::col) ReadColumn(child);
            return true;
        case ElementId::mergeCells:
            if (child.id() == ElementId::mergeCell) ReadMergeCell(child);
            return true;
        case ElementId::hyperlinks:
            if (child.id() == ElementId::hyperlink) ReadHyperlink(child);
            return true;
        default: return false;
    }
}

// Nothing below a list's items is read. Of a cell's children, an inline string is read as
// it ends, as its text does not depend on the rest of the row, and so is a formula, into what it
// gives.
bool WorksheetParser::ProcessDescendant(const DOM::Element& /*parent*/,
                                        const DOM::Element& grandchild) {
    if (FragmentRoot()->id() != ElementId::row) return true;
    if (OpenElements() != 2 || !cellOpen_) return false;
    if (grandchild.id() == ElementId::is) {
        if (rowFails_) return true;
        if (!ReadsPastTable()) {
            AddShownText(ReadInlineString(grandchild));
        } else if (HasShownText(grandchild, workbook_.strings)) {
            rowCells_.back().showsInlineString = true;
        }
        return true;
    }
    if (grandchild.id() == ElementId::f) {
        StopSpilling();
        if (!rowFails_) EndCellFormula(grandchild);
        return true;
    }
    return false;
}

// What the formula gives is kept in the order of the cell's formulas, as ReadFormula reads it, but
// of what gives the same twice only once. A cell's own formula is the last one that gives one,
// and others see only what masters leave them, so:
// - one that gives nothing at all, or does what the one before it does, is not kept;
// - a master that leaves what one of the cell's last few masters left, with none between that gives
//   its index another formula, leaves nothing new, and gives only its own cell its formula;
// - a formula that gives only its own cell one, and does, takes the place of those before it back
//   to the last master, of which only the kind of result outlives it;
// - a master that a later one supersedes counts for nothing from then on (DropSupersededMasters),
//   and nor does a follower before a later master that converts (NoteFollower).
// The text of each that converts but is not kept counts toward the store's limit as if it were
// (CountAsKept), as every cell's own formulas once were all kept.
// Beyond the widest table, where a cell keeps no formula, what it gives is read at once.
void WorksheetParser::EndCellFormula(const DOM::Element& element) {
    using Kind = RowFormula::Kind;
    using Trial = CellFormulaReader::Trial;
    CellFormulaReader::Parts parts = CellFormulaReader::Parts::Of(element);
    if (const std::optional<HeldFormulaText> spilled = longFormula_.Text()) parts.text = *spilled;
    RowFormula formula;
    if (!parts.text.empty()) {
        formula.kind = parts.index || parts.range ? Kind::Master : Kind::Plain;
    } else if (parts.shared) {
        formula.kind = parts.index ? Kind::Follower : Kind::Asking;
    } else {
        return;
    }
    if (ReadsPastTable()) return ReadFormulaPastTable(parts);
    formula.hasIndex = parts.index.has_value();
    formula.index = parts.index.value_or(0);
    formula.hasRange = parts.range.has_value();
    formula.range = parts.range.value_or(A1Range{});
    RowCell& cell = rowCells_.back();
    if (formula.kind == Kind::Master && RepeatsRecentMaster(formula, parts.text)) {
        formula = RowFormula();
    }
    // The newest formula of a cell always counts: only a later master drops one.
    RowFormula* newest = cell.formulas != 0 ? &rowFormulas_.back() : nullptr;
    if (newest != nullptr && newest->kind == formula.kind && newest->LeavesAlike(formula) &&
        TextOf(*newest) == parts.text) {
        CountAsKept(KeptLengthOf(cell, *newest));
        return;
    }
    if (formula.kind == Kind::Master && newest != nullptr) {
        DropSupersededMasters(cell, formula, parts.text);
        newest = cell.formulas != 0 ? &rowFormulas_.back() : nullptr;
    }
    if (formula.kind == Kind::Plain && newest != nullptr && newest->kind != Kind::Master) {
        formula.tried = TryFormula(parts.text, cell.attributes.reference);
        formula.isTried = true;
        formula.length = LengthOfTry(cell.attributes.reference, parts.text);
        if (formula.tried == Trial::Dropped) return;
        ReplaceOwnFormulas(cell);
        newest = cell.formulas != 0 ? &rowFormulas_.back() : nullptr;
    }
    if (newest != nullptr && TextOf(*newest) == parts.text) {
        formula.textStart = newest->textStart;
    } else {
        formula.textStart = rowText_.Append(parts.text);
    }
    formula.textEnd = formula.textStart + static_cast<std::uint32_t>(parts.text.size());
    if (formula.kind == Kind::Master) {
        recentMasters_[mastersInCell_++ % kRecentMasters] = rowFormulas_.size();
    } else if (formula.kind == Kind::Follower || formula.kind == Kind::Asking) {
        NoteFollower(formula, rowFormulas_.size());
    }
    rowFormulas_.push_back(formula);
    ++cell.formulas;
    liveWeight_ += WeightOf(formula);
    if (formula.kind == Kind::Master)
        NoteMaster(cell, rowFormulas_.back(), rowFormulas_.size() - 1);
}

// Whether the master leaves what one of the open cell's last few masters left, with none between
// that gives its index another formula.
bool WorksheetParser::RepeatsRecentMaster(const RowFormula& formula,
                                          const HeldFormulaText& text) const {
    for (std::size_t back = 1; back <= std::min(mastersInCell_, kRecentMasters); ++back) {
        const RowFormula& master =
            rowFormulas_[recentMasters_[(mastersInCell_ - back) % kRecentMasters]];
        if (master.LeavesAlike(formula) && TextOf(master) == text) return true;
        if (master.hasIndex && master.hasRange && formula.hasIndex &&
            master.index == formula.index) {
            return false;
        }
    }
    return false;
}

// A master of the open cell that a later one supersedes leaves no one anything: the later one gives
// its index another formula, and takes the place of any follower that read it between, or another
// master gave the index before and it has no range; its range was added before it; and the later
// one gives the cell its own formula. Of such a master only the kind of result outlives it, and the
// length of its text, so it is not kept. What supersedes a master, but for the later one, is known
// as it ends (NoteMaster), so the new master finds those that it supersedes among the cell's
// candidates, however far back.
void WorksheetParser::DropSupersededMasters(RowCell& cell, RowFormula& formula,
                                            const HeldFormulaText& text) {
    using Trial = CellFormulaReader::Trial;
    std::uint32_t* ofIndex = nullptr;
    if (formula.hasIndex && formula.hasRange) {
        if (const std::uint32_t number = cellIndexes_.Find(formula.index);
            number != 0 && indexCandidatesOf_[number - 1] != 0) {
            ofIndex = &indexCandidatesOf_[number - 1];
        }
    }
    if (supersededByAny_.empty() && ofIndex == nullptr) return;
    if (!formula.isTried) {
        formula.tried = TryFormula(text, cell.attributes.reference);
        formula.isTried = true;
        formula.length = LengthOfTry(cell.attributes.reference, text);
    }
    if (formula.tried == Trial::Dropped) return;
    for (const std::size_t at : supersededByAny_) DropMaster(cell, at);
    supersededByAny_.clear();
    if (ofIndex != nullptr) {
        for (std::uint32_t number = std::exchange(*ofIndex, 0); number != 0;) {
            const IndexCandidate& candidate = indexCandidates_[number - 1];
            DropMaster(cell, cell.firstFormula + candidate.at);
            --liveCandidates_;
            number = candidate.next;
        }
    }
    // The recent masters that stay.
    std::array<std::size_t, kRecentMasters> recent{};
    std::size_t recentCount = 0;
    for (std::size_t back = std::min(mastersInCell_, kRecentMasters); back >= 1; --back) {
        const std::size_t at = recentMasters_[(mastersInCell_ - back) % kRecentMasters];
        if (!rowFormulas_[at].dropped) recent[recentCount++] = at;
    }
    std::copy_n(recent.begin(), recentCount, recentMasters_.begin());
    mastersInCell_ = recentCount;
    if (droppedWeight_ > liveWeight_) CompactFormulas(cell);
}

// Leaves of the open cell's master at `at` only the kind of its result, and the length of the text
// that it would have kept.
void WorksheetParser::DropMaster(RowCell& cell, std::size_t at) {
    RowFormula& master = rowFormulas_[at];
    CountAsKept(KeptLengthOf(cell, master));
    cell.kindReplaced = std::max(cell.kindReplaced, master.tried);
    master.dropped = true;
    liveWeight_ -= WeightOf(master);
    droppedWeight_ += WeightOf(master);
}

// What keeping the open cell's formula would add to the store's texts: the length of the text that
// it converts to as ReadCell converts it, or 0 where it converts to none.
std::uint64_t WorksheetParser::KeptLengthOf(const RowCell& cell, RowFormula& formula) {
    const A1Reference& written = cell.attributes.reference;
    if (!formula.isTried) {
        const HeldFormulaText text = TextOf(formula);
        formula.tried = TryFormula(text, written);
        formula.isTried = true;
        formula.length = LengthOfTry(written, text);
    }
    if (formula.tried == CellFormulaReader::Trial::Dropped) return 0;
    if (formula.length != kUnknownLength) return formula.length;
    const std::size_t length = ConvertedLength(TextOf(formula), written);
    if (length < kUnknownLength) formula.length = static_cast<std::uint32_t>(length);
    return length;
}

// That of the text that the open cell's formula converts to as ReadCell converts it: where the
// file says that the cell is, or where it is placed.
std::size_t WorksheetParser::ConvertedLength(const HeldFormulaText& text,
                                             const A1Reference& written) const {
    const ExcelFormulas::CellPosition own =
        written.IsComplete()
            ? ExcelFormulas::CellPosition{written.column, written.row}
            : ExcelFormulas::CellPosition{static_cast<std::int64_t>(openPlace_.column),
                                          static_cast<std::int64_t>(openPlace_.row)};
    return formulas_.ConvertedLength(text, own);
}

// A formula that is not kept still counts toward the store's limit where its cell is read, as it
// would if it were kept.
void WorksheetParser::CountAsKept(std::uint64_t length) {
    if (length == 0) return;
    const std::size_t number = rowCells_.size() - 1;
    if (keptLengths_.empty() || keptLengths_.back().first != number) {
        keptLengths_.emplace_back(number, 0);
    }
    std::uint64_t& kept = keptLengths_.back().second;
    kept = length > UINT64_MAX - kept ? UINT64_MAX : kept + length;
}

// Files the open cell's new master at `at` among the candidates that a later one may supersede:
// one that leaves no index, or no range where another master gave its index before, with any later
// master; one of an index with a range, or the first of its index, with a later one of its index
// with a range; and neither where its range is new, before it in its cell and in the rows above.
void WorksheetParser::NoteMaster(const RowCell& cell, const RowFormula& master, std::size_t at) {
    bool rangeAdds = false;
    if (master.hasRange && master.range.IsComplete()) {
        rangeAdds = AddCellRange(cell, at) && !formulas_.AddedRange(master.range);
    }
    std::uint32_t number = 0;
    bool indexGiven = false;
    if (master.hasIndex) {
        const std::size_t indexes = cellIndexes_.size();
        number = cellIndexes_.FindOrAdd(master.index);
        if (number > indexes) {
            indexCandidatesOf_.push_back(0);
            indexGiven = formulas_.MasterGivesFormula(master.index).has_value();
        } else {
            indexGiven = true;
        }
    }
    if (rangeAdds) return;
    if (!master.hasIndex || (!master.hasRange && indexGiven)) {
        supersededByAny_.push_back(at);
        return;
    }
    // Far beyond what a cell holds, a master is kept.
    const std::size_t place = at - cell.firstFormula;
    if (place >= UINT32_MAX || indexCandidates_.size() >= UINT32_MAX) return;
    std::uint32_t& newest = indexCandidatesOf_[number - 1];
    indexCandidates_.push_back({static_cast<std::uint32_t>(place), newest});
    newest = static_cast<std::uint32_t>(indexCandidates_.size());
    ++liveCandidates_;
}

// Whether the range of the open cell's master at `at` is new among the cell's masters; one too far
// beyond what a cell holds is taken as new.
bool WorksheetParser::AddCellRange(const RowCell& cell, std::size_t at) {
    const std::size_t place = at - cell.firstFormula;
    if (place >= UINT32_MAX - 1) return true;
    const auto rangeOf = [this, first = cell.firstFormula](std::uint32_t number) -> const A1Range& {
        return rowFormulas_[first + number - 1].range;
    };
    return cellRanges_.FindOrAdd(static_cast<std::uint32_t>(place + 1), rangeOf) == 0;
}

// A follower gives its own cell a formula and no one anything else, and reads the masters of its
// index only as they stand when it does. A later master that converts takes its cell's place, so
// then the follower counts for nothing, and neither does what it read, once that is superseded for
// every later cell: the follower is one of the candidates that any later converting master drops,
// and the masters that it read stay candidates of their index.
void WorksheetParser::NoteFollower(RowFormula& follower, std::size_t at) {
    // It gives no kind of result, and keeps no text.
    follower.tried = CellFormulaReader::Trial::Dropped;
    follower.isTried = true;
    supersededByAny_.push_back(at);
}

// Takes the open cell's dropped masters out of the row, and writes the texts of the others again
// from the cell's first one, each once where neighbours have the same, as they were appended.
void WorksheetParser::CompactFormulas(RowCell& cell) {
    const std::size_t first = cell.firstFormula;
    RowTexts kept;
    std::vector<std::size_t> placeOf(cell.formulas);  // by the place in the cell before
    std::size_t to = first;
    std::uint32_t keptEnd = 0;
    for (std::size_t at = first; at < first + cell.formulas; ++at) {
        RowFormula formula = rowFormulas_[at];
        placeOf[at - first] = to;
        if (formula.dropped) continue;
        const HeldFormulaText text = TextOf(formula);
        const std::uint32_t keptStart =
            to > first && kept.Text(rowFormulas_[to - 1].textStart, keptEnd) == text
                ? rowFormulas_[to - 1].textStart
                : kept.Append(text);
        keptEnd = keptStart + static_cast<std::uint32_t>(text.size());
        formula.textStart = keptStart;
        formula.textEnd = keptEnd;
        rowFormulas_[to++] = formula;
    }
    rowFormulas_.Truncate(to);
    cell.formulas = to - first;
    // Appended in their order, the texts stand where they stood in `kept`, after those of the cells
    // before.
    rowText_.Truncate(cell.textStart);
    std::uint32_t appended = 0;
    for (std::size_t at = first; at < to; ++at) {
        RowFormula& formula = rowFormulas_[at];
        if (formula.textStart == appended) {
            rowText_.Append(kept.Text(formula.textStart, formula.textEnd));
            appended = formula.textEnd;
        }
        formula.textStart += cell.textStart;
        formula.textEnd += cell.textStart;
    }
    kept.Clear();
    // Only a range that the rows above added can have left with a dropped master.
    cellRanges_.Clear();
    for (std::size_t at = first; at < to; ++at) {
        const RowFormula& formula = rowFormulas_[at];
        if (formula.kind == RowFormula::Kind::Master && formula.hasRange &&
            formula.range.IsComplete()) {
            AddCellRange(cell, at);
        }
    }
    const auto placed = [&](std::size_t at) { return placeOf[at - first]; };
    for (std::size_t& at : supersededByAny_) at = placed(at);
    for (std::size_t back = 1; back <= std::min(mastersInCell_, kRecentMasters); ++back) {
        std::size_t& at = recentMasters_[(mastersInCell_ - back) % kRecentMasters];
        at = placed(at);
    }
    RebuildCandidates([&](std::uint32_t place) {
        return static_cast<std::uint32_t>(placed(first + place) - first);
    });
    droppedWeight_ = 0;
}

// Keeps only the candidates that an index still leads to, in their order, each at its place as
// `placed` gives it.
template <class Placed>
void WorksheetParser::RebuildCandidates(Placed placed) {
    std::vector<IndexCandidate> candidates;
    candidates.reserve(liveCandidates_);
    std::vector<std::uint32_t> chain;  // by their numbers before
    for (std::uint32_t& newest : indexCandidatesOf_) {
        chain.clear();
        for (std::uint32_t number = newest; number != 0;
             number = indexCandidates_[number - 1].next) {
            chain.push_back(number);
        }
        newest = 0;
        for (std::size_t k = chain.size(); k-- > 0;) {
            candidates.push_back({placed(indexCandidates_[chain[k] - 1].at), newest});
            newest = static_cast<std::uint32_t>(candidates.size());
        }
    }
    indexCandidates_ = std::move(candidates);
}

// The open cell starts with no masters.
void WorksheetParser::StartCellFormulas() {
    mastersInCell_ = 0;
    liveCandidates_ = 0;
    liveWeight_ = 0;
    droppedWeight_ = 0;
    if (cellIndexes_.size() == 0 && cellRanges_.size() == 0 && supersededByAny_.empty()) return;
    supersededByAny_.clear();
    indexCandidates_.clear();
    indexCandidatesOf_.clear();
    cellIndexes_.Clear();
    cellRanges_.Clear();
}

void WorksheetParser::ReleaseCellMasters() {
    // Only a vector made anew gives its room back.
    supersededByAny_ = std::vector<std::size_t>();
    indexCandidates_ = std::vector<IndexCandidate>();
    indexCandidatesOf_ = std::vector<std::uint32_t>();
    cellIndexes_ = {};
    cellRanges_ = {};
}

// The open cell's formulas back to its last master give way to a later one that gives only its own
// cell a formula, and does.
void WorksheetParser::ReplaceOwnFormulas(RowCell& cell) {
    using Kind = RowFormula::Kind;
    while (cell.formulas != 0 && rowFormulas_.back().kind != Kind::Master) {
        RowFormula& replaced = rowFormulas_.back();
        if (replaced.kind == Kind::Plain) {
            CountAsKept(KeptLengthOf(cell, replaced));
            cell.kindReplaced = std::max(cell.kindReplaced, replaced.tried);
        }
        liveWeight_ -= WeightOf(replaced);
        rowFormulas_.pop_back();
        --cell.formulas;
    }
    // The followers among them, which stand last.
    while (!supersededByAny_.empty() && supersededByAny_.back() >= rowFormulas_.size()) {
        supersededByAny_.pop_back();
    }
    rowText_.Truncate(cell.formulas != 0 ? rowFormulas_.back().textEnd : cell.textStart);
}

CellFormulaReader::Parts WorksheetParser::PartsOf(const RowFormula& formula) const {
    using Kind = RowFormula::Kind;
    return {TextOf(formula), formula.hasIndex ? std::optional(formula.index) : std::nullopt,
            formula.hasRange ? std::optional(formula.range) : std::nullopt,
            formula.kind == Kind::Follower || formula.kind == Kind::Asking};
}

// Those of the newest of the row's cells.
void WorksheetParser::DropFormulasOf(RowCell& cell) {
    rowFormulas_.Truncate(rowFormulas_.size() - cell.formulas);
    rowText_.Truncate(cell.textStart);
    cell.formulas = 0;
    StartCellFormulas();
}

void WorksheetParser::ClearRow() {
    rowCells_ = {};
    keptLengths_ = {};
    values_ = {};
    workbook_.strings.ForgetShortLived();
    rowFormulas_.Clear();
    rowText_.Clear();
    cellOpen_ = false;
}

// In the order of the list, against the grid as it stands when the list ends.
void WorksheetParser::AddListItems(ElementId list) {
    if (list == ElementId::cols) {
        for (const ColumnFormat& format : columns_) document_.columnWidths.Add(format);
        columns_ = {};
    } else if (list == ElementId::mergeCells) {
        for (std::size_t i = 0; i < merges_.size(); ++i) {
            document_.AddMergedRange(merges_.records()[i], mergeCounts_[i]);
        }
        merges_ = {};
        mergeCounts_ = {};
    } else {
        for (std::size_t i = 0; i < linkedCells_.size(); ++i) {
            document_.SetHyperlink(linkedCells_.records()[i], linkTargets_[i]);
        }
        linkedCells_ = {};
        linkTargets_ = {};
    }
}

// Only values, formulas and texts are read as text. The text of an inline string shows as it
// stands. A value is kept by value_.
std::optional<std::size_t> WorksheetParser::TextToKeep(const DOM::Element& element) {
    switch (element.id()) {
        case ElementId::f: return DOM::Fragment::kAllText;
        case ElementId::t: return kShownTextToKeep;
        default: return std::nullopt;
    }
}

// A row keeps only its own cells, whose attributes are read once, as they start, and a cell only
// what ReadCell reads. Elsewhere the fragment keeps what it meets; a link finds its relationship as
// it starts, by its whole id, which the fragment does not keep.
auto WorksheetParser::KeepingOf(const DOM::Element& element) -> Keeping {
    if (FragmentRoot()->id() != ElementId::row) {
        if (FragmentRoot()->id() == ElementId::hyperlinks && OpenElements() == 1 &&
            element.id() == ElementId::hyperlink) {
            startedLink_ = relationships_.FindRelationshipOf(element).value_or(nullptr);
        }
        return {};
    }
    switch (OpenElements()) {
        case 1:  // a child of the row
            if (element.id() != ElementId::c) return {Keeping::Kind::Dropped};
            ++cellsInRow_;
            rowCells_.emplace_back(ReadCellAttributes(element.GetAttributes()));
            rowCells_.back().firstFormula = rowFormulas_.size();
            rowCells_.back().textStart = rowText_.size();
            StartCellFormulas();
            PlaceNextCell(rowCells_.back().attributes.reference);
            cellOpen_ = true;
            return {Keeping::Kind::KeptWithoutAttributes};
        case 2: return cellOpen_ ? KeepingOfCellChild(element) : Keeping{};
        default: return cellOpen_ ? KeepingBelowCellChild(element) : Keeping{};
    }
}

// A formula is read as its text, and an inline string as ReadStringItem reads it: its runs, each
// with its first t and rPr, or else its first t; the text of a t as it stands. Once the runs so far
// make the cell's text longer than a text block holds, it can only fail to be shown, and later
// runs change nothing.
auto WorksheetParser::KeepingBelowCellChild(const DOM::Element& element) -> Keeping {
    const DOM::Element& parent = *CurrentElement();
    const bool hasChild = parent.GetChildElements() != nullptr;
    switch (parent.id()) {
        case ElementId::is:
            if (element.id() == ElementId::r) {
                const DOM::Element* before = NewestChild();
                if (before != nullptr && before->id() == ElementId::r) {
                    const DOM::Element* text = before->FindChild(ElementId::t);
                    if (text != nullptr) {
                        runsLength_ += StringStore::ShownLength(text->GetTextContent());
                    }
                    // Beside a later run, a run without text adds nothing to the item but its
                    // font, which shows only in a run with text.
                    if (text == nullptr || text->GetTextContent().empty()) DropNewestChild();
                }
                if (rowCells_.back().length + runsLength_ > kShownTextToKeep) {
                    return {Keeping::Kind::Dropped};
                }
                return {};
            }
            if (element.id() == ElementId::t && !hasChild) return {};
            return {Keeping::Kind::Dropped};
        case ElementId::r:
            if ((element.id() == ElementId::t || element.id() == ElementId::rPr) &&
                parent.FindChild(element.id()) == nullptr) {
                return {};
            }
            return {Keeping::Kind::Dropped};
        // The properties of a run's font are read from their attributes, and of those that set
        // the same, the last one holds.
        case ElementId::rPr:
            if (!FontParser::PropertyOf(element, workbook_.themeColors)) {
                return {Keeping::Kind::Dropped};
            }
            if (const DOM::Element* replaced =
                    FontParser::FindReplaced(element, parent, workbook_.themeColors)) {
                DropChild(*replaced);
            }
            return {};
        default: return {Keeping::Kind::Dropped};
    }
}

// The v elements of a cell are read as its value as they arrive, and its formulas and inline
// strings are kept until they end. An inline string is not kept once the cell's text is already
// too long to be shown.
auto WorksheetParser::KeepingOfCellChild(const DOM::Element& child) -> Keeping {
    const CellAttributes& attributes = rowCells_.back().attributes;
    switch (child.id()) {
        case ElementId::v:
            value_.Start(ReadingOf(attributes.type, attributes.format));
            return {Keeping::Kind::Read, &value_};
        case ElementId::f:
            longFormula_.Start();
            return {Keeping::Kind::KeptSpillingLongText, &longFormula_};
        case ElementId::is:
            if (attributes.type != CellValueType::InlineString || rowFails_ ||
                rowCells_.back().length > kShownTextToKeep) {
                return {Keeping::Kind::Dropped};
            }
            runsLength_ = 0;
            return {};
        default: return {Keeping::Kind::Dropped};
    }
}

// Of the two widths, the later one holds.
void WorksheetParser::ReadSheetFormat(const DOM::Element& element) {
    for (const DOM::Attribute& attribute : element.GetAttributes()) {
        const double number = StringToDouble(attribute.ForParsing()).value_or(0);
        if (number <= 0) continue;
        const AttributeId id = attribute.IdIn(kSpreadsheetMl);
        if (id == AttributeId::baseColWidth) document_.columnWidths.SetBaseColumnWidth(number);
        if (id == AttributeId::defaultColWidth) {
            document_.columnWidths.SetDefaultColumnWidth(number);
        }
        if (id == AttributeId::defaultRowHeight) {
            document_.defaultRowHeight = ToTwipsField(number * kTwipsPerPoint);
        }
    }
}

// A width counts digits of the column's own font, or else of that of the first cell format.
void WorksheetParser::ReadColumn(const DOM::Element& column) {
    const std::int32_t min = ParseAttribute(column, AttributeId::min, TryParseInt).value_or(0);
    const std::int32_t max = ParseAttribute(column, AttributeId::max, TryParseInt).value_or(0);
    if (min < 1 || max < 1) return;

    const CellFormat* style = FindIndexed(workbook_.cellFormats, column, AttributeId::style);
    if (style == nullptr && !workbook_.cellFormats.empty()) style = &workbook_.cellFormats.front();
    const double characters =
        ParseAttribute(column, AttributeId::width, StringToDouble).value_or(0);
    const Fonts& fonts = workbook_.fonts;
    const std::uint32_t width =
        characters > 0 && style != nullptr
            ? static_cast<std::uint32_t>(fonts.ColumnWidthToTwips(characters, fonts[style->font]))
            : document_.columnWidths.GetDefaultWidth();
    columns_.push_back(
        {static_cast<std::size_t>(min - 1), static_cast<std::size_t>(max - 1), width});
}

void WorksheetParser::ReadRow(const DOM::Element& row) {
    if (rowFails_) throw FilterError(FilterResultCode::GeneralFailure);
    // What a later master of the last cell could have superseded matters no more. Where it is
    // much, it goes before the cells are read.
    if (cellIndexes_.size() + cellRanges_.size() + supersededByAny_.size() > kFewCellMasters) {
        ReleaseCellMasters();
    }
    document_.StartRow(ReadRowAttributes(row, rowNumber_));
    // The row keeps no other children than the elements of its held cells.
    auto elements = row.GetChildElements().begin();
    auto kept = keptLengths_.begin();
    for (const RowCell& cell : rowCells_) {
        std::uint64_t keptLength = 0;
        if (kept != keptLengths_.end() && &rowCells_[kept->first] == &cell) {
            keptLength = (kept++)->second;
        }
        if (cell.held) {
            assert(elements != nullptr && (*elements).id() == ElementId::c);
            ReadCell(cell, &*elements, keptLength);
            ++elements;
        } else if (cell.values != 0 || cell.formulas != 0) {
            ReadCell(cell, nullptr, keptLength);
        } else {
            const CellAttributes& first = cell.attributes;
            const CellFormat* format = FormatOf(first);
            document_.AddEmptyCells(first.reference, format, ShownType(format, first.type),
                                    cell.count);
        }
    }
    assert(elements == nullptr);
    document_.EndRow();
    rowMasters_.ForEach([this](std::int32_t index, const RowMaster& master) {
        if (master.pastTable) formulas_.SetMasterPastTable(index, master.gives);
    });
    pastTable_.Finish(formulas_, document_);
    ClearRow();
}

// As ImportedDocument::NextCell places it: in the column after the one before, or further right
// and down where its reference says so.
void WorksheetParser::PlaceNextCell(const A1Reference& reference) {
    ImportedDocument::MoveTo(reference, placedRows_, nextColumn_);
    openPlace_ = {placedRows_ - 1, nextColumn_++};
}

// Past the table a cell keeps nothing, and is an empty one. Beyond its columns, one with a value
// fails the import if its row is read, and so does one with a negative style anywhere past the
// table; then no more of the row need be kept.
bool WorksheetParser::EndRowCell(const DOM::Element& element) {
    cellOpen_ = false;
    if (rowFails_) {
        DropFormulasOf(rowCells_.back());
        rowCells_.pop_back();
        return true;
    }
    RowCell& cell = rowCells_.back();
    if (droppedWeight_ != 0) CompactFormulas(cell);
    if (ReadsPastTable()) {
        if ((cell.showsValue && cellsInRow_ > Cell::kMostColumns) || cell.attributes.style < 0) {
            rowFails_ = true;
            ClearRow();
            return true;
        }
        if (cell.showsValue || cell.showsInlineString || cell.showsFormula) {
            pastTable_.AddShown(openPlace_);
        }
        // No table shows its format, and its place is all that it gives the row, as a reference
        // that the next such cell follows.
        A1Reference place = cell.attributes.reference;
        if (openPlace_.column <= INT32_MAX && openPlace_.row <= INT32_MAX) {
            place = {static_cast<std::int32_t>(openPlace_.column),
                     static_cast<std::int32_t>(openPlace_.row)};
        }
        cell = RowCell(CellAttributes{.reference = place});
        cell.held = false;
    } else if (element.GetChildElements() == nullptr) {
        cell.held = false;
    }
    if (!cell.held) DropNewestChild();
    if (!cell.held && cell.values == 0 && cell.formulas == 0) JoinEmptyRowCell();
    return false;
}

// As ReadFormula would read a formula of the open cell beyond the widest table, as it ends: whether
// it shows something, and what it gives other cells. A follower with an index shows its master's
// formula, or else NA(), so it shows nothing only where its master's formula is dropped. The
// masters that the cell gives its row are read with it.
void WorksheetParser::ReadFormulaPastTable(const CellFormulaReader::Parts& formula) {
    RowCell& cell = rowCells_.back();
    ReadRowMasters();
    bool shows = false;
    if (const HeldFormulaText& text = formula.text; !text.empty()) {
        const A1Reference& written = cell.attributes.reference;
        const bool gives = TryFormula(text, written) != CellFormulaReader::Trial::Dropped;
        // Its text counts toward the store's limit as if it were kept, as a value's does.
        if (gives) {
            const std::uint32_t tried = LengthOfTry(written, text);
            workbook_.strings.CountText(tried != kUnknownLength ? tried
                                                                : ConvertedLength(text, written));
        }
        shows = gives;
        if (const auto index = ReadMasters(formula, cell, gives)) {
            rowMasters_[*index].pastTable = true;
        }
        if (const auto& range = formula.range) pastTable_.AddRange(*range, gives);
    } else if (const auto& index = formula.index) {
        const std::optional<bool> master = MasterGivesFormula(*index);
        shows = !master || *master;
    } else {
        pastTable_.AddFollower(cell.attributes.reference, openPlace_);
    }
    cell.showsFormula = cell.showsFormula || shows;
}

// Side by side, cells beyond the widest table often have the same text, and so do the formulas of
// one cell, which costs a parse each time.
CellFormulaReader::Trial WorksheetParser::TryFormula(const HeldFormulaText& text,
                                                     const A1Reference& reference) {
    const HeldFormulaText tried = triedPacked_
                                      ? HeldFormulaText{{}, &*triedPacked_, &formulaPacker_}
                                      : HeldFormulaText{triedText_};
    if (text != tried || reference != triedAt_) {
        triedLength_ = 0;
        tried_ = formulas_.TryFormula(text, reference, &triedLength_);
        if (text.packed != nullptr) {
            triedPacked_ = *text.packed;
            triedText_.clear();
        } else {
            triedPacked_.reset();
            triedText_ = text.plain;
        }
        triedAt_ = reference;
    }
    return tried_;
}

// That of the text that the last try converted `text` to, where it holds where the cell is: where
// the try was made where the file says that the cell is, or where the text holds no reference, and
// so converts alike anywhere, as a reference needs a column's letters or a colon between rows.
std::uint32_t WorksheetParser::LengthOfTry(const A1Reference& reference,
                                           const HeldFormulaText& text) const {
    if (triedLength_ >= kUnknownLength) return kUnknownLength;
    // A long text is not searched.
    const bool holds = reference.IsComplete() ||
                       (text.packed == nullptr && std::ranges::none_of(text.plain, [](char16_t c) {
                            return IsLetter(c) || c == u':';
                        }));
    return holds ? static_cast<std::uint32_t>(triedLength_) : kUnknownLength;
}

// Whether the master of an index, as the cells of the row read so far leave it, gives a formula;
// none where there is no master.
std::optional<bool> WorksheetParser::MasterGivesFormula(std::int32_t index) const {
    if (const RowMaster* found = rowMasters_.Find(index)) return found->gives;
    return formulas_.MasterGivesFormula(index);
}

// Those of the row's held cells but the newest, which is being read, once; later cells add theirs
// as they are read.
void WorksheetParser::ReadRowMasters() {
    if (std::exchange(rowMastersRead_, true)) return;
    for (const RowCell& cell : rowCells_) {
        if (&cell == &rowCells_.back()) continue;
        for (std::size_t i = 0; i < cell.formulas; ++i) {
            const RowFormula& formula = rowFormulas_[cell.firstFormula + i];
            if (!formula.dropped) ReadMasters(PartsOf(formula), cell);
        }
    }
}

// As ReadFormula keeps the master of an index; `gives` tells whether its text gives a formula,
// where that is known. Answers the index where it keeps one.
std::optional<std::int32_t> WorksheetParser::ReadMasters(const CellFormulaReader::Parts& formula,
                                                         const RowCell& cell,
                                                         std::optional<bool> gives) {
    if (!rowMastersRead_) return std::nullopt;
    const HeldFormulaText& text = formula.text;
    const auto& index = formula.index;
    if (text.empty() || !index) return std::nullopt;
    const bool known = rowMasters_.Contains(*index) || formulas_.MasterGivesFormula(*index);
    if (!formula.range && known) return std::nullopt;
    rowMasters_[*index] = {gives ? *gives
                                 : formulas_.TryFormula(text, cell.attributes.reference) !=
                                       CellFormulaReader::Trial::Dropped};
    return index;
}

// Side by side: without a reference, or with the one right of the last.
void WorksheetParser::JoinEmptyRowCell() {
    if (rowCells_.size() < 2) return;
    const RowCell& cell = rowCells_.back();
    RowCell& run = rowCells_[rowCells_.size() - 2];
    const A1Reference& reference = cell.attributes.reference;
    const bool follows =
        !reference.IsComplete() || (run.last.IsComplete() && reference.row == run.last.row &&
                                    reference.column - 1 == run.last.column);
    if (follows && !run.held && run.values == 0 && run.formulas == 0 &&
        run.attributes.style == cell.attributes.style &&
        run.attributes.type == cell.attributes.type) {
        ++run.count;
        run.last = reference;
        rowCells_.pop_back();
    }
}

// To the row's open cell. Once its text is longer than a text block holds, it can only fail to be
// shown, and later values change nothing.
void WorksheetParser::AddValue(std::u16string_view text) {
    if (rowFails_) return;
    RowCell& cell = rowCells_.back();
    if (ReadsPastTable()) {
        if (ShowsValue(text, cell.attributes)) cell.showsValue = true;
        return;
    }
    if (cell.length > kShownTextToKeep) return;
    AddShownText(ReadCellValue(text, cell.attributes));
}

// Cells held packed hold a short plain text in place, and refer to an item of runs, which all the
// cells of one such item can share.
StringItem WorksheetParser::ReadInlineString(const DOM::Element& is) {
    const bool packs = document_.PacksCells();
    const StringStore::Mark mark = workbook_.strings.GetMark();
    const StringItem item = ReadStringItem(is, workbook_, packs);
    if (!packs || !item.hasRuns()) return item;
    return inlineItemsOfRuns_[inlineItemsOfRuns_.HoldOnce(item, workbook_.strings, mark)];
}

// To the row's open cell, after the texts that it has: of its values or, as the type lets only one
// kind show, of its inline strings.
void WorksheetParser::AddShownText(const StringItem& item) {
    if (item.empty()) return;  // It would add nothing to the cell.
    RowCell& cell = rowCells_.back();
    if (cell.values == 0) cell.firstValue = values_.size();
    values_.push_back(item);
    ++cell.values;
    cell.length += item.length();
}

void WorksheetParser::ReadCell(const RowCell& rowCell, const DOM::Element* element,
                               std::uint64_t keptLength) {
    const CellAttributes& attributes = rowCell.attributes;
    const A1Reference& written = attributes.reference;
    Cell& cell = document_.NextCell(written, FormatOf(attributes), attributes.type);
    for (std::size_t i = 0; i < rowCell.values; ++i) {
        document_.AppendCellText(values_[rowCell.firstValue + i]);
    }
    const DOM::ElementRange children =
        element != nullptr ? element->GetChildElements() : DOM::ElementRange(nullptr, {});
    // Its references are relative to where the file says that the cell is.
    const auto own = [&] {
        using ExcelFormulas::CellPosition;
        return written.IsComplete() ? CellPosition{written.column, written.row}
                                    : CellPosition{cell.column, cell.row};
    };
    // As if the formulas that it did not keep were kept.
    if (keptLength != 0) workbook_.strings.CountText(keptLength);
    for (std::size_t i = 0; i < rowCell.formulas; ++i) {
        const RowFormula& formula = rowFormulas_[rowCell.firstFormula + i];
        if (!formula.dropped) formulas_.ReadFormula(PartsOf(formula), own(), cell);
    }
    // Those that have not ended.
    for (const DOM::Element& child : children) {
        if (child.id() == ElementId::is && attributes.type == CellValueType::InlineString) {
            document_.AppendCellText(ReadStringItem(child, workbook_));
        } else if (child.id() == ElementId::f) {
            // Only the newest can be open, and its text has gone to longFormula_ if long.
            CellFormulaReader::Parts parts = CellFormulaReader::Parts::Of(child);
            if (const std::optional<HeldFormulaText> spilled = longFormula_.Text()) {
                parts.text = *spilled;
            }
            formulas_.ReadFormula(parts, own(), cell);
        }
    }
    using Trial = CellFormulaReader::Trial;
    if (cell.IsValue() && rowCell.kindReplaced >= Trial::Number) {
        cell.type = rowCell.kindReplaced == Trial::Text ? CellValueType::SharedString
                                                        : CellValueType::Number;
    }
    RetypeDate(cell);
}

// Of two types, the later one holds.
auto WorksheetParser::ReadCellAttributes(std::span<const DOM::Attribute> attributes) const
    -> CellAttributes {
    CellAttributes cell;
    for (const DOM::Attribute& attribute : attributes) {
        switch (attribute.IdIn(kSpreadsheetMl)) {
            case AttributeId::r: cell.reference = ParseCellReference(attribute.value); break;
            case AttributeId::s: cell.style = TryParseInt(attribute.value).value_or(0); break;
            case AttributeId::t:
                cell.type = ParseCellType(attribute.value).value_or(cell.type);
                break;
            default: break;
        }
    }
    if (cell.style >= 0) cell.format = FindCellFormat(cell.style);
    return cell;
}

const CellFormat* WorksheetParser::FindCellFormat(std::int32_t style) const {
    if (style < 0) throw FilterError(FilterResultCode::GeneralFailure);
    const auto index = static_cast<std::size_t>(style);
    return index < workbook_.cellFormats.size() ? &workbook_.cellFormats[index] : nullptr;
}

// The text comes as CellValueText read it: that of a string as it stands, any other without the
// white space around it. A value that shows something makes a text of its own, which goes to
// `made`, or shows a shared string, which goes to `shared`.
template <class Made, class Shared>
auto WorksheetParser::ReadValueText(std::u16string_view text, const CellAttributes& attributes,
                                    Made made, Shared shared) const {
    const ParsedNumberFormat& format = NumberFormatOf(attributes.format);
    // A text that shows more than a text block holds fails however long it is, so a long
    // format's rendering stops there.
    static constexpr RenderingLimit kLimit{kShownTextToKeep, &StringStore::ShownLength};
    switch (attributes.type) {
        case CellValueType::Number: return made(FormatCellText(text, format, &kLimit));
        case CellValueType::SharedString: return shared(FindIndexed(workbook_.sharedStrings, text));
        case CellValueType::Boolean: {
            const std::optional<bool> value = ParseOnOff(text);
            return value ? made(ExcelFormulas::LogicalToText(*value)) : shared(nullptr);
        }
        case CellValueType::Date:
            if (const auto serial =
                    HasDateFormat(attributes.format) ? ParseIsoDateTime(text) : std::nullopt) {
                return made(FormatNumberValue(*serial, format, &kLimit));
            }
            [[fallthrough]];
        case CellValueType::String: return made(text);
        default:  // An error shows nothing, and an inline string is read as its element ends.
            return shared(nullptr);
    }
}

StringItem WorksheetParser::ReadCellValue(std::u16string_view text,
                                          const CellAttributes& attributes) {
    return ReadValueText(
        text, attributes,
        [this](std::u16string_view made) {
            StringStore& strings = workbook_.strings;
            return document_.PacksCells() ? strings.MakeShortLived(made)
                                          : strings.MakeStringItemFromText(made);
        },
        [](const StringItem* shared) { return shared != nullptr ? *shared : StringItem(); });
}

bool WorksheetParser::ShowsValue(std::u16string_view text, const CellAttributes& attributes) const {
    return ReadValueText(
        text, attributes,
        [this](std::u16string_view made) {
            workbook_.strings.CountText(made.size());
            return StringStore::ShownLength(made) != 0;
        },
        [](const StringItem* shared) { return shared != nullptr && !shared->empty(); });
}

void WorksheetParser::ReadMergeCell(const DOM::Element& merge) {
    if (const auto range = ParseAttribute(merge, AttributeId::ref, ParseCellRange)) {
        const std::uint32_t number = merges_.FindOrAdd(*range);
        if (number > mergeCounts_.size()) {
            mergeCounts_.push_back(1);
        } else {
            ++mergeCounts_[number - 1];
        }
    }
}

// Only links that leave the workbook are kept, on the first cell of their range.
void WorksheetParser::ReadHyperlink(const DOM::Element& link) {
    const auto ends =
        StringTokenizer(u":").Tokenize(link.FindAttribute(AttributeId::ref).value_or(u""));
    const Relationship* const relationship = std::exchange(startedLink_, nullptr);
    if (!ends.empty() && relationship != nullptr && relationship->mode == TargetMode::External &&
        !relationship->target.empty()) {
        // Of two links on one cell, the later one holds.
        const A1Reference cell = ParseCellReference(ends.front());
        const std::uint32_t number = linkedCells_.FindOrAdd(cell);
        if (number > linkTargets_.size()) {
            linkTargets_.push_back(relationship->target);
        } else {
            linkTargets_[number - 1] = relationship->target;
        }
    }
}

}  // namespace TextFilters::Import::Parsers
