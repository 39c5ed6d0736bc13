// Cells and ranges as a worksheet names them: capital letters for the column, then the row from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TextFilters {

// Counted from 0; -1 where the text leaves that part out.
struct A1Reference {
    std::int32_t column = -1;
    std::int32_t row = -1;

    bool IsComplete() const { return column >= 0 && row >= 0; }
    bool operator==(const A1Reference&) const = default;
};

struct A1Range {
    A1Reference first;
    A1Reference last;

    bool IsComplete() const { return first.IsComplete() && last.IsComplete(); }
    bool Contains(const A1Reference& cell) const {
        return first.column <= cell.column && cell.column <= last.column && first.row <= cell.row &&
               cell.row <= last.row;
    }
    bool operator==(const A1Range&) const = default;
};

struct A1ReferenceHash {
    std::size_t operator()(const A1Reference& cell) const {
        return static_cast<std::size_t>(
            (std::uint64_t{static_cast<std::uint32_t>(cell.column)} << 32 |
             static_cast<std::uint32_t>(cell.row)) *
            0x9E3779B97F4A7C15);
    }
};

struct A1RangeHash {
    std::size_t operator()(const A1Range& range) const {
        const auto word = [](const A1Reference& cell) {
            return std::uint64_t{static_cast<std::uint32_t>(cell.column)} << 32 |
                   static_cast<std::uint32_t>(cell.row);
        };
        return static_cast<std::size_t>(word(range.first) * 0x9E3779B97F4A7C15 ^ word(range.last));
    }
};

// Both parts are -1 for a text that is no reference, or whose column or row exceeds 32 bits.
A1Reference ParseCellReference(std::u16string_view text);

// One reference, or two with a colon between them; each needs at least its column.
std::optional<A1Range> ParseCellRange(std::u16string_view text);

// 0 is A, 25 is Z, 26 is AA.
std::u16string ColumnNumberToLetters(std::uint32_t column);

}  // namespace TextFilters
