/*
 * Checks how Update rewrites the references of a formula when rows or columns are inserted or
 * deleted. Fixed formulas pin the answer codes and the texts that go with some of them. After
 * that, a small model table is edited for real, and the places where its lines end up give the
 * expected reference for every pair of ends, relative or absolute. The model and Update share only
 * the numbering of cells, row by row from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "support/host_calls.h"

namespace Testing {
namespace {

TEST(UpdateCellReferences, AnswersWithItsCodes) {
    // The own cell is in row 4, counted from 0; cells 51 to 70 are rows 5 and 6.
    EXPECT_EQ(Update(u"R[2]C:R1C", Edit::Delete, 51, 70), u"R[0]C[0]:R1C[0]");
    // From row 4, R[1] to R[2] are rows 5 and 6, both deleted, so nothing of the range remains. R9
    // lies below the band and moves up by two.
    EXPECT_EQ(Update(u"-Data!R[1]C:R[2]C+R9C1", Edit::Delete, 51, 70), Answer(18, u"-#REF!+R7C1"));
    EXPECT_EQ(Update(u"SUM(ABOVE,RIGHT)", Edit::Delete, 1, 40), Answer(18, u"SUM(#REF!,RIGHT)"));
    EXPECT_EQ(Update(u"SUM(LEFT,RIGHT)", Edit::Insert, 6, 97), u"SUM(LEFT,RIGHT)");
    EXPECT_EQ(Update(u"R1C1 R6C1", Edit::Delete, 51, 70), Answer(18, u"R1C1 (#REF!)"));
    EXPECT_EQ(Update(u"(R1C1,R2C1 R6C1)", Edit::Delete, 51, 70), 18) << "it cannot be written";
    // On an insertion the own cell is given where it stands afterwards: row 4 now was row 2
    // before, so R[-4] pointed to row -2.
    EXPECT_EQ(Update(u"R[-4]C", Edit::Insert, 11, 30), u"R[-4]C[0]") << "it was above the table";
    EXPECT_EQ(Update(u"R2147483647C1", Edit::Insert, 1, 10), 18);
    EXPECT_EQ(Update(u"R[-5]C", Edit::Insert, 51, 70), 18);
    EXPECT_EQ(Update(u"BELOW", Edit::Insert, 1, 10), 21);
    EXPECT_EQ(Update(u"Total", Edit::Insert, 1, 10), 8);
    EXPECT_EQ(Update(u"1 2", Edit::Insert, 1, 10), 11);
    // Row 1 is cells 11 to 20, so 12 to 20 and 11 to 19 each miss one cell of it; 41 to 50 is the
    // row of the own cell.
    const std::pair<std::uint32_t, std::uint32_t> kBadBands[] = {
        {41, 50}, {4, 94}, {12, 20}, {11, 19}, {71, 60}};
    for (const auto& [first, last] : kBadBands) {
        EXPECT_EQ(Update(u"R1C1", Edit::Delete, first, last), 9) << first;
    }
}

// The rows, or the columns, of a small table that is really edited. Each line has an identity.
struct EditedTable {
    static constexpr int kLines = 6;
    static constexpr int kNew = -1;

    // Inserting 2 lines at 1 gives 0, -1, -1, 1, 2, 3, 4, 5; deleting them gives 0, 3, 4, 5.
    EditedTable(bool editRows, Edit kind, int firstLine, int lineCount)
        : rows(editRows), edit(kind), start(firstLine), count(lineCount), lines(kLines) {
        std::iota(lines.begin(), lines.end(), 0);
        if (edit == Edit::Insert) {
            lines.insert(lines.begin() + start, static_cast<std::size_t>(count), kNew);
        } else {
            lines.erase(lines.begin() + start, lines.begin() + start + count);
        }
    }

    // Where the lines from `a` to `b` that remain are now.
    std::vector<int> Find(int a, int b) const {
        // Ascending, whichever of a and b is greater. New lines never match, as identities start
        // at 0.
        std::vector<int> places;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] >= std::min(a, b) && lines[i] <= std::max(a, b)) {
                places.push_back(static_cast<int>(i));
            }
        }
        return places;
    }

    std::u16string End(int line, bool absolute, int own) const {
        const std::string part =
            absolute ? std::to_string(line + 1) : "[" + std::to_string(line - own) + "]";
        const std::string text = rows ? "R" + part + "C[1]" : "R2C" + part;
        return {text.begin(), text.end()};
    }

    // In a table of 20 columns, with the own cell in the first line of the other axis.
    Answer Apply(const std::u16string& formula, int own) const {
        const auto cell = [&](int line) {
            return static_cast<std::uint32_t>(line * (rows ? 20 : 1) + 1);
        };
        // An insertion takes the own cell's place after the edit, a deletion the one before it.
        const Place place{cell(edit == Edit::Insert ? Find(own, own)[0] : own), 20, 0};
        return Update(formula, edit, cell(start), cell(start + count - 1) + (rows ? 19 : 100),
                      place);
    }

    bool rows;
    Edit edit;
    int start;
    int count;
    std::vector<int> lines;
};

void ExpectReferencesToFollow(const EditedTable& table, int own, int a, int b) {
    const int newOwn = table.Find(own, own).at(0);
    const std::vector<int> places = table.Find(a, b);
    for (const bool absoluteA : {false, true}) {
        for (const bool absoluteB : {false, true}) {
            if (a > b && absoluteA == absoluteB) continue;  // Such ends are put in order.
            // Judged before the edit: a range that shrinks to one line is still written with two
            // ends.
            const bool single = a == b && absoluteA == absoluteB;
            const auto reference = [&](int first, int second, int from) {
                return table.End(first, absoluteA, from) +
                       (single ? u"" : u":" + table.End(second, absoluteB, from));
            };
            // New lines between the outermost remaining ones widen the range. Ends given in
            // reverse stay reversed.
            const Answer expected =
                places.empty() ? Answer(18, u"#REF!")
                : a <= b       ? Answer(0, reference(places.front(), places.back(), newOwn))
                               : Answer(0, reference(places.back(), places.front(), newOwn));
            ASSERT_EQ(table.Apply(reference(a, b, own), own), expected)
                << Narrow(reference(a, b, own)) << " in line " << own << ", band " << table.start
                << "+" << table.count;
        }
    }
}

void ExpectAllReferencesToFollow(const EditedTable& table) {
    // Only lines left after the edit serve as own, so Find always has a place for it.
    for (const int own : table.lines) {
        for (int i = 0; own != EditedTable::kNew && i < EditedTable::kLines * EditedTable::kLines;
             ++i) {
            ASSERT_NO_FATAL_FAILURE(ExpectReferencesToFollow(table, own, i / EditedTable::kLines,
                                                             i % EditedTable::kLines));
        }
    }
}

TEST(UpdateCellReferences, FollowsTheCellsOfAnEditedTable) {
    for (const bool rows : {true, false}) {
        for (const Edit edit : {Edit::Insert, Edit::Delete}) {
            for (int count = 1; count <= 3; ++count) {
                // The band must lie within the six lines, or the erase would run past the end.
                for (int start = 0; start + count <= EditedTable::kLines; ++start) {
                    ASSERT_NO_FATAL_FAILURE(
                        ExpectAllReferencesToFollow({rows, edit, start, count}));
                }
            }
        }
    }
}

}  // namespace
}  // namespace Testing
