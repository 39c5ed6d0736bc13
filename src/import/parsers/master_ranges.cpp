#include "import/parsers/master_ranges.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace TextFilters::Import::Parsers {

auto MasterRanges::Add(const A1Range& range) -> Master {
    masters_.push_back(range);
    const auto master = static_cast<Master>(masters_.size() - 1);
    if (range.last.column >= kColumns) beyond_.push_back(master);
    if (sweeping_) Place(master);
    return master;
}

// A master whose rows the sweep has passed can hold no cell that it will answer.
void MasterRanges::Place(Master master) {
    const A1Range& range = masters_[master];
    if (range.first.row > sweepRow_) {
        pending_.push_back(master);
        std::ranges::push_heap(pending_, std::greater(),
                               [this](Master m) { return masters_[m].first.row; });
    } else if (range.last.row >= sweepRow_) {
        Join(master);
    }
}

void MasterRanges::Join(Master master) {
    const A1Range& range = masters_[master];
    if (range.first.column >= kColumns || range.first.column > range.last.column) return;
    lastValid_ = false;
    std::size_t low =
        static_cast<std::size_t>(kColumns + std::max<std::int64_t>(range.first.column, 0));
    std::size_t high = static_cast<std::size_t>(
        kColumns + std::min<std::int64_t>(range.last.column, kColumns - 1) + 1);
    const auto join = [this, master](std::size_t node) {
        nodes_[node].push_back(master);
        std::ranges::push_heap(nodes_[node], std::greater());
    };
    for (; low < high; low /= 2, high /= 2) {
        if (low % 2 == 1) join(low++);
        if (high % 2 == 1) join(--high);
    }
}

auto MasterRanges::Find(std::int64_t column, std::int64_t row) -> Found {
    if (column < 0 || row < 0) return {true, std::nullopt};
    const auto holds = [this, column, row](Master master) {
        const A1Range& range = masters_[master];
        return range.first.column <= column && column <= range.last.column &&
               range.first.row <= row && row <= range.last.row;
    };
    if (column >= kColumns) {
        const auto found = std::ranges::find_if(beyond_, holds);
        return {true, found != beyond_.end() ? std::optional(*found) : std::nullopt};
    }
    if (!sweeping_) {
        sweeping_ = true;
        sweepRow_ = row;
        nodes_.resize(2 * static_cast<std::size_t>(kColumns));
        for (Master master = 0; master < masters_.size(); ++master) Place(master);
    }
    if (row < sweepRow_) {
        // Where the masters are few, asking each costs less than waiting.
        if (masters_.size() > kFewMasters) return {};
        for (Master master = 0; master < masters_.size(); ++master) {
            if (holds(master)) return {true, master};
        }
        return {true, std::nullopt};
    }
    sweepRow_ = row;
    const auto firstRow = [this](Master m) { return masters_[m].first.row; };
    while (!pending_.empty() && masters_[pending_.front()].first.row <= row) {
        std::ranges::pop_heap(pending_, std::greater(), firstRow);
        const Master master = pending_.back();
        pending_.pop_back();
        if (masters_[master].last.row >= row) Join(master);
    }
    // With no master joined since, only the last answer's leaving the sweep can change it.
    if (lastValid_ && column == lastColumn_ && (!last_ || masters_[*last_].last.row >= row)) {
        return {true, last_};
    }
    std::optional<Master> first;
    for (auto node = static_cast<std::size_t>(kColumns + column); node != 0; node /= 2) {
        std::vector<Master>& waiting = nodes_[node];
        while (!waiting.empty() && masters_[waiting.front()].last.row < row) {
            std::ranges::pop_heap(waiting, std::greater());
            waiting.pop_back();
        }
        if (!waiting.empty() && (!first || waiting.front() < *first)) first = waiting.front();
    }
    lastValid_ = true;
    lastColumn_ = column;
    last_ = first;
    return {true, first};
}

void MasterRanges::Ask(std::int64_t column, std::int64_t row) {
    questions_.push_back({column, row, static_cast<Master>(masters_.size())});
}

auto MasterRanges::Answer() -> std::vector<std::optional<Master>> {
    const std::vector<Question> questions = std::move(questions_);
    questions_.clear();
    std::vector<std::optional<Master>> answers(questions.size());

    // The tree's leaves are the columns asked about, in order. Node n has the children 2n and
    // 2n + 1, and leaf i is node leaves + i; with any number of leaves, the nodes that cover a run
    // of leaves are just those that the climb from the leaf of each of them meets.
    std::vector<std::int64_t> columns;
    columns.reserve(questions.size());
    for (const Question& question : questions) columns.push_back(question.column);
    std::ranges::sort(columns);
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    const std::size_t leaves = columns.size();
    const auto leafOf = [&columns](std::int64_t column) {
        return static_cast<std::size_t>(std::ranges::lower_bound(columns, column) -
                                        columns.begin());
    };
    // Min-heaps of master numbers.
    std::vector<std::vector<Master>> nodes(2 * leaves);
    const auto join = [&nodes](std::size_t node, Master master) {
        nodes[node].push_back(master);
        std::ranges::push_heap(nodes[node], std::greater());
    };

    std::vector<Master> byFirstRow(masters_.size());
    std::iota(byFirstRow.begin(), byFirstRow.end(), Master{0});
    std::ranges::stable_sort(byFirstRow, {},
                             [this](Master master) { return masters_[master].first.row; });
    std::vector<std::size_t> byRow(questions.size());
    std::iota(byRow.begin(), byRow.end(), std::size_t{0});
    std::ranges::stable_sort(byRow, {}, [&questions](std::size_t i) { return questions[i].row; });

    auto joining = byFirstRow.begin();
    for (const std::size_t asked : byRow) {
        const Question& question = questions[asked];
        for (; joining != byFirstRow.end() && masters_[*joining].first.row <= question.row;
             ++joining) {
            const A1Range& range = masters_[*joining];
            std::size_t low = leaves + leafOf(range.first.column);
            std::size_t high = leaves + leafOf(std::int64_t{range.last.column} + 1);
            for (; low < high; low /= 2, high /= 2) {
                if (low % 2 == 1) join(low++, *joining);
                if (high % 2 == 1) join(--high, *joining);
            }
        }
        std::optional<Master> first;
        for (std::size_t node = leaves + leafOf(question.column); node != 0; node /= 2) {
            std::vector<Master>& waiting = nodes[node];
            while (!waiting.empty() && masters_[waiting.front()].last.row < question.row) {
                std::ranges::pop_heap(waiting, std::greater());
                waiting.pop_back();
            }
            if (!waiting.empty() && (!first || waiting.front() < *first)) first = waiting.front();
        }
        if (first && *first < question.mastersBefore) answers[asked] = first;
    }
    return answers;
}

}  // namespace TextFilters::Import::Parsers
