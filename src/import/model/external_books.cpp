#include "import/model/external_books.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace TextFilters::Import {

std::size_t ExternalBooks::AddPart(HeldOnceList<std::u16string> books) {
    parts_.push_back(std::move(books));
    return parts_.size() - 1;
}

void ExternalBooks::AddLinks(std::size_t part, std::uint64_t count) {
    const std::size_t books = parts_[part].size();
    if (books == 0) return;
    if (!links_.empty() && links_.back().part == part) {
        links_.back().count += count;
    } else {
        links_.push_back({size_, part, count});
    }
    size_ += count * books;
}

const std::u16string* ExternalBooks::Find(std::int64_t number) const {
    if (number < 1 || std::cmp_greater(number, size_)) return nullptr;
    const auto index = static_cast<std::uint64_t>(number - 1);
    // The last links that begin at or before the index hold it, as the links leave no gaps.
    const Links& links =
        *std::prev(std::ranges::upper_bound(links_, index, {}, &Links::firstIndex));
    const HeldOnceList<std::u16string>& books = parts_[links.part];
    return &books[(index - links.firstIndex) % books.size()];
}

}  // namespace TextFilters::Import
