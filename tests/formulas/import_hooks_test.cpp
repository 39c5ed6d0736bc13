#include "formulas/import_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formulas/formula_printer.h"
#include "formulas/parser/formula_parser.h"
#include "formulas/parser/qualifier_tokenizers.h"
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
        ResolveExternalBookIndexes(root, [&](std::int64_t number) -> FoundBook {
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
                         const BookOfNumber& bookOf) {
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
                              const BookOfNumber& bookOf) {
    try {
        std::optional<FormulaResultKind> kind;
        return std::pair(ConvertForImport(text, own, bookOf, &kind).Join(), kind);
    } catch (const SyntaxError&) {
    } catch (const FormulaError&) {
    }
    return std::nullopt;
}

// Long formulas are written while they are read, in parts. The parts join up as the whole formula
// would have been written: parentheses in front of a comma, blanks in front of a range's colon,
// operands side by side, books shared by references, kinds of results and faults at the end.
TEST(ConvertForImport, WritesWhatParsingAndPrintingWholeWrite) {
    const std::u16string book = u"other.xlsx";
    const auto bookOf = [&](std::int64_t number) -> FoundBook {
        return number == 1 ? &book : nullptr;
    };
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

// A long book is written a piece at a time, and where a range's operand holds one, the scanner
// reads a short stand-in for it. Either way the text is the one that the whole name writes: each
// of the characters that the scanner stops at or that need quotes, at the front, in the middle
// and at the end of a name just shorter or just longer than one held plain, named by references
// to sheets with and without quotes, spans, ranges and the operands of ranges.
TEST(ConvertForImport, LongBooksWriteWhatTheirWholeNamesWrite) {
    const std::u16string kMarks[] = {
        u"",          u"'",           u"]",  u"!",  u"*",          u"[",      u"\"",
        u"{",         u" ",           u"+",  u":",  u"?",          u"x",      u"\u00e9",
        u"''",        u"]!",          u"!]", u"'!", u"]x!R1C1+[y", u"]x!R[1", u"]S/x!R1C1:[y",
        u"]x!R1C1:R", u"]x:y!R1C1 [y"};
    std::mt19937 random(2031);
    const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
    const std::size_t kLongest = Import::PackedText::kLongestPlain;
    const std::u16string kSheets[] = {u"S", u"'S p'", u"S/x", u"'It''s'", u"S:T", u"'S p:T q'"};
    const std::u16string kOperands[] = {u"A1", u"B2:C3", u"1", u"SUM(A1)", u"A1%"};
    const std::u16string kOperators[] = {u":", u":", u"+", u" ", u",", u"&"};
    Import::PiecePacker packer;
    int failed = 0;
    int longRanges = 0;
    for (int workbook = 0; workbook < 1000; ++workbook) {
        // Books 1 to 3 are short or long; 4 is not there.
        std::vector<std::u16string> names;
        std::vector<LongBookName> longNames(3);
        for (int book = 0; book < 3; ++book) {
            // A mark or two, each at the front, in the middle or at the end.
            const std::u16string marks[] = {pick(kMarks),
                                            random() % 2 == 0 ? pick(kMarks) : std::u16string()};
            const std::size_t length =
                random() % 3 == 0 ? random() % 8 : kLongest - 6 + random() % 8;
            std::u16string name(length, u'y');
            for (const std::u16string& mark : marks) {
                const std::size_t at = std::array{std::size_t{0}, length / 2, length}[random() % 3];
                name.insert(at, mark);
            }
            names.push_back(name);
            WorkbookNameReading reading;
            for (std::size_t at = 0; at < name.size(); at += 1000) {
                reading.Add(std::u16string_view(name).substr(at, 1000));
            }
            longNames[book].text = Import::PackedText(name, packer);
            longNames[book].standIn = reading.StandIn();
            longNames[book].endsEarly = reading.EndsEarly();
        }
        const auto whole = [&](std::int64_t number) -> FoundBook {
            return number >= 1 && number <= 3 ? &names[static_cast<std::size_t>(number - 1)]
                                              : nullptr;
        };
        const auto packed = [&](std::int64_t number) -> FoundBook {
            if (number < 1 || number > 3) return {};
            const auto book = static_cast<std::size_t>(number - 1);
            if (names[book].size() <= kLongest) return &names[book];
            return &longNames[book];
        };
        const auto operand = [&] {
            if (random() % 3 == 0) return pick(kOperands);
            std::u16string sheet = pick(kSheets);
            std::u16string book =
                u"[" + std::u16string(1, static_cast<char16_t>(u'1' + random() % 4)) + u"]";
            const std::u16string cell = random() % 4 == 0 ? u"A1:B2" : u"A1";
            if (sheet.front() == u'\'') return u"'" + book + sheet.substr(1) + u"!" + cell;
            return book + sheet + u"!" + cell;
        };
        // Formulas of a few terms, now and then one long enough to be written in parts, and a
        // range between references to each of the books, without quotes.
        const std::u16string first = std::u16string(1, static_cast<char16_t>(u'1' + random() % 3));
        const std::u16string second = std::u16string(1, static_cast<char16_t>(u'1' + random() % 3));
        const std::u16string ranges = u"SUM([" + first + u"]S/x!A1:B2:[" + second +
                                      u"]S/x!A1,A1%:[" + first + u"]S/x!A1:B2:A1%)";
        for (const std::size_t terms :
             {std::size_t{1} + random() % 6, std::size_t{1} + random() % 3,
              random() % 8 == 0 ? std::size_t{2100} : std::size_t{2}, std::size_t{0}}) {
            std::u16string formula = terms == 0 ? ranges : operand();
            for (std::size_t i = 1; i < terms; ++i) formula += pick(kOperators) + operand();
            // A comma stands only between arguments.
            if (random() % 4 == 0 || formula.find(u',') != std::u16string::npos) {
                formula = u"SUM(" + formula + u")";
            }
            SCOPED_TRACE(Testing::Narrow(formula.substr(0, 200)));
            const Converted expected = ConvertInSteps(formula, {3, 4}, whole);
            failed += expected ? 0 : 1;
            // Written, with a long book, and with a range whose operands are qualified.
            longRanges += expected && expected->first.size() > kLongest &&
                                  (formula.find(u":[") != std::u16string::npos ||
                                   formula.find(u":'[") != std::u16string::npos)
                              ? 1
                              : 0;
            ASSERT_EQ(ConvertWhileReading(formula, {3, 4}, packed), expected);
        }
    }
    EXPECT_GT(failed, 20);
    EXPECT_GT(longRanges, 100);
}

}  // namespace
}  // namespace TextFilters::ExcelFormulas
