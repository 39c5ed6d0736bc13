#include "import/parsers/master_ranges.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace TextFilters::Import::Parsers {

auto MasterRanges::Add(const A1Range& range) -> Master {
    masters_.push_back(range);
    const auto master = static_cast<Master>(masters_.size() - 1);
    if (range.last.column >= kColumns) beyond_.push_back(master);
    if (sweeping_) Place(master);
    if (grouping_) {
        aboveValid_ = false;
        AddGroup(master, 1);
    }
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

auto MasterRanges::Find(std::int64_t column, std::int64_t row) -> std::optional<Master> {
    if (column < 0 || row < 0) return std::nullopt;
    const auto holds = [this, column, row](Master master) {
        const A1Range& range = masters_[master];
        return range.first.column <= column && column <= range.last.column &&
               range.first.row <= row && row <= range.last.row;
    };
    if (column >= kColumns) {
        const auto found = std::ranges::find_if(beyond_, holds);
        return found != beyond_.end() ? std::optional(*found) : std::nullopt;
    }
    if (!sweeping_) {
        sweeping_ = true;
        sweepRow_ = row;
        nodes_.resize(2 * static_cast<std::size_t>(kColumns));
        for (Master master = 0; master < masters_.size(); ++master) Place(master);
    }
    if (row < sweepRow_) {
        // Where the masters are few, asking each costs less than finding them in the groups.
        if (masters_.size() > kFewMasters) return FindAbove(column, row);
        for (Master master = 0; master < masters_.size(); ++master) {
            if (holds(master)) return master;
        }
        return std::nullopt;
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
        return last_;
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
    return first;
}

// A cell that asks again, with no master added since, has the answer that it had.
auto MasterRanges::FindAbove(std::int64_t column, std::int64_t row) -> std::optional<Master> {
    if (aboveValid_ && column == aboveColumn_ && row == aboveRow_) return aboveLast_;
    if (!grouping_) {
        grouping_ = true;
        // The groups of the masters so far, by the bits of their number.
        Master first = 0;
        for (Master size = Master{1} << 31; size != 0; size >>= 1) {
            if ((masters_.size() & size) == 0) continue;
            AddGroup(first, size);
            first += size;
        }
    }
    std::optional<Master> found;
    // No range holds a cell beyond 32 bits. An earlier group's masters come first.
    if (column <= INT32_MAX && row <= INT32_MAX) {
        for (const RangeGroup& group : groups_) {
            found =
                FindIn(group, static_cast<std::int32_t>(column), static_cast<std::int32_t>(row));
            if (found) break;
        }
    }
    aboveValid_ = true;
    aboveColumn_ = column;
    aboveRow_ = row;
    aboveLast_ = found;
    return found;
}

void MasterRanges::AddGroup(Master first, Master count) {
    while (!groups_.empty() && groups_.back().count == count) {
        first = groups_.back().first;
        count *= 2;
        groups_.pop_back();
    }
    RangeGroup& group = groups_.emplace_back();
    group.first = first;
    group.count = count;
    for (Master master = first; master < first + count; ++master) {
        const A1Range& range = masters_[master];
        if (range.first.column > range.last.column || range.first.row > range.last.row) continue;
        group.nodes.push_back(
            {master, range.first.row, range.last.row, range.first.column, range.last.column});
    }
    group.nodes.shrink_to_fit();
    Build(group, 0, group.nodes.size(), 0);
}

// The nodes from `begin` to `end` hold one range each, in any order: the earliest goes first, the
// others are split by the end of their ranges that `dimension` names, and each node then takes the
// bounds of its subtree.
void MasterRanges::Build(RangeGroup& group, std::size_t begin, std::size_t end,
                         int dimension) const {
    using Node = RangeGroup::Node;
    if (begin == end) return;
    const auto nodes = group.nodes.begin();
    const auto at = [&nodes](std::size_t i) { return nodes + static_cast<std::ptrdiff_t>(i); };
    std::iter_swap(at(begin),
                   std::min_element(at(begin), at(end), [](const Node& a, const Node& b) {
                       return a.master < b.master;
                   }));
    const std::size_t middle = begin + 1 + (end - begin - 1) / 2;
    if (end - begin > 2) {
        static constexpr std::int32_t Node::*kEnds[] = {&Node::firstRow, &Node::lastRow,
                                                        &Node::firstColumn, &Node::lastColumn};
        const auto end_ = kEnds[dimension];
        std::nth_element(at(begin + 1), at(middle), at(end),
                         [end_](const Node& a, const Node& b) { return a.*end_ < b.*end_; });
    }
    Build(group, begin + 1, middle, (dimension + 1) % 4);
    Build(group, middle, end, (dimension + 1) % 4);
    Node& node = group.nodes[begin];
    for (const auto& [from, to] : {std::pair(begin + 1, middle), std::pair(middle, end)}) {
        if (from == to) continue;
        const Node& below = group.nodes[from];
        node.firstRow = std::min(node.firstRow, below.firstRow);
        node.lastRow = std::max(node.lastRow, below.lastRow);
        node.firstColumn = std::min(node.firstColumn, below.firstColumn);
        node.lastColumn = std::max(node.lastColumn, below.lastColumn);
    }
}

// A subtree is looked at only where its bounds hold the cell and its earliest master comes before
// the one found so far; a node whose own range holds the cell ends the look at its subtree.
auto MasterRanges::FindIn(const RangeGroup& group, std::int32_t column, std::int32_t row) const
    -> std::optional<Master> {
    std::optional<Master> found;
    struct Span {
        std::size_t begin, end;
    };
    // A subtree has at most half the nodes of its parent's, so a group of fewer than 2^32 masters
    // is at most 33 deep, and each node looked at leaves at most one half waiting for each of its
    // ancestors.
    constexpr std::size_t kWaitingAtMost = 64;
    std::array<Span, kWaitingAtMost> stack;
    std::size_t waiting = 0;
    stack[waiting++] = {0, group.nodes.size()};
    while (waiting != 0) {
        const auto [begin, end] = stack[--waiting];
        if (begin == end) continue;
        const RangeGroup::Node& node = group.nodes[begin];
        if ((found && *found < node.master) || row < node.firstRow || row > node.lastRow ||
            column < node.firstColumn || column > node.lastColumn) {
            continue;
        }
        const A1Range& range = masters_[node.master];
        if (range.first.column <= column && column <= range.last.column && range.first.row <= row &&
            row <= range.last.row) {
            found = node.master;
            continue;
        }
        const std::size_t middle = begin + 1 + (end - begin - 1) / 2;
        stack[waiting++] = {middle, end};
        stack[waiting++] = {begin + 1, middle};
    }
    return found;
}

}  // namespace TextFilters::Import::Parsers
