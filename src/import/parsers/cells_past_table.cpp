/*
 * Turns a row's cells into one list of events, ranges and questions in cell order, which Finish
 * replays to the formula reader in that same order. Both ranges_ and followers_ hold positions in
 * that list, so Clear must empty them together with it.
 */
#include "import/parsers/cells_past_table.h"

#include <algorithm>

namespace TextFilters::Import::Parsers {

void CellsPastTable::Clear() {
    shown_.reset();
    events_.clear();
    ranges_.Clear();
    followers_.clear();
}

void CellsPastTable::AddRange(const A1Range& range, bool shows) {
    if (!range.IsComplete()) return;
    const auto rangeOf = [this](std::uint32_t number) -> const A1Range& {
        return std::get<Range>(events_[number - 1]).range;
    };
    // Numbers in ranges_ start at 1, so 0 means that the range is new. A repeat leaves before
    // followers_ is cleared.
    if (ranges_.Find(range, rangeOf) != 0) return;
    events_.emplace_back(Range{range, shows});
    // Far beyond what a row holds, a range may be added twice, which changes no answer.
    if (events_.size() < UINT32_MAX) {
        ranges_.FindOrAdd(static_cast<std::uint32_t>(events_.size()), rangeOf);
    }
    // A new range can change the answer to an earlier question, so the same question after it must
    // become an event of its own.
    followers_.clear();
}

void CellsPastTable::AddFollower(const A1Reference& written, const Place& place) {
    if (written.IsComplete()) {
        const auto [found, added] = followers_.try_emplace(written, events_.size());
        if (added) {
            events_.emplace_back(Follower{written, place});
        } else {
            auto& follower = std::get<Follower>(events_[found->second]);
            follower.reach = Farther(follower.reach, place);
        }
        return;
    }
    if (!events_.empty()) {
        // Only the last event can grow, so a range or a named follower in between splits a run.
        // After a run from 20 to 22, column 23 extends it, while column 25 starts another.
        if (auto* run = std::get_if<FollowerRun>(&events_.back());
            run != nullptr && run->row == place.row && run->first <= place.column &&
            place.column <= run->last + 1) {
            run->last = std::max(run->last, place.column);
            return;
        }
    }
    events_.emplace_back(FollowerRun{place.row, place.column, place.column});
}

void CellsPastTable::Finish(CellFormulaReader& formulas, ImportedDocument& document) const {
    for (const Event& event : events_) {
        if (const auto* range = std::get_if<Range>(&event)) {
            formulas.AddRangePastTable(range->range, range->shows);
        } else if (const auto* follower = std::get_if<Follower>(&event)) {
            formulas.AskPastTable(follower->asked.column, follower->asked.row, follower->reach.row,
                                  follower->reach.column);
        } else {
            const auto& run = std::get<FollowerRun>(event);
            formulas.AskRunPastTable(run.first, run.last, run.row);
        }
    }
    if (shown_) document.ExtendTo(shown_->row, shown_->column);
}

}  // namespace TextFilters::Import::Parsers
