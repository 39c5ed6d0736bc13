#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "text/a1_reference.h"

namespace TextFilters::Import::Parsers {

// The ranges of a sheet's shared-formula masters, and the cells that ask for the first master whose
// range holds them. Ranges may overlap, and cells may ask in any order; the questions are answered
// together, once the sheet's cells are read.
//
// The answer sweeps down the rows. A master joins when the sweep reaches its first row, and waits
// in a tree over the columns of the cells that asked: at the few nodes that together cover its
// columns, each of which keeps its masters first one first. A cell looks at the nodes from its
// column's leaf up to the root, where a master whose last row the sweep has passed is of no more
// use to anyone, and takes the earliest master it sees. So the work grows with the masters and the
// questions times the logarithms of their numbers, and a master that holds no asking cell's column
// costs nothing.
class MasterRanges {
public:
    // Counted from 0 in the order added.
    using Master = std::uint32_t;

    // Gives the range the next master's number. A range whose first cell lies after its last holds
    // no cell.
    Master Add(const A1Range& range);

    const A1Range& RangeOf(Master master) const { return masters_[master]; }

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

    std::vector<A1Range> masters_;
    std::vector<Question> questions_;
};

}  // namespace TextFilters::Import::Parsers
