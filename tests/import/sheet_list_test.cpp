#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "import/excel_importer.h"
#include "platform/result_codes.h"
#include "support/workbook_builder.h"

namespace TextFilters::Import {
namespace {

using Testing::Workbook;

struct NameRun {
    std::u16string name;
    std::uint64_t count = 0;
    bool grouped = false;
    bool operator==(const NameRun&) const = default;
};

// The runs of the list of names, as an importer that holds `heldPlain` code units of them plain
// gives them.
std::vector<NameRun> RunsOfNames(const std::string& package, std::uint64_t heldPlain) {
    ExcelImporter importer(nullptr, CellStore::kCellsHeldPlain, StringStore::kTextHeldPlain,
                           heldPlain);
    EXPECT_TRUE(importer.Open(std::as_bytes(std::span(package))));
    const SheetNames names = importer.CollectSheetNames();
    std::vector<NameRun> runs;
    PiecePacker packer;
    names.ForEachRun([&](const ListedName& name, std::uint64_t count) {
        NameRun run{.name = {}, .count = count, .grouped = name.grouped() != nullptr};
        if (name.grouped() != nullptr) {
            run.name = name.grouped()->Text();
        } else if (name.packed() != nullptr) {
            std::u16string scratch;
            run.name = name.packed()->Text(scratch, packer);
        } else {
            run.name = name.plain();
        }
        runs.push_back(std::move(run));
    });
    return runs;
}

std::string Entries(const std::vector<std::string>& names) {
    std::string entries;
    for (const std::string& name : names) entries += "<sheet name=\"" + name + "\"/>";
    return entries;
}

// Past what is held plain, names that are neither short nor long go into groups, and an equal
// name is the same whether it is held plain, grouped or packed, before the total or after it.
TEST(SheetList, PastATotalNamesAreGroupedAndEqualOnesStillMakeRuns) {
    const auto name = [](std::size_t length, char letter) {
        std::string text(length, letter);
        text.back() = 'z';
        return text;
    };
    std::vector<std::string> early;
    std::vector<std::string> late;
    for (const std::size_t length : {1, 31, 32, 100, 4096, 4097, 65536, 65537}) {
        early.push_back(name(length, 'e'));
        late.push_back(name(length, 'l'));
    }
    // Each early name again, past the total, side by side with itself, then each late one thrice,
    // and once in a list of its own.
    std::string list = Entries(early) + "<sheet name=\"\"/><sheet/>";
    std::vector<NameRun> expected;
    for (const std::string& text : early) expected.push_back({{text.begin(), text.end()}, 1});
    for (const std::string& text : early) {
        list += Entries({text, text});
        expected.push_back({{text.begin(), text.end()}, 2});
    }
    for (const std::string& text : late) {
        list += "</sheets><sheets>" + Entries({text, text, text}) + "</sheets><sheets>" +
                Entries({text});
        const std::size_t length = text.size();
        expected.push_back({{text.begin(), text.end()}, 4, length >= 32 && length <= 65536});
    }
    const std::vector<NameRun> runs = RunsOfNames(Workbook{.sheetList = list}.Package(), 70'000);
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i], expected[i]) << i << ": " << runs[i].name.size();
    }
    // Held plain to its end, the list is the same, and nothing is grouped.
    std::vector<NameRun> plain = RunsOfNames(Workbook{.sheetList = list}.Package(), UINT64_MAX);
    for (NameRun& run : expected) run.grouped = false;
    EXPECT_EQ(plain, expected);
}

// An import keeps only the sheet that it asks for: the first of that name, in whichever list of
// sheets it comes, or the first of all; a list that ends unread counts for nothing.
TEST(SheetList, AnImportFindsTheFirstSheetOfItsName) {
    const std::string sheet = Testing::SheetData(Testing::Row(Testing::NumberCell("A1", "1")));
    struct Case {
        std::string list;
        std::u16string name;
        int code;  // 0 where the sheet is imported
    };
    const std::vector<Case> kCases = {
        {R"(<sheet name="A" r:id="sheet"/>)", u"", 0},
        {R"(<sheet name="A" r:id="sheet"/>)", u"A", 0},
        {R"(<sheet name="A" r:id="sheet"/>)", u"B", 9},
        {R"(<sheet name="A" r:id="sheet"/>)", u"AB", 9},
        {R"(<sheet name="AB" r:id="sheet"/>)", u"A", 9},
        // The first of all has no part.
        {R"(<sheet name="A"/><sheet name="B" r:id="sheet"/>)", u"", 9},
        {R"(<sheet name="A"/><sheet name="B" r:id="sheet"/>)", u"B", 0},
        // The first of a name is the one imported, the later one of it is not.
        {R"(<sheet name="B"/><sheet name="B" r:id="sheet"/>)", u"B", 9},
        {R"(<sheet name="B" r:id="sheet"/><sheet name="B"/>)", u"B", 0},
        {R"(<sheet name="A"/></sheets><sheets><sheet name="B" r:id="sheet"/>)", u"B", 0},
        {R"(<sheet name="B" r:id="sheet"/></sheets><sheets><sheet name="B"/>)", u"B", 0},
        {R"(<sheet name="B"/></sheets><sheets><sheet name="B" r:id="sheet"/>)", u"B", 9},
        {R"(<sheet name="" r:id="sheet"/>)", u"", 0},
        {R"(<sheet r:id="sheet"/>)", u"", 0},
        {R"(<sheet name="A" r:id="none"/>)", u"", 9},
        {R"(<sheet name="A" r:id="sheet"/><sheet name="B" r:id="none"/>)", u"A", 9},
        {"", u"", 1},
        {"", u"A", 1},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.list);
        const std::string package = Workbook{.sheet = sheet, .sheetList = test.list}.Package();
        ExcelImporter importer;
        ASSERT_TRUE(importer.Open(std::as_bytes(std::span(package))));
        int code = 0;
        try {
            importer.ImportSheet(test.name);
        } catch (const FilterError& error) {
            code = static_cast<int>(error.code());
        }
        EXPECT_EQ(code, test.code);
    }
}

}  // namespace
}  // namespace TextFilters::Import
