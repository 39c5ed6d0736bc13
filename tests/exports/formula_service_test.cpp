// Validating and converting formulas, and listing their cells.
#include <gtest/gtest.h>

#include "support/formula_generator.h"
#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

TEST(ValidateFormula, GivesACodeAndAPosition) {
    // Positions count from 0: in "1+(2" the 2 is the parenthesis left open, and in "SUM(1,2 3)"
    // the 7 is the blank between the numbers. Code 20 is for a wrong number of arguments.
    // UNKNOWN() and LEN() pass without any, whereas SUM() does not. Of the two wrong calls in the
    // IF formula, the outer one is reported, at its closing parenthesis.
    const struct {
        const char16_t* formula;
        int code;
        std::uint32_t position;
        std::uint32_t r1c1 = 1;
    } kCases[] = {
        {u"", 0, 0},
        {u"SUM(R[-1]C,1)+UNKNOWN()+LEN()", 0, 0},
        {u"(1)+$A$1", 0, 0, 2},
        {u"1+$A$1", 11, 1},
        {u"1+(2", 11, 2},
        {u"SUM(1,2 3)", 11, 7},
        {u"A1,-B1", 11, 2, 0},
        {u"(1,-(2))", 11, 2},
        {u"1+SUM()%", 20, 7},
        {u"IF(ABS(1,2),1,2,3)", 20, 17},
        {u"SUMIF(1)", 20, 7},
    };
    for (const auto& test : kCases) {
        // The 99 shows that the position is written in each case, also as 0 when the formula is
        // valid.
        std::uint32_t position = 99;
        EXPECT_EQ(ValidateFormula(test.formula, &position, test.r1c1), test.code)
            << Narrow(test.formula);
        EXPECT_EQ(position, test.position) << Narrow(test.formula);
    }
}

TEST(ConvertFormula, PrintsWhatReadsBack) {
    // The formulas stand in D5, the cell that R[0]C[0] prints as, and offsets count from there:
    // $B3 is two rows up in a fixed column, hence R[-2]C2. Both columns must be spelled just as
    // the printer writes them, since each is the expected text of the other.
    const std::pair<const char16_t*, const char16_t*> kBothWays[] = {
        {u"D5+$B3*B$3-$A$1", u"R[0]C[0]+R[-2]C2*R3C[-2]-R1C1"},
        {u"-SUM(A1:E6,LEFT,,\"a\"\"\")%", u"-SUM(R[-4]C[-3]:R[1]C[1],LEFT,,\"a\"\"\")%"},
        {u"(1+2)*(3)%&{1,-2;\"a\",#N/A}<>TRUE", u"(1+2)*(3)%&{1,-2;\"a\",#N/A}<>TRUE"},
        {u"SUM(-(D5+1))+LARGE((D5,D5+1),2)", u"SUM(-(R[0]C[0]+1))+LARGE((R[0]C[0],R[0]C[0]+1),2)"},
        {u"Sheet1!$A$1+'It''s'!$A$1+'2020'!$A$1", u"Sheet1!R1C1+'It''s'!R1C1+'2020'!R1C1"},
        {u"'[B]S:T'!$A$1+Jan:Mar!$A$1+'Q1:Q4'!$A$1", u"'[B]S:T'!R1C1+Jan:Mar!R1C1+'Q1:Q4'!R1C1"},

        {u"Book!Total+PI(())+()", u"Book!Total+PI(())+()"},
        {u"SUM(,,D5,)+IF(,)", u"SUM(,,R[0]C[0],)+IF(,)"},
        {u"$A$1 $A$2 (-$A$3) (2)", u"R1C1 R2C1 (-R3C1) (2)"},
        {u"$A$1 :$A$2+$A$1:INDEX(1)", u"R1C1 :R2C1+R1C1:INDEX(1)"},

        // Plain text between commas is a group of its own, so parentheses keep a union flat.
        {u"SUM((D5+(E5),F5),(D5&(E5),F5),(D5=(E5),F5),(D5 (-E5),F5))",
         u"SUM((R[0]C[0]+(R[0]C[1]),R[0]C[2]),(R[0]C[0]&(R[0]C[1]),R[0]C[2]),"
         u"(R[0]C[0]=(R[0]C[1]),R[0]C[2]),(R[0]C[0] (-R[0]C[1]),R[0]C[2]))"},
        // A blank keeps a colon from joining its operands into one range or span of sheets.
        {u"SUM(LEFT :ABOVE)+(TRUE :FALSE)+(AB :CD)+(1 :2)",
         u"SUM(LEFT:ABOVE)+(TRUE:FALSE)+(AB:CD)+(1:2)"},
        {u"(LEFT :Sheet1!$A$1)+(Jan :Mar!$A$1)", u"(LEFT :Sheet1!R1C1)+(Jan :Mar!R1C1)"},
        {u"Start:End+Start:$A$1+E :F:G!$A$1", u"Start:End+Start:R1C1+E:F:G!R1C1"},
    };
    for (const auto& [a1, r1c1] : kBothWays) {
        EXPECT_EQ(ToR1C1(a1), r1c1);
        EXPECT_EQ(ToA1(r1c1), a1);
    }
}

