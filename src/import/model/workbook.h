#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/model/cell_format.h"
#include "import/model/external_books.h"
#include "import/model/fonts.h"
#include "import/model/record_table.h"
#include "import/model/string_item.h"
#include "numformat/number_format.h"

namespace TextFilters::Import {

// The colour scheme in its own order; an entry that could not be read has no colour.
using ThemeColorList = HeldOnceList<std::optional<Color>>;

// What the parts of a workbook give to its sheets. Nothing of it outlives the import.
struct Workbook {
    explicit Workbook(Platform::DeviceContext referenceDc,
                      std::size_t textHeldPlain = StringStore::kTextHeldPlain)
        : fonts(referenceDc), strings(textHeldPlain) {}

    Fonts fonts;
    StringStore strings;
    Parsers::ParsedFormatCache numberFormats;
    ThemeColorList themeColors;
    SharedStrings sharedStrings;
    CellFormatList cellFormats;
    ExternalBooks externalBooks;
};

}  // namespace TextFilters::Import
