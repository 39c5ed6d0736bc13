#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "import/model/host_records.h"
#include "import/model/record_table.h"
#include "platform/text_measuring.h"

namespace TextFilters::Import {

// A number in the sheet font list, so that equal fonts have equal ids.
using FontId = std::uint32_t;

constexpr FontId kNoFont = 0;

std::u16string GetFaceName(const QZLogFont& font);

// Keeps the first 31 code units.
void SetFaceName(QZLogFont& font, std::u16string_view face);

// The fonts of one import, and what is measured with them.
class Fonts {
public:
    // Without a device context, the measurements have fixed values.
    explicit Fonts(Platform::DeviceContext referenceDc);

    FontId FindOrAddFont(const QZLogFont& font) { return list_.FindOrAdd(font); }
    const QZLogFont& operator[](FontId id) const { return list_[id]; }

    // Calibri 11, until the end of the styles part makes it the font of the Normal style.
    FontId defaultFont() const { return defaultFont_; }
    const std::u16string& defaultFontName() const { return defaultFontName_; }
    void SetDefaultFont(FontId id);

    // A plain font with the default font's face, and its size in whole points.
    QZLogFont MakeDefaultLogFont() const;

    // The width of three spaces. The first measurement that succeeds holds for the whole import.
    std::int32_t MeasureIndentUnit(FontId id);

    // A column that holds so many of the font's widest digit (ECMA-376-1, 18.3.1.13).
    std::int32_t ColumnWidthToTwips(double characters, const QZLogFont& font) const;

private:
    int Measure(const QZLogFont& font, std::span<const std::u16string_view> texts) const;

    Platform::DeviceContext referenceDc_;
    RecordTable<QZLogFont> list_;
    std::u16string defaultFontName_ = u"Calibri";
    int defaultFontSize_ = 11;
    FontId defaultFont_;
    std::int32_t indentUnitTwips_ = 0;  // until measured
};

}  // namespace TextFilters::Import
