#include "formulas/import_hooks.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formulas/formula_printer.h"
#include "formulas/parser/formula_parser.h"
#include "formulas/tree/cell_reference.h"
#include "platform/result_codes.h"
#include "support/formula_generator.h"
#include "support/host_calls.h"

namespace TextFilters::ExcelFormulas {
namespace {

// References side by side that name one book share their names, and each takes the book of its
// own number, whatever the references before it became.
TEST(ResolveExternalBookIndexes, GivesEachReferenceTheBookOfItsNumber) {
    // The target of book 1 reads as the number of book 2, so names resolved twice would show.
    const std::map<std::int64_t, std::u16string> books = {{1, u"2"}, {2, u"two.xlsx"}};
    const struct {
        const char16_t* text;
        std::vector<std::u16string> workbooks;
    } kCases[] = {
        {u"[1]S!A1+[1]S!A2+[1]S!A3", {u"2", u"2", u"2"}},
        {u"[1]S!A1+[2]S!A1+[1]S!A2+[1]T!A1", {u"2", u"two.xlsx", u"2", u"2"}},
        // A number without a book keeps its number.
        {u"[3]S!A1+[3]S!A2+S!A1+S!A2+[1]S!A1", {u"3", u"3", u"", u"", u"2"}},
        {u"SUM([2]S!A1,A1,[2]S!A1:B2)+[2]S!A1", {u"two.xlsx", u"", u"two.xlsx", u"two.xlsx"}},
    };
    for (const auto& test : kCases) {
        Formula root;
        ParseFormula(test.text, ReferenceNotation::A1, root);
        ResolveExternalBookIndexes(root, [&](std::int64_t number) -> const std::u16string* {
            const auto found = books.find(number);
            return found != books.end() ? &found->second : nullptr;
        });
        std::vector<std::u16string> workbooks;
        for (const CellReference* reference : root.CollectReferences()) {
            const Qualifier& names = reference->qualifier;
            workbooks.push_back(names.workbook);
        }
        EXPECT_EQ(workbooks, test.workbooks) << Testing::Narrow(test.text);
    }
}

// A copy shares the names until one of the two changes its own.
TEST(OptionalQualifier, ChangesOnlyItsOwnNames) {
    OptionalQualifier first(Qualifier{u"1", u"S", u""});
    OptionalQualifier second = first;
    EXPECT_TRUE(second.SharesNames(first));
    second.names()->sheet = u"T";
    EXPECT_FALSE(second.SharesNames(first));
    EXPECT_EQ(static_cast<const Qualifier&>(first).sheet, u"S");
    EXPECT_EQ(static_cast<const Qualifier&>(second).sheet, u"T");
    EXPECT_TRUE(OptionalQualifier(Qualifier{}).empty());
    EXPECT_EQ(OptionalQualifier().names(), nullptr);
}

using Converted = std::optional<std::pair<std::u16string, std::optional<FormulaResultKind>>>;

// What the import made of a formula before it wrote formulas as it read them.
Converted ConvertInSteps(std::u16string_view text, const CellPosition& own,
                         const std::function<const std::u16string*(std::int64_t)>& bookOf) {
    try {
        Formula root;
        ParseFormula(text, ReferenceNotation::A1, root, DefinedNames::Refuse);
        ResolveExternalBookIndexes(root, bookOf);
        const std::optional<FormulaResultKind> kind = GetFormulaResultKind(root);
        return std::pair(PrintAndRelease(root, own, ReferenceNotation::R1C1).Join(), kind);
    } catch (const SyntaxError&) {
    } catch (const FormulaError&) {
    }
    return std::nullopt;
}

Converted ConvertWhileReading(std::u16string_view text, const CellPosition& own,
                              const std::function<const std::u16string*(std::int64_t)>& bookOf,
                              std::size_t batch = kFormulaBatch) {
    try {
        std::optional<FormulaResultKind> kind;
        return std::pair(ConvertForImport(text, own, bookOf, &kind, batch).Join(), kind);
    } catch (const SyntaxError&) {
    } catch (const FormulaError&) {
    }
    return std::nullopt;
}

// Long parts of each kind, of `count` terms, with what the printer looks back or ahead at where a
// batch ends.
std::vector<std::u16string> LongParts(std::size_t count) {
    const auto repeat = [count](std::u16string_view term) {
        std::u16string text;
        for (std::size_t i = 0; i < count; ++i) text += term;
        return text;
    };
    // Deep groups, each long, and a long one at the deepest.
    std::u16string deep = u"(" + repeat(u"A1 :B1+") + u"1)";
    for (int depth = 0; depth < 40; ++depth) {
        deep = (depth % 3 == 0   ? u"-("
                : depth % 3 == 1 ? u"SUM(1,"
                                 : u"IF(") +
               repeat(u"1+") + deep + u")%";
    }
    return {
        deep,
        std::u16string(200, u'(') + repeat(u"1+") + u"1" + std::u16string(200, u')'),
        u"(" + repeat(u"1+") + u"1)",
        u"((" + repeat(u"1+") + u"1))",
        u"-(" + repeat(u"1+") + u"1)%",
        u"SUM(" + repeat(u"1+") + u"1)",
        u"IF(1," + repeat(u"1+") + u"1)",
        u"{" + repeat(u"1,") + u"1}",
        u"{" + repeat(u"1;") + u"-1}",
        u"SUM({" + repeat(u"\"a\",") + u"TRUE})",
        u"{" + repeat(u"1,2;") + u"1,2,3}",      // rows that differ, last
        u"{1,2,3;" + repeat(u"1,2;") + u"1,2}",  // rows that differ, first
        u"(" + repeat(u"A1+") + u"(B1),C1)",     // in parentheses before the first comma
        u"(" + repeat(u"A1+") + u"(B1)+\"x\",(C1),D1)",
        u"SUM((" + repeat(u"A1+") + u"B1,C1))",  // a union inside, written in parentheses
        u"SUM((" + repeat(u"A1+") + u"B1))",
        u"SUM((" + repeat(u"A1,") + u"B1 (C1)))",  // unions among the entries written alone
        u"SUM(" + repeat(u"1,") + u"1)*MAX(" + repeat(u"A1,,") + u"B1)",
        u"(" + repeat(u"\"x\"&") + u"1+1)",
        u"(" + repeat(u"A1 :B1+") + u"C1 :D1)",  // blanks in front of a colon
        u"(" + repeat(u"A1 B1 ") + u"(C1))",     // intersections
        u"(" + repeat(u"-1%+") + u"1 2)",        // operands side by side, late
        u"(" + repeat(u"1+") + u"nm)",           // a defined name, late
        u"(" + repeat(u"1+") + u"1+)",           // a syntax error, late
        u"(" + repeat(u"1+") + u"1&1)",          // kinds of results
        u"(" + repeat(u"1+") + u"LEN(1))",
        u"1+(" + repeat(u"1+") + u"(1&1))",
        u"(" + repeat(u"(1)+") + u"1)*(" + repeat(u"2+") + u"IF(1,1))",
        u"[1]S!A1+(" + repeat(u"[1]S!A1+") + u"[1]T!A2)",
        u"-(((" + repeat(u"1+") + u"1)+(" + repeat(u"1,") + u"1)))",
    };
}

// Long formulas are written while they are read, in parts. The parts join up as the whole formula
// would have been written: parentheses in front of a comma, blanks in front of a range's colon,
// operands side by side, books shared by references, kinds of results and faults at the end.
TEST(ConvertForImport, WritesWhatParsingAndPrintingWholeWrite) {
    const std::u16string book = u"other.xlsx";
    const auto bookOf = [&](std::int64_t number) { return number == 1 ? &book : nullptr; };
    Testing::FormulaGenerator generator;
    std::mt19937 random;
    const auto terms = [&](std::size_t count, const char16_t* between) {
        std::u16string text;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) text += between;
            switch (random() % 8) {
                case 0:
                    text += std::u16string(u"[1]S!A") + static_cast<char16_t>(u'1' + random() % 9);
                    break;
                case 1: text += u"(A1,B2:C3)"; break;
                case 2: text += u"A1 :B2"; break;
                case 3: text += u"SUM(1,,(A1 B1),A1:B2 C3)"; break;
                default: text += generator.Expression(2);
            }
        }
        return text;
    };
    // The top level and a call's arguments are written in parts of some thousands of entries.
    const std::u16string ends[] = {
        u"", u"", u"", u"+1 2", u"+nm", u"+(1", u")", u"+(A1,#REF! A1)", u"&\"x\"", u"+"};
    std::vector<std::u16string> formulas;
    for (int i = 0; i < 300; ++i) formulas.push_back(generator.Expression(3));
    // Only empty arguments, which write no text.
    formulas.push_back(u"SUM(" + std::u16string(4095, u',') + u")");
    formulas.push_back(u"1+SUM(" + std::u16string(9000, u',') + u")+1");
    for (const std::size_t count : {kFormulaBatch - 2, kFormulaBatch + 1, 3 * kFormulaBatch}) {
        for (std::u16string& formula : LongParts(count)) formulas.push_back(std::move(formula));
    }
    for (const std::u16string& end : ends) {
        const std::size_t count = 1500 + random() % 5000;
        formulas.push_back(terms(count, u"+") + end);
        formulas.push_back(u"-SUM(" + terms(count, u",") + u",MAX(" + terms(count, u",,") + end +
                           u"))*2");
        formulas.push_back(u"IF(1," + terms(count, u",") + u")&" + terms(count, u"*") + end);
        formulas.push_back(terms(count, u" ") + end);
        formulas.push_back(terms(count, u":") + end);
    }
    int failed = 0;
    for (const std::u16string& formula : formulas) {
        SCOPED_TRACE(Testing::Narrow(formula.substr(0, 80)));
        const Converted whole = ConvertInSteps(formula, {3, 4}, bookOf);
        failed += whole ? 0 : 1;
        ASSERT_EQ(ConvertWhileReading(formula, {3, 4}, bookOf), whole);
    }
    EXPECT_GT(failed, 30);
    EXPECT_LT(failed, static_cast<int>(formulas.size()) - 30);
}

