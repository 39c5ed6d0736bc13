/*
 * Takes a sheet in reading order and keeps it compactly. A cell opened by NextCell stays open
 * while its reader fills it, and the next cell, row or Finish closes it: a cell with something in
 * it goes to the cell store, an empty one into a run of columns. When the row ends, its runs
 * become a numbered layout, or are dropped in favour of an equal one from an earlier row. Finish
 * must come after all cells, since it closes what is still open and cuts the grid to its content.
 */
#include "import/model/imported_document.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "text/packed_text.h"

namespace TextFilters::Import {
namespace {

// The block shows an empty cell as a value or not, and aligns it by its type where its format
// leaves that to the cell: booleans centred, numbers and dates to the right, the others to the
// left.
CellValueType EmptyCellType(CellValueType type) {
    // Types that look alike in an empty cell fold into one, so that a date cell and a number cell
    // with the same format share a kind.
    switch (type) {
        case CellValueType::Boolean:
        case CellValueType::Number:
        case CellValueType::String: return type;
        case CellValueType::Date: return CellValueType::Number;
        default: return CellValueType::NotSet;
    }
}

// The sum depends on the order of the parts. The shift brings high bits down, which the
// multiplication alone would only carry up; overflow wraps, as unsigned numbers do.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t part) {
    return (hash ^ hash >> 29) * 0x100000001B3 + part;
}

}  // namespace

std::size_t HashedString::size() const { return packed != nullptr ? packed->size() : text.size(); }

bool SameLongText(const HashedString& a, const HashedString& b) {
    if (a.packed == b.packed) return true;
    if (a.size() != b.size()) return false;
    PiecePacker packer;
    // The two pointers differ by now, so where one is null the other is not and can be followed.
    if (a.packed == nullptr) return b.packed->Equals(a.text, packer);
    if (b.packed == nullptr) return a.packed->Equals(b.text, packer);
    return a.packed->Equals(*b.packed, packer);
}

EmptyCellLook EmptyCellLook::Of(const CellFormat* format, CellValueType type) {
    EmptyCellLook look;
    look.type = EmptyCellType(type);
    if (format == nullptr) return look;
    look.layout = format->layout;
    // A font that the format does not apply is left out, so that formats which differ only in it
    // give one look.
    look.font = format->applyFont ? format->font : kNoFont;
    look.leftIndent = format->leftIndent;
    if (format->applyAlignment) look.alignment = format->horizontalAlignment;
    // Points into the format, which must therefore outlive the look.
    if (format->hostNumberFormat) look.numberFormat = &*format->hostNumberFormat;
    look.layout.rowHeight = 0;  // That of the row is shown.
    return look;
}

std::uint64_t RecordIdentity<EmptyCellLook>::Hash(const EmptyCellLook& look) {
    std::uint64_t hash = RecordIdentity<CellInfo>::Hash(look.layout);
    hash = Mix(hash, look.font);
    hash = Mix(hash, look.leftIndent);
    hash = Mix(hash, static_cast<std::uint64_t>(look.alignment));
    hash = Mix(hash, static_cast<std::uint64_t>(look.type));
    // The 1 tells a number format whose hash is 0 from none at all.
    return Mix(hash, look.numberFormat != nullptr ? look.numberFormat->hash + 1 : 0);
}

bool RecordIdentity<EmptyCellLook>::Same(const EmptyCellLook& a, const EmptyCellLook& b) {
    // Two missing formats are the same and a missing one differs from a present one. Two present
    // ones are compared by text, as equal texts of different formats lie at different addresses.
    const bool sameNumberFormat =
        a.numberFormat == nullptr || b.numberFormat == nullptr
            ? a.numberFormat == b.numberFormat
            : RecordIdentity<HashedString>::Same(*a.numberFormat, *b.numberFormat);
    // Compares the fields that Hash mixes in. A field that only Hash used would give equal looks
    // different hashes, and the table would hold them twice.
    return RecordIdentity<CellInfo>::Same(a.layout, b.layout) && a.font == b.font &&
           a.leftIndent == b.leftIndent && a.alignment == b.alignment && a.type == b.type &&
           sameNumberFormat;
}

void ImportedDocument::StartRow(const RowProperties& properties) {
    // The open cell may prove empty and add a last run to its row, so it is closed before the
    // row's runs are.
    EndCell();
    EndRowOfRuns();
    const std::size_t firstNewRow = rowCount_;
    // After 3 rows, number 7 makes 7 rows, while 0 or 2 makes 4.
    rowCount_ = RowsOnStart(rowCount_, properties.number);
    nextColumn_ = 0;
    if (!properties.customHeight) return;
    // Fills up the rows since the last own height. With 2 heights held, 5 rows so far and number
    // 8, it adds 3 automatic heights, then 3 of the new one for the rows skipped and this one.
    rowHeights_.Add(CellInfo::kAutomaticHeight, firstNewRow - rowHeights_.size());
    rowHeights_.Add(*properties.customHeight, rowCount_ - firstNewRow);
}

