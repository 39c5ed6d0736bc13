#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace TextFilters::Import::Parsers {

struct BuiltInNumberFormat {
    std::int32_t id;
    std::u16string_view code;
};

// The formats that a workbook names by id alone (ECMA-376-1, 18.8.30), cut to their first section.
// General, id 0, is no format at all.
inline constexpr BuiltInNumberFormat kBuiltInNumberFormats[] = {
    {1, u"0"},         {2, u"0.00"},        {3, u"#,##0"},
    {4, u"#,##0.00"},  {9, u"0%"},          {10, u"0.00%"},
    {11, u"0.00E+00"}, {12, u"# ?/?"},      {13, u"# ?\?/?\?"},
    {14, u"mm-dd-yy"}, {15, u"d-mmm-yy"},   {16, u"d-mmm"},
    {17, u"mmm-yy"},   {18, u"h:mm AM/PM"}, {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},     {21, u"h:mm:ss"},    {22, u"m/d/yy h:mm"},
    {37, u"#,##0 "},   {38, u"#,##0 "},     {39, u"#,##0.00"},
    {40, u"#,##0.00"}, {45, u"mm:ss"},      {46, u"[h]:mm:ss"},
    {47, u"mmss.0"},   {48, u"##0.0E+0"},   {49, u"@"},
};

constexpr const BuiltInNumberFormat* FindBuiltInNumberFormat(std::int32_t id) {
    const auto* format = std::ranges::find(kBuiltInNumberFormats, id, &BuiltInNumberFormat::id);
    return format != std::end(kBuiltInNumberFormats) ? format : nullptr;
}

// The formats that a host offers to its users.
inline constexpr std::u16string_view kSupportedNumberFormats[] = {
    u"0",       u"0.00",     u"#.#",     u"#.##",      u"#,##0",       u"#,##0.00",
    u"#,###.#", u"#,###.##", u"$#,##0",  u"$#,##0.00", u"#,##0 \"€\"", u"#,##0.00 \"€\"",
    u"0%",      u"0.00%",    u"0,\"K\"", u"0,,\"M\"",  u"0,,,\"B\"",
};

}  // namespace TextFilters::Import::Parsers
