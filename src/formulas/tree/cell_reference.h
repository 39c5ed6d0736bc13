#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "formulas/tree/cell_address.h"
#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas {

enum class ReferenceType : std::uint8_t { Single, Range };

struct CellReference : Formula {
    static constexpr NodeKind kKind = NodeKind::CellReference;

    // A reference's type and the direction of a range without ends share its node's detail.
    explicit CellReference(ReferenceType type, RangeDirection direction = RangeDirection::None)
        : Formula(kKind, static_cast<std::uint8_t>(static_cast<unsigned>(direction) << 1U |
                                                   static_cast<unsigned>(type))) {}

    ReferenceType referenceType() const { return static_cast<ReferenceType>(detail & 1U); }

    // Along with all of its cells.
    bool deleted() const { return marked; }
    void SetDeleted(bool isDeleted) { marked = isDeleted; }

    // The addresses as written: one, two, or none for a direction.
    std::span<CellAddress> Ends();

    // That of a direction does not resolve.
    const CellAddress& FirstEnd() const;

    // The cells covered, top left to bottom right. Throws FormulaError when they are not cells of
    // the table, or depend on a row count that the frame lacks.
    CellRange GetRange(const TableFrame& frame) const;

    bool IsSingle() const { return referenceType() == ReferenceType::Single; }

    // The cells of other sheets and workbooks are out of reach.
    bool IsCalculable() const { return qualifier.empty(); }

    // For one evaluation: the host's texts of the cells, row by row, and the length of a row, which
    // is no more than a table's count of columns.
    struct Binding {
        std::span<const std::u16string_view> texts;
        std::uint32_t columns = 1;
    };

    std::span<const std::u16string_view> BoundTexts() const {
        return binding != nullptr ? binding->texts : std::span<const std::u16string_view>();
    }
    std::uint32_t BoundColumns() const { return binding != nullptr ? binding->columns : 1; }

    std::unique_ptr<Binding> binding;  // apart, as most trees are never evaluated
    OptionalQualifier qualifier;
};

static_assert(sizeof(CellReference) == 32);

struct SingleCellRef final : CellReference {
    explicit SingleCellRef(const CellAddress& cell)
        : CellReference(ReferenceType::Single), address(cell) {}

    std::span<CellAddress> Ends() { return {&address, 1}; }
    const CellAddress& FirstEnd() const { return address; }
    CellRange GetRange(const TableFrame& frame) const;

    CellAddress address;
};

static_assert(sizeof(SingleCellRef) == 48);

struct RangeCellRef final : CellReference {
    // B3:A1 is held as A1:B3. An axis with one absolute and one relative end stays as written.
    RangeCellRef(const CellAddress& first, const CellAddress& second);
    explicit RangeCellRef(RangeDirection side) : CellReference(ReferenceType::Range, side) {}

    RangeDirection direction() const { return static_cast<RangeDirection>(detail >> 1U); }

    std::span<CellAddress> Ends() { return {ends, direction() == RangeDirection::None ? 2u : 0u}; }
    const CellAddress& FirstEnd() const { return ends[0]; }
    CellRange GetRange(const TableFrame& frame) const;

    CellAddress ends[2];
};

static_assert(sizeof(RangeCellRef) == 64);

// Null for a single cell.
inline const RangeCellRef* AsRange(const CellReference& reference) {
    return reference.IsSingle() ? nullptr : static_cast<const RangeCellRef*>(&reference);
}

inline std::span<CellAddress> CellReference::Ends() {
    if (IsSingle()) return static_cast<SingleCellRef*>(this)->Ends();
    return static_cast<RangeCellRef*>(this)->Ends();
}

inline const CellAddress& CellReference::FirstEnd() const {
    if (IsSingle()) return static_cast<const SingleCellRef*>(this)->FirstEnd();
    return static_cast<const RangeCellRef*>(this)->FirstEnd();
}

inline CellRange CellReference::GetRange(const TableFrame& frame) const {
    if (IsSingle()) return static_cast<const SingleCellRef*>(this)->GetRange(frame);
    return static_cast<const RangeCellRef*>(this)->GetRange(frame);
}

// The host's numbers of the cells that a formula reads: reference by reference, ranges row by row,
// repeats kept. Throws FormulaError.
std::vector<std::uint32_t> GetInputCells(Formula& formula, const TableFrame& frame);

}  // namespace TextFilters::ExcelFormulas
