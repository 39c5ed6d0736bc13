#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "import/model/imported_document.h"

namespace TextFilters::Import {

struct GridCell {
    const Cell* cell;               // an empty one where the sheet has none
    const BorrowedText* hyperlink;  // may be null
    std::uint16_t mergeFlags;
    // Those of the cell after its item, where the cell has any; stale otherwise.
    std::span<const StringItem> laterTexts;

    // A covered cell has no paragraph of its own.
    bool IsCovered() const { return (mergeFlags & (kMergedFromLeft | kMergedFromAbove)) != 0; }

    // Calls `visit` with each item of the cell's text.
    template <class Visit>
    void ForEachItem(Visit visit) const {
        visit(cell->item);
        if (!cell->hasLaterTexts) return;
        for (const StringItem& item : laterTexts) visit(item);
    }
};

struct Row {
    std::vector<GridCell> cells;
    std::uint16_t height = CellInfo::kAutomaticHeight;
};

// The merge flags of one row after another, in time that does not grow with the overlap of the
// ranges: each flag covers rectangles, and a sweep counts those that lie over each column.
class MergeFlagSweep {
public:
    MergeFlagSweep(std::span<const A1Range> ranges, std::size_t columnCount);

    // To be called for every row in turn.
    std::span<const std::uint16_t> ApplyMergedCellFlags(std::size_t row);

private:
    static constexpr std::array kFlags = {kMergedFromLeft, kMergedFromAbove, kMergedToRight};

    // From this row on, `change` more rectangles of a flag lie over these columns.
    struct Edge {
        std::int32_t row;
        std::int32_t firstColumn;
        std::int32_t endColumn;
        std::uint8_t flagIndex;
        std::int8_t change;
    };

    std::vector<Edge> edges_;  // the next one last
    std::vector<std::array<std::int32_t, kFlags.size()>>
        steps_;  // of the counts, from column to column
    std::vector<std::uint16_t> flags_;
};

// The rows of a finished document, from the top, each with a cell for every column.
class RowReader {
public:
    explicit RowReader(const ImportedDocument& document);

    // The next rows, in the storage of `rows` again. The cells of the rows read before are gone.
    void ReadRows(std::span<Row> rows);

private:
    void ReadNext(Row& row);
    void PlaceEmptyCells(Row& row);
    std::uint16_t NextHeight();

    const ImportedDocument& document_;
    std::size_t row_ = 0;
    MergeFlagSweep merges_;
    CellStore::Reader cells_;
    Arena memory_;  // of the cells of the rows read last
    decltype(document_.hyperlinks_)::const_iterator hyperlink_;
    NumberList::Reader emptyRows_;
    NumberList::Reader heights_;
};

}  // namespace TextFilters::Import
