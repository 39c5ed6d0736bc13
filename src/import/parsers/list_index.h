#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/numbers.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers {

// The entry whose index a text gives; null when the text is no number or lies outside the list.
// A list is a vector, or a list of its own with size() and operator[].
template <class List, class Entry = typename List::value_type>
const Entry* FindIndexed(const List& list, std::u16string_view indexText) {
    const std::int32_t index = TryParseInt(indexText).value_or(-1);
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

template <class List, class Entry = typename List::value_type>
const Entry* FindIndexed(const List& list, const DOM::Element& element, AttributeId id) {
    return FindIndexed(list, element.FindAttribute(id).value_or(u""));
}

}  // namespace TextFilters::Import::Parsers
