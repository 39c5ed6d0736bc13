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
    const std::u16string_view text = element.FindAttributeForParsing(id, kDrawingMl).value_or(u"");
    const auto rgb = text.size() == 6 ? TryParseHex(text) : std::nullopt;
    return rgb ? std::optional(ColorFromRgb(*rgb)) : std::nullopt;
}

bool IsColorForm(ElementId id) { return id == ElementId::srgbClr || id == ElementId::sysClr; }

// The last of its forms decides, from its attributes alone.
std::optional<Color> ReadSchemeColor(const DOM::Element& entry) {
    std::optional<Color> color;
    for (const DOM::Element& form : entry.GetChildElements()) {
        if (form.id() == ElementId::srgbClr) {
            color = ReadHexColor(form, AttributeId::val);
        } else if (form.id() == ElementId::sysClr) {
            color = SystemColorByName(
                form.FindAttributeForParsing(AttributeId::val, kDrawingMl).value_or(u""));
            if (!color) color = ReadHexColor(form, AttributeId::lastClr);
        }
    }
    return color;
}

}  // namespace

// Only a colour scheme that is a child of themeElements counts, and only a themeElements that is a
// child of the theme: one inside an extension or an unknown element is passed over.
void ThemeParser::OnOuterStart(const DOM::Element& element) {
    switch (state_) {
        case State::Start:
            if (element.id() == ElementId::theme) state_ = State::Theme;
            return;
        case State::Theme:
            if (depth_ == 0 && element.id() == ElementId::themeElements) {
                state_ = State::ThemeElements;
                return;
            }
            ++depth_;
            return;
        case State::ThemeElements:
            if (depth_ == 0 && IsFragmentRoot(element.id())) return BeginFragment(element);
            ++depth_;
            return;
        case State::Done: return;
    }
}

// The end of a themeElements inside themeElements ends the reading of both; the ends of the
// elements still open around it are then passed over.
void ThemeParser::OnOuterEnd(ElementId id) {
    if (state_ == State::ThemeElements) {
        if (id == ElementId::themeElements) {
            state_ = State::Theme;
            depth_ = 0;
        } else if (depth_ > 0) {
            --depth_;
        }
    } else if (state_ == State::Theme) {
        if (depth_ > 0) {
            --depth_;
        } else if (id == ElementId::theme) {
            state_ = State::Done;
        }
    }
}

bool ThemeParser::ProcessChild(const DOM::Element& /*scheme*/, const DOM::Element& entry) {
    if (IsSchemeColor(entry.id())) colors_.push_back(ReadSchemeColor(entry));
    return true;
}

// An entry keeps only its last form, and that one none of its children.
bool ThemeParser::ProcessDescendant(const DOM::Element& /*entry*/, const DOM::Element& element) {
    return OpenElements() != 2 || !IsColorForm(element.id());
}

auto ThemeParser::KeepingOf(const DOM::Element& element) -> Keeping {
    const DOM::Element* before = NewestChild();
    if (OpenElements() == 2 && IsColorForm(element.id()) && before != nullptr) DropNewestChild();
    return {};
}

}  // namespace TextFilters::Import::Parsers
