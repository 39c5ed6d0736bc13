/*
 * Settles the width of each column from the formats added, and from a default measured with the
 * default font where no format reaches. The default is kept once measured, so the default font has
 * to be set before the first call that needs it.
 */
#include "import/model/column_widths.h"

#include <cmath>
#include <set>

#include "text/nearest_whole.h"
#include "text/numbers.h"

namespace TextFilters::Import {

void ColumnWidths::SetBaseColumnWidth(double characters) {
    defaultColumnWidthChars_ = characters;
    defaultColumnWidthTwips_.reset();
}

void ColumnWidths::SetDefaultColumnWidth(double characters) {
    constexpr double kTwipsPerPixel = 15;
    constexpr double kPaddingPixels = 5;
    const double pixels = NearestWhole(
        fonts_.ColumnWidthToTwips(characters, fonts_.MakeDefaultLogFont()) / kTwipsPerPixel);
    // If 10 characters measure 75 pixels, one takes 7.5, and the 70 left without padding hold 9.33
    // characters.
    SetBaseColumnWidth((pixels - kPaddingPixels) / (pixels / characters));
}

std::uint32_t ColumnWidths::GetDefaultWidth() {
    if (!defaultColumnWidthTwips_) {
        defaultColumnWidthTwips_ = SaturatingCast<std::uint32_t>(
            fonts_.ColumnWidthToTwips(defaultColumnWidthChars_, fonts_.MakeDefaultLogFont()) +
            45.0);
    }
    return *defaultColumnWidthTwips_;
}

std::vector<std::uint32_t> ColumnWidths::ApplyColumnFormats(std::size_t columnCount) {
    std::vector<std::uint32_t> widths(columnCount);
    std::set<std::size_t> unformatted;
    for (std::size_t column = 0; column < columnCount; ++column) {
        unformatted.insert(unformatted.end(), column);
    }
    for (const ColumnFormat& format : formats_) {
        // A column leaves the set with its first format, so later ones skip it: after 1 to 3, a
        // format of 2 to 4 sets only column 4.
        auto column = unformatted.lower_bound(format.firstColumn);
        for (; column != unformatted.end() && *column <= format.lastColumn;
             column = unformatted.erase(column)) {
            widths[*column] = format.width;
        }
    }
    for (const std::size_t column : unformatted) widths[column] = GetDefaultWidth();
    return widths;
}

}  // namespace TextFilters::Import
