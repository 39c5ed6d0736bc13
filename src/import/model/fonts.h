#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/model/host_records.h"
#include "import/model/record_table.h"
#include "platform/text_measuring.h"
#include "text/text_arena.h"

namespace TextFilters::Import {

// A number in the sheet font list, so that equal fonts have equal ids.
using FontId = std::uint32_t;

constexpr FontId kNoFont = 0;

std::u16string GetFaceName(const QZLogFont& font);

// Keeps the first 31 code units.
void SetFaceName(QZLogFont& font, std::u16string_view face);

// What each run of a text takes of its font.
struct FontLook {
    std::uint8_t charset = 0;
    Color color = kColorAuto;
    VerticalAlignRun verticalAlign = VerticalAlignRun::Baseline;
};

// Distinct fonts in the order of their first use, numbered from 1, as RecordTable numbers them.
// A font is held as its fields beside its face in an arena, up to its last code unit that is not
// zero, so that one costs about half of what a QZLogFont would.
class FontTable {
public:
    FontId FindOrAdd(const QZLogFont& font);
    QZLogFont operator[](FontId id) const;
    FontLook LookOf(FontId id) const;

private:
    static constexpr std::size_t kFaceStart = offsetof(QZLogFont, face);
    static constexpr std::size_t kFaceEnd = kFaceStart + sizeof(QZLogFont::face);
    struct Row {
        std::array<unsigned char, sizeof(QZLogFont) - sizeof(QZLogFont::face)> fields;
        TextArena::Place face;
    };

    static std::u16string_view FaceOf(const QZLogFont& font);
    bool Same(const Row& row, const QZLogFont& font, std::u16string_view face) const;
    // The slot that holds the font's number, or else the free one where it would go.
    std::uint32_t& FindSlot(const QZLogFont& font, std::u16string_view face);
    void Grow();

    // In chunks, so that the list grows without copying what it holds.
    static constexpr std::size_t kChunkBits = 10;
    const Row& RowOf(FontId id) const {
        const std::size_t index = id - 1;
        return chunks_[index >> kChunkBits][index & ((std::size_t{1} << kChunkBits) - 1)];
    }

    std::vector<std::unique_ptr<Row[]>> chunks_;
    std::size_t count_ = 0;
    std::vector<std::uint32_t> slots_;  // open addressing; the size is a power of two
    TextArena faces_;
    std::uint32_t lastFound_ = 0;
    mutable FontId lastLooked_ = kNoFont;
    mutable FontLook lastLook_;
};

// Asked for each run of text.
inline FontLook FontTable::LookOf(FontId id) const {
    // Neighbouring runs mostly have one font.
    if (id == lastLooked_) return lastLook_;
    const Row& row = RowOf(id);
    static_assert(offsetof(QZLogFont, charset) < kFaceStart &&
                  offsetof(QZLogFont, color) >= kFaceEnd);
    // Of the fields after the face, each is held sizeof face earlier.
    const auto after = [&](std::size_t offset) {
        return row.fields.data() + offset - sizeof(QZLogFont::face);
    };
    FontLook look;
    look.charset = row.fields[offsetof(QZLogFont, charset)];
    std::memcpy(&look.color, after(offsetof(QZLogFont, color)), sizeof look.color);
    std::memcpy(&look.verticalAlign, after(offsetof(QZLogFont, verticalAlign)),
                sizeof look.verticalAlign);
    lastLooked_ = id;
    return lastLook_ = look;
}

// The fonts of one import, and what is measured with them.
class Fonts {
public:
    // Without a device context, the measurements have fixed values.
    explicit Fonts(Platform::DeviceContext referenceDc);

    FontId FindOrAddFont(const QZLogFont& font) { return list_.FindOrAdd(font); }
    QZLogFont operator[](FontId id) const { return list_[id]; }
    FontLook LookOf(FontId id) const { return list_.LookOf(id); }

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
    FontTable list_;
    std::u16string defaultFontName_ = u"Calibri";
    int defaultFontSize_ = 11;
    FontId defaultFont_;
    std::int32_t indentUnitTwips_ = 0;  // until measured
};

}  // namespace TextFilters::Import
