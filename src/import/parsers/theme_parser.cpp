#include "import/parsers/theme_parser.h"

#include <algorithm>

#include "text/numbers.h"
#include "text/sorted_table.h"

namespace TextFilters::Import::Parsers {
namespace {

bool IsSchemeColor(ElementId id) {
    using enum ElementId;
    constexpr ElementId kSchemeColors[] = {dk1,     lt1,     dk2,     lt2,     accent1, accent2,
                                           accent3, accent4, accent5, accent6, hlink,   folHlink};
    return std::ranges::count(kSchemeColors, id) != 0;
}

std::optional<Color> SystemColorByName(std::u16string_view name) {
    struct SystemColor {
        std::u16string_view name;
        Color color;
    };
    static constexpr SystemColor kSystemColors[] = {
        {u"background", kColorAutoBackground},
        {u"btnText", kColorAuto},
        {u"grayText", 0x7F7F7F},
        {u"infoText", kColorAuto},
        {u"menuText", kColorAuto},
        {u"window", kColorAutoBackground},
        {u"windowText", kColorAuto},
    };
    static_assert(IsSortedByName(kSystemColors));
    const SystemColor* row = FindByName(kSystemColors, name);
    return row != nullptr ? std::optional(row->color) : std::nullopt;
}

std::optional<Color> ReadHexColor(const DOM::Element& element, AttributeId id) {
    const std::u16string_view text = element.FindAttribute(id, kDrawingMl).value_or(u"");
    const auto rgb = text.size() == 6 ? TryParseHex(text) : std::nullopt;
    return rgb ? std::optional(ColorFromRgb(*rgb)) : std::nullopt;
}

std::optional<Color> ReadSchemeColor(const DOM::Element& entry) {
    std::optional<Color> color;
    for (const DOM::Element& form : entry.GetChildElements()) {
        if (form.id() == ElementId::srgbClr) {
            color = ReadHexColor(form, AttributeId::val);
        } else if (form.id() == ElementId::sysClr) {
            color =
                SystemColorByName(form.FindAttribute(AttributeId::val, kDrawingMl).value_or(u""));
            if (!color) color = ReadHexColor(form, AttributeId::lastClr);
        }
    }
    return color;
}

}  // namespace

void ThemeParser::OnOuterStart(const DOM::Element& element) {
    if (state_ == State::Start && element.id() == ElementId::theme) state_ = State::Theme;
    if (state_ == State::Theme && IsFragmentRoot(element.id())) BeginFragment(element);
}

void ThemeParser::OnOuterEnd(ElementId id) {
    if (state_ == State::Theme && id == ElementId::theme) state_ = State::Done;
}

void ThemeParser::ProcessFragment(const DOM::Element& root) {
    for (const DOM::Element& scheme : root.GetChildElementsById(ElementId::clrScheme)) {
        for (const DOM::Element& entry : scheme.GetChildElements()) {
            if (IsSchemeColor(entry.id())) colors_.push_back(ReadSchemeColor(entry));
        }
    }
}

}  // namespace TextFilters::Import::Parsers