// Their text is written in pieces, which must join into the whole.
TEST(ConvertFormula, PrintsLongFormulasWhole) {
    // One term fits easily into a piece. With 30,000 terms of 18 characters the A1 text has
    // 540,004, so that joins fall inside references, strings and calls.
    for (const std::size_t terms : {1u, 30'000u}) {
        const std::u16string a1 = u"-D5%" + Repeat(u"+$B2*SUM(B$2,\"x\",)", terms);
        const std::u16string r1c1 = u"-R[0]C[0]%" + Repeat(u"+R[-3]C2*SUM(R2C[-2],\"x\",)", terms);
        EXPECT_EQ(ToR1C1(a1), r1c1.c_str());
        EXPECT_EQ(ToA1(r1c1), a1.c_str());
    }
}

TEST(ConvertFormula, TidiesAndRefuses) {
    // Parentheses around the whole formula, a cell or a single argument go, as do blanks and
    // needless quotes, while [B]S gains the quotes it needs. The number gets its leading zero and
    // the keyword its capitals.
    EXPECT_EQ(ToA1(u" ((RC)) + .5 * SUM((1+2), 'Data'!R[+1]C, [B]S!RC,below)"),
              u"D5+0.5*SUM(1+2,Data!D6,'[B]S'!D5,BELOW)");
    // Corners are put in order for rows and columns separately, and only where both are of one
    // kind. E7:D4 is relative throughout and becomes D4:E7. In the second range the fixed rows 3
    // and 1 change places, but the fixed column B and the relative column A cannot be ordered for
    // good and stay.
    EXPECT_EQ(ToA1(u"R[2]C[1]:R[-1]C+R3C2:R1C[-3]"), u"D4:E7+$B$1:A$3");
    // In A1 notation E:F would read as a range of columns, so a blank is put after the name E. The
    // next line shows that a name too long for a column gets the blank too.
    EXPECT_EQ(ToA1(u"E:F:1st!RC+S:R1C1:R2C1:x+Total:RC"), u"E :F:1st!D5+S:$A$1:$A$2:x+Total:D5");
    EXPECT_EQ(ToA1(u"BEYONDANYCOLUMN:F:1st!RC"), u"BEYONDANYCOLUMN :F:1st!D5");
    EXPECT_EQ(ToA1(u""), 0);
    for (const char16_t* formula : {u"1 2", u"A1,B1", u"SUM(1 2)", u"1+"}) {
        EXPECT_EQ(ToR1C1(formula), 11);
    }
    // Whole columns and rows have no counterpart here. The other two are one past 2^32, as a row
    // number and as column MWLQKWW, which is 4294967297 too; cut to 32 bits, both would pass for
    // A1.
    for (const char16_t* formula : {u"A:C", u"1:3", u"A4294967297", u"MWLQKWW1"}) {
        EXPECT_EQ(ToR1C1(formula), 18);
    }
    // A name that the other notation reads as a reference cannot be written in it.
    for (const char16_t* formula : {u"RC+1", u"SUM(R1C1)", u"Book!RC"}) {
        EXPECT_EQ(ToR1C1(formula), 8);
    }
    // The same conflict the other way round: these are plain names in R1C1 notation but cells in
    // A1 notation.
    for (const char16_t* formula : {u"A1+1", u"S1:R1C1", u"Book!XFD1"}) {
        EXPECT_EQ(ToA1(formula), 8);
    }
    // Counted from D5, R[-5]C is row 0, and 5 + 2147483647 is more than a signed 32-bit number
    // holds.
    for (const char16_t* formula : {u"R[-5]C", u"R", u"R[+-1]C", u"R[2147483647]C"}) {
        EXPECT_EQ(ToA1(formula), 18);
    }
    // A formula that does not parse is reported first, with 11; only then is the column count of 0
    // refused.
    EXPECT_EQ(ToA1(u"1", {.columns = 0}), 9);
    EXPECT_EQ(ToA1(u"(", {.columns = 0}), 11);
}

TEST(ConvertFormula, GeneratedFormulasSurviveTheRoundTrip) {
    FormulaGenerator generator;
    for (std::uint32_t cell = 1; cell <= 1000; ++cell) {
        const std::u16string formula = generator.Expression(2);
        const Answer r1c1 = ToR1C1(formula, {.cell = cell});
        // The text is there to read only if the conversion succeeded, so a failure has to stop the
        // test here. Both directions get the same cell, since the offsets mean nothing without it.
        ASSERT_EQ(r1c1.code, 0) << Narrow(formula);
        ASSERT_EQ(ToA1(*r1c1.text, {.cell = cell}), formula.c_str());
    }
}

TEST(GetFormulaInputCells, ListsCellsInTheOrderOfTheText) {
    // Cells are numbered row by row, so in three columns B2 is (2 - 1) * 3 + 2 = 5. A cell is
    // listed as often as the text names it, and a range row by row: R2C2:R1C1 gives 1, 2, 4, 5,
    // and the R1C1 after it gives 1 again. R1431655765C3 is number 2^32 - 1, the last there is,
    // and the cell after it is refused. With no rows, BELOW gives 21, which outranks the column
    // out of range beside it but not the unknown name.
    const struct {
        const char16_t* formula;
        InputCells expected;
        Place place = {5, 3, 4};  // B2 of three columns and four rows
    } kCases[] = {
        {u"1", {0}},
        {u"RC[1]+SUM(R2C2:R1C1,(R1C1))", {0, {6, 1, 2, 4, 5, 1}}},
        {u"SUM(ABOVE,BELOW,LEFT,RIGHT)", {0, {2, 8, 11, 4, 6}}},
        {u"R1431655765C3", {0, {4294967295}}},
        {u"R1431655766C1", {18}},
        {u"R1C4", {18}},
        {u"R[-2]C", {18}},
        {u"R1:R2", {18}},
        {u"R1C1:R5592406C3", {18}},
        {u"ABOVE", {18}, {1, 3, 4}},
        {u"LEFT", {18}, {1, 3, 4}},
        {u"RIGHT", {18}, {12, 3, 4}},
        {u"BELOW", {18}, {12, 3, 4}},
        {u"SUM(BELOW)", {0, {21}}, {11, 10, 3}},
        {u"SUM(BELOW)", {18}, {21, 10, 3}},
        {u"SUM(BELOW)", {18}, {31, 10, 3}},  // past the last row
        {u"SUM(BELOW)", {18}, {4294967295, 1, 3}},
        {u"SUM(ABOVE)", {0, {1, 11, 21}}, {31, 10, 3}},
        {u"R1C9+BELOW", {21}, {5, 3, 0}},
        {u"Total+BELOW", {8}, {5, 3, 0}},
        {u"Data!R1C1", {8}},
        {u"1+", {11}},
        {u"1", {9}, {5, 0, 4}},
        {u"R[-1]C", {9}, {0, 10, 10}},
    };
    for (const auto& test : kCases) {
        const InputCells found = ListInputCells(test.formula, test.place);
        // A refused case names no cells in the table, so the list must then be empty too.
        EXPECT_EQ(found.code, test.expected.code) << Narrow(test.formula);
        EXPECT_EQ(found.cells, test.expected.cells) << Narrow(test.formula);
    }
}

// The host counts cells from 1: a cell of 0 would wrap around to the last cell there is.
TEST(FormulaService, RefusesCellZero) {
    constexpr Place kCellZero{.cell = 0};
    // Formulas without a reference are refused as well, so the cell is checked for itself and not
    // just when a reference is resolved. Only the formula that does not parse keeps its own code.
    const struct {
        const char* call;
        Answer answer;
        int code = 9;
    } kCases[] = {
        {"ConvertFormula to R1C1", ToR1C1(u"B3", kCellZero)},
        {"ConvertFormula to A1", ToA1(u"R[-1]C", kCellZero)},
        {"ConvertFormula without references", ToA1(u"1", kCellZero)},
        {"ConvertFormula that does not parse", ToA1(u"(", kCellZero), 11},
        {"GetFormulaResult", Evaluate(u"R[-1]C", {u"5"}, nullptr, kCellZero)},
        {"GetFormulaResult without references", Evaluate(u"1+1", {}, nullptr, kCellZero)},
        {"UpdateCellReferences of cell 0", Update(u"R1C1", Edit::Insert, 11, 20, kCellZero)},
        {"UpdateCellReferences from cell 0", Update(u"R1C1", Edit::Insert, 0, 0, {5, 1, 10})},
        {"UpdateCellReferences to cell 0", Update(u"RC[-9]", Edit::Delete, 1, 0, {.cell = 10})},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(test.answer, Answer(test.code)) << test.call;
    }
}

// Past the last row that the host counts there is no row below.
TEST(GetFormulaResult, FindsNothingBelowTheLastRow) {
    // The sums of these texts tell how many were used. From cell 11 only cell 21 lies below, so
    // the first text alone is taken; 3 or 7 would mean that cells past the last row were counted.
    const std::vector<std::u16string> texts = {u"1", u"2", u"4"};
    EXPECT_EQ(Evaluate(u"SUM(BELOW)", texts, nullptr, {11, 10, 3}), u"1");
    for (const std::uint32_t cell : {21u, 31u, 41u}) {
        EXPECT_EQ(Evaluate(u"SUM(BELOW)", texts, nullptr, {cell, 10, 3}), 19) << cell;
    }
}

TEST(FormulaService, ChecksItsArguments) {
    BSTR text = nullptr;
    std::uint32_t* cells = nullptr;
    std::uint32_t position = 0;
    // Each call passes a null pointer. The list is built before the loop starts, so a failure
    // shows the code but not which call gave it.
    for (const int code :
         {ValidateFormula(nullptr, &position, 1), ValidateFormula(u"1", nullptr, 1),
          ConvertFormula(nullptr, 1, 1, 1, &text), ConvertFormula(u"1", 1, 1, 1, nullptr),
          UpdateCellReferences(nullptr, 1, 1, 2, 2, 1, &text),
          UpdateCellReferences(u"1", 1, 1, 2, 2, 1, nullptr),
          GetFormulaInputCells(1, nullptr, 1, 1, &cells),
          GetFormulaInputCells(1, u"1", 1, 1, nullptr),
          GetFormulaResult(1, u"1", nullptr, 0, 1, nullptr, 0, &text),
          GetFormulaResult(1, u"1", nullptr, 1, 1, nullptr, 0, nullptr)}) {
        EXPECT_EQ(code, 9);
    }
    // The unknown notation 3 is refused before the formula is read, as otherwise the open
    // parenthesis would give 11.
    EXPECT_EQ(ConvertFormula(u"(", 1, 1, 3, &text), 8);
}

}  // namespace
}  // namespace Testing
