#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "import/model/paged_list.h"
#include "text/a1_reference.h"

namespace TextFilters::Import::Parsers {

// The ranges of a sheet's shared-formula masters, and the cells that ask for the first master whose
// range holds them. Ranges may overlap. Only the masters added before a cell asks can hold it, and
// no later one changes that, so each cell is answered as it asks.
//
// Find sweeps down the rows as the cells ask, over a tree of the columns of a table: a master joins
// it once the sweep reaches its first row, at the few nodes that together cover its columns, and
// leaves a node when a cell that looks there finds that the sweep has passed its last row. A cell
// looks at the nodes from its column's leaf up to the root, and takes the earliest master that it
// sees. A cell beyond the columns of a table looks at the few masters that reach so far. A cell
// that asks in the column of the cell before, with no master joined since, has that cell's answer
// while its master's rows hold it, which is the common case of a column of followers.
//
// A cell from a row above one answered before asks each master in turn where they are few, and
// otherwise asks the masters in groups of 1, 2, 4, … masters, earliest group first, each built
// once as a tree of the group's ranges (see RangeGroup). A new master is a group of its own, and
// two groups of one size become one, built again, so that each master is built into a group a
// logarithmic number of times.
class MasterRanges {
public:
    // Counted from 0 in the order added.
    using Master = std::uint32_t;

    // Gives the range the next master's number. A range whose first cell lies after its last holds
    // no cell.
    Master Add(const A1Range& range);

    const A1Range& RangeOf(Master master) const { return masters_[master]; }

    // Which of the masters added so far is the first to hold the cell.
    std::optional<Master> Find(std::int64_t column, std::int64_t row);

private:
    // The masters from `first` on, `count` of them: a tree of their ranges, each node's master the
    // earliest of its subtree, beside the bounds of all the subtree's ranges, with the others of
    // the subtree split in two halves by one of the four ends of their ranges in turn. A node and
    // its subtree lie in `nodes` from `begin` to `end`; its halves follow it. A range that holds no
    // cell is left out.
    struct RangeGroup {
        struct Node {
            Master master;
            std::int32_t firstRow, lastRow, firstColumn, lastColumn;  // of the subtree
        };
        Master first = 0;
        Master count = 0;
        std::vector<Node> nodes;
    };

    // The columns of Find's tree; a master's columns beyond them are held by `beyond_`.
    static constexpr std::int64_t kColumns = std::int64_t{1} << 16;
    // As many masters as a cell in a row above the sweep asks in turn.
    static constexpr std::size_t kFewMasters = 64;

    void Place(Master master);
    void Join(Master master);
    std::optional<Master> FindAbove(std::int64_t column, std::int64_t row);
    void AddGroup(Master first, Master count);
    void Build(RangeGroup& group, std::size_t begin, std::size_t end, int dimension) const;
    std::optional<Master> FindIn(const RangeGroup& group, std::int32_t column,
                                 std::int32_t row) const;

    PagedList<A1Range> masters_;

    // Find's sweep, from the first cell that it answers on.
    bool sweeping_ = false;
    std::int64_t sweepRow_ = 0;
    std::vector<Master> pending_;             // by first row, those that the sweep has not reached
    std::vector<std::vector<Master>> nodes_;  // min-heaps of master numbers
    std::vector<Master> beyond_;              // those that reach beyond the tree's columns
    // The last answer from the tree, while no master has joined since.
    bool lastValid_ = false;
    std::int64_t lastColumn_ = 0;
    std::optional<Master> last_;

    // The groups of the masters, earliest first, from the first cell that asks from a row above;
    // and the last such cell's answer, while no master has been added since.
    bool grouping_ = false;
    std::vector<RangeGroup> groups_;
    bool aboveValid_ = false;
    std::int64_t aboveColumn_ = 0;
    std::int64_t aboveRow_ = 0;
    std::optional<Master> aboveLast_;
};

}  // namespace TextFilters::Import::Parsers
