// The sheet model. To its readers the sheet is a rectangular grid from A1 on, but it holds only the
// cells that the worksheet mentions; RowReader fills in the others.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "import/model/column_widths.h"
#include "import/model/record_table.h"
#include "import/model/workbook.h"
#include "text/a1_reference.h"
#include "text/arena.h"

namespace TextFilters::Import {

struct PageSetup {
    struct Size {
        std::uint32_t width;
        std::uint32_t height;
    };

    // The paper as the page lies on it.
    Size OrientedSize() const {
        return orientation == Orientation::Landscape ? Size{paper.height, paper.width} : paper;
    }

    Size paper{11906, 16838};  // A4
    Orientation orientation = Orientation::Portrait;
    std::uint16_t margins[kSideCount] = {1134, 1134, 1134, 1134};
};

struct RowProperties {
    std::int32_t number = 0;                    // from 1; 0 when not given
    std::optional<std::uint16_t> customHeight;  // twips
};

// The row or column that a coordinate of a reference or a row number gives a cell: itself, and 0
// for one before the first.
inline std::size_t PlaceOf(std::int32_t coordinate) {
    return static_cast<std::size_t>(std::max(coordinate, 0));
}

struct Cell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    const CellFormat* format = nullptr;
    StringItem item;
    std::uint32_t formula = 0;  // a number from AddFormula; 0 for none
    CellValueType type = CellValueType::NotSet;
    bool hasLaterText : 1 = false;  // from a second value, which no schema allows
    // A follower that waits for the end of the cells to learn its master's formula. Until then
    // `formula` is the one that it had before, which stays if the master's is dropped.
    bool waitsForMaster : 1 = false;
    // An empty cell may stand for this many alike, from its own on. Small, to keep a cell in the
    // room that it had without it: a longer run takes more cells.
    std::uint16_t columns = 1;
    // The columns of the widest table that the block can hold, and so the most that a cell can
    // stand for.
    static constexpr std::uint32_t kMostColumns = UINT16_MAX;

    // As opposed to a text, a boolean or an error.
    bool IsValue() const {
        return type == CellValueType::Date || type == CellValueType::Number ||
               type == CellValueType::String;
    }

    // Without text or formula; its format and type still show. A waiting follower is kept apart.
    bool IsEmpty() const {
        return item.empty() && formula == 0 && !hasLaterText && !waitsForMaster;
    }
};

class ImportedDocument {
public:
    explicit ImportedDocument(const Fonts& fonts) : columnWidths(fonts) {}

    // Positions only ever move on: a number or a reference that lies behind takes the next place.
    // The rows that a row skips get its height too.
    void StartRow(const RowProperties& properties);
    Cell& NextCell(const A1Reference& reference, const CellFormat* format, CellValueType type);
    // How StartRow and NextCell move the count of rows and the next column, for a reader that
    // places cells ahead of the document.
    static std::size_t RowsOnStart(std::size_t rows, std::int32_t number) {
        return std::max(rows + 1, PlaceOf(number));
    }
    static void MoveTo(const A1Reference& reference, std::size_t& rows, std::size_t& nextColumn) {
        if (!reference.IsComplete()) return;
        nextColumn = std::max(nextColumn, PlaceOf(reference.column));
        rows = std::max(rows, PlaceOf(reference.row) + 1);
    }

    // As `count` calls of NextCell, the later ones without a reference, whose cells are to stay
    // empty. At least one.
    void AddEmptyCells(const A1Reference& first, const CellFormat* format, CellValueType type,
                       std::uint64_t count);

    // To the newest cell.
    void AppendCellText(const StringItem& item);

    // The text is borrowed.
    std::uint32_t AddFormula(std::u16string_view text);

    // These two ignore what does not lie wholly inside the grid as it is at that time. A range
    // merged `count` times is held once.
    void AddMergedRange(const A1Range& range, std::uint64_t count = 1);
    void SetHyperlink(const A1Reference& cell, std::u16string_view borrowedTarget);

    // As a cell with content at this row and column would, for a cell that the document does not
    // keep: one beyond the columns of any table, where content only makes the sheet too wide.
    void ExtendTo(std::size_t row, std::size_t column);
    // Whether content lies beyond the columns of any table, so that the sheet can only fail.
    bool IsTooWide() const { return extendedColumns_ > Cell::kMostColumns; }

    // Trims the rows and columns at the end that have no content; a merge keeps its rows.
    void Finish();

    std::size_t rowCount() const { return rowCount_; }
    std::size_t columnCount() const { return columnCount_; }

    // At most this many cells are covered by a merge.
    std::uint64_t CoveredCellLimit() const;

    // Calls `visit` with each item of the cell's text.
    template <class Visit>
    void ForEachItem(const Cell& cell, Visit visit) const {
        visit(cell.item);
        if (!cell.hasLaterText) return;
        for (const StringItem& item : laterTexts_.at(&cell)) visit(item);
    }

    const HashedString& GetFormula(const Cell& cell) const { return formulas_[cell.formula - 1]; }

    PageSetup page;
    ColumnWidths columnWidths;
    std::uint16_t defaultRowHeight = CellInfo::kAutomaticHeight;

private:
    friend class RowReader;

    struct RowHeights {
        std::size_t firstRow;
        std::size_t endRow;
        std::uint16_t height;
    };

    bool Contains(const A1Reference& cell) const;

    // An empty cell that follows one alike becomes columns more of it, as far as a cell can stand
    // for, and its place is taken by the next cell.
    void JoinEmptyCells();

    // While the sheet is read, the current row is the last one. A part has fewer than 2^30 elements
    // and a reference is below 2^31, so positions fit 32 bits.
    std::size_t rowCount_ = 0;
    std::size_t columnCount_ = 0;
    // The rows and columns that content beyond the cells reaches.
    std::size_t extendedRows_ = 0;
    std::size_t extendedColumns_ = 0;
    std::size_t nextColumn_ = 0;

    Arena cellMemory_;
    std::pmr::deque<Cell> cells_{&cellMemory_};  // in reading order
    bool lastCellJoined_ = false;  // The last cell joined the one before, so its place is free.
    std::map<const Cell*, std::vector<StringItem>> laterTexts_;
    std::deque<HashedString> formulas_;
    std::vector<RowHeights> rowHeights_;
    RecordTable<A1Range> mergedRanges_;
    std::vector<std::uint64_t> mergeCounts_;  // how often each was merged
    std::map<std::pair<std::size_t, std::size_t>, std::u16string_view>
        hyperlinks_;  // by row, column
};

}  // namespace TextFilters::Import