// Formulas of groups, arguments and arrays at every level, some of them long, for the writing in
// batches to meet each of their parts at every place.
class NestedFormulas {
public:
    // `length` is about the number of entries of a long part.
    std::u16string Formula(std::size_t length) {
        length_ = length;
        budget_ = 8 * length + 64;
        return Group(3);
    }

private:
    // Once the formula has its size, parts are short.
    std::size_t Count() {
        if (budget_ == 0) return 1;
        switch (random_() % 4) {
            case 0: return 1 + random_() % 3;
            case 1: return length_ - 2 + random_() % 5;  // about a batch
            default: return 1 + random_() % (2 * length_ + 2);
        }
    }

    std::u16string Pick(std::initializer_list<const char16_t*> texts) {
        return texts.begin()[random_() % texts.size()];
    }

    std::u16string Group(int depth) {
        std::u16string text = Operand(depth);
        for (std::size_t n = Count() / 2; n > 0; --n) {
            // A blank is the intersection, a comma the union, inside parentheses only; an error
            // may come late.
            text += Pick({u"+", u"-", u"*", u"&", u"+", u" ", u":", u" :", u",", u"+", u"^", u"=",
                          u"+", u"+"});
            text += Operand(depth);
        }
        return text;
    }

    std::u16string Operand(int depth) {
        std::u16string text = Pick({u"", u"", u"", u"-", u"+-", u" "});
        budget_ -= budget_ > 0 ? 1 : 0;
        if (budget_ == 0) depth = 0;
        switch (random_() % (depth > 0 ? 12 : 6)) {
            case 0: text += Pick({u"1", u"2.5", u"TRUE", u"#N/A", u"\"x\"", u"nm", u"1 2"}); break;
            case 1:
                text += Pick({u"A1", u"B2:C3", u"[1]S!A1", u"[1]S!A2", u"S!A1", u"#REF!"});
                break;
            case 2: text += Pick({u"A", u"$B", u"R", u"C"}) + Pick({u"1", u"$2", u"", u""}); break;
            case 3: text += Pick({u"1", u"A1", u"ABOVE", u"SUM(1)", u"(A1)"}); break;
            case 4:
            case 5: text += Array(); break;
            case 6:
            case 7:
                text += Pick({u"(", u"((", u"(("}) + Group(depth - 1) + u")";
                if (text.back() == u')' && text.find(u"((") != std::u16string::npos) text += u')';
                break;
            default: {
                text += Pick({u"SUM(", u"IF(1,", u"CONCATENATE(", u"F(", u"MAX(,"});
                for (std::size_t n = random_() % 3 == 0 ? Count() : 1 + random_() % 3; n > 0; --n) {
                    text += Group(depth - 1);
                    if (n > 1) text += Pick({u",", u",", u",,"});
                }
                text += u")";
            }
        }
        return text + Pick({u"", u"", u"", u"%", u"%%"});
    }

