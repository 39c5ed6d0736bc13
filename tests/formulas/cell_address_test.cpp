/*
 * Pins down how a coordinate keeps an optional number beside two flags, how it resolves against a
 * position into a zero-based index, and how a reference node keeps its deletion mark apart from
 * its kind and direction. Setters run on the object just checked, so one that disturbs a
 * neighbouring field shows up at once.
 */
#include "formulas/tree/cell_address.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "formulas/tree/cell_reference.h"

namespace TextFilters::ExcelFormulas {
namespace {

// A coordinate packs its number and its flags into one word: each must come back as it went in,
// whatever the other two are, and wherever an edit moves the number.
TEST(Coordinate, KeepsItsNumberAndFlagsApart) {
    // Besides a missing number, these take in both 32-bit limits and two values far outside them,
    // so packing may lose neither the sign nor the upper bits.
    const CoordinateNumber kNumbers[] = {
        CoordinateNumber(),      0, 1, -1, -2, 3, INT32_MAX, INT32_MIN, std::int64_t{1} << 40,
        -(std::int64_t{1} << 40)};
    for (const CoordinateNumber number : kNumbers) {
        for (const bool absolute : {false, true}) {
            for (const bool isOffset : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << (number ? *number : 999) << " " << absolute << " " << isOffset);
                Coordinate coordinate(number, absolute, isOffset);
                EXPECT_EQ(coordinate.number(), number);
                EXPECT_EQ(coordinate.absolute(), absolute);
                EXPECT_EQ(coordinate.isOffset(), isOffset);

                coordinate.SetAbsolute(!absolute);
                EXPECT_EQ(coordinate.number(), number);
                EXPECT_EQ(coordinate.absolute(), !absolute);
                EXPECT_EQ(coordinate.isOffset(), isOffset);

                // Across 0 and back: a missing number stays missing.
                coordinate.MoveBy(-5);
                // Moving 3 gives -2, and INT32_MIN ends five below the 32-bit range; neither may
                // wrap.
                EXPECT_EQ(coordinate.number(), number ? CoordinateNumber(*number - 5) : number);
                coordinate.MoveBy(5);
                EXPECT_EQ(coordinate.number(), number);
                EXPECT_EQ(coordinate.isOffset(), isOffset);
            }
        }
    }
    EXPECT_FALSE(Coordinate().number());
    EXPECT_LT(Coordinate().number(), Coordinate(INT32_MIN).number());
}

TEST(Coordinate, ResolvesWithinTheTable) {
    // A plain number counts from 1 and the result from 0, so 1 gives 0. An offset is added to the
    // position: -3 from 7 gives 4, while -8 would give -1, outside the table.
    EXPECT_EQ(Coordinate(1, true).Resolve(7), 0);
    EXPECT_EQ(Coordinate(-3, false, true).Resolve(7), 4);
    EXPECT_EQ(Coordinate(-8, false, true).Resolve(7), std::nullopt);
    EXPECT_EQ(Coordinate(INT32_MAX, true).Resolve(0), INT32_MAX - 1);
    // The last index is INT32_MAX - 1, as the line above shows; this offset from 0 lands one past
    // it.
    EXPECT_EQ(Coordinate(INT32_MAX, false, true).Resolve(0), std::nullopt);
    EXPECT_EQ(Coordinate().Resolve(0), std::nullopt);
}

// The type, the direction and the deletion share the node's header.
TEST(CellReference, KeepsItsTypeDirectionAndDeletionApart) {
    for (const RangeDirection direction :
         {RangeDirection::None, RangeDirection::Above, RangeDirection::Below, RangeDirection::Left,
          RangeDirection::Right}) {
        RangeCellRef range(direction);
        EXPECT_EQ(range.direction(), direction);
        EXPECT_FALSE(range.IsSingle());
        EXPECT_FALSE(range.deleted());
        range.SetDeleted(true);
        EXPECT_TRUE(range.deleted());
        EXPECT_EQ(range.direction(), direction);
        // Only a range without a direction is given by two ends.
        EXPECT_EQ(range.Ends().size(), direction == RangeDirection::None ? 2U : 0U);
    }
    SingleCellRef single(CellAddress{});
    EXPECT_TRUE(single.IsSingle());
    EXPECT_EQ(single.referenceType(), ReferenceType::Single);
    single.SetDeleted(true);
    EXPECT_TRUE(single.deleted());
    EXPECT_TRUE(single.IsSingle());
}

}  // namespace
}  // namespace TextFilters::ExcelFormulas