// The caller fills the returned cell afterwards; what it holds is judged in EndCell, so the
// reference must not be used once another call has closed the cell.
Cell& ImportedDocument::NextCell(const A1Reference& reference, const CellFormat* format,
                                 CellValueType type) {
    EndCell();
    MoveTo(reference, rowCount_, nextColumn_);
    Cell& cell = cells_.Open();
    openCell_ = &cell;
    // Needs a row: without StartRow or a complete reference before it, the count would be 0 and
    // the subtraction would wrap.
    cell.row = static_cast<std::uint32_t>(rowCount_ - 1);
    cell.column = static_cast<std::uint32_t>(nextColumn_++);
    cell.format = format;
    cell.type = type;
    columnCount_ = std::max(columnCount_, nextColumn_);
    return cell;
}

void ImportedDocument::AddEmptyCells(const A1Reference& first, const CellFormat* format,
                                     CellValueType type, std::uint64_t count) {
    EndCell();
    MoveTo(first, rowCount_, nextColumn_);
    // One lookup of the kind and one run serve all the cells, however large the count.
    AddEmptyRun(rowCount_ - 1, nextColumn_, count, KindOf(format, type));
    nextColumn_ += count;
    columnCount_ = std::max(columnCount_, nextColumn_);
}

void ImportedDocument::EndCell() {
    if (openCell_ == nullptr) return;
    // Clearing the pointer first makes a second call do nothing, as when EndRow is followed by
    // StartRow.
    const Cell& cell = *std::exchange(openCell_, nullptr);
    if (cell.IsEmpty()) {
        // Reads the cell before Drop takes it out of the store.
        AddEmptyRun(cell.row, cell.column, 1, KindOf(cell.format, cell.type));
        cells_.Drop();
        return;
    }
    if (!cell.item.empty() || cell.formula != 0) {
        // Rows only move on, so the newest is the furthest; columns start again with each row and
        // need the maximum.
        contentRows_ = std::size_t{cell.row} + 1;
        contentColumns_ = std::max(contentColumns_, std::size_t{cell.column} + 1);
    }
    cells_.Keep(laterTexts_);
    if (!laterTexts_.empty()) laterTexts_.clear();
}

std::uint32_t ImportedDocument::KindOf(const CellFormat* format, CellValueType type) {
    // Looks up the format's address and the type first, so that the look is built and hashed just
    // once for each pair.
    const std::uint32_t number =
        formatsAndTypes_.FindOrAdd({format, static_cast<std::uint64_t>(type)});
    // Numbers count from 1 in order of adding, so one beyond the vector's size is new. If formats
    // F and G look alike, their pairs get numbers 1 and 2, but both lead to look 1 and kind 0.
    if (number > kindsOfFormats_.size()) {
        const std::uint32_t look = emptyLooks_.FindOrAdd(EmptyCellLook::Of(format, type));
        if (look > emptyKinds_.size()) {
            Cell& kind = emptyKinds_.emplace_back();
            kind.format = format;
            kind.type = type;
        }
        kindsOfFormats_.push_back(look - 1);
    }
    return kindsOfFormats_[number - 1];
}

// The columns of a part lie below 2^32, as its positions do.
void ImportedDocument::AddEmptyRun(std::size_t row, std::size_t column, std::uint64_t count,
                                   std::uint32_t kind) {
    if (count == 0) return;
    // A cell's reference may take it to a later row within the row's element.
    if (emptyRuns_.size() > rowRunsStart_ && rowOfRuns_ != row) EndRowOfRuns();
    rowOfRuns_ = static_cast<std::uint32_t>(row);
    // Only a run of the current row may be extended; those before rowRunsStart_ belong to finished
    // layouts that several rows may share.
    if (emptyRuns_.size() > rowRunsStart_) {
        RepeatingRun& run = emptyRuns_.back();
        if (run.end() == column && run.Extend(emptyPatterns_, kind, count)) return;
    }
    const auto first = static_cast<std::uint32_t>(column);
    // Keeps the run's end within 32 bits: from column 10, ~first allows 4294967285 cells, which
    // end at 4294967295.
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, ~first));
    // The run starts with a pattern of one value, whose index is the size before the value is
    // pushed.
    emptyRuns_.push_back({first, length, static_cast<std::uint32_t>(emptyPatterns_.size()), 1});
    emptyPatterns_.push_back(kind);
}

