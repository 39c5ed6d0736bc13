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

// The row of exactly this name, or null.
template <class Row, std::size_t Count>
constexpr const Row* FindByName(const Row (&table)[Count], std::u16string_view name) {
    const Row* row = std::ranges::lower_bound(table, name, {}, NameOf<Row>);
    return row != table + Count && NameOf(*row) == name ? row : nullptr;
}

// The same for a table in which the position of a row is its id.
template <class Id, class Row, std::size_t Count>
constexpr std::optional<Id> FindIdByName(const Row (&table)[Count], std::u16string_view name) {
    const Row* row = FindByName(table, name);
    if (row == nullptr) return std::nullopt;
    return static_cast<Id>(row - table);
}

// For defining an enumerator; a name that the table lacks does not compile.
template <class Row, std::size_t Count>
constexpr int PositionOf(const Row (&table)[Count], std::u16string_view name) {
    return FindIdByName<int>(table, name).value();
}

}  // namespace TextFilters
