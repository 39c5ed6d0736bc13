#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace TextFilters::Import {

// A list of records that, once they are many, are held in pages of a fixed size: as it grows, a
// long list never stands in memory once and a half, as a vector's does while it moves, and it has
// room for at most a page more. A short one is one page that grows as a vector does.
template <class Record, std::size_t kPageShift = 12>
class PagedList {
public:
    static constexpr std::size_t kPage = std::size_t{1} << kPageShift;

    std::size_t size() const { return size_; }

    Record& operator[](std::size_t at) { return pages_[at >> kPageShift][at & (kPage - 1)]; }
    const Record& operator[](std::size_t at) const {
        return pages_[at >> kPageShift][at & (kPage - 1)];
    }
    Record& back() { return (*this)[size_ - 1]; }

    void push_back(const Record& record) {
        if (pages_.empty() || pages_.back().size() == kPage) {
            pages_.emplace_back();
            if (pages_.size() > 1) pages_.back().reserve(kPage);
        }
        pages_.back().push_back(record);
        ++size_;
    }

    void pop_back() { Truncate(size_ - 1); }

    // Keeps the first `size` records, where there are more.
    void Truncate(std::size_t size) {
        if (size >= size_) return;
        const std::size_t pages = std::max<std::size_t>((size + kPage - 1) >> kPageShift, 1);
        pages_.resize(pages);
        pages_.back().resize(size - ((pages - 1) << kPageShift));
        size_ = size;
    }

    // Frees them all.
    void Clear() {
        pages_ = {};
        size_ = 0;
    }

private:
    std::vector<std::vector<Record>> pages_;  // all full but the last
    std::size_t size_ = 0;
};

}  // namespace TextFilters::Import
