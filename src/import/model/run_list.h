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

    // Reads the numbers in their order, from the first, without a search.
    class Reader {
    public:
        explicit Reader(const NumberList& list) : list_(list) {}

        // The number at the next index, which lies within the list.
        std::uint32_t Next() {
            if (!list_.held_) return static_cast<std::uint32_t>(++leftInRun_);
            if (leftInRun_ == 0) NextRun();
            --leftInRun_;
            return number_;
        }

    private:
        void NextRun() {
            if (leftInBlock_ == 0) {
                ++block_;
                const std::vector<Block>& blocks = list_.blocks_;
                leftInBlock_ =
                    (block_ + 1 < blocks.size() ? blocks[block_ + 1].first : list_.size_) -
                    blocks[block_].first;
                run_ = 0;
            } else {
                run_ = run_ + 1 == list_.blocks_[block_].runs ? 0 : run_ + 1;
            }
            const Block& block = list_.blocks_[block_];
            leftInRun_ = std::min(list_.RunLength(block, run_), leftInBlock_);
            leftInBlock_ -= leftInRun_;
            number_ = list_.NumberOfRun(block, run_);
        }

        const NumberList& list_;
        std::size_t block_ = SIZE_MAX;  // the one read, before the first at the start
        std::uint32_t run_ = 0;
        std::uint32_t number_ = 0;
        std::uint64_t leftInBlock_ = 0;  // after the run read
        std::uint64_t leftInRun_ = 0;    // of the run read; while none is held, the numbers read
    };

    // The number at the index, which lies within the list, and where its run starts in its block:
    // an index at or before it, from which on each number up to the index is this one. Blocks and
    // their runs start where a count added starts.
    std::pair<std::uint32_t, std::uint64_t> FindWithStart(std::uint64_t index) const {
        if (!held_) return {static_cast<std::uint32_t>(index + 1), index};
        const Block& block =
            *std::prev(std::ranges::upper_bound(blocks_, index, {}, &Block::first));
        const std::uint64_t offset = (index - block.first) % block.cycle;
        if (block.unit) return {units_[block.pattern + offset], index};
        const auto runs = std::span(runs_).subspan(block.pattern, block.runs);
        const auto run = std::ranges::upper_bound(runs, offset, {}, &Run::end);
        const std::uint64_t runStart = run == runs.begin() ? 0 : std::prev(run)->end;
        return {run->number, index - (offset - runStart)};
    }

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
    // it. A pattern's neighbouring runs differ, and so do its last and its first, so a number whose
    // run is longer than the pattern's leaves it. Such a run leaves it from where it starts: what
    // the block took of it goes back into `count`, so that the next block lays out the longer run
    // and every block starts where a count added before it starts.
    bool Follow(const Block& block, std::uint32_t number, std::uint64_t& count) {
        if (NumberOfRun(block, place_.run) != number) {
            const std::uint32_t before = (place_.run == 0 ? block.runs : place_.run) - 1U;
            if (place_.offset == 0 && NumberOfRun(block, before) == number) {
                GiveBack(RunLength(block, before), count);
            }
            return false;
        }
        const std::uint64_t left = RunLength(block, place_.run) - place_.offset;
        if (count > left) {
            GiveBack(place_.offset, count);
            return false;
        }
        place_.offset += count;
        size_ += count;
        if (count == left) place_ = {place_.run + 1 == block.runs ? 0 : place_.run + 1, 0};
        return true;
    }
    void GiveBack(std::uint64_t taken, std::uint64_t& count) {
        size_ -= taken;
        count += taken;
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
