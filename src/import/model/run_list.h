#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace TextFilters::Import {

// A list in which equal neighbours are held once, as a run of their count: a file can repeat an
// item millions of times in a few bytes. While no run is longer than one item, an index finds its
// item directly; once one is, a search over the starts of the runs finds it. The starts are of the
// type `Start`: an item at an index past what it holds is only counted, as indexes are read as
// 32-bit numbers.
template <class Item, class Start = std::uint32_t>
class RunList {
public:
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

    std::size_t size() const { return static_cast<std::size_t>(size_); }
    bool empty() const { return size_ == 0; }

    // The item at the index, which lies within the list, and the index where its run starts.
    std::pair<const Item*, std::uint64_t> FindWithStart(std::uint64_t index) const {
        if (starts_.empty()) return {&items_[static_cast<std::size_t>(index)], index};
        const std::size_t run = FindRun(index);
        return {&items_[run], starts_[run]};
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

    std::vector<Item> items_;    // one for each run
    std::vector<Start> starts_;  // of the runs; empty while each is one item long
    std::uint64_t size_ = 0;
};

// The numbers from 1 of the items of a list in a table of its distinct ones, which are numbered in
// the order of their first use: while no item repeats one before it, each number is its index and
// one, and none is held.
//
// Once one is held, the list is a row of blocks, each of which repeats a pattern of up to 64 runs
// of a number, so that numbers by turns, runs of a few lengths by turns and long runs cost a block
// rather than a number each. The newest block lays its pattern out until a number comes that
// starts it again, and then follows it until the numbers leave it. A block whose runs are each one
// number long holds just the numbers.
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
            for (std::uint64_t i = 1; i <= counted_; ++i) Hold(static_cast<std::uint32_t>(i), 1);
        }
        Hold(number, count);
    }

    // Calls `visit` with the numbers in their order, each with how often it comes there.
    template <class Visit>
    void ForEachRun(Visit visit) const {
        if (!held_) {
            for (std::uint64_t i = 1; i <= counted_; ++i) visit(static_cast<std::uint32_t>(i), 1);
            return;
        }
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const Block& block = blocks_[i];
            std::uint64_t left =
                (i + 1 < blocks_.size() ? blocks_[i + 1].first : size_) - block.first;
            for (std::uint32_t run = 0; left != 0; run = run + 1 == block.runs ? 0 : run + 1) {
                const std::uint64_t length = std::min(RunLength(block, run), left);
                visit(NumberOfRun(block, run), length);
                left -= length;
            }
        }
    }

    std::size_t size() const { return static_cast<std::size_t>(held_ ? size_ : counted_); }
    bool empty() const { return size() == 0; }

    // The index lies within the list.
    std::uint32_t operator[](std::size_t index) const {
        if (!held_) return static_cast<std::uint32_t>(index + 1);
        // While no block repeats and no run is longer than one, the numbers are in their order.
        if (units_.size() == size_) [[likely]]
            return units_[index];
        const Block& block =
            *std::prev(std::ranges::upper_bound(blocks_, std::uint64_t{index}, {}, &Block::first));
        const std::uint64_t offset = (index - block.first) % block.cycle;
        if (block.unit) return units_[block.pattern + offset];
        const auto runs = std::span(runs_).subspan(block.pattern, block.runs);
        return std::ranges::upper_bound(runs, offset, {}, &Run::end)->number;
    }

private:
    static constexpr std::uint32_t kLongestPattern = 64;

    struct Block {
        std::uint64_t first;    // the index of its first number
        std::uint64_t cycle;    // the numbers of its pattern
        std::uint32_t pattern;  // where it starts: in units_ for a block of units, else in runs_
        std::uint16_t runs;     // of its pattern
        bool unit;              // Each run is one number long.
    };
    struct Run {
        std::uint32_t number;
        std::uint64_t end;  // within the pattern
    };

    std::uint32_t NumberOfRun(const Block& block, std::uint32_t run) const {
        return block.unit ? units_[block.pattern + run] : runs_[block.pattern + run].number;
    }
    std::uint64_t RunLength(const Block& block, std::uint32_t run) const {
        if (block.unit) return 1;
        const Run* const runs = runs_.data() + block.pattern;
        return runs[run].end - (run != 0 ? runs[run - 1].end : 0);
    }

    void Hold(std::uint32_t number, std::uint64_t count) {
        if (!blocks_.empty()) {
            Block& block = blocks_.back();
            if (!follows_) {
                if (NumberOfRun(block, block.runs - 1U) == number) {
                    GrowLastRun(block, count);
                    return;
                }
                follows_ = block.runs >= 2 && NumberOfRun(block, 0) == number;
                place_ = {0, 0};
                if (!follows_ && block.runs < kLongestPattern) {
                    AddRun(block, number, count);
                    return;
                }
            }
            if (follows_ && Follow(block, number, count)) return;
        }
        follows_ = false;
        blocks_.push_back({size_, count, 0, 1, count == 1});
        if (count == 1) {
            blocks_.back().pattern = static_cast<std::uint32_t>(units_.size());
            units_.push_back(number);
        } else {
            blocks_.back().pattern = static_cast<std::uint32_t>(runs_.size());
            runs_.push_back({number, count});
        }
        size_ += count;
    }

    // Of the newest block, while it lays its pattern out.
    void GrowLastRun(Block& block, std::uint64_t count) {
        MakeRuns(block);
        runs_.back().end += count;
        block.cycle += count;
        size_ += count;
    }
    void AddRun(Block& block, std::uint32_t number, std::uint64_t count) {
        if (count != 1) MakeRuns(block);
        if (block.unit) {
            units_.push_back(number);
        } else {
            runs_.push_back({number, block.cycle + count});
        }
        ++block.runs;
        block.cycle += count;
        size_ += count;
    }
    // A block of units that is laid out and the newest, whose numbers are the last of units_.
    void MakeRuns(Block& block) {
        if (!block.unit) return;
        const std::uint32_t pattern = block.pattern;
        block.pattern = static_cast<std::uint32_t>(runs_.size());
        for (std::uint32_t run = 0; run < block.runs; ++run) {
            runs_.push_back({units_[pattern + run], std::uint64_t{run} + 1});
        }
        units_.resize(pattern);
        block.unit = false;
    }

    // Follows the pattern of the newest block from where it stands; false where the numbers leave
    // it, and `count` is then what is left of them. A pattern's neighbouring runs differ, and so do
    // its last and its first, so a number whose run is longer than the pattern's leaves it.
    bool Follow(const Block& block, std::uint32_t number, std::uint64_t& count) {
        if (NumberOfRun(block, place_.run) != number) return false;
        const std::uint64_t left = RunLength(block, place_.run) - place_.offset;
        if (count < left) {
            place_.offset += count;
            size_ += count;
            return true;
        }
        size_ += left;
        count -= left;
        place_ = {place_.run + 1 == block.runs ? 0 : place_.run + 1, 0};
        return count == 0;
    }

    bool held_ = false;
    std::uint64_t counted_ = 0;  // while none is held
    std::vector<Block> blocks_;
    std::vector<std::uint32_t> units_;  // the patterns of the blocks of units, in their order
    std::vector<Run> runs_;             // those of the other blocks
    std::uint64_t size_ = 0;
    // Where the newest block stands in its pattern, once it follows it.
    bool follows_ = false;
    struct {
        std::uint32_t run = 0;
        std::uint64_t offset = 0;
    } place_;
};

}  // namespace TextFilters::Import
