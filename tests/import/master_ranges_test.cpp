#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "import/parsers/master_ranges.h"

namespace TextFilters::Import::Parsers {
namespace {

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
    EXPECT_EQ(ranges.Find(0, 0), std::nullopt);  // before there was a master
    EXPECT_EQ(ranges.Add({{1, 1}, {3, 5}}), 0u);
    EXPECT_EQ(ranges.Add({{0, 0}, {9, 9}}), 1u);
    EXPECT_EQ(ranges.Find(2, 3), 0u);
    EXPECT_EQ(ranges.Add({{4, 4}, {2, 2}}), 2u);  // holds nothing
    EXPECT_EQ(ranges.Add({{0, 0}, {INT32_MAX - 1, INT32_MAX - 1}}), 3u);
    // In every order, and so from rows above the sweep too.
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
    for (const auto& [column, row, master] : kCases) {
        EXPECT_EQ(ranges.Find(column, row), master) << column << " " << row;
    }
}

// Masters and the cells that ask arrive mixed, with rows in every order, over small sheets whose
// ranges overlap, some of them with many masters.
TEST(MasterRanges, FindsInRowsOfEveryOrderWhatAskingEachMasterFinds) {
    std::mt19937 random(15);
    const auto below = [&random](int bound) {
        return std::uniform_int_distribution<std::int32_t>(0, bound - 1)(random);
    };
    for (int sheet = 0; sheet < 600; ++sheet) {
        const int columns = 1 + below(8);
        const int rows = 1 + below(12);
        std::vector<std::int32_t> order(static_cast<std::size_t>(rows));
        for (std::int32_t row = 0; row < rows; ++row) order[static_cast<std::size_t>(row)] = row;
        if (sheet % 3 == 1) std::reverse(order.begin(), order.end());
        if (sheet % 3 == 2) std::shuffle(order.begin(), order.end(), random);

        MasterRanges ranges;
        std::vector<A1Range> added;
        const auto add = [&] {
            // Some ranges run the wrong way, and hold nothing.
            const A1Range range = {{below(columns + 1), below(rows + 1)},
                                   {below(columns + 1), below(rows + 1)}};
            ASSERT_EQ(ranges.Add(range), added.size());
            added.push_back(range);
        };
        if (sheet % 4 == 0) {
            for (int i = 0; i < 60 + below(20); ++i) add();
        }
        const auto check = [&](std::int32_t column, std::int32_t row) {
            ASSERT_EQ(ranges.Find(column, row), FirstHolding(added, added.size(), column, row))
                << "sheet " << sheet << " column " << column << " row " << row;
        };
        for (const std::int32_t row : order) {
            for (std::int32_t column = -1; column <= columns; ++column) {
                if (below(3) == 0) {
                    add();
                } else {
                    check(column, row);
                }
            }
        }
        for (std::int32_t row = -1; row <= rows + 1; ++row) {
            for (std::int32_t column = -1; column <= columns + 1; ++column) check(column, row);
        }
    }
}

// As the cells of a sheet come: mostly down the rows and often in one column, now and then from a
// row above, or from beyond the columns of a table, or the same cell again. Ranges end in every
// row, so a column's answer changes as the rows go down. Where the masters are many, cells from
// rows above find them in groups that grow and join as masters come between them.
TEST(MasterRanges, FindsAtOnceWhatAskingEachMasterFinds) {
    std::mt19937 random(25);
    const auto below = [&random](int bound) {
        return std::uniform_int_distribution<std::int32_t>(0, bound - 1)(random);
    };
    constexpr std::int32_t kBeyond = 1 << 16;
    for (int sheet = 0; sheet < 600; ++sheet) {
        const int columns = 1 + below(6);
        const int rows = 2 + below(sheet % 3 == 0 ? 40 : 12);
        const auto column = [&] {
            return below(5) == 0 ? kBeyond - 2 + below(4) : below(columns + 1) - (below(9) == 0);
        };
        MasterRanges ranges;
        std::vector<A1Range> added;
        std::int32_t row = 0;
        std::int32_t lastColumn = 0;
        std::int32_t asked = 0;
        // Enough masters first for several groups, or none.
        const int manyFirst = sheet % 4 == 0 ? 70 + below(200) : sheet % 4 == 1 ? 65 : 0;
        const int backward = sheet % 2 == 0 ? 8 : 3;
        for (int step = 0; step < 300 + manyFirst; ++step) {
            if (step < manyFirst || below(4) == 0) {
                // As a sheet's ranges are: whole, but some run the wrong way and hold nothing.
                const A1Range range = {{std::max(0, column()), below(rows + 1)},
                                       {std::max(0, column()), below(rows + 1)}};
                ASSERT_EQ(ranges.Add(range), added.size());
                added.push_back(range);
                continue;
            }
            if (below(3) == 0) row += below(3);
            if (below(6) != 0) {
                asked = below(backward) == 0 ? std::max(0, row - 1 - below(rows)) : row;
                if (below(3) != 0) lastColumn = column();
            }
            ASSERT_EQ(ranges.Find(lastColumn, asked),
                      FirstHolding(added, added.size(), lastColumn, asked))
                << "sheet " << sheet << " step " << step;
        }
    }
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
