/*
 * Runs each text of a table through ParseCellType and compares the cell type, or none for a text
 * that names no type.
 */
#include "xml/simple_types.h"

#include <gtest/gtest.h>

namespace TextFilters::Import {
namespace {

// Each type has one name, of one letter or more, and nothing else names it.
TEST(SimpleTypes, CellTypes) {
    using enum CellValueType;
    // The backquote comes just before a and the brace just after z, and U+0101 does not fit in a
    // byte, so a lookup by letter passes these rows if it checks its range first.
    const std::pair<std::u16string_view, std::optional<CellValueType>> kCases[] = {
        {u"b", Boolean},
        {u"d", Date},
        {u"e", Error},
        {u"inlineStr", InlineString},
        {u"n", Number},
        {u"s", SharedString},
        {u"str", String},
        {u"", std::nullopt},
        {u"a", std::nullopt},
        {u"i", std::nullopt},
        {u"z", std::nullopt},
        {u"B", std::nullopt},
        {u"`", std::nullopt},
        {u"{", std::nullopt},
        {u"\u0101", std::nullopt},
        {u"bb", std::nullopt},
        {u"st", std::nullopt},
        {u"inlinestr", std::nullopt},
        {u"s ", std::nullopt},
    };
    for (const auto& [text, type] : kCases) {
        EXPECT_EQ(XmlSimpleTypeParser::ParseCellType(text), type) << std::u16string(text).size();
    }
}

}  // namespace
}  // namespace TextFilters::Import
