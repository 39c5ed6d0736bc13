#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace TextFilters::Import {

// A list that the file names by index, in which equal neighbours are held once, as a run of their
// count: a file can repeat an item millions of times in a few bytes. While no run is longer than
// one item, an index finds its item directly; once one is, a search over the starts of the runs
// finds it. The starts are of the type `Start`: an item at an index past what it holds is only
// counted, as indexes are read as 32-bit numbers.
template <class Item, class Start = std::uint32_t>
class RunList {
public:
    using value_type = Item;

    void push_back(const Item& item) { Add(item, 1); }

    // `count` more items equal to `item`.
    void Add(const Item& item, std::uint64_t count) {
        if (count == 0) return;
        if (size_ < kMostHeld) {
            if (!items_.empty() && items_.back() == item) {
                if (starts_.empty()) MakeStarts();
            } else {
                if (!starts_.empty()) starts_.push_back(static_cast<Start>(size_));
                items_.push_back(item);
                if (count > 1 && starts_.empty()) MakeStarts();
            }
        }
        size_ += count;
    }

    // Adds those of `other` after its own, in their order.
    void Append(const RunList& other) {
        other.ForEachRun([this](const Item& item, std::uint64_t count) { Add(item, count); });
    }

    // Calls `visit` with the item and the length of each run, in their order.
    template <class Visit>
    void ForEachRun(Visit visit) const {
        for (std::size_t run = 0; run < items_.size(); ++run) {
            visit(items_[run], RunEnd(run) - RunStart(run));
        }
    }

    std::size_t size() const { return static_cast<std::size_t>(size_); }
    bool empty() const { return size_ == 0; }
    const Item& front() const { return items_.front(); }

    // The index lies within the list, and below the most that a start holds.
    const Item& operator[](std::size_t index) const {
        if (starts_.empty()) [[likely]]
            return items_[index];
        return items_[FindRun(index)];
    }

    // The item at the index, and the index where its run starts.
    std::pair<const Item*, std::uint64_t> FindWithStart(std::uint64_t index) const {
        if (starts_.empty()) return {&items_[static_cast<std::size_t>(index)], index};
        const std::size_t run = FindRun(index);
        return {&items_[run], starts_[run]};
    }

    void clear() {
        items_.clear();
        starts_.clear();
        size_ = 0;
    }

private:
    static constexpr std::uint64_t kMostHeld = std::numeric_limits<Start>::max();

    // Until now every run was one item long.
    void MakeStarts() {
        starts_.resize(items_.size());
        for (std::size_t run = 0; run < starts_.size(); ++run) {
            starts_[run] = static_cast<Start>(run);
        }
    }

    std::size_t FindRun(std::uint64_t index) const {
        if (index >= kMostHeld) return items_.size() - 1;
        const auto after = std::ranges::upper_bound(starts_, static_cast<Start>(index));
        return static_cast<std::size_t>(after - starts_.begin()) - 1;
    }

    std::uint64_t RunStart(std::size_t run) const { return starts_.empty() ? run : starts_[run]; }
    std::uint64_t RunEnd(std::size_t run) const {
        return run + 1 < items_.size() ? RunStart(run + 1) : size_;
    }

    std::vector<Item> items_;    // one for each run
    std::vector<Start> starts_;  // of the runs; empty while each is one item long
    std::uint64_t size_ = 0;
};

// The numbers from 1 of the items of a list in a table of its distinct ones, which are numbered in
// the order of their first use: while no item repeats one before it, each number is its index and
// one, and none is held.
class NumberList {
public:
    void push_back(std::uint32_t number) { Add(number, 1); }

    void Add(std::uint32_t number, std::uint64_t count) {
        if (count == 0) return;
        if (!held_) {
            if (count == 1 && number == counted_ + 1) {
                ++counted_;
                return;
            }
            held_ = true;
            for (std::uint64_t i = 1; i <= counted_; ++i) {
                numbers_.push_back(static_cast<std::uint32_t>(i));
            }
        }
        numbers_.Add(number, count);
    }

    template <class Visit>
    void ForEachRun(Visit visit) const {
        if (held_) return numbers_.ForEachRun(visit);
        for (std::uint64_t i = 1; i <= counted_; ++i) visit(static_cast<std::uint32_t>(i), 1);
    }

    std::size_t size() const {
        return held_ ? numbers_.size() : static_cast<std::size_t>(counted_);
    }
    bool empty() const { return size() == 0; }

    // The index lies within the list, and below 2^32.
    std::uint32_t operator[](std::size_t index) const {
        return held_ ? numbers_[index] : static_cast<std::uint32_t>(index + 1);
    }

private:
    bool held_ = false;
    std::uint64_t counted_ = 0;  // while none is held
    RunList<std::uint32_t> numbers_;
};

}  // namespace TextFilters::Import
