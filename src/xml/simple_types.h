// The enumerated attribute values of SpreadsheetML. A text must match exactly, or it gives none.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "xml/dom.h"

namespace TextFilters::Import {

enum class VerticalAlignRun : std::uint32_t { Baseline, Subscript, Superscript };

enum class BorderStyle {
    DashDot,
    DashDotDot,
    Dashed,
    Dotted,
    Double,
    Hair,
    Medium,
    MediumDashDot,
    MediumDashDotDot,
    MediumDashed,
    None,
    SlantDashDot,
    Thick,
    Thin,
};

enum class CellVerticalAlignment { Bottom, Center, Distributed, Justify, Top };

enum class HorizontalAlignment {
    Center,
    CenterContinuous,
    Distributed,
    Fill,
    General,
    Justify,
    Left,
    Right,
};

enum class Underline { Double, DoubleAccounting, None, Single, SingleAccounting };

enum class FormulaType { Array, DataTable, Normal, Shared };

enum class PatternType {
    DarkDown,
    DarkGray,
    DarkGrid,
    DarkHorizontal,
    DarkTrellis,
    DarkUp,
    DarkVertical,
    Gray0625,
    Gray125,
    LightDown,
    LightGray,
    LightGrid,
    LightHorizontal,
    LightTrellis,
    LightUp,
    LightVertical,
    MediumGray,
    None,
    Solid,
};

enum class CellValueType : std::uint8_t {
    Boolean,
    Date,
    Error,
    InlineString,
    Number,
    SharedString,
    String,
    NotSet,  // of a cell that the sheet does not mention
};

enum class Orientation { Portrait, Landscape };

namespace XmlSimpleTypeParser {

// Only "1" and "true" are true; "on" reads as false, like "0", "false" and "off".
std::optional<bool> ParseOnOff(std::u16string_view text);

std::optional<VerticalAlignRun> ParseVerticalAlignRun(std::u16string_view text);
std::optional<BorderStyle> ParseBorderStyle(std::u16string_view text);
std::optional<CellVerticalAlignment> ParseCellVerticalAlignment(std::u16string_view text);
std::optional<HorizontalAlignment> ParseHorizontalAlignment(std::u16string_view text);
std::optional<Underline> ParseUnderline(std::u16string_view text);
std::optional<FormulaType> ParseFormulaType(std::u16string_view text);
std::optional<PatternType> ParsePatternType(std::u16string_view text);
std::optional<CellValueType> ParseCellType(std::u16string_view text);
std::optional<Orientation> ParseOrientation(std::u16string_view text);

}  // namespace XmlSimpleTypeParser

// In twips.
std::int16_t BorderStyleToWidth(BorderStyle style);

// The val attribute of a SpreadsheetML element. A boolean without one is true.
std::optional<std::u16string_view> GetStringVal(const DOM::Element& element);
std::optional<bool> GetBooleanVal(const DOM::Element& element);
std::optional<double> GetDoubleVal(const DOM::Element& element);
std::optional<VerticalAlignRun> GetVerticalAlignVal(const DOM::Element& element);

// Any SpreadsheetML attribute, when it is there and `parse` can read it.
template <class Parse>
auto ParseAttribute(const DOM::Element& element, AttributeId id, Parse parse) {
    const auto text = element.FindAttributeForParsing(id);
    return text ? parse(*text) : std::nullopt;
}

}  // namespace TextFilters::Import
