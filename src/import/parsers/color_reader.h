#pragma once

#include <optional>

#include "import/model/workbook.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers {

// The colour of an element such as color or fgColor. The last of indexed, rgb and theme decides,
// even when it cannot be read; auto is no colour.
std::optional<Color> ReadColor(const DOM::Element& element, const ThemeColorList& theme);

}  // namespace TextFilters::Import::Parsers
