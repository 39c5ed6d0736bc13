/*
 * Resolves references against a table frame into ranges of positions counted from 0, and lists the
 * cells that a formula reads by the host's numbers. A place outside the frame's columns, before
 * the table or beyond 32 bits ends in a FormulaError, not in a shortened range.
 */
#include "formulas/tree/cell_reference.h"

#include <algorithm>
#include <utility>

#include "platform/result_codes.h"

namespace TextFilters::ExcelFormulas {
namespace {

// Bounds the sum over all references, which also bounds the list to 64 MiB of 32-bit numbers.
constexpr std::int64_t kMaxInputCells = 1 << 24;

[[noreturn]] void ThrowInvalidReference() {
    throw FormulaError(FormulaServiceCode::InvalidReference);
}

CellPosition Resolve(const CellAddress& address, const TableFrame& frame) {
    const std::optional<CellPosition> position = address.ResolvePosition(frame);
    if (!position) ThrowInvalidReference();
    return *position;
}

CellRange RangeBetween(const CellPosition& a, const CellPosition& b) {
    return {{std::min(a.column, b.column), std::min(a.row, b.row)},
            {std::max(a.column, b.column), std::max(a.row, b.row)}};
}

// From the neighbour of the own cell to the table's edge. An own cell may lie past the last row
// that the host counts, and then has none below it.
CellRange RangeTowards(const CellPosition& own, Axis axis, std::int64_t step, std::int64_t edge) {
    // From row 4, Above gives rows 0 to 3; from row 0 there is no neighbour, and it throws.
    if (step > 0 ? own[axis] >= edge : own[axis] <= edge) ThrowInvalidReference();
    CellPosition neighbour = own;
    CellPosition farthest = own;
    neighbour[axis] += step;
    farthest[axis] = edge;
    return RangeBetween(neighbour, farthest);
}

// Swaps each axis on its own, flags included: B5:C2 becomes B2:C5. An absolute and a relative end
// have no fixed order, so they stay as written and RangeBetween sorts them once resolved.
void OrderEnds(Coordinate& first, Coordinate& second) {
    if (first.absolute() == second.absolute() && first.number() > second.number())
        std::swap(first, second);
}

}  // namespace

CellRange SingleCellRef::GetRange(const TableFrame& frame) const {
    const CellPosition cell = Resolve(address, frame);
    return {cell, cell};
}

RangeCellRef::RangeCellRef(const CellAddress& first, const CellAddress& second)
    : CellReference(ReferenceType::Range), ends{first, second} {
    OrderEnds(ends[0].column, ends[1].column);
    OrderEnds(ends[0].row, ends[1].row);
}

CellRange RangeCellRef::GetRange(const TableFrame& frame) const {
    switch (direction()) {
        case RangeDirection::Above: return RangeTowards(frame.own, Axis::Rows, -1, 0);
        case RangeDirection::Below:
            // With 0 rows the edge would be -1, and the unknown count would be reported as an
            // invalid reference.
            if (frame.rows == 0) throw FormulaError(FormulaServiceCode::RowCountRequired);
            return RangeTowards(frame.own, Axis::Rows, +1, frame.rows - 1);
        case RangeDirection::Left: return RangeTowards(frame.own, Axis::Columns, -1, 0);
        case RangeDirection::Right:
            return RangeTowards(frame.own, Axis::Columns, +1, frame.columns - 1);
        case RangeDirection::None: break;
    }
    return RangeBetween(Resolve(ends[0], frame), Resolve(ends[1], frame));
}

std::vector<std::uint32_t> GetInputCells(Formula& formula, const TableFrame& frame) {
    const auto numberOf = [&](const CellPosition& cell) {
        // The reverse of PositionOfCell: with 4 columns, column 2 of row 1 is 1 * 4 + 2 + 1 = 7.
        return static_cast<std::uint64_t>(cell.row) * static_cast<std::uint64_t>(frame.columns) +
               static_cast<std::uint64_t>(cell.column) + 1;
    };
    std::vector<CellRange> ranges;
    std::int64_t count = 0;
    for (const CellReference* reference : formula.CollectReferences()) {
        if (!reference->IsCalculable()) throw FormulaError(FormulaServiceCode::NotSupported);
        const CellRange& range = ranges.emplace_back(reference->GetRange(frame));
        count += range.CellCount();
        // The last cell has the highest number of its range, so checking it covers the narrowing
        // casts below. Checking after each range stops a huge one, such as Right without a column
        // limit, before room is reserved.
        if (count > kMaxInputCells || numberOf(range.last) > UINT32_MAX) ThrowInvalidReference();
    }

    std::vector<std::uint32_t> cells;
    cells.reserve(static_cast<std::size_t>(count));
    for (const auto& [first, last] : ranges) {
        for (std::int64_t row = first.row; row <= last.row; ++row) {
            for (std::int64_t column = first.column; column <= last.column; ++column) {
                // Cells come row by row in the order of the references, and one that lies in two
                // ranges is listed twice.
                cells.push_back(static_cast<std::uint32_t>(numberOf({column, row})));
            }
        }
    }
    return cells;
}

}  // namespace TextFilters::ExcelFormulas
