#pragma once

#include "import/model/imported_document.h"
#include "platform/global_memory.h"

namespace TextFilters::Import {

// The host's document block for a finished sheet. A table that the block cannot describe throws
// FilterError before the block is allocated: out of memory when it would reach 4 GiB, and otherwise
// a general failure when a count, an index or a position does not fit its field.
Platform::GlobalBlock BuildOutput(ImportedDocument& document, const Workbook& workbook);

}  // namespace TextFilters::Import
