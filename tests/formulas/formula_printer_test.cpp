/*
 * Prints trees in both notations and parses the text again to see whether the same tree comes
 * back. TreeDifference does the comparing and gives an empty string for equal trees, so it has a
 * test of its own. The last test instead compares PrintFormula, which leaves the tree whole, with
 * PrintAndRelease, which empties it. Relative references depend on the cell that holds the
 * formula, so that cell goes into each print and comparison.
 */
#include "formulas/formula_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formulas/parser/formula_parser.h"
#include "formulas/reference_update.h"
#include "platform/result_codes.h"
#include "support/formula_generator.h"
#include "support/formula_trees.h"
#include "support/host_calls.h"

namespace TextFilters::ExcelFormulas {
namespace {

using enum ReferenceNotation;
using Testing::Narrow;
using Testing::TreeDifference;

// The caller owns the tree; as a temporary it lives to the end of the full expression, long enough
// for the call it is passed to.
NodeOwner<Formula> Parsed(std::u16string_view text, ReferenceNotation notation) {
    auto root = MakeNode<Formula>();
    ParseFormula(text, notation, *root);
    return root;
}

// Column first, both counted from 0: column 3 is D, and row 4 is the fifth row.
constexpr CellPosition kD5 = {3, 4};

// Printed in either notation, a tree reads back as itself.
void ExpectSameTreeInBothNotations(const Formula& tree, const CellPosition& own) {
    for (const ReferenceNotation notation : {A1, R1C1}) {
        const std::u16string printed = ToString(tree, own, notation);
        SCOPED_TRACE(Narrow(printed));
        // Text in the other notation brings a relative coordinate back as an offset where the tree
        // has a number, or the reverse; the comparison needs the own cell to match the two.
        EXPECT_EQ(TreeDifference(tree, *Parsed(printed, notation), own), "");
    }
}

TEST(TreeDifference, SeesAllThatANodeHoldsButItsPosition) {
    const struct {
        const char16_t* first;
        const char16_t* second;
        const char* difference;  // empty for none
        ReferenceNotation notation = A1;
    } kCases[] = {
        {u" D5 + SUM(1,,B$2:$C3)", u"D5+SUM(1,,B$2:$C3)", ""},
        {u"R[0]C[0]+R2C[-1]", u"RC+R2C[-1]", "", R1C1},
        {u"A1+B1", u"A1-B1", "an operator at index 2"},
        {u"A1+B1", u"A1+1", "the kind of a node at index 2"},
        {u"A1+B1", u"A1+(B1+1)", "the kind of a node at index 2"},
        {u"1+-2", u"1+2", "the signs of an operand at index 1"},
        {u"1+2%", u"1+2", "the signs of an operand at index 1"},
        {u"SUM(1)", u"SUM(1,)", "the count of the children of a node at index 0"},
        {u"SUM(1)", u"MAX(1)", "a function at index 0"},
        {u"Total", u"Sum", "a name at index 0"},
        {u"1", u"2", "a constant at index 0"},
        {u"\"1\"", u"1", "a constant at index 0"},
        {u"{1,2}", u"{1;2}", "a constant at index 0"},
        {u"A1", u"$A1", "a reference at index 0"},
        {u"A1", u"A2", "a reference at index 0"},
        {u"A1:B2", u"A1:B3", "a reference at index 0"},
        {u"A1", u"Sheet1!A1", "a reference at index 0"},
        {u"Jan:Feb!A1", u"Jan:Mar!A1", "a reference at index 0"},
        {u"LEFT", u"RIGHT", "a reference at index 0"},
    };
    for (const auto& [first, second, difference, notation] : kCases) {
        SCOPED_TRACE(Narrow(first));
        EXPECT_EQ(TreeDifference(*Parsed(first, notation), *Parsed(second, notation), kD5),
                  difference);
    }
    // A relative coordinate is an offset in R1C1 and a number in A1.
    EXPECT_EQ(TreeDifference(*Parsed(u"R[1]C[-2]+R1C1", R1C1), *Parsed(u"B6+$A$1", A1), kD5), "");
    // From D5, R[1]C[-2] is two columns left and one row down, B6. B7 is a row further, so it must
    // differ.
    EXPECT_EQ(TreeDifference(*Parsed(u"R[1]C[-2]", R1C1), *Parsed(u"B7", A1), kD5),
              "a reference at index 0");
}

TEST(FormulaPrinter, WritesWhatReadsBackAsTheSameTree) {
    for (const char16_t* formula : {
             u"D5+$B3*B$3-$A$1",
             u"-SUM(A1:E6,LEFT,,\"a\"\"\")%",
             u"(1+2)*(3)%&{1,-2;\"a\",#N/A}<>TRUE",
             u"SUM(-(D5+1))+LARGE((D5,D5+1),2)",
             u"Sheet1!$A$1+'It''s'!$A$1+'2020'!$A$1+'[B]S:T'!$A$1+Jan:Mar!$A$1",
             u"Book!Total+PI(())+()",
             u"$A$1 $A$2 (-$A$3) (2)",
             u"$A$1 :$A$2+$A$1:INDEX(1)",
             u"SUM((D5+(E5),F5),(D5&(E5),F5),(D5=(E5),F5),(D5 (-E5),F5))",
             u"SUM(LEFT :ABOVE)+(TRUE :FALSE)+(AB :CD)+(1 :2)",
             u"(LEFT :Sheet1!$A$1)+(Jan :Mar!$A$1)",
             u"Start:End+Start:$A$1+E :F:G!$A$1",
         }) {
        SCOPED_TRACE(Narrow(formula));
        ExpectSameTreeInBothNotations(*Parsed(formula, A1), kD5);
    }
    Testing::FormulaGenerator generator;
    for (std::int64_t row = 0; row < 1000; ++row) {
        const std::u16string formula = generator.Expression(2);
        SCOPED_TRACE(Narrow(formula));
        // Each formula belongs to another cell, D1 to D1000, so the offsets that relative A1
        // references turn into change with the row.
        ExpectSameTreeInBothNotations(*Parsed(formula, A1), {3, row});
    }
}

// A reference that has lost its cells is printed as "#REF!".
TEST(FormulaPrinter, WritesMovedReferencesThatReadBackAsTheSameTree) {
    const CellRange thirdRow = {{0, 2}, {0, 2}};
    for (const char16_t* formula :
         {u"SUM(R[-2]C, -R[-1]C:R[2]C%, R3C1)", u"-R3C[-3]%+R4C1 (R[-2]C:R[-2]C[2])"}) {
        SCOPED_TRACE(Narrow(formula));
        const auto tree = Parsed(formula, R1C1);
        // Edits the tree in place. Seen from D5, R[-2]C and R3C1 lie in the third row, while
        // R[-1]C:R[2]C spans rows 4 to 7, below it.
        UpdateFormulaReferences(*tree, kD5, thirdRow, 10, ReferenceUpdateMode::Delete);
        ExpectSameTreeInBothNotations(*tree, kD5);
    }
}

// Taking the tree apart as it writes, the printer writes what it writes of the tree whole, and
// throws where it throws. The long formulas' nodes fill many chunks of their arena.
TEST(FormulaPrinter, WritesTheSameWhileTakingTheTreeApart) {
    std::vector<std::u16string> formulas = {
        u"D5+$B3*B$3-$A$1",
        u"-SUM(A1:E6,LEFT,,\"a\"\"\")%",
        u"(1+2)*(3)%&{1,-2;\"a\",#N/A}<>TRUE",
        u"SUM(-(D5+1))+LARGE((D5,D5+1),2)",
        u"Sheet1!$A$1+'It''s'!$A$1+'[B]S:T'!$A$1+Jan:Mar!$A$1",
        u"$A$1 $A$2 (-$A$3) (2)",
        u"$A$1 :$A$2+$A$1:INDEX(1)",
        u"SUM(LEFT :ABOVE)+(TRUE :FALSE)+(AB :CD)+(1 :2)",
        u"Start:End+Start:$A$1+E :F:G!$A$1",
        u"A1+A2:A3+A1 :A2 :A3+S:$A$1:$A$2:x+Total:D5",
        u"A1+SUM(B2,RC)",  // RC reads as a reference in R1C1: throws there
    };
    std::u16string references;
    std::u16string calls = u"SUM(";
    // Rows run from 1 to 999 and the kinds of reference mix, 5 being tested before 7. The text
    // starts [1]S!A1+C2+C3-C4+C5+[1]S!A6-C7+S!$B8.
    for (int i = 0; i < 60000; ++i) {
        const std::string digits = std::to_string(i % 999 + 1);
        const std::u16string row(digits.begin(), digits.end());
        references += (i == 0       ? u""
                       : i % 3 == 0 ? u"-"
                                    : u"+") +
                      (i % 5 == 0   ? u"[1]S!A" + row
                       : i % 7 == 0 ? u"S!$B" + row
                                    : u"C" + row);
        // The arguments repeat in fours, starting A1:B1,{1,2},-(D3%),-(D4%). The call stays open,
        // so each use below must add its closing parenthesis.
        calls += (i == 0 ? u"" : u",") + (i % 4 == 0   ? u"A1:B" + row
                                          : i % 4 == 1 ? u"{1,2}"
                                                       : u"-(D" + row + u"%)");
    }
    formulas.push_back(references);
    formulas.push_back(calls + u")");
    // The first closing parenthesis ends the call begun in the shared text, the second the SUM
    // around it.
    formulas.push_back(references + u"+A1:A3 :B9+SUM(" + calls + u"))");
    // What throws in R1C1 stands last, behind 60,000 references, so a failure is tested on a long
    // tree too.
    formulas.push_back(references + u"+RC");
    Testing::FormulaGenerator generator;
    for (int i = 0; i < 1000; ++i) formulas.push_back(generator.Expression(2));
    for (const std::u16string& formula : formulas) {
        SCOPED_TRACE(Narrow(formula.substr(0, 100)));
        for (const ReferenceNotation notation : {A1, R1C1}) {
            // Stays empty when printing throws, so comparing the two optionals checks both that
            // the printers throw for the same input and that they write the same text.
            std::optional<std::u16string> whole;
            try {
                whole = PrintFormula(*Parsed(formula, A1), {3, 4}, notation).Join();
            } catch (const FormulaError&) {
            }
            // Parsed anew because printing empties this tree, and outside the try so that a parse
            // failure does not pass for a printer's throw.
            const auto tree = Parsed(formula, A1);
            std::optional<std::u16string> takenApart;
            try {
                takenApart = PrintAndRelease(*tree, {3, 4}, notation).Join();
            } catch (const FormulaError&) {
            }
            EXPECT_EQ(takenApart, whole);
            // Must hold after a throw too, not only after a complete print.
            EXPECT_TRUE(tree->children.empty());
        }
    }
}

}  // namespace
}  // namespace TextFilters::ExcelFormulas
