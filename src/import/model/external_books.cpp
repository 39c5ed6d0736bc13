#include "import/model/external_books.h"

#include <utility>

namespace TextFilters::Import {

std::size_t ExternalBooks::AddPart(HeldOnceList<std::u16string> books) {
    parts_.push_back(std::move(books));
    return parts_.size() - 1;
}

void ExternalBooks::AddLinks(std::size_t part, std::uint64_t count) {
    partOfBook_.Add(static_cast<std::uint32_t>(part), count * parts_[part].size());
}

const std::u16string* ExternalBooks::Find(std::int64_t number) const {
    if (number < 1 || std::cmp_greater(number, partOfBook_.size())) return nullptr;
    const auto [part, start] = partOfBook_.FindWithStart(static_cast<std::uint64_t>(number - 1));
    const HeldOnceList<std::u16string>& books = parts_[*part];
    return &books[(static_cast<std::uint64_t>(number - 1) - start) % books.size()];
}

}  // namespace TextFilters::Import