std::uint64_t ImportedDocument::HashOfRowRuns() const {
    std::uint64_t hash = 0;
    for (std::size_t i = rowRunsStart_; i < emptyRuns_.size(); ++i) {
        const RepeatingRun& run = emptyRuns_[i];
        // The index of the values is left out: it differs from row to row even where the runs are
        // equal.
        hash = Mix(Mix(Mix(hash, run.first), run.length), run.period);
        for (std::uint32_t value = 0; value < run.period; ++value) {
            hash = Mix(hash, emptyPatterns_[run.values + value]);
        }
    }
    return hash;
}

bool ImportedDocument::HasRowRuns(const EmptyRowLayout& layout) const {
    if (layout.runs != emptyRuns_.size() - rowRunsStart_) return false;
    for (std::uint32_t i = 0; i < layout.runs; ++i) {
        const RepeatingRun& before = emptyRuns_[layout.firstRun + i];
        const RepeatingRun& now = emptyRuns_[rowRunsStart_ + i];
        if (before.first != now.first || !before.SameValues(now, emptyPatterns_)) return false;
    }
    return true;
}

void ImportedDocument::GrowLayoutSlots() {
    emptyLayoutSlots_.assign(std::max<std::size_t>(2 * emptyLayoutSlots_.size(), 32), 0);
    const std::size_t mask = emptyLayoutSlots_.size() - 1;
    for (std::uint32_t number = 1; number <= emptyLayouts_.size(); ++number) {
        // Must start at the same slot as the search in EndRowOfRuns. The layouts are known to
        // differ, so the first free slot will do without comparing.
        std::size_t i = emptyLayouts_[number - 1].hash * 0x9E3779B97F4A7C15 >> 32;
        while (emptyLayoutSlots_[i & mask] != 0) ++i;
        emptyLayoutSlots_[i & mask] = number;
    }
}

void ImportedDocument::EndRowOfRuns() {
    const std::size_t count = emptyRuns_.size() - rowRunsStart_;
    if (count == 0) return;
    // Keeps at least half of the slots free, so that the search below ends at a free one. It also
    // makes the first 32 slots, without which the mask would be wrong.
    if (2 * emptyLayouts_.size() >= emptyLayoutSlots_.size()) GrowLayoutSlots();
    const std::uint64_t hash = HashOfRowRuns();
    const std::size_t mask = emptyLayoutSlots_.size() - 1;
    std::uint32_t number = 0;
    for (std::size_t i = hash * 0x9E3779B97F4A7C15 >> 32;; ++i) {
        std::uint32_t& slot = emptyLayoutSlots_[i & mask];
        if (slot == 0) {
            emptyLayouts_.push_back({static_cast<std::uint32_t>(rowRunsStart_),
                                     static_cast<std::uint32_t>(count), hash});
            number = slot = static_cast<std::uint32_t>(emptyLayouts_.size());
            // The new layout keeps its runs where they lie; the next row starts behind them.
            rowRunsStart_ = emptyRuns_.size();
            break;
        }
        const EmptyRowLayout& layout = emptyLayouts_[slot - 1];
        // Different rows can share a hash, so the runs themselves decide.
        if (layout.hash == hash && HasRowRuns(layout)) {
            number = slot;
            // The patterns go first, because the row's first run, removed next, tells where they
            // begin.
            emptyPatterns_.resize(emptyRuns_[rowRunsStart_].values);
            emptyRuns_.resize(rowRunsStart_);
            break;
        }
    }
    assert(rowOfRuns_ >= emptyRows_.size());  // Rows only move on.
    // Rows without empty cells get 0: with 4 rows held and runs in row 7, three zeros come before
    // its number.
    emptyRows_.Add(0, rowOfRuns_ - emptyRows_.size());
    emptyRows_.Add(number, 1);
}

// An empty item shows nothing, however many there are.
void ImportedDocument::AppendCellText(const StringItem& item) {
    if (item.empty()) return;
    // Needs an open cell, so this may be called only between NextCell and whatever closes the
    // cell.
    Cell& cell = *openCell_;
    if (cell.item.empty()) {
        cell.item = item;
    } else {
        laterTexts_.push_back(item);
    }
}

std::uint32_t ImportedDocument::AddFormula(const FormulaText& formula) {
    formulas_.push_back(formula);
    // The size after adding is the number, so numbers start at 1 and 0 in a cell means no formula.
    return static_cast<std::uint32_t>(formulas_.size());
}

std::uint32_t ImportedDocument::AddFormula(const FormulaSource& source, std::uint64_t hash) {
    // The empty text is the mark by which SourceOf knows to look for a source.
    const std::uint32_t number = AddFormula(FormulaText{{}, hash});
    // Numbers rise with each formula, which keeps this list sorted for the binary search in
    // FindSource.
    sourcesOfFormulas_.emplace_back(source).formula = number;
    return number;
}

const FormulaSource* ImportedDocument::FindSource(std::uint32_t number) const {
    const auto found =
        std::ranges::lower_bound(sourcesOfFormulas_, number, {}, &FormulaSource::formula);
    // The search may stop at a later formula's source: with sources for 2 and 5, number 3 finds
    // that of 5, and the result is null.
    return found != sourcesOfFormulas_.end() && found->formula == number ? &*found : nullptr;
}

