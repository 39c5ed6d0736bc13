/*
 * Holds each distinct font of an import once and measures texts with them. FontTable finds a
 * font's number through a hash table of numbers, whose rows lie in chunks with the faces in an
 * arena, and puts the whole record together again when asked. Fonts adds the default font and
 * turns the widths of spaces and digits into twips, with fixed values where nothing can be
 * measured.
 */
#include "import/model/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "text/numbers.h"

namespace TextFilters::Import {

// The face must hold a zero, at which the name ends.
std::u16string GetFaceName(const QZLogFont& font) {
    std::u16string face;
    for (std::size_t i = 0; font.face[i] != u'\0'; ++i) face += font.face[i];
    return face;
}

void SetFaceName(QZLogFont& font, std::u16string_view face) {
    constexpr std::size_t kMaxLength = sizeof font.face / sizeof(char16_t) - 1;
    // The last unit is not written; it stays the closing zero that a new QZLogFont has.
    for (std::size_t i = 0; i < kMaxLength; ++i) font.face[i] = i < face.size() ? face[i] : u'\0';
}

FontId FontTable::FindOrAdd(const QZLogFont& font) {
    // Neighbouring runs mostly look alike.
    const std::u16string_view face = FaceOf(font);
    if (lastFound_ != 0 && Same(RowOf(lastFound_), font, face)) return lastFound_;
    // At most half of the slots are in use, so that FindSlot always meets a free one. This comes
    // before FindSlot, whose reference into the slots would not outlive growing. The first call
    // grows from none to 32 slots, the 17th font makes them 64.
    if (2 * count_ >= slots_.size()) Grow();
    std::uint32_t& slot = FindSlot(font, face);
    if (slot == 0) {
        // The chunks so far are full, or there are none: font 1025 has index 1024 and opens the
        // second chunk.
        if ((count_ & ((std::size_t{1} << kChunkBits) - 1)) == 0) {
            chunks_.push_back(std::make_unique<Row[]>(std::size_t{1} << kChunkBits));
        }
        ++count_;
        Row& row = chunks_.back()[(count_ - 1) & ((std::size_t{1} << kChunkBits) - 1)];
        // The bytes before the face and those after it are held side by side, without the face
        // between them.
        std::memcpy(row.fields.data(), reinterpret_cast<const char*>(&font), kFaceStart);
        std::memcpy(row.fields.data() + kFaceStart, reinterpret_cast<const char*>(&font) + kFaceEnd,
                    sizeof(QZLogFont) - kFaceEnd);
        row.face = faces_.Add(face);
        slot = static_cast<std::uint32_t>(count_);
    }
    return lastFound_ = slot;
}

QZLogFont FontTable::operator[](FontId id) const {
    const Row& row = RowOf(id);
    QZLogFont font;
    std::memcpy(reinterpret_cast<char*>(&font), row.fields.data(), kFaceStart);
    std::memcpy(reinterpret_cast<char*>(&font) + kFaceEnd, row.fields.data() + kFaceStart,
                sizeof(QZLogFont) - kFaceEnd);
    const std::u16string_view face = faces_.Text(row.face);
    std::fill(std::copy(face.begin(), face.end(), std::begin(font.face)), std::end(font.face),
              u'\0');
    return font;
}

std::u16string_view FontTable::FaceOf(const QZLogFont& font) {
    // Only zeros at the end are cut. One between other units stays, so that operator[] gives back
    // the same face.
    std::size_t length = std::size(font.face);
    while (length != 0 && font.face[length - 1] == u'\0') --length;
    return {font.face, length};
}

bool FontTable::Same(const Row& row, const QZLogFont& font, std::u16string_view face) const {
    return row.face.length == face.size() &&
           std::memcmp(row.fields.data(), reinterpret_cast<const char*>(&font), kFaceStart) == 0 &&
           std::memcmp(row.fields.data() + kFaceStart,
                       reinterpret_cast<const char*>(&font) + kFaceEnd,
                       sizeof(QZLogFont) - kFaceEnd) == 0 &&
           faces_.Text(row.face) == face;
}

std::uint32_t& FontTable::FindSlot(const QZLogFont& font, std::u16string_view face) {
    const std::size_t mask = slots_.size() - 1;
    // The product's upper half lets more bits of the hash decide the first slot than the mask
    // alone would; from there the search goes slot by slot and wraps around.
    for (std::size_t i = RecordIdentity<QZLogFont>::Hash(font) * 0x9E3779B97F4A7C15 >> 32;; ++i) {
        std::uint32_t& slot = slots_[i & mask];
        if (slot == 0 || Same(RowOf(slot), font, face)) return slot;
    }
}

void FontTable::Grow() {
    slots_.assign(std::max<std::size_t>(2 * slots_.size(), 32), 0);
    for (std::uint32_t number = 1; number <= count_; ++number) {
        // Slots hold numbers without hashes, so each font is put together again to be hashed. All
        // are distinct, so each finds a free slot.
        const QZLogFont font = (*this)[number];
        FindSlot(font, FaceOf(font)) = number;
    }
}

// The default name and size are declared before defaultFont_, and so are set when
// MakeDefaultLogFont reads them here.
Fonts::Fonts(Platform::DeviceContext referenceDc)
    : referenceDc_(referenceDc), defaultFont_(FindOrAddFont(MakeDefaultLogFont())) {}

void Fonts::SetDefaultFont(FontId id) {
    defaultFont_ = id;
    defaultFontName_ = GetFaceName(list_[id]);
    // Heights are in twips, 20 to a point, and halves round up: 220 gives 11, and so does 210.
    defaultFontSize_ = (std::abs(list_[id].height) + 10) / 20;
}

QZLogFont Fonts::MakeDefaultLogFont() const {
    QZLogFont font;
    font.height = static_cast<std::int16_t>(-20 * defaultFontSize_);
    SetFaceName(font, defaultFontName_);
    return font;
}

std::int32_t Fonts::MeasureIndentUnit(FontId id) {
    constexpr std::int32_t kUnmeasured = 150;
    constexpr std::u16string_view kThreeSpaces[] = {u"   "};
    // Zero means not yet measured. The fixed value is returned but not stored, so a later call can
    // still measure; after that, the id no longer matters.
    if (indentUnitTwips_ == 0 && id != kNoFont) indentUnitTwips_ = Measure(list_[id], kThreeSpaces);
    return indentUnitTwips_ != 0 ? indentUnitTwips_ : kUnmeasured;
}

std::int32_t Fonts::ColumnWidthToTwips(double characters, const QZLogFont& font) const {
    constexpr std::int32_t kUnmeasured = 960;
    constexpr std::u16string_view kDigits[] = {u"0", u"1", u"2", u"3", u"4",
                                               u"5", u"6", u"7", u"8", u"9"};
    const double digit = Measure(font, kDigits);
    if (digit == 0) return kUnmeasured;
    // With a digit of 100 twips, 10 characters give (1 + 2560) / 256 * 100, cut to 1000, and 1045
    // in the end.
    const double width = (std::trunc(128 / digit) + 256 * characters) / 256 * digit;
    return SaturatingCast<std::int32_t>(std::trunc(width) + 45);
}

// Answers 0 without a device context or a face, which both callers take as unmeasured.
int Fonts::Measure(const QZLogFont& font, std::span<const std::u16string_view> texts) const {
    if (referenceDc_ == nullptr || font.face[0] == u'\0') return 0;
    return Platform::MeasureWidestText(referenceDc_, GetFaceName(font), std::abs(font.height),
                                       texts);
}

}  // namespace TextFilters::Import
