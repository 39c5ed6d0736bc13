#include "import/model/external_books.h"

#include <utility>

namespace TextFilters::Import {

std::size_t ExternalBooks::AddPart(HeldOnceList<BookName> books) {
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
ExcelFormulas::FoundBook ExternalBooks::Find(std::int64_t number) const {
    if (number < 1 || std::cmp_greater(number, books_)) return {};
    const auto index = static_cast<std::uint64_t>(number - 1);
    const auto [part, start] = partOfBook_.FindWithStart(index);
    const HeldOnceList<BookName>& books = parts_[part - 1];
    const BookName& name = books[(index - start) % books.size()];
    if (name.packed == nullptr) return &name.plain;
    return name.packed.get();
}

}  // namespace TextFilters::Import
