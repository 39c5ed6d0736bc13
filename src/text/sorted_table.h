// Constant tables whose rows are names, or have a member `name`, in the order of their code units.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace TextFilters {

template <class Row>
constexpr std::u16string_view NameOf(const Row& row) {
    if constexpr (requires { row.name; }) {
        return row.name;
    } else {
        return row;
    }
}

// For a static_assert beside each table.
template <class Row, std::size_t Count>
constexpr bool IsSortedByName(const Row (&table)[Count]) {
    return std::ranges::adjacent_find(table, std::ranges::greater_equal(), NameOf<Row>) ==
           table + Count;
}

// The position of the row of exactly this name, for a table in which that is its id.
template <class Id, class Row, std::size_t Count>
constexpr std::optional<Id> FindIdByName(const Row (&table)[Count], std::u16string_view name) {
    const auto position = std::ranges::lower_bound(table, name, {}, NameOf<Row>) - table;
    if (position == Count || NameOf(table[position]) != name) return std::nullopt;
    return static_cast<Id>(position);
}

// The row itself, or null.
template <class Row, std::size_t Count>
constexpr const Row* FindByName(const Row (&table)[Count], std::u16string_view name) {
    const auto position = FindIdByName<std::size_t>(table, name);
    return position ? &table[*position] : nullptr;
}

// For defining an enumerator; a name that the table lacks does not compile.
template <class Row, std::size_t Count>
constexpr int PositionOf(const Row (&table)[Count], std::u16string_view name) {
    return FindIdByName<int>(table, name).value();
}

}  // namespace TextFilters
