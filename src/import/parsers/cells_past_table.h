#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "import/model/imported_document.h"
#include "import/model/record_table.h"
#include "import/parsers/cell_formula_reader.h"
#include "text/a1_reference.h"

namespace TextFilters::Import::Parsers {

// What the cells of one row beyond the columns of any table give, gathered as they end. Such a cell
// either shows nothing or makes the sheet too wide, so that the import fails once the sheet's size
// is checked, with a code that depends on how far the cells with content reach. So of the cells
// only that reach is kept, and what they give other cells: the ranges of masters that they add,
// and the questions of their followers without an index (the masters that they leave to an index
// are kept with the row's others). What repeats itself is kept once: a range that the row already
// added can never be the first to hold a cell, and a question asked again from the same place,
// with no range added between, has the same answer.
// A run of side-by-side followers that do not name their cells is one question for each stretch
// of it that no edge of a range divides.
class CellsPastTable {
public:
    void Clear();

    // The place in the document of a cell, as the document places the row's cells.
    struct Place {
        std::size_t row;
        std::size_t column;
    };

    // The cell at this place shows something.
    void AddShown(const Place& place) { shown_ = shown_ ? Farther(*shown_, place) : place; }

    // A master's range, and whether the master's formula shows.
    void AddRange(const A1Range& range, bool shows);

    // A follower without an index in the cell at this place, which asks from the place that the
    // cell's reference names, or else from this one.
    void AddFollower(const A1Reference& written, const Place& place);

    // Gives the formulas and the document what the cells gave, after the row's other cells.
    void Finish(CellFormulaReader& formulas, ImportedDocument& document) const;

private:
    struct Range {
        A1Range range;
        bool shows;
    };
    // Asked from a place that the cells name, by cells that reach as far as `reach`.
    struct Follower {
        A1Reference asked;
        Place reach;
    };
    // Asked by the cells of one row from `first` to `last`, each from its own place.
    struct FollowerRun {
        std::size_t row;
        std::size_t first;
        std::size_t last;
    };
    using Event = std::variant<Range, Follower, FollowerRun>;

    static Place Farther(const Place& one, const Place& other) {
        return {std::max(one.row, other.row), std::max(one.column, other.column)};
    }

    std::optional<Place> shown_;   // as far as the cells that show reach
    std::vector<Event> events_;    // in the order of the cells
    RecordIndex<A1Range> ranges_;  // of the events that add a range, by their places from 1
    // The followers asked since the last range, by their places.
    std::unordered_map<A1Reference, std::size_t, A1ReferenceHash> followers_;
};

}  // namespace TextFilters::Import::Parsers
