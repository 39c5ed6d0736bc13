#include "xml/simple_types.h"

#include <array>

#include "text/numbers.h"
#include "text/sorted_table.h"

namespace TextFilters::Import {
namespace {

// Each table has the order of its enumeration.
// clang-format off
constexpr std::u16string_view kVerticalAlignRuns[] = {u"baseline", u"subscript", u"superscript"};
constexpr std::u16string_view kCellVerticalAlignments[] = {
    u"bottom", u"center", u"distributed", u"justify", u"top"};
constexpr std::u16string_view kHorizontalAlignments[] = {
    u"center", u"centerContinuous", u"distributed", u"fill", u"general", u"justify", u"left",
    u"right"};
constexpr std::u16string_view kUnderlines[] = {
    u"double", u"doubleAccounting", u"none", u"single", u"singleAccounting"};
constexpr std::u16string_view kFormulaTypes[] = {u"array", u"dataTable", u"normal", u"shared"};
constexpr std::u16string_view kPatternTypes[] = {
    u"darkDown", u"darkGray", u"darkGrid", u"darkHorizontal", u"darkTrellis", u"darkUp",
    u"darkVertical", u"gray0625", u"gray125", u"lightDown", u"lightGray", u"lightGrid",
    u"lightHorizontal", u"lightTrellis", u"lightUp", u"lightVertical", u"mediumGray", u"none",
    u"solid"};
constexpr std::u16string_view kCellTypes[] = {u"b", u"d", u"e", u"inlineStr", u"n", u"s", u"str"};
// clang-format on

struct BorderStyleRow {
    std::u16string_view name;
    std::int16_t width;
};

constexpr BorderStyleRow kBorderStyles[] = {
    {u"dashDot", 15},      {u"dashDotDot", 15},    {u"dashed", 15},
    {u"dotted", 15},       {u"double", 45},        {u"hair", 15},
    {u"medium", 30},       {u"mediumDashDot", 30}, {u"mediumDashDotDot", 30},
    {u"mediumDashed", 30}, {u"none", 0},           {u"slantDashDot", 15},
    {u"thick", 45},        {u"thin", 15},
};

template <auto LastEnumerator, const auto& Table>
auto Parse(std::u16string_view text) {
    static_assert(IsSortedByName(Table));
    static_assert(std::size(Table) == static_cast<std::size_t>(LastEnumerator) + 1);
    return FindIdByName<decltype(LastEnumerator)>(Table, text);
}

// The cell types of one lower-case letter, by their letter, as the table names them: nearly every
// type is one, and is found without a search.
constexpr auto kOneLetterCellTypes = [] {
    std::array<std::optional<CellValueType>, 26> types{};
    for (std::size_t i = 0; i < std::size(kCellTypes); ++i) {
        const std::u16string_view name = kCellTypes[i];
        if (name.size() == 1) types.at(static_cast<std::size_t>(name[0] - u'a')) = CellValueType(i);
    }
    return types;
}();

}  // namespace

namespace XmlSimpleTypeParser {

std::optional<bool> ParseOnOff(std::u16string_view text) {
    if (text == u"1" || text == u"true") return true;
    if (text == u"0" || text == u"false" || text == u"off" || text == u"on") return false;
    return std::nullopt;
}

std::optional<VerticalAlignRun> ParseVerticalAlignRun(std::u16string_view text) {
    return Parse<VerticalAlignRun::Superscript, kVerticalAlignRuns>(text);
}

std::optional<BorderStyle> ParseBorderStyle(std::u16string_view text) {
    return Parse<BorderStyle::Thin, kBorderStyles>(text);
}

std::optional<CellVerticalAlignment> ParseCellVerticalAlignment(std::u16string_view text) {
    return Parse<CellVerticalAlignment::Top, kCellVerticalAlignments>(text);
}

std::optional<HorizontalAlignment> ParseHorizontalAlignment(std::u16string_view text) {
    return Parse<HorizontalAlignment::Right, kHorizontalAlignments>(text);
}

std::optional<Underline> ParseUnderline(std::u16string_view text) {
    return Parse<Underline::SingleAccounting, kUnderlines>(text);
}

std::optional<FormulaType> ParseFormulaType(std::u16string_view text) {
    return Parse<FormulaType::Shared, kFormulaTypes>(text);
}

std::optional<PatternType> ParsePatternType(std::u16string_view text) {
    return Parse<PatternType::Solid, kPatternTypes>(text);
}

std::optional<CellValueType> ParseCellType(std::u16string_view text) {
    if (text.size() == 1) {
        const char16_t letter = text.front();
        return letter >= u'a' && letter <= u'z' ? kOneLetterCellTypes[letter - u'a'] : std::nullopt;
    }
    return Parse<CellValueType::String, kCellTypes>(text);
}

std::optional<Orientation> ParseOrientation(std::u16string_view text) {
    if (text == u"default" || text == u"portrait") return Orientation::Portrait;
    if (text == u"landscape") return Orientation::Landscape;
    return std::nullopt;
}

}  // namespace XmlSimpleTypeParser

std::int16_t BorderStyleToWidth(BorderStyle style) {
    return kBorderStyles[static_cast<int>(style)].width;
}

std::optional<std::u16string_view> GetStringVal(const DOM::Element& element) {
    return element.FindAttributeForParsing(AttributeId::val);
}

std::optional<bool> GetBooleanVal(const DOM::Element& element) {
    return XmlSimpleTypeParser::ParseOnOff(GetStringVal(element).value_or(u"true"));
}

std::optional<double> GetDoubleVal(const DOM::Element& element) {
    return ParseAttribute(element, AttributeId::val, StringToDouble);
}

std::optional<VerticalAlignRun> GetVerticalAlignVal(const DOM::Element& element) {
    return ParseAttribute(element, AttributeId::val, XmlSimpleTypeParser::ParseVerticalAlignRun);
}

}  // namespace TextFilters::Import
