/*
 * Resolves a colour element to a single colour from a palette index, a hex value or a theme entry.
 * ReadColor goes through the attributes in their order and hands each to the helper for its kind,
 * whose answer replaces the colour so far. The tint is gathered apart and applied after the loop,
 * so it may stand before or after the colour it changes.
 */
#include "import/parsers/color_reader.h"

#include "text/numbers.h"

namespace TextFilters::Import::Parsers {
namespace {

// The default palette, as 0xRRGGBB (ECMA-376-1, 18.8.27).
constexpr std::uint32_t kIndexedColors[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  //
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  //
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  //
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  //
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  //
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Text that is no integer becomes -1 and fails the same range check as a bad index. 64 and 65 lie
// past the palette and stand for the two automatic colours.
std::optional<Color> GetIndexedColor(std::u16string_view text) {
    const std::int32_t index = TryParseInt(text).value_or(-1);
    if (index < 0 || index > 65) return std::nullopt;
    if (index >= 64) return index == 64 ? kColorAuto : kColorAutoBackground;
    return ColorFromRgb(kIndexedColors[index]);
}

std::optional<Color> ParseRgbColor(std::u16string_view text) {
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Six digits get FF in front, so "336699" is parsed as "FF336699" and both forms reach the
    // parser with eight digits.
    const auto rgb =
        text.size() == 6 ? TryParseHex(u"FF" + std::u16string(text)) : TryParseHex(text);
    return rgb ? std::optional(ColorFromRgb(*rgb)) : std::nullopt;
}

std::optional<Color> GetThemeColor(std::u16string_view text, const ThemeColorList& theme) {
    const std::int32_t index = TryParseInt(text).value_or(-1);
    // The scheme lists dark before light, but cells count light before dark.
    const auto entry = static_cast<std::size_t>(index < 4 ? index ^ 1 : index);
    // The swap turns 0, 1, 2, 3 into 1, 0, 3, 2 and can step past the end: in a list of three,
    // index 2 gives entry 3. So both numbers are checked.
    if (index < 0 || static_cast<std::size_t>(index) >= theme.size() || entry >= theme.size()) {
        return std::nullopt;
    }
    const std::optional<Color>& color = theme[entry];
    return color ? std::optional(ToRealColor(*color)) : std::nullopt;
}

}  // namespace

std::optional<Color> ReadColor(const DOM::Element& element, const ThemeColorList& theme) {
    std::optional<Color> color;
    double tint = 0;
    for (const DOM::Attribute& attribute : element.GetAttributes()) {
        const AttributeId id = attribute.IdIn(kSpreadsheetMl);
        if (id == AttributeId::indexed) color = GetIndexedColor(attribute.Whole());
        if (id == AttributeId::rgb) color = ParseRgbColor(attribute.ForParsing());
        if (id == AttributeId::theme) color = GetThemeColor(attribute.Whole(), theme);
        // A tint that cannot be read leaves the earlier one, or 0, in place.
        if (id == AttributeId::tint)
            tint = ReadLeadingNumber(attribute.ForParsing()).value.value_or(tint);
    }
    return color ? std::optional(ApplyTint(*color, tint)) : std::nullopt;
}

}  // namespace TextFilters::Import::Parsers
