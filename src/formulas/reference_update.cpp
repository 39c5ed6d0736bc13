#include "formulas/reference_update.h"

#include <algorithm>

#include "formulas/tree/cell_reference.h"

namespace TextFilters::ExcelFormulas {
namespace {

// An edit of the table along one axis. Each end of a reference follows its own cell: an absolute
// end moves as that cell does, a relative one by the difference to the move of the formula's cell.
class TableEdit {
public:
    TableEdit(Axis axis, const CellRange& band, const CellPosition& own)
        : axis_(axis),
          start_(band.first[axis]),
          end_(band.last[axis]),
          count_(band.Extent(axis)),
          own_(own),
          ownDistance_(own[axis] > end_ ? count_ : 0) {}

    bool IsSound() const { return count_ > 0 && !Covers(own_[axis_]); }

    void Insert(CellReference& reference) const {
        const std::span<CellAddress> ends = reference.Ends();
        const auto isAbsolute = [this](const CellAddress& end) { return end[axis_].absolute(); };
        if (ends.empty() || !std::ranges::all_of(ends, isAbsolute)) {
            reference.GetRange({own_});  // Throws unless it names cells.
        }
        // The own cell has already moved, and has taken the relative ends along.
        const auto carried = [&](const CellAddress& end) {
            return isAbsolute(end) ? 0 : ownDistance_;
        };
        const auto before = [&](const CellAddress& end) { return Target(end) - carried(end); };
        if (std::ranges::any_of(ends, [&](const CellAddress& end) { return before(end) < 0; })) {
            return;  // It named no cells before the insertion, so there are none to follow.
        }
        for (CellAddress& end : ends) {
            end[axis_].MoveBy((before(end) >= start_ ? count_ : 0) - carried(end));
        }
    }

    void Delete(CellReference& reference) const {
        const CellRange range = reference.GetRange({own_});
        reference.SetDeleted(Covers(range.first[axis_]) && Covers(range.last[axis_]));
        if (reference.deleted()) return;
        for (CellAddress& end : reference.Ends()) {
            const std::int64_t before = Target(end);
            std::int64_t after = before > end_ ? before - count_ : before;
            // An end inside the band retreats to the nearest cell of the range that remains.
            if (Covers(before)) after = before == range.first[axis_] ? start_ : start_ - 1;
            end[axis_].MoveBy(after - before + (end[axis_].absolute() ? 0 : ownDistance_));
        }
    }

private:
    bool Covers(std::int64_t coordinate) const {
        return start_ <= coordinate && coordinate <= end_;
    }

    std::int64_t Target(const CellAddress& end) const {
        return end[axis_].Resolve(own_[axis_]).value_or(-1);
    }

    Axis axis_;
    std::int64_t start_;
    std::int64_t end_;
    std::int64_t count_;
    CellPosition own_;
    std::int64_t ownDistance_;  // how far the edit moves the formula's own cell
};

}  // namespace

FormulaServiceCode UpdateFormulaReferences(Formula& formula, const CellPosition& own,
                                           const CellRange& band, std::uint32_t columns,
                                           ReferenceUpdateMode mode) {
    const bool wholeRows = band.first.column == 0 && band.last.column + 1 == columns;
    const TableEdit edit(wholeRows ? Axis::Rows : Axis::Columns, band, own);
    if ((!wholeRows && band.first.row != 0) || !edit.IsSound()) {
        return FormulaServiceCode::InvalidArgument;
    }
    FormulaServiceCode status = FormulaServiceCode::Ok;
    for (CellReference* reference : formula.CollectReferences()) {
        if (mode == ReferenceUpdateMode::Insert) {
            edit.Insert(*reference);
        } else {
            edit.Delete(*reference);
        }
        if (reference->deleted()) status = FormulaServiceCode::InvalidReference;
    }
    return status;
}

}  // namespace TextFilters::ExcelFormulas
