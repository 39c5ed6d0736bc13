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
#include "formulas/parser/source_text.h"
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
                              const BookOfNumber& bookOf, std::size_t batch = kFormulaBatch) {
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

// Long tokens of every kind other than strings, with `length` characters of their own: numbers and
// their parts, references and their columns and rows, sheets, books, spans, names, calls, errors
// and blanks, beside what the scanner reads them against.
std::vector<std::u16string> LongTokens(std::size_t length) {
    const auto run = [length](char16_t c) { return std::u16string(length, c); };
    const std::u16string number = run(u'7');
    return {
        number,
        u"1+" + number + u"%+1",
        u"-" + run(u'0'),
        u"1." + run(u'5'),
        u"." + run(u'5') + u"*2",
        u"1E" + run(u'0') + u"1",
        u"1.5e-" + run(u'0') + u"+1",
        u"1E+" + run(u'0'),
        u"1" + run(u'0') + u"E",  // cut short
        u"{" + number + u";-" + number + u"}",
        u"SUM(" + number + u"," + number + u")",
        number + u":A1",  // the operands of ranges
        u"A1:" + number,
        number + u" :A1",
        u"(1," + number + u":1)",
        u"." + run(u'5') + u":A1",
        u"0" + run(u'0') + u":3",
        number + u"A",
        u"A" + number,
        u"A" + run(u'0') + u"1+1",
        u"$A$" + run(u'1'),
        run(u'A') + u"1",
        u"$" + run(u'B') + u"$1",
        u"A1:B" + run(u'0') + u"2",
        u"A1:" + run(u'C') + u"3",
        run(u'D') + u":E",
        u"1:" + number,
        u"'" + run(u'S') + u"'!A1",
        u"'S" + run(u'\'') + u"'!A1",
        run(u'S') + u"!A1",
        u"S" + run(u'1') + u"!A1:B2",
        run(u'S') + u":T!A1",
        u"S:" + run(u'T') + u"!A1",
        u"A" + run(u'0') + u"1:T!A1",  // a span whose first sheet looks like a cell
        u"A" + run(u'9') + u":T!A1",
        u"'" + run(u'S') + u":T'!A1",
        u"[" + run(u'B') + u"]S!A1",
        u"[1]" + run(u'S') + u"!A1",
        // Long sheets and books in the formula itself: quoted or not, doubled apostrophes, the
        // characters that ask for quotes, forbid them or open a literal deep inside, a qualifier
        // that fails far into its name, books that read as numbers, and ranges between them.
        u"'S" + run(u'+') + u"'!A1",
        u"'S" + run(u'\'') + u"x'!A1",
        u"'" + run(u'S') + u"''x'!A1",
        u"'" + run(u'S') + u"'x'!A1",
        u"'" + run(u'S') + u"*'!A1",
        u"'" + run(u'S') + u"!'!A1",
        u"'" + run(u'S') + u"/x'!A1",
        u"'" + run(u'S') + u"\"x'!A1",
        u"'1" + run(u'S') + u"'!A1",
        u"'A" + run(u'0') + u"1'!A1",
        u"'A" + run(u'0') + u"1:T'!A1",
        u"'S" + run(u' ') + u":T'!A1",
        u"'S+:" + run(u'T') + u"'!A1",
        u"'" + run(u'S') + u"'':T'!A1",
        u"'" + run(u'S') + u"+:" + run(u'T') + u"+'!A1",
        u"'[" + run(u'B') + u"]" + run(u'S') + u"'!A1",
        u"[1]" + run(u'S') + u"/T!A1",
        u"[1]" + run(u'S') + u"+T!A1",
        u"[1]" + run(u'S') + u"\"!A1",
        u"[1]S:" + run(u'T') + u"{!A1",
        u"[x]" + run(u'S') + u"/T!A1",
        u"[" + run(u'0') + u"1]S!A1",
        u"[1" + run(u'x') + u"]S!A1",
        u"[1" + run(u'9') + u"]S!A1",
        u"'[" + run(u' ') + u"1]S'!A1",
        u"'[-" + run(u'0') + u"1]S'!A1",
        u"'[" + run(u'B') + u"''" + u"]S'!A1",
        u"[" + run(u'B') + u"!]S!A1",
        run(u'S') + u"!A1:" + run(u'T') + u"!B2",
        u"'" + run(u'S') + u"'!A1:'" + run(u'T') + u"+'!B2 C3",
        u"'S" + run(u'+') + u":T+'!A1:B2:'S" + run(u'\'') + u"'!C3",
        u"'S+:" + run(u'T') + u"+'!A1:B2",
        u"'S" + run(u'T') + u":T'!A1:B2",
        u"[1]" + run(u'S') + u"!A1:[1]S/" + run(u'T') + u"!B2",
        u"(A1," + run(u'S') + u":T!A1:B2)",
        u"SUM(" + run(u'S') + u"!A1," + run(u'S') + u"!A1)",
        run(u'B') + u"!nm",
        u"Book!" + run(u'n'),
        u"n" + run(u'm') + u"+1",
        u"_" + run(u'1'),
        run(u'L'),
        u"LEFT" + run(u'T'),
        u"F" + run(u'F') + u"(1)",
        u"SUM" + run(u'1') + u"(1)",
        u"-F" + run(u'.') + u"(1,2)%+1",
        u"1+A" + run(u'1') + u"(1)",
        u"#N" + run(u'A'),
        u"1+" + run(u' ') + u"1",
        u"A1" + run(u' ') + u"B1",
        u"SUM(1," + run(u' ') + u")",
        u"1" + run(u'%'),
        run(u'-') + u"1",
    };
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
    for (const std::size_t count : {kFormulaBatch - 2, kFormulaBatch + 1, 3 * kFormulaBatch}) {
        for (std::u16string& formula : LongParts(count)) formulas.push_back(std::move(formula));
    }
    for (const std::size_t length : {kLongToken, kLongToken + 1, 3 * kLongToken}) {
        for (std::u16string& formula : LongTokens(length)) formulas.push_back(std::move(formula));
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

// A text given in pieces of a few characters, so that nearly every token crosses one.
class StringPieces final : public PieceSource {
public:
    StringPieces(std::u16string_view text, std::size_t length) : text_(text), length_(length) {}

    std::size_t size() const override { return text_.size(); }
    std::size_t PieceLength() const override { return length_; }
    std::u16string_view Piece(std::size_t number) override {
        ++loads;
        if (source != nullptr) mostPlain = std::max(mostPlain, source->PlainSize());
        piece_ = text_.substr(number * length_, length_);
        return piece_;
    }

    std::size_t loads = 0;
    // Where it is given, the most that the text read from it kept plain, as it asked for a piece.
    const SourceText* source = nullptr;
    std::size_t mostPlain = 0;

private:
    std::u16string_view text_;
    std::size_t length_;
    std::u16string piece_;  // so that a view kept too long reads what came after
};

// Terms enough that the conversion writes them in batches.
std::u16string longOne(Testing::FormulaGenerator& generator) {
    std::u16string text;
    for (int i = 0; i < 2500; ++i) text += generator.Expression(1) + u",";
    return text;
}

// Of the parser, as it reads a text: the tree printed in A1, or the fault and where it is.
std::u16string ParsedAs(const SourceText& text,
                        ReferenceNotation notation = ReferenceNotation::A1) {
    try {
        Formula root;
        ParseFormula(text, notation, root);
        return PrintAndRelease(root, {3, 4}, notation).Join();
    } catch (const SyntaxError& error) {
        const std::string fault = std::to_string(error.position()) + ": " + error.what();
        return u"fault at " + std::u16string(fault.begin(), fault.end());
    } catch (const FormulaError&) {
        return u"not supported";
    }
}

// The parser and the import's conversion read a text in pieces as they read it whole: every
// token, operator run and look back crosses pieces, and faults stand where they stood.
TEST(SourceText, FormulasReadInPiecesReadAsWhole) {
    const std::u16string book = u"other.xlsx";
    const auto bookOf = [&](std::int64_t number) { return number == 1 ? &book : nullptr; };
    Testing::FormulaGenerator generator;
    std::vector<std::u16string> formulas = {u"A1+A1+A1",
                                            u"SUM(1,,2)",
                                            u"\"a\"\"b\"&\"c\"",
                                            u"[1]S!A1+[1]S!A2",
                                            u"'My (1)'!A1:B2",
                                            u"Sheet1:Sheet3!A1",
                                            u"(A1,B2:C3) A1",
                                            u"A1 :B2",
                                            u"1+--+-1%%",
                                            u"{1,-2;\"a\",TRUE}",
                                            u"LEFT+ABOVE",
                                            u"#DIV/0!+#N/A",
                                            u"nm+1",
                                            u"SUM(1",
                                            u"1)",
                                            u"\"open",
                                            u"{1,2",
                                            u"1+",
                                            u"R1C1",
                                            u"IF(1,2,3)&TRUE",
                                            u"   1   +   2   ",
                                            u"A1:A2:A3",
                                            u"1.5E-3+.5",
                                            u"Book!Total",
                                            u"A11111111111111111111+1",
                                            u"SUM(A1:B2 C3,(1),-(2))"};
    for (int i = 0; i < 400; ++i) formulas.push_back(generator.Expression(3));
    // Strings about as long as those written from their pieces, or longer.
    for (const std::size_t length : {4095, 4096, 4097, 20000}) {
        std::u16string quoted;
        for (std::size_t i = 0; quoted.size() < length; ++i) quoted += i % 97 == 0 ? u"\"\"" : u"x";
        const std::u16string string = u"\"" + quoted + u"\"";
        for (const std::u16string& shape :
             {string, u"1+" + string + u"&" + string, u"SUM(" + string + u",1," + string + u")",
              u"-" + string + u"%", u"(" + string + u")", u"IF(1,(" + string + u"),2)",
              string + u"1", u"\"" + quoted, string + u"+(", u"A1 " + string, string + u"+nm",
              u"SUM(" + longOne(generator) + string + u")"}) {
            formulas.push_back(shape);
        }
    }
    // Other tokens about as long as those read without a view, or longer than the window.
    for (const std::size_t length : {kLongToken, kLongToken + 1, 3 * kLongToken + 1}) {
        for (std::u16string& formula : LongTokens(length)) formulas.push_back(std::move(formula));
    }
    std::u16string longOne;
    for (int i = 0; i < 3000; ++i) longOne += generator.Expression(1) + (i % 7 == 0 ? u"," : u"+");
    formulas.push_back(longOne + u"1");
    formulas.push_back(u"SUM(" + longOne + u"1)");
    for (const std::u16string& formula : formulas) {
        SCOPED_TRACE(Testing::Narrow(formula.substr(0, 80)));
        const std::u16string parsed = ParsedAs(SourceText(formula));
        const Converted converted = ConvertWhileReading(formula, {3, 4}, bookOf);
        for (const std::size_t length : {1, 2, 3, 5, 16, 4096}) {
            SCOPED_TRACE(length);
            StringPieces pieces(formula, length);
            // Compared apart from gtest's printing, which would show the long ones whole.
            ASSERT_TRUE(ParsedAs(SourceText(pieces)) == parsed);
            StringPieces again(formula, length);
            const SourceText source(again);
            std::optional<FormulaResultKind> kind;
            Converted inPieces;
            try {
                inPieces = std::pair(ConvertForImport(source, {3, 4}, bookOf, &kind).Join(), kind);
            } catch (const SyntaxError&) {
            } catch (const FormulaError&) {
            }
            ASSERT_TRUE(inPieces == converted);
        }
    }
}

// The parts of references in R1C1 notation, long, and their numbers, which stop at 32 bits.
TEST(SourceText, LongReferencesInR1C1ReadInPiecesAsWhole) {
    for (const std::size_t length : {kLongToken, kLongToken + 1, 3 * kLongToken + 1}) {
        const auto run = [length](char16_t c) { return std::u16string(length, c); };
        for (const std::u16string& formula :
             {u"R" + run(u'0') + u"1C1", u"R1C" + run(u'1'), u"R[" + run(u'0') + u"1]C",
              u"RC[-" + run(u'0') + u"2]", u"R[+" + run(u'0') + u"]C+1", u"R[" + run(u'-') + u"1]C",
              u"R[" + run(u'1') + u"]C", u"R1:R" + run(u'0') + u"3", u"R" + run(u'1'),
              u"C" + run(u'0') + u"5:C2", u"RC" + run(u'0')}) {
            SCOPED_TRACE(Testing::Narrow(formula.substr(0, 40)));
            const std::u16string whole = ParsedAs(SourceText(formula), ReferenceNotation::R1C1);
            for (const std::size_t piece : {1, 7, 4096}) {
                StringPieces pieces(formula, piece);
                ASSERT_TRUE(ParsedAs(SourceText(pieces), ReferenceNotation::R1C1) == whole)
                    << piece;
            }
        }
    }
}

// A long token is read and written with only a few pieces plain, whatever its kind.
TEST(SourceText, ReadsALongTokenInAFewPieces) {
    // The writer copies a long token in parts of 65,536 characters.
    constexpr std::size_t kPiece = 16384;
    const auto run = [](char16_t c) { return std::u16string(40 * kPiece, c); };
    for (const std::u16string& formula :
         {u"1+" + run(u'7') + u"+1", u"1+." + run(u'5') + u"+1", u"1E" + run(u'0') + u"1",
          u"1+A" + run(u'1') + u"+1", u"A" + run(u'0') + u"1", u"1+" + run(u'A') + u"1",
          u"R1C1+A1:B" + run(u'0') + u"1", u"1+n" + run(u'm') + u"+1", u"1+" + run(u'L'),
          u"1+" + run(u' ') + u"1", u"{1," + run(u'7') + u"}", u"1+\"" + run(u'x') + u"\"",
          u"1+F" + run(u'F') + u"(1)+1", u"-F" + run(u'1') + u"(1,SUM(2))%",
          u"1+" + run(u'S') + u"!A1+1", u"1+'" + run(u'S') + u"'!A1+1",
          u"1+" + run(u'S') + u":" + run(u'T') + u"!A1", u"[" + run(u'B') + u"]S!A1+1",
          u"1+'S" + run(u'\'') + u"'!A1:'" + run(u'T') + u"'!B2"}) {
        SCOPED_TRACE(Testing::Narrow(formula.substr(0, 40)));
        StringPieces pieces(formula, kPiece);
        const SourceText source(pieces);
        pieces.source = &source;
        std::optional<FormulaResultKind> kind;
        try {
            ConvertForImport(
                source, {3, 4}, [](std::int64_t) { return FoundBook(); }, &kind);
        } catch (const SyntaxError&) {
        } catch (const FormulaError&) {
        }
        EXPECT_LE(pieces.mostPlain, 6 * kPiece);
    }
}

// Sheets longer than a part of the written text, which is packed as it goes on, as operands of
// ranges, where the printer reads again what it wrote to see whether a blank is needed.
TEST(ConvertForImport, LongSheetsOfRangesWriteWhatTheirWholeNamesWrite) {
    const std::u16string book = u"other.xlsx";
    const auto bookOf = [&](std::int64_t number) -> FoundBook {
        return number == 1 ? &book : nullptr;
    };
    const auto run = [](char16_t c) { return std::u16string((std::size_t{1} << 17) + 3, c); };
    int converted = 0;
    for (const std::u16string& formula :
         {u"'" + run(u'S') + u"'!A1:'" + run(u'T') + u"+'!B2 C3",
          u"'S+:" + run(u'T') + u"+'!A1:B2:C3", u"'S" + run(u'+') + u":T+'!A1:B2:C3",
          run(u'S') + u"!A1:B2:C3", u"A1:B2:" + run(u'S') + u"!C3",
          u"A1:B2:'" + run(u'S') + u"+'!C3:D4", u"[1]" + run(u'S') + u"/x!A1:B2:C3",
          u"'[1]" + run(u'S') + u"'!A1:B2:[1]T!C3", u"SUM(" + run(u'S') + u":T!A1:B2:C3,1)",
          u"'" + run(u'S') + u"''x'!A1:B2:C3", u"'[" + run(u'B') + u"]S'!A1:B2:C3",
          u"(" + run(u'S') + u"!A1):B2"}) {
        SCOPED_TRACE(Testing::Narrow(formula.substr(0, 40)));
        const Converted whole = ConvertInSteps(formula, {3, 4}, bookOf);
        converted += whole ? 1 : 0;
        for (const std::size_t length : {4096, 65536}) {
            StringPieces pieces(formula, length);
            const SourceText source(pieces);
            std::optional<FormulaResultKind> kind;
            Converted inPieces;
            try {
                ChunkedText written = ConvertForImport(source, {3, 4}, bookOf, &kind);
                EXPECT_TRUE(written.packed());
                inPieces = std::pair(std::move(written).Join(), kind);
            } catch (const SyntaxError&) {
            } catch (const FormulaError&) {
            }
            // Compared apart from gtest's printing, which would show the long ones whole.
            ASSERT_TRUE(inPieces == whole);
        }
    }
    EXPECT_GE(converted, 9);
}

// Only a few pieces are plain at once, however long the text: a scan of a long formula loads each
// piece about once for each pass over it.
TEST(SourceText, KeepsOnlyAWindowOfPieces) {
    std::u16string formula = u"SUM(";
    for (int i = 0; i < 20000; ++i) formula += u"1+A1,";
    formula += u"1)";
    StringPieces pieces(formula, 64);
    const SourceText source(pieces);
    Formula root;
    ParseFormula(source, ReferenceNotation::A1, root);
    EXPECT_LT(pieces.loads, 4 * (formula.size() / 64));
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
