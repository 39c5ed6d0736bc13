#include "formulas/import_hooks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formulas/parser/formula_parser.h"
#include "formulas/tree/cell_reference.h"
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

}  // namespace
}  // namespace TextFilters::ExcelFormulas
