/*
 * Builds a font from the children of its element, each of which sets at most one property.
 * ReadProperty is the single place that decides what a child means: ReadFont applies it to every
 * child in turn, so a later child overrides an earlier one, while PropertyOf and FindReplaced use
 * it only to learn which property a child would set.
 */
#include "import/parsers/font_parser.h"

#include "import/parsers/color_reader.h"
#include "import/parsers/twips.h"
#include "text/numbers.h"
#include "xml/simple_types.h"

namespace TextFilters::Import::Parsers::FontParser {
namespace {

// The number of lines.
std::optional<std::uint8_t> ReadUnderline(const DOM::Element& element) {
    // An underline element without a value means a single line. An unknown value gives nothing,
    // which leaves the font as it was, whereas None gives 0 and takes away an underline set
    // earlier.
    const auto kind =
        XmlSimpleTypeParser::ParseUnderline(GetStringVal(element).value_or(u"single"));
    if (!kind) return std::nullopt;
    if (kind == Underline::None) return 0;
    return kind == Underline::Double || kind == Underline::DoubleAccounting ? 2 : 1;
}

}  // namespace

std::optional<Property> ReadProperty(const DOM::Element& property, const ThemeColorList& theme,
                                     QZLogFont& font) {
    switch (property.id()) {
        case ElementId::b:
            // An explicit false also counts as setting the property: it writes the normal weight
            // over an earlier bold and answers Weight.
            if (const auto on = GetBooleanVal(property)) {
                font.weight = *on ? QZLogFont::kBold : QZLogFont::kNormal;
                return Property::Weight;
            }
            break;
        case ElementId::i:
            if (const auto on = GetBooleanVal(property)) {
                font.italic = *on;
                return Property::Italic;
            }
            break;
        case ElementId::strike:
            if (const auto on = GetBooleanVal(property)) {
                font.strikeOut = *on;
                return Property::StrikeOut;
            }
            break;
        case ElementId::sz:
            // A missing or unreadable size becomes 0 and is turned away here together with zero
            // and negative sizes, so the height keeps its earlier value.
            if (const double points = GetDoubleVal(property).value_or(0); points > 0) {
                // The height is stored as negative twips, 20 to the point: 11 points give -220. A
                // size of 2000 points would need -40000, which an int16_t cannot hold, hence the
                // saturating cast.
                font.height = SaturatingCast<std::int16_t>(-(points * kTwipsPerPoint));
                return Property::Height;
            }
            break;
        case ElementId::u:
            if (const auto lines = ReadUnderline(property)) {
                font.underline = *lines;
                return Property::Underline;
            }
            break;
        case ElementId::vertAlign:
            if (const auto position = GetVerticalAlignVal(property)) {
                font.verticalAlign = *position;
                return Property::VerticalAlign;
            }
            break;
        case ElementId::color:
            if (const auto color = ReadColor(property, theme)) {
                font.color = *color;
                return Property::Color;
            }
            break;
        case ElementId::name:
        case ElementId::rFont:
            // Only the beginning of a face's name is kept, so a long one is not joined.
            if (const auto face = property.FindAttributeStart(AttributeId::val)) {
                SetFaceName(font, *face);
                return Property::Face;
            }
            break;
        default: break;
    }
    return std::nullopt;
}

// Runs the real reader on a font that is thrown away, so the answer cannot drift from what
// ReadProperty does. The theme matters because a colour that it cannot resolve sets nothing.
std::optional<Property> PropertyOf(const DOM::Element& property, const ThemeColorList& theme) {
    QZLogFont scratch;
    return ReadProperty(property, theme, scratch);
}

const DOM::Element* FindReplaced(const DOM::Element& property, const DOM::Element& font,
                                 const ThemeColorList& theme) {
    const std::optional<Property> set = PropertyOf(property, theme);
    // Without this exit, an unreadable child would compare equal to any kept child that also sets
    // nothing, and would seem to replace it.
    if (!set) return nullptr;
    for (const DOM::Element& kept : font.GetChildElements()) {
        if (PropertyOf(kept, theme) == set) return &kept;
    }
    return nullptr;
}

FontId ReadFont(const DOM::Element& element, Workbook& workbook) {
    QZLogFont font = workbook.fonts.MakeDefaultLogFont();
    for (const DOM::Element& property : element.GetChildElements()) {
        ReadProperty(property, workbook.themeColors, font);
    }
    // The font is looked up only once all children are applied, as its properties are final only
    // then.
    return workbook.fonts.FindOrAddFont(font);
}

}  // namespace TextFilters::Import::Parsers::FontParser
