#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "import/parsers/master_ranges.h"

namespace TextFilters::Import::Parsers {
namespace {

using Answers = std::vector<std::optional<MasterRanges::Master>>;

// The first of the first `count` ranges that holds the cell, asked of each range in turn.
std::optional<MasterRanges::Master> FirstHolding(const std::vector<A1Range>& ranges,
                                                 std::size_t count, std::int64_t column,
                                                 std::int64_t row) {
    for (std::size_t i = 0; i < count; ++i) {
        const A1Range& range = ranges[i];
        if (range.first.column <= column && column <= range.last.column && range.first.row <= row &&
            row <= range.last.row) {
            return static_cast<MasterRanges::Master>(i);
        }
    }
    return std::nullopt;
}

TEST(MasterRanges, FindsTheFirstMasterThatHoldsACell) {
    MasterRanges ranges;
    ranges.Ask(0, 0);
    EXPECT_EQ(ranges.Add({{1, 1}, {3, 5}}), 0u);
    EXPECT_EQ(ranges.Add({{0, 0}, {9, 9}}), 1u);
    ranges.Ask(2, 3);
    EXPECT_EQ(ranges.Add({{4, 4}, {2, 2}}), 2u);  // holds nothing
    EXPECT_EQ(ranges.Add({{0, 0}, {INT32_MAX - 1, INT32_MAX - 1}}), 3u);
    const struct {
        std::int64_t column, row;
        std::optional<MasterRanges::Master> master;
    } kCases[] = {
        {3, 5, 0},
        {1, 6, 1},
        {0, 0, 1},
        {3, 4, 0},
        {10, 9, 3},
        {INT32_MAX - 1, INT32_MAX - 1, 3},
        {INT32_MAX, 0, std::nullopt},
        {0, INT32_MAX, std::nullopt},
        {-1, 0, std::nullopt},
        {0, -1, std::nullopt},
        {std::int64_t{1} << 40, 0, std::nullopt},
    };
    Answers expected = {std::nullopt, 0};  // the first cell asked before there was a master
    for (const auto& [column, row, master] : kCases) {
        ranges.Ask(column, row);
        expected.push_back(master);
    }
    EXPECT_EQ(ranges.Answer(), expected);
    EXPECT_EQ(ranges.Answer(), Answers());

    // The masters stay for the next questions.
    ranges.Ask(2, 3);
    EXPECT_EQ(ranges.Answer(), Answers{0});
}

// Masters and the cells that ask arrive mixed, with rows in every order, over small sheets whose
// ranges overlap; now and then the answers are asked for before the end.
TEST(MasterRanges, AnswersAsAskingEachMasterInTurn) {
    std::mt19937 random(15);
    const auto below = [&random](int bound) {
        return std::uniform_int_distribution<std::int32_t>(0, bound - 1)(random);
    };
    for (int sheet = 0; sheet < 2000; ++sheet) {
        const int columns = 1 + below(8);
        const int rows = 1 + below(12);
        std::vector<std::int32_t> order(static_cast<std::size_t>(rows));
        for (std::int32_t row = 0; row < rows; ++row) order[static_cast<std::size_t>(row)] = row;
        if (sheet % 3 == 1) std::reverse(order.begin(), order.end());
        if (sheet % 3 == 2) std::shuffle(order.begin(), order.end(), random);

        MasterRanges ranges;
        std::vector<A1Range> added;
        Answers expected;
        const auto check = [&] {
            ASSERT_EQ(ranges.Answer(), expected) << "sheet " << sheet;
            expected.clear();
        };
        for (const std::int32_t row : order) {
            for (std::int32_t column = -1; column <= columns; ++column) {
                if (below(3) == 0) {
                    // Some ranges run the wrong way, and hold nothing.
                    const A1Range range = {{below(columns + 1), below(rows + 1)},
                                           {below(columns + 1), below(rows + 1)}};
                    ASSERT_EQ(ranges.Add(range), added.size());
                    added.push_back(range);
                } else {
                    ranges.Ask(column, row);
                    expected.push_back(FirstHolding(added, added.size(), column, row));
                }
            }
            if (below(8) == 0) check();
        }
        for (std::int32_t row = -1; row <= rows + 1; ++row) {
            for (std::int32_t column = -1; column <= columns + 1; ++column) {
                ranges.Ask(column, row);
                expected.push_back(FirstHolding(added, added.size(), column, row));
            }
        }
        check();
    }
}

// As the cells of a sheet come: mostly down the rows and often in one column, now and then from a
// row above, which waits where the masters are many, or from beyond the columns of a table. Ranges
// end in every row, so a column's answer changes as the rows go down.
TEST(MasterRanges, FindsAtOnceWhatAskingEachMasterFinds) {
    std::mt19937 random(25);
    const auto below = [&random](int bound) {
        return std::uniform_int_distribution<std::int32_t>(0, bound - 1)(random);
    };
    constexpr std::int32_t kBeyond = 1 << 16;
    for (int sheet = 0; sheet < 500; ++sheet) {
        const int columns = 1 + below(6);
        const int rows = 2 + below(12);
        const auto column = [&] {
            return below(5) == 0 ? kBeyond - 2 + below(4) : below(columns + 1) - (below(9) == 0);
        };
        MasterRanges ranges;
        std::vector<A1Range> added;
        Answers expected;
        std::int32_t row = 0;
        std::int32_t lastColumn = 0;
        // With more than a few masters, a cell from a row above waits.
        const int manyFirst = sheet % 4 == 0 ? 70 : 0;
        for (int step = 0; step < 100 + manyFirst; ++step) {
            if (step < manyFirst || below(4) == 0) {
                // As a sheet's ranges are: whole, but some run the wrong way and hold nothing.
                const A1Range range = {{std::max(0, column()), below(rows + 1)},
                                       {std::max(0, column()), below(rows + 1)}};
                ASSERT_EQ(ranges.Add(range), added.size());
                added.push_back(range);
                continue;
            }
            if (below(3) == 0) row += below(3);
            const std::int32_t asked = below(8) == 0 ? std::max(0, row - 1 - below(3)) : row;
            if (below(3) != 0) lastColumn = column();
            const MasterRanges::Found found = ranges.Find(lastColumn, asked);
            const auto first = FirstHolding(added, added.size(), lastColumn, asked);
            if (found.known) {
                ASSERT_EQ(found.master, first) << "sheet " << sheet << " step " << step;
            } else {
                // Only a row above one that was answered at once waits, among many masters.
                ASSERT_LT(asked, row) << "sheet " << sheet << " step " << step;
                ASSERT_GT(added.size(), 64u);
                ASSERT_LT(lastColumn, kBeyond);
                ranges.Ask(lastColumn, asked);
                expected.push_back(first);
            }
        }
        ASSERT_EQ(ranges.Answer(), expected) << "sheet " << sheet;
    }
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
