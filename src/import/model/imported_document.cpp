#include "import/model/imported_document.h"

#include <algorithm>
#include <utility>

namespace TextFilters::Import {

void ImportedDocument::StartRow(const RowProperties& properties) {
    const std::size_t firstNewRow = rowCount_;
    rowCount_ = RowsOnStart(rowCount_, properties.number);
    nextColumn_ = 0;
    if (properties.customHeight) {
        rowHeights_.push_back({firstNewRow, rowCount_, *properties.customHeight});
    }
}

Cell& ImportedDocument::NextCell(const A1Reference& reference, const CellFormat* format,
                                 CellValueType type) {
    MoveTo(reference, rowCount_, nextColumn_);
    JoinEmptyCells();
    Cell& cell = lastCellJoined_ ? cells_.back() = Cell() : cells_.emplace_back();
    lastCellJoined_ = false;
    cell.row = static_cast<std::uint32_t>(rowCount_ - 1);
    cell.column = static_cast<std::uint32_t>(nextColumn_++);
    cell.format = format;
    cell.type = type;
    columnCount_ = std::max(columnCount_, nextColumn_);
    return cell;
}

void ImportedDocument::AddEmptyCells(const A1Reference& first, const CellFormat* format,
                                     CellValueType type, std::uint64_t count) {
    for (std::uint64_t left = count; left != 0;) {
        Cell& cell = NextCell(left == count ? first : A1Reference(), format, type);
        const std::uint64_t more = std::min<std::uint64_t>(left, Cell::kMostColumns) - 1;
        cell.columns = static_cast<std::uint16_t>(cell.columns + more);
        nextColumn_ += more;
        left -= more + 1;
    }
    columnCount_ = std::max(columnCount_, nextColumn_);
}

void ImportedDocument::JoinEmptyCells() {
    if (lastCellJoined_ || cells_.empty()) return;
    Cell& last = cells_.back();
    if (!last.IsEmpty() || cells_.size() < 2) return;  // as nearly every cell is
    Cell& before = cells_[cells_.size() - 2];
    if (!before.IsEmpty() || last.row != before.row ||
        std::size_t{before.column} + before.columns != last.column ||
        last.format != before.format || last.type != before.type) {
        return;
    }
    // The newest cell takes what the one before has no room for, and keeps its place if any is
    // left.
    const std::uint32_t moved =
        std::min<std::uint32_t>(last.columns, Cell::kMostColumns - std::uint32_t{before.columns});
    before.columns = static_cast<std::uint16_t>(before.columns + moved);
    last.columns = static_cast<std::uint16_t>(last.columns - moved);
    last.column += moved;
    lastCellJoined_ = last.columns == 0;
}

void ImportedDocument::AppendCellText(const StringItem& item) {
    Cell& cell = cells_.back();
    if (cell.item.empty()) {
        cell.item = item;
    } else {
        laterTexts_[&cell].push_back(item);
        cell.hasLaterText = true;
    }
}

std::uint32_t ImportedDocument::AddFormula(std::u16string_view text) {
    formulas_.emplace_back(text);
    return static_cast<std::uint32_t>(formulas_.size());
}

void ImportedDocument::AddMergedRange(const A1Range& range, std::uint64_t count) {
    const bool ordered = range.Contains(range.first);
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

void ImportedDocument::SetHyperlink(const A1Reference& cell, std::u16string_view borrowedTarget) {
    if (Contains(cell)) hyperlinks_[{PlaceOf(cell.row), PlaceOf(cell.column)}] = borrowedTarget;
}

void ImportedDocument::ExtendTo(std::size_t row, std::size_t column) {
    extendedRows_ = std::max(extendedRows_, row + 1);
    extendedColumns_ = std::max(extendedColumns_, column + 1);
}

void ImportedDocument::Finish() {
    JoinEmptyCells();
    if (std::exchange(lastCellJoined_, false)) cells_.pop_back();
    rowCount_ = columnCount_ = 0;
    for (const Cell& cell : cells_) {
        if (cell.item.empty() && cell.formula == 0) continue;
        rowCount_ = std::size_t{cell.row} + 1;
        columnCount_ = std::max(columnCount_, std::size_t{cell.column} + 1);
    }
    rowCount_ = std::max(rowCount_, extendedRows_);
    columnCount_ = std::max(columnCount_, extendedColumns_);
    for (const A1Range& range : mergedRanges_.records()) {
        rowCount_ = std::max(rowCount_, PlaceOf(range.last.row) + 1);
    }
    if (columnCount_ == 0) rowCount_ = 0;  // Rows without cells are no table.
}

std::uint64_t ImportedDocument::CoveredCellLimit() const {
    const std::uint64_t all = rowCount_ * columnCount_;
    std::uint64_t covered = 0;
    for (std::size_t i = 0; i < mergedRanges_.size(); ++i) {
        const auto& [first, last] = mergedRanges_.records()[i];
        const std::uint64_t area =
            (PlaceOf(last.row - first.row) + 1) * (PlaceOf(last.column - first.column) + 1);
        // As many times as it was merged, each time no further than all.
        const std::uint64_t count = mergeCounts_[i];
        covered = area - 1 > (all - covered) / count ? all : covered + (area - 1) * count;
    }
    return covered;
}

bool ImportedDocument::Contains(const A1Reference& cell) const {
    return cell.IsComplete() && PlaceOf(cell.row) < rowCount_ &&
           PlaceOf(cell.column) < columnCount_;
}

}  // namespace TextFilters::Import
