#include "import/model/fonts.h"

#include <cmath>

#include "text/numbers.h"

namespace TextFilters::Import {

std::u16string GetFaceName(const QZLogFont& font) {
    std::u16string face;
    for (std::size_t i = 0; font.face[i] != u'\0'; ++i) face += font.face[i];
    return face;
}

void SetFaceName(QZLogFont& font, std::u16string_view face) {
    constexpr std::size_t kMaxLength = sizeof font.face / sizeof(char16_t) - 1;
    for (std::size_t i = 0; i < kMaxLength; ++i) font.face[i] = i < face.size() ? face[i] : u'\0';
}

Fonts::Fonts(Platform::DeviceContext referenceDc)
    : referenceDc_(referenceDc), defaultFont_(FindOrAddFont(MakeDefaultLogFont())) {}

void Fonts::SetDefaultFont(FontId id) {
    defaultFont_ = id;
    defaultFontName_ = GetFaceName(list_[id]);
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
    if (indentUnitTwips_ == 0 && id != kNoFont) indentUnitTwips_ = Measure(list_[id], kThreeSpaces);
    return indentUnitTwips_ != 0 ? indentUnitTwips_ : kUnmeasured;
}

std::int32_t Fonts::ColumnWidthToTwips(double characters, const QZLogFont& font) const {
    constexpr std::int32_t kUnmeasured = 960;
    constexpr std::u16string_view kDigits[] = {u"0", u"1", u"2", u"3", u"4",
                                               u"5", u"6", u"7", u"8", u"9"};
    const double digit = Measure(font, kDigits);
    if (digit == 0) return kUnmeasured;
    const double width = (std::trunc(128 / digit) + 256 * characters) / 256 * digit;
    return SaturatingCast<std::int32_t>(std::trunc(width) + 45);
}

int Fonts::Measure(const QZLogFont& font, std::span<const std::u16string_view> texts) const {
    if (referenceDc_ == nullptr || font.face[0] == u'\0') return 0;
    return Platform::MeasureWidestText(referenceDc_, GetFaceName(font), std::abs(font.height),
                                       texts);
}

}  // namespace TextFilters::Import
