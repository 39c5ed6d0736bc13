#include "import/parsers/master_ranges.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace TextFilters::Import::Parsers {

auto MasterRanges::Add(const A1Range& range) -> Master {
    masters_.push_back(range);
    return static_cast<Master>(masters_.size() - 1);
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
