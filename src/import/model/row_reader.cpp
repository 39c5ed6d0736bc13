/*
 * Builds full rows, from the top down, out of a document that stores its kept cells, empty cells,
 * merged ranges, hyperlinks and heights apart. The sources are read by cursors that only move
 * forward, so no row can be skipped or read twice. In each row the merge flags give the width, and
 * empty cells, kept cells and hyperlinks are then laid over blank ones.
 */
#include "import/model/row_reader.h"

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <utility>

namespace TextFilters::Import {
namespace {

constexpr Cell kEmptyCell;

// The cells of a merged range that carry the flag; there may be none.
A1Range AreaOfFlag(A1Range range, CellMergeFlags flag) {
    // Of columns 1 to 3, the flag from the left covers 2 to 3 and the one to the right 1 to 2. A
    // range one column wide leaves both areas empty, its first column past its last.
    if (flag == kMergedFromLeft) ++range.first.column;
    if (flag == kMergedFromAbove) ++range.first.row;
    if (flag == kMergedToRight) --range.last.column;
    return range;
}

}  // namespace

// One step more than there are columns, since an area may end at columnCount itself.
MergeFlagSweep::MergeFlagSweep(std::span<const A1Range> ranges, std::size_t columnCount)
    : steps_(columnCount + 1), flags_(columnCount) {
    const auto width = static_cast<std::int32_t>(columnCount);
    for (const A1Range& range : ranges) {
        for (std::size_t i = 0; i < kFlags.size(); ++i) {
            const auto [first, last] = AreaOfFlag(range, kFlags[i]);
            // Trimming may have cut the range short, and nothing lies right of the last column.
            const std::int32_t end =
                std::min(last.column + 1, kFlags[i] == kMergedToRight ? width - 1 : width);
            if (first.column >= end || first.row > last.row) continue;
            edges_.push_back({first.row, first.column, end, static_cast<std::uint8_t>(i), +1});
            // Rows 1 to 3 give +1 at row 1 and -1 at row 4.
            edges_.push_back({last.row + 1, first.column, end, static_cast<std::uint8_t>(i), -1});
        }
    }
    // The topmost edge comes last, where pop_back takes it. Edges of one row need no order, as all
    // are applied before the counts are summed.
    std::ranges::sort(edges_, std::greater(), &Edge::row);
}

std::span<const std::uint16_t> MergeFlagSweep::ApplyMergedCellFlags(std::size_t row) {
    // Only an equal row matches: the edges of a skipped row would stay at the back and block all
    // later ones.
    const auto atEdge = [&] { return !edges_.empty() && std::cmp_equal(edges_.back().row, row); };
    if (!atEdge()) return flags_;
    for (; atEdge(); edges_.pop_back()) {
        const Edge& edge = edges_.back();
        // An area over columns 1 to 3 adds 1 at step 1 and takes it off at step 4, so the running
        // sums are 0, 1, 1, 1, 0. The steps are kept from row to row.
        steps_[static_cast<std::size_t>(edge.firstColumn)][edge.flagIndex] += edge.change;
        steps_[static_cast<std::size_t>(edge.endColumn)][edge.flagIndex] -= edge.change;
    }
    std::array<std::int32_t, kFlags.size()> counts{};
    for (std::size_t column = 0; column < flags_.size(); ++column) {
        flags_[column] = 0;
        for (std::size_t i = 0; i < kFlags.size(); ++i) {
            counts[i] += steps_[column][i];
            // Ranges may overlap, so a flag lasts until the last area over the column ends.
            if (counts[i] > 0) flags_[column] |= kFlags[i];
        }
    }
    return flags_;
}

RowReader::RowReader(const ImportedDocument& document)
    : document_(document),
      merges_(document.mergedRanges_.records(), document.columnCount()),
      cells_(document.cells_),
      hyperlink_(document.hyperlinks_.begin()),
      emptyRows_(document.emptyRows_),
      heights_(document.rowHeights_) {}

void RowReader::ReadRows(std::span<Row> rows) {
    // Once for all the rows, not for each, since they hold pointers to cells kept here.
    memory_.Clear();
    for (Row& row : rows) ReadNext(row);
}

void RowReader::ReadNext(Row& row) {
    const std::span<const std::uint16_t> flags = merges_.ApplyMergedCellFlags(row_);
    row.cells.resize(flags.size());
    // The later texts of a cell that has none are not read.
    for (std::size_t i = 0; i < flags.size(); ++i) {
        GridCell& grid = row.cells[i];
        grid.cell = &kEmptyCell;
        grid.hyperlink = nullptr;
        grid.mergeFlags = flags[i];
    }

    // Comes before the kept cells, so that a kept cell wins where both name a column.
    PlaceEmptyCells(row);
    cells_.ReadRow(static_cast<std::uint32_t>(row_), memory_,
                   [&](const Cell& cell, std::span<const StringItem> laterTexts) {
                       if (cell.column >= flags.size()) return;
                       GridCell& grid = row.cells[cell.column];
                       grid.cell = &cell;
                       if (cell.hasLaterTexts) grid.laterTexts = laterTexts;
                   });
    for (; hyperlink_ != document_.hyperlinks_.end() && hyperlink_->first.first == row_;
         ++hyperlink_) {
        const auto& [place, target] = *hyperlink_;
        // A link beyond the last column is passed over, yet the iterator still moves on, or it
        // would hold up the links of later rows.
        if (place.second < flags.size()) row.cells[place.second].hyperlink = &target;
    }
    row.height = NextHeight();
    ++row_;
}

// The runs of the row's layout have other places than its kept cells.
void RowReader::PlaceEmptyCells(Row& row) {
    if (row_ >= document_.emptyRows_.size()) return;
    // Taken once for every row, even one without a layout, to keep the reader in step with row_.
    const std::uint32_t number = emptyRows_.Next();
    if (number == 0) return;
    const ImportedDocument::EmptyRowLayout& layout = document_.emptyLayouts_[number - 1];
    for (std::uint32_t i = 0; i < layout.runs; ++i) {
        const RepeatingRun& columns = document_.emptyRuns_[layout.firstRun + i];
        // A run may reach past the last column.
        const std::size_t last = std::min<std::size_t>(row.cells.size(), columns.end());
        for (std::size_t column = columns.first; column < last; ++column) {
            row.cells[column].cell =
                &document_.emptyKinds_[columns.At(document_.emptyPatterns_, column)];
        }
    }
}

std::uint16_t RowReader::NextHeight() {
    if (row_ < document_.rowHeights_.size()) {
        const auto height = static_cast<std::uint16_t>(heights_.Next());
        if (height != CellInfo::kAutomaticHeight) return height;
    }
    const bool hasDefault = static_cast<std::int16_t>(document_.defaultRowHeight) > 0;
    return hasDefault ? document_.defaultRowHeight : CellInfo::kAutomaticHeight;
}

}  // namespace TextFilters::Import
