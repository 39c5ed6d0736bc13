#pragma once

#include "import/model/imported_document.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers {

// What these elements leave out, or give in an unreadable form, stays as it is.
void ReadPageMargins(const DOM::Element& element, PageSetup& page);
void ReadPageSetup(const DOM::Element& element, PageSetup& page);

}  // namespace TextFilters::Import::Parsers