    std::u16string Array() {
        const std::size_t columns = Count();
        const std::size_t rows = random_() % 3 == 0 ? Count() : 1 + random_() % 3;
        std::u16string text = u"{";
        for (std::size_t row = 0; row < rows; ++row) {
            // Rows of other lengths are refused.
            const std::size_t length = random_() % 20 == 0 ? columns + 1 : columns;
            for (std::size_t column = 0; column < length; ++column) {
                if (row > 0 || column > 0) text += column == 0 ? u';' : u',';
                text += Pick({u"1", u"-2", u"\"a\"", u"TRUE", u"#DIV/0!", u"--3"});
            }
        }
        return text + u"}";
    }

    std::mt19937 random_;
    std::size_t length_ = 0;
    std::size_t budget_ = 0;  // operands
};

// Groups in parentheses, arguments and arrays are written in batches too, at any depth; with
// batches of a few entries, each part of a formula meets their ends.
TEST(ConvertForImport, WritesLongGroupsArgumentsAndArraysAsWholeOnes) {
    const std::u16string book = u"other.xlsx";
    const auto bookOf = [&](std::int64_t number) { return number == 1 ? &book : nullptr; };
    NestedFormulas formulas;
    int failed = 0;
    int count = 0;
    for (const std::size_t batch : {3, 4, 5, 8, 16, 64}) {
        for (int i = 0; i < 150; ++i, ++count) {
            const std::u16string formula = formulas.Formula(batch);
            SCOPED_TRACE(Testing::Narrow(formula.substr(0, 200)));
            const Converted whole = ConvertInSteps(formula, {3, 4}, bookOf);
            failed += whole ? 0 : 1;
            ASSERT_EQ(ConvertWhileReading(formula, {3, 4}, bookOf, batch), whole);
        }
        // Just below and above a batch and twice a batch.
        for (const std::size_t terms : {batch - 3, batch - 2, batch - 1, batch, batch + 1,
                                        2 * batch - 1, 2 * batch, 2 * batch + 1}) {
            for (const std::u16string& formula : LongParts(terms)) {
                SCOPED_TRACE(Testing::Narrow(formula.substr(0, 200)));
                ASSERT_EQ(ConvertWhileReading(formula, {3, 4}, bookOf, batch),
                          ConvertInSteps(formula, {3, 4}, bookOf));
            }
        }
    }
    EXPECT_GT(failed, count / 10);
    EXPECT_LT(failed, count - count / 10);
}

}  // namespace
}  // namespace TextFilters::ExcelFormulas
