#pragma once

#include "import/model/workbook.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers::FontParser {

// Reads a font or an rPr element. What it does not state is that of a new default font.
FontId ReadFont(const DOM::Element& element, Workbook& workbook);

}  // namespace TextFilters::Import::Parsers::FontParser
