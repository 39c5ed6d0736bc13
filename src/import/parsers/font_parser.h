#pragma once

#include <cstdint>
#include <optional>

#include "import/model/workbook.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers::FontParser {

// Reads a font or an rPr element. What it does not state is that of a new default font.
FontId ReadFont(const DOM::Element& element, Workbook& workbook);

// What a child of such an element sets. Name and rFont set the same one.
enum class Property : std::uint8_t {
    Weight,
    Italic,
    StrikeOut,
    Height,
    Underline,
    VerticalAlign,
    Color,
    Face
};

// Reads one child of such an element into the font that its earlier children gave, for a font
// that is read child by child. Answers what it set: nothing for a child of another kind or one
// whose value cannot be read. A child gives only what its attributes say.
std::optional<Property> ReadProperty(const DOM::Element& property, const ThemeColorList& theme,
                                     QZLogFont& font);

// What ReadProperty would set.
std::optional<Property> PropertyOf(const DOM::Element& property, const ThemeColorList& theme);

// For a font that keeps its children until it is read: the child kept that `property`, as it
// starts, takes the place of, as it sets the same; null if none does.
const DOM::Element* FindReplaced(const DOM::Element& property, const DOM::Element& font,
                                 const ThemeColorList& theme);

}  // namespace TextFilters::Import::Parsers::FontParser
