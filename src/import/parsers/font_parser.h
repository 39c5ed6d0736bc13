#pragma once

#include "import/model/workbook.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers::FontParser {

// Reads a font or an rPr element. What it does not state is that of a new default font.
FontId ReadFont(const DOM::Element& element, Workbook& workbook);

// Reads one child of such an element into the font that its earlier children gave, for a font
// that is read child by child.
void ReadProperty(const DOM::Element& property, const ThemeColorList& theme, QZLogFont& font);

}  // namespace TextFilters::Import::Parsers::FontParser
