#pragma once

#include <optional>

#include "import/model/fonts.h"
#include "import/model/host_records.h"
#include "numformat/format_parser.h"

namespace TextFilters::Import {

// One xf of the styles part, as the host's records.
struct CellFormat {
    bool applyAlignment = true;
    bool applyBorder = true;
    bool applyFill = true;
    bool applyFont = true;
    FontId font = kNoFont;
    std::uint16_t leftIndent = 0;
    CellInfo layout;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::General;

    // Both point into the import's cache, and are absent for the general format.
    const Parsers::ParsedNumberFormat* numberFormat = nullptr;
    std::optional<HashedString> hostNumberFormat;
};

}  // namespace TextFilters::Import