std::uint32_t ImportedDocument::AddPlacedFormula(const StringItem& source) {
    placedSources_.push_back(source);
    // The first gets 2^31 and index 0, far above the numbers of formulas_, so that IsPlaced can
    // tell the two sorts apart.
    return kFirstPlaced + static_cast<std::uint32_t>(placedSources_.size() - 1);
}

ChunkedText ImportedDocument::ConvertAgain(const FormulaSource& source,
                                           const ExternalBooks& books) const {
    return ConvertSource(source.text, source.own, books);
}

ChunkedText ImportedDocument::ConvertPlaced(const Cell& cell, const ExternalBooks& books) const {
    assert(IsPlaced(cell.formula));
    // The position is that of the asking cell, not a stored one, so one source gives each cell its
    // own relative references.
    return ConvertSource(placedSources_[cell.formula - kFirstPlaced], {cell.column, cell.row},
                         books);
}

ChunkedText ImportedDocument::ConvertSource(const StringItem& source,
                                            const ExcelFormulas::CellPosition& own,
                                            const ExternalBooks& books) const {
    const ExcelFormulas::SourceText text(formulaSources_.Text(source));
    return ExcelFormulas::ConvertForImport(
        text, own, [&books](std::int64_t number) { return books.Find(number); }, nullptr);
}

void ImportedDocument::AddMergedRange(const A1Range& range, std::uint64_t count) {
    // A range whose last cell lies before its first does not contain its first.
    const bool ordered = range.Contains(range.first);
    // A single cell covers nothing and is dropped. The grid must already reach the range, so
    // merges are to be added after the rows they span.
    if (!ordered || range.first == range.last || !Contains(range.first) || !Contains(range.last)) {
        return;
    }
    const std::uint32_t number = mergedRanges_.FindOrAdd(range);
    if (number > mergeCounts_.size()) {
        mergeCounts_.push_back(count);
    } else {
        mergeCounts_[number - 1] += count;
    }
}

void ImportedDocument::SetHyperlink(const A1Reference& cell, BorrowedText borrowedTarget) {
    // A later link to the same cell replaces the earlier one.
    if (Contains(cell)) hyperlinks_[{PlaceOf(cell.row), PlaceOf(cell.column)}] = borrowedTarget;
}

void ImportedDocument::ExtendTo(std::size_t row, std::size_t column) {
    // Kept apart from rowCount_, so that the places of the cells still to come do not move.
    extendedRows_ = std::max(extendedRows_, row + 1);
    extendedColumns_ = std::max(extendedColumns_, column + 1);
}

void ImportedDocument::Finish() {
    EndCell();
    EndRowOfRuns();
    // Drops the rows that only empty cells reached, before the lines below extend the grid again.
    rowCount_ = contentRows_;
    columnCount_ = contentColumns_;
    rowCount_ = std::max(rowCount_, extendedRows_);
    columnCount_ = std::max(columnCount_, extendedColumns_);
    for (const A1Range& range : mergedRanges_.records()) {
        // With content in 3 rows, a merge whose last row is 5, counted from 0, makes 6 rows. Its
        // columns add nothing.
        rowCount_ = std::max(rowCount_, PlaceOf(range.last.row) + 1);
    }
    if (columnCount_ == 0) rowCount_ = 0;  // Rows without cells are no table.
}

// An upper bound, since cells where merges overlap are counted for each of them.
std::uint64_t ImportedDocument::CoveredCellLimit() const {
    const std::uint64_t all = rowCount_ * columnCount_;
    std::uint64_t covered = 0;
    for (std::size_t i = 0; i < mergedRanges_.size(); ++i) {
        const auto& [first, last] = mergedRanges_.records()[i];
        const std::uint64_t area =
            (PlaceOf(last.row - first.row) + 1) * (PlaceOf(last.column - first.column) + 1);
        // As many times as it was merged, each time no further than all.
        const std::uint64_t count = mergeCounts_[i];
        // A merge leaves one cell uncovered, hence area - 1. Dividing the room left avoids an
        // overflowing product, and needs a count of at least 1. With 100 cells, 90 covered and an
        // area of 6, merging twice gives 90 + 10 = 100; three times, 5 > 10 / 3 gives all.
        covered = area - 1 > (all - covered) / count ? all : covered + (area - 1) * count;
    }
    return covered;
}

bool ImportedDocument::Contains(const A1Reference& cell) const {
    // Coordinates before the first count as 0, just as MoveTo places them.
    return cell.IsComplete() && PlaceOf(cell.row) < rowCount_ &&
           PlaceOf(cell.column) < columnCount_;
}

}  // namespace TextFilters::Import
