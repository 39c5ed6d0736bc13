#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "text/a1_reference.h"

namespace TextFilters::Import::Parsers {

// The ranges of a sheet's shared-formula masters, and the cells that ask for the first master whose
// range holds them. Ranges may overlap. Only the masters added before a cell asks can hold it, so
// its answer is known as it asks: Find gives it at once where cells ask down the rows, as a sheet's
// cells come, or where the masters are few. A cell that asks from a row above one asked before,
// with many masters, asks with Ask instead, and such questions are answered together, once the
// sheet's cells are read.
//
// Find sweeps down the rows as the cells ask, over a tree of the columns of a table: a master joins
// it once the sweep reaches its first row, at the few nodes that together cover its columns, and
// leaves a node when a cell that looks there finds that the sweep has passed its last row. A cell
// looks at the nodes from its column's leaf up to the root, and takes the earliest master that it
// sees. A cell beyond the columns of a table looks at the few masters that reach so far. A cell
// that asks in the column of the cell before, with no master joined since, has that cell's answer
// while its master's rows hold it, which is the common case of a column of followers.
//
// Answer sweeps down the rows in the same way. A master joins when the sweep reaches its first row,
// and waits in a tree over the columns of the cells that asked: at the few nodes that together
// cover its columns, each of which keeps its masters first one first. A cell looks at the nodes
// from its column's leaf up to the root, where a master whose last row the sweep has passed is of
// no more use to anyone, and takes the earliest master it sees. So the work grows with the masters
// and the questions times the logarithms of their numbers, and a master that holds no asking cell's
// column costs nothing.
class MasterRanges {
public:
    // Counted from 0 in the order added.
    using Master = std::uint32_t;

    // Gives the range the next master's number. A range whose first cell lies after its last holds
    // no cell.
    Master Add(const A1Range& range);

    const A1Range& RangeOf(Master master) const { return masters_[master]; }

    // Which of the masters added so far is the first to hold the cell, where that can be told at
    // once; `known` is false where the cell lies in a row above one that Find answered and there
    // are more than a few masters, and must Ask.
    struct Found {
        bool known = false;
        std::optional<Master> master;
    };
    Found Find(std::int64_t column, std::int64_t row);

    // Asks which of the masters added so far is the first to hold the cell.
    void Ask(std::int64_t column, std::int64_t row);

    // The answers to the questions, in the order asked; the questions are then forgotten.
    std::vector<std::optional<Master>> Answer();

private:
    struct Question {
        std::int64_t column;
        std::int64_t row;
        Master mastersBefore;
    };

    // The columns of Find's tree; a master's columns beyond them are held by `beyond_`.
    static constexpr std::int64_t kColumns = std::int64_t{1} << 16;
    // As many masters as a cell in a row above the sweep asks in turn.
    static constexpr std::size_t kFewMasters = 64;

    void Place(Master master);
    void Join(Master master);

    std::vector<A1Range> masters_;
    std::vector<Question> questions_;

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
};

}  // namespace TextFilters::Import::Parsers
