#include "import/model/external_books.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace TextFilters::Import {

std::size_t ExternalBooks::AddPart(std::vector<std::u16string> books) {
    parts_.push_back(std::move(books));
    return parts_.size() - 1;
}

void ExternalBooks::AddLink(std::size_t part) {
    const std::size_t count = parts_[part].size();
    if (count == 0) return;
    links_.push_back({size_, part});
    size_ += count;
}

const std::u16string* ExternalBooks::Find(std::int64_t number) const {
    if (number < 1 || std::cmp_greater(number, size_)) return nullptr;
    const auto index = static_cast<std::uint64_t>(number - 1);
    // The last link that begins at or before the index holds it, as the links leave no gaps.
    const Link& link = *std::prev(std::ranges::upper_bound(links_, index, {}, &Link::firstIndex));
    return &parts_[link.part][index - link.firstIndex];
}

}  // namespace TextFilters::Import
