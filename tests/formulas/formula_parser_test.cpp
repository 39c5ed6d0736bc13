/*
 * Parses formula texts and checks the shape of the tree, the numbers its references hold, and the
 * message and position of syntax errors. Outline turns a tree into one string, so a whole shape
 * compares in a single step; it leaves out cell numbers, so another test reads those from the
 * collected references. Every parse gets a fresh root, since ParseFormula fills the tree it is
 * handed. The last test covers the mode that refuses defined names.
 */
#include "formulas/parser/formula_parser.h"

#include <gtest/gtest.h>

#include "formulas/tree/cell_reference.h"
#include "platform/result_codes.h"
#include "support/host_calls.h"
#include "support/workbook_builder.h"
#include "text/strings.h"

namespace TextFilters::ExcelFormulas {
namespace {

using enum ReferenceNotation;

// The kinds of the nodes, with their signs, and their children in brackets.
std::u16string Outline(const ParseTreeNode& node) {
    // An operator is no operand, so it returns before AsOperand asks for signs, children and
    // percents.
    if (const auto* binary = node.As<Operator>()) {
        return u'<' + std::u16string(OperatorIdToText(binary->id)) + u'>';
    }
    const Formula& operand = AsOperand(node);
    std::u16string text;
    for (const OperatorId sign : operand.PrefixOperators()) text += OperatorIdToText(sign);
    if (const auto* call = node.As<Function>()) text += call->name;
    if (const auto* name = node.As<Name>()) {
        text.append(u"name:").append(name->workbook).append(u":").append(name->name);
    }
    // The text comes without its quotes, so an empty string prints as nothing and a negated one as
    // a lone sign.
    if (const auto* constant = node.As<Constant>()) text += constant->Text();
    if (const auto* reference = node.As<CellReference>()) {
        const auto& [workbook, sheet, lastSheet] = reference->qualifier;
        // Workbook and last sheet show only together with a sheet. Jan:Mar!A1 gives |Jan|Mar|cell,
        // and S!A1 leaves the last place empty, as in |S||cell.
        if (!sheet.empty()) text += workbook + u'|' + sheet + u'|' + lastSheet + u'|';
        text += reference->IsSingle() ? u"cell" : u"range";
    }
    // A plain formula node prints its brackets even when empty, which makes an omitted argument
    // visible: SUM(,,) gives SUM[[] [] []]. Other operands print them only around children.
    if (node.kind == NodeKind::Formula || !operand.children.empty()) {
        text += u'[';
        for (std::size_t i = 0; i < operand.children.size(); ++i) {
            text += (i == 0 ? u"" : u" ") + Outline(*operand.children[i]);
        }
        text += u']';
    }
    return text.append(operand.PercentCount(), u'%');
}

TEST(FormulaParser, BuildsTheTree) {
    // Rules the rows rest on: parentheses around one operand vanish, as (2) gives 2, but a sign
    // before them keeps the list, as -(A1) gives -[cell]. An argument of several nodes gets a list
    // of its own, a trailing comma adds an empty argument, and the rows of an array run on in one
    // list, so {1;2} gives [1 2].
    const struct {
        const char16_t* text;
        const char16_t* outline;
        // Rows that name no notation are read as A1. In R1C1 the text A1 is no cell but a defined
        // name.
        ReferenceNotation notation = A1;
    } kCases[] = {
        {u"", u"[]"},
        {u" A1 * -B1%%/.5e1", u"[cell <*> -cell%% </> 0.5e1]"},
        {u"1<=2<>3>=4", u"[1 <<=> 2 <<>> 3 <>=> 4]"},
        {u"((A1))+-(A1)", u"[cell <+> -[cell]]"},
        {u"A1 B1:C2 (A1,B1+1)", u"[cell < > range < > [cell <,> [cell <+> 1]]]"},
        {u"A1:B2:C3", u"[range <:> cell]"},
        {u"(A1+(B1),C1)+(A1+B1,C1)", u"[[cell <+> cell <,> cell] <+> [[cell <+> cell] <,> cell]]"},
        {u"LEFT:ABOVE+LEFT :ABOVE", u"[range <+> range <:> range]"},
        {u"1 2", u"[1 2]"},
        {u"SUM(1,, A1+1,)", u"[SUM[1 [] [cell <+> 1] []]]"},
        {u"SUM(,,)+(,(1),)", u"[SUM[[] [] []] <+> [[] 1 []]]"},
        {u"SUM(\"a\"&1,(2),3)*-(SUM(4,)%)", u"[SUM[[a <&> 1] 2 3] <*> -[SUM[4 []]%]]"},
        {u"IF(MAX(1,2)>1,\"a\"\",)\"&1,-{1;2})", u"[IF[[MAX[1 2] <>> 1] [a\",) <&> 1] -[1 2]]]"},
        {u"{1}&IF(,2)", u"[[1] <&> IF[[] 2]]"},
        {u"{--1,\"a\"\"b\";TRUE ,#N/A}", u"[[--1 a\"b TRUE #N/A]]"},
        {u"R/Sheet1!A1+[B]a/b!A1", u"[name::R </> |Sheet1||cell <+> B|a/b||cell]"},
        {u"A:C+$1:$3+Left", u"[range <+> range <+> range]"},
        {u"a1+LEFTY+True+Sheet1!Total",
         u"[name::a1 <+> name::LEFTY <+> name::True <+> name:Sheet1:Total]"},
        {u"Sheet1!$A$1+'It''s (1)'!A1:B2", u"[|Sheet1||cell <+> |It's (1)||range]"},
        {u"[1]S:T!A1+'[My Book]A:B'!A1+Jan:Mar!A1",
         u"[1|S|T|cell <+> My Book|A|B|cell <+> |Jan|Mar|cell]"},
        {u"S!A1+S!A2:B3+T!A1+S!A1+[1]S!A1+S!A1",
         u"[|S||cell <+> |S||range <+> |T||cell <+> |S||cell <+> 1|S||cell <+> |S||cell]"},
        // Short texts of constants without signs stand where their lists would; the others
        // follow their nodes.
        {u"1+-1+1%+1234+-\"ab\"%+\"\"+-\"\"+{1,-2,\"abcd\"}",
         u"[1 <+> -1 <+> 1% <+> 1234 <+> -ab% <+>  <+> - <+> [1 -2 abcd]]"},
        {u"R+C[2]+R[+-1]C3+R1:R3+A1+R0",
         u"[cell <+> cell <+> cell <+> range <+> name::A1 <+> name::R0]", R1C1},
        {u"Sheet1!R[1]C+Total/#REF!", u"[|Sheet1||cell <+> name::Total </> #REF!]", R1C1},
    };
    for (const auto& test : kCases) {
        Formula root;
        ParseFormula(test.text, test.notation, root);
        EXPECT_EQ(Outline(root), test.outline);
    }
}

// A column or row stands for a number only within 32 bits, however many digits or letters it has;
// a relative part in brackets takes one sign at most.
TEST(FormulaParser, ReadsTheNumbersOfReferencesWithin32Bits) {
    // Stands for a missing number; no 32-bit coordinate can equal it.
    constexpr std::int64_t kNone = INT64_MIN;
    // Thirty letters or digits overflow even 64 bits, so a reader that checked its sum only at the
    // end could see a wrapped value that looks valid.
    const std::u16string many(30, u'A');
    // Many rows sit on either side of a limit: FXSHRXW is column 2147483647 and FXSHRXX the next.
    // 4294967296 is 2 to the power of 32, which cut to 32 bits would be 0. In R1C1 a bare C is
    // offset 0, and a bracketed number is the offset itself, down to INT32_MIN.
    const struct {
        std::u16string text;
        std::int64_t column;
        std::int64_t row;
        ReferenceNotation notation = A1;
    } kCases[] = {
        {u"B2147483647", 2, INT32_MAX},
        {u"B2147483648", 2, kNone},
        {u"B3000000000", 2, kNone},
        {u"B4294967296", 2, kNone},
        {u"B" + std::u16string(30, u'9'), 2, kNone},
        {u"FXSHRXW1", INT32_MAX, 1},
        {u"FXSHRXX1", kNone, 1},
        {many + u"1", kNone, 1},
        {u"R2147483647C3", 3, INT32_MAX, R1C1},
        {u"R3000000000C3", 3, kNone, R1C1},
        {u"R[2147483647]C", 0, INT32_MAX, R1C1},
        {u"R[2147483648]C", 0, kNone, R1C1},
        {u"R[-2147483648]C", 0, INT32_MIN, R1C1},
        {u"R[-2147483649]C", 0, kNone, R1C1},
        {u"R[-3000000000]C", 0, kNone, R1C1},
        {u"R[+0007]C", 0, 7, R1C1},
        {u"R[--1]C", 0, kNone, R1C1},
        {u"R[+-1]C[" + std::u16string(30, u'0') + u"5]", 5, kNone, R1C1},
    };
    const auto value = [](const Coordinate& coordinate) {
        return coordinate.number() ? *coordinate.number() : kNone;
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(Testing::Narrow(test.text));
        Formula root;
        ParseFormula(test.text, test.notation, root);
        const std::vector<CellReference*> references = root.CollectReferences();
        // A number out of range still leaves one reference node with just that coordinate missing;
        // the other keeps its value. The lines below index the first element, so a wrong count
        // must stop the test.
        ASSERT_EQ(references.size(), 1u);
        EXPECT_EQ(value(references[0]->FirstEnd().column), test.column);
        EXPECT_EQ(value(references[0]->FirstEnd().row), test.row);
    }
}

TEST(FormulaParser, SaysWhatIsWrongAndWhere) {
    constexpr char kTopLevel[] =
        "Not all characters of this expresion were assigned to an expression";
    constexpr char kScope[] =
        "Not all characters of the parenthesis scope were assigned to a expression";
    constexpr char kArray[] = "Array is not valid";
    constexpr char kPrefix[] = "Invalid prefix operator";
    // Positions are zero-based offsets into the text. Of several unclosed parentheses the
    // innermost is reported, so (1+(A1 gives 3. A row of the wrong length is reported at its last
    // character, so {1,2;33} gives 6. Of 257 opening parentheses the last one, at 256, is refused.
    const struct {
        std::u16string text;
        const char* message;
        std::size_t position;
    } kCases[] = {
        {u"   ", kTopLevel, 0},
        {u"A1 ", kTopLevel, 2},
        {u"1+", kTopLevel, 1},
        {u"1+?A1", kTopLevel, 1},
        {u"1+\"a", kTopLevel, 1},
        {u"a\"b!A1+f(x!y", kTopLevel, 0},
        {u"[B]a{b!A1", kTopLevel, 0},
        {u"[B]S:T\"!A1", kTopLevel, 0},
        {u"[B{]S!A1", kTopLevel, 0},
        {u"'S'':T'''!A1", kTopLevel, 0},
        {u"'S+:T'!A1", kTopLevel, 0},
        {u"1.2.3", kTopLevel, 0},
        {u"#n/a", kTopLevel, 0},
        {u"1 %2", kTopLevel, 1},
        {u"'a/b'!A1", kTopLevel, 0},
        {u"[My Book]S!A1", kTopLevel, 0},
        {u"SUM(A1 )", kScope, 6},
        {u"SUM(1, )", kScope, 5},
        {u"SUM(A1 ,B1)", "Invalid argument.", 6},
        {u"SUM( A1)", kPrefix, 3},
        {u"A1-*B1", kPrefix, 3},
        {u"=1", kPrefix, 0},
        {u"1=>2", kPrefix, 2},
        {u"(1+(A1", "More left parentheses than closing parentheses found", 3},
        {u"A1)", "No left parenthesis found for closing parenthesis.", 2},
        {u"A1,B1,C1",
         "Comma operators are only valid inside formula parenthesis pairs. But there was no "
         "opening parenthesis found.",
         5},
        {u"{1,{2}}", "No array in array allowed.", 3},
        {u"1}", "Missing open brace", 1},
        {u"{1,2;33}", kArray, 6},
        // The first row of another length, behind an element that fails to read.
        {u"{1;2,3;4,55}", kArray, 5},
        {u"1+{1;2,3;x}", kArray, 1},
        {u"1+{1,}", kArray, 1},
        {u"1+{A1}", kArray, 1},
        {u"{-\"a\"}", kArray, 0},
        {u"{\"a,b\"}", kArray, 0},
        {u"{1+2}", kArray, 2},
        {u"{12x}", kArray, 3},
        {u"{1e}", kArray, 2},
        {u"{1,#X}", kArray, 4},
        {u"1+(2)+{12x}", kArray, 2},
        {u"1+(2)+{TRUX}", kArray, 7},
        {Testing::Repeat(u"(", 257) + u"1", "Parentheses are nested too deeply.", 256},

        // A character that no operand covers counts when its parentheses close, and an operator
        // that cannot stand where it is only once every character is covered.
        {u"(\"a\"?{1,{2}})", "No array in array allowed.", 8},
        {u"(\"a\"?(A1 ))", kScope, 8},
        {u"SUM(\"a\"?,1,2 ,3)", "Invalid argument.", 12},
        {u"(*A1)+?", kTopLevel, 5},
        {u"1+*(*A1)", kPrefix, 2},
        {u"SUM(1,*A1)+(1,-+2)*^(3)", kPrefix, 6},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(WideToMultiByte(test.text));
        try {
            Formula root;
            ParseFormula(test.text, A1, root);
            // Reached only when the text parsed without a throw. An exception other than
            // SyntaxError is not caught here and fails the test.
            ADD_FAILURE();
        } catch (const SyntaxError& error) {
            EXPECT_STREQ(error.what(), test.message);
            EXPECT_EQ(error.position(), test.position);
        }
    }
}

// A caller that drops any formula with a defined name has the parser stop at the first.
TEST(FormulaParser, RefusesDefinedNamesWhenAsked) {
    // The name stands after an operator, inside nested lists, before another operand and as the
    // end of a range.
    for (const char16_t* text :
         {u"1+Total", u"SUM(1,(2,Book!Total))", u"Total 1", u"{1}+A1:Total"}) {
        SCOPED_TRACE(WideToMultiByte(text));
        Formula kept;
        // The same text must parse when names are allowed, or the throw below could come from bad
        // syntax.
        EXPECT_NO_THROW(ParseFormula(text, A1, kept));
        Formula refused;
        EXPECT_THROW(ParseFormula(text, A1, refused, DefinedNames::Refuse), FormulaError);
    }
    Formula plain;
    // LEFT and the quoted sheet name look like names but belong to references, so the refusal must
    // let them through.
    ParseFormula(u"SUM(A1,LEFT)+'My Sheet'!B2", A1, plain, DefinedNames::Refuse);
    EXPECT_EQ(Outline(plain), u"[SUM[cell range] <+> |My Sheet||cell]");
}

}  // namespace
}  // namespace TextFilters::ExcelFormulas
