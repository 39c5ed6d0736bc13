#include "import/model/external_books.h"

#include <utility>

namespace TextFilters::Import {

std::size_t ExternalBooks::AddPart(HeldOnceList<std::u16string> books) {
    parts_.push_back(std::move(books));
    return parts_.size() - 1;
}

void ExternalBooks::AddLinks(std::size_t part, std::uint64_t count) {
    const std::uint64_t books = count * parts_[part].size();
    partOfBook_.Add(static_cast<std::uint32_t>(part + 1), books);
    books_ += books;
}

// Each count added is a multiple of its part's books, and runs start where counts start, so a book
// lies a multiple of its part's books after where its run starts.
const std::u16string* ExternalBooks::Find(std::int64_t number) const {
    if (number < 1 || std::cmp_greater(number, books_)) return nullptr;
    const auto index = static_cast<std::uint64_t>(number - 1);
    const auto [part, start] = partOfBook_.FindWithStart(index);
    const HeldOnceList<std::u16string>& books = parts_[part - 1];
    return &books[(index - start) % books.size()];
}

}  // namespace TextFilters::Import
