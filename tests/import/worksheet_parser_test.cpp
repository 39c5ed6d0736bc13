#include "import/parsers/worksheet_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <random>
#include <span>
#include <string>

#include "formulas/import_hooks.h"
#include "import/model/imported_document.h"
#include "import/model/workbook.h"
#include "import/parsers/relation_parser.h"
#include "platform/result_codes.h"
#include "platform/sax_reader.h"
#include "support/workbook_builder.h"
#include "text/syntax_error.h"
#include "xml/xml_parser.h"

namespace TextFilters::Import::Parsers {
namespace {

using Testing::Repeat;

class Bytes final : public Platform::SaxSource {
public:
    explicit Bytes(const std::string& bytes) : rest_(std::as_bytes(std::span(bytes))) {}

    std::size_t Read(std::span<std::byte> buffer) override {
        const std::size_t size = std::min(buffer.size(), rest_.size());
        std::ranges::copy(rest_.first(size), buffer.begin());
        rest_ = rest_.subspan(size);
        return size;
    }

private:
    std::span<const std::byte> rest_;
};

// The most characters that the store of texts takes in.
constexpr std::uint64_t kStoreRoom = UINT32_MAX / sizeof(char16_t);

// Whether reading the rows into a store that has room for `room` characters more runs out.
bool RowsRunOutOfRoom(const std::string& rows, std::uint64_t room) {
    Workbook workbook(nullptr);
    ImportedDocument document(workbook.fonts);
    workbook.strings.CountText(kStoreRoom - room);
    const Relationships relationships;
    WorksheetParser parser(workbook, relationships, document);
    const Platform::SaxRuntime runtime;
    const std::string sheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        "<sheetData>" +
        rows + "</sheetData></worksheet>";
    Bytes source(sheet);
    try {
        XMLParser(parser).Parse(source);
    } catch (const std::bad_alloc&) {
        return true;
    }
    return false;
}

bool RunsOutOfRoom(const std::string& row, std::uint64_t room) {
    return RowsRunOutOfRoom("<row r='1'>" + row + "</row>", room);
}

// The length of the text that a cell's formula converts to, or 0 where it converts to none.
std::uint64_t ConvertedLength(const std::string& text, const ExcelFormulas::CellPosition& own) {
    try {
        const auto noBook = [](std::int64_t) { return ExcelFormulas::FoundBook(); };
        const std::u16string wide(text.begin(), text.end());
        return ExcelFormulas::ConvertForImport(std::u16string_view(wide), own, noBook, nullptr)
            .size();
    } catch (const SyntaxError&) {
        return 0;
    } catch (const FormulaError&) {
        return 0;
    }
}

// Each formula of a cell that converts counts toward the store's limit with the length of the text
// that it converts to, as if every one were kept, however few of them the cell keeps: repeats,
// those that a later one takes the place of, and masters that a later one supersedes.
TEST(WorksheetParser, FormulasThatACellDoesNotKeepCountAsKept) {
    const auto f = [](const std::string& text) { return "<f>" + text + "</f>"; };
    const auto m = [](const std::string& text, const std::string& attributes) {
        return "<f t='shared' " + attributes + ">" + text + "</f>";
    };
    const auto zero = [&](const std::string& text) { return m(text, "si='0' ref='A2:B2'"); };
    const auto follows = [](int index) {
        return "<f t='shared' si='" + std::to_string(index) + "'/>";
    };
    const struct {
        std::string formulas;  // of A1
        std::uint64_t length;  // of the texts of all those that convert
    } kCases[] = {
        {f("1+1"), 3},
        {f("1+1") + f("1+1") + f("1+1"), 9},
        {f("1+1") + f("22+22") + f("SUM(") + f("3"), 9},
        {zero("11+1") + zero("22+2") + zero("3+3"), 11},
        {zero("1+1") + follows(0) + zero("2+2") + follows(0) + zero("SUM("), 6},
        {m("1+1", "ref='C3'") + m("2+2", "ref='C4'") + m("1+1", "ref='C3'"), 9},
        {m("1+1", "si='1'") + m("22+22", "si='1'") + m("3", "si='1'") + f("4"), 10},
        {zero("1+1") + f("2") + zero("3+3") + zero("3+3"), 10},
        {Repeat(zero("1+1") + zero("22+2") + follows(0), 1000), 7000},
        {Repeat(zero("1+1") + m("22+2", "si='1' ref='A2:B2'"), 1000), 7000},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.formulas.substr(0, 200));
        const std::string row = "<c r='A1'>" + test.formulas + "</c>";
        EXPECT_FALSE(RunsOutOfRoom(row, test.length));
        EXPECT_TRUE(RunsOutOfRoom(row, test.length - 1));
    }
    // A cell that the file does not place converts where it is placed, here B1, where K1 is a
    // column nearer, and its text a character shorter, than in A1.
    const std::string unplaced = "<c r='A1'/><c>" + f("K1") + f("K1") + zero("K1") + "</c>";
    EXPECT_FALSE(RunsOutOfRoom(unplaced, 24));
    EXPECT_TRUE(RunsOutOfRoom(unplaced, 23));
    // Past the widest table a cell keeps no formula, and each that converts counts where the cell
    // is placed, far from K1.
    const std::string past = Repeat("<c/>", 65536) + "<c>" + f("K1") + f("K1") + f("SUM(") + "</c>";
    EXPECT_FALSE(RunsOutOfRoom(past, 26));
    EXPECT_TRUE(RunsOutOfRoom(past, 25));
}

// Random cells of plain formulas, masters of a few indexes and ranges, followers and repeats,
// placed or not, on a row below the first: the store runs out just where the texts of all the
// formulas that convert would have filled it.
TEST(WorksheetParser, RandomCellsCountTheTextsOfAllTheirFormulas) {
    const std::string kTexts[] = {"1+1",   "22+2",       "K1",     "A1+B2",      "SUM(",
                                  "\"a\"", "1:1",        "$C$3*2", "A:A",        "-B$2",
                                  "1+",    "SUM(A1:B2)", "4.5%",   "IF(1,C3,2)", "7"};
    const std::string kAttributes[] = {"",
                                       " t='shared' si='0'",
                                       " t='shared' si='1' ref='A5:B5'",
                                       " t='shared' si='0' ref='C7'",
                                       " t='shared' ref='A5:B5'",
                                       " t='shared' si='2' ref='A1:Z9'"};
    std::mt19937 random(20270104);
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    for (int sheet = 0; sheet < 300; ++sheet) {
        std::string row = "<row r='3'>";
        std::uint64_t length = 0;
        const std::size_t cells = 1 + pick(4);
        for (std::size_t column = 0; column < cells; ++column) {
            row += pick(3) == 0 ? "<c>" : "<c r='" + std::string(1, char('A' + column)) + "3'>";
            std::string formula;
            for (std::size_t i = 0, count = 1 + pick(20); i < count; ++i) {
                if (formula.empty() || pick(4) != 0) {
                    if (pick(5) == 0) {
                        const std::size_t index = pick(3);
                        formula = index == 2 ? "<f t='shared'/>"
                                             : "<f t='shared' si='" + std::to_string(index) + "'/>";
                    } else {
                        const std::string& text = kTexts[pick(std::size(kTexts))];
                        formula =
                            "<f" + kAttributes[pick(std::size(kAttributes))] + ">" + text + "</f>";
                        length += ConvertedLength(text, {static_cast<std::int64_t>(column), 2});
                    }
                } else if (formula.find("/>") == std::string::npos) {
                    // The same again.
                    const std::size_t start = formula.find('>') + 1;
                    length += ConvertedLength(formula.substr(start, formula.rfind('<') - start),
                                              {static_cast<std::int64_t>(column), 2});
                }
                row += formula;
            }
            row += "</c>";
        }
        row += "</row>";
        SCOPED_TRACE(row);
        ASSERT_FALSE(RowsRunOutOfRoom(row, length));
        if (length != 0) {
            ASSERT_TRUE(RowsRunOutOfRoom(row, length - 1));
        }
    }
}

}  // namespace
}  // namespace TextFilters::Import::Parsers
