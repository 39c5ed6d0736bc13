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

    Record& operator[](std::size_t at) {
        return at < kPage ? first_[at] : more_[(at >> kPageShift) - 1][at & (kPage - 1)];
    }
    const Record& operator[](std::size_t at) const {
        return at < kPage ? first_[at] : more_[(at >> kPageShift) - 1][at & (kPage - 1)];
    }
    Record& back() { return (*this)[size_ - 1]; }

    void push_back(const Record& record) {
        if (size_ < kPage) {
            first_.push_back(record);
        } else {
            if ((size_ & (kPage - 1)) == 0) more_.emplace_back().reserve(kPage);
            more_.back().push_back(record);
        }
        ++size_;
    }

    void pop_back() { Truncate(size_ - 1); }

    // Keeps the first `size` records, where there are more.
    void Truncate(std::size_t size) {
        if (size >= size_) return;
        if (size <= kPage) {
            more_.clear();
            first_.resize(size);
        } else {
            const std::size_t pages = (size - 1) >> kPageShift;  // beyond the first
            more_.resize(pages);
            more_.back().resize(size - (pages << kPageShift));
        }
        size_ = size;
    }

    // Keeps the room of the first page, as a vector keeps its room, and frees the others.
    void Clear() {
        first_.clear();
        more_.clear();
        size_ = 0;
    }

private:
    std::vector<Record> first_;              // up to a page, grown as a vector grows
    std::vector<std::vector<Record>> more_;  // each a page, all full but the last
    std::size_t size_ = 0;
};

}  // namespace TextFilters::Import
