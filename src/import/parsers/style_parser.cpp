#include "import/parsers/style_parser.h"

#include <iterator>
#include <utility>

#include "import/parsers/color_reader.h"
#include "import/parsers/font_parser.h"
#include "import/parsers/list_index.h"
#include "numformat/built_in_formats.h"
#include "xml/simple_types.h"

namespace TextFilters::Import::Parsers {
namespace {

using namespace XmlSimpleTypeParser;

// Only the first section is ever shown, and an error in a later one must not spoil it.
std::u16string_view FirstFormatSection(std::u16string_view code) {
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == u';' && !quoted) return code.substr(0, i);
        if (code[i] == u'"') quoted = !quoted;
        if (code[i] == u'\\') ++i;
    }
    return code;
}

std::optional<Side> SideOf(ElementId id) {
    if (id == ElementId::left || id == ElementId::start) return kLeft;
    if (id == ElementId::right || id == ElementId::end) return kRight;
    if (id == ElementId::top) return kTop;
    if (id == ElementId::bottom) return kBottom;
    return std::nullopt;
}

CellInfo::VerticalAlignment ToHostAlignment(CellVerticalAlignment alignment) {
    if (alignment == CellVerticalAlignment::Top) return CellInfo::VerticalAlignment::Top;
    if (alignment == CellVerticalAlignment::Bottom) return CellInfo::VerticalAlignment::Bottom;
    return CellInfo::VerticalAlignment::Center;
}

// Adds what the children of a section gave to the list of its kind, which an earlier section of
// that kind may have begun.
template <class Item>
void Append(std::vector<Item>& list, std::vector<Item>& items) {
    if (list.empty()) {
        list.swap(items);
    } else {
        list.insert(list.end(), std::make_move_iterator(items.begin()),
                    std::make_move_iterator(items.end()));
    }
}

}  // namespace

bool StyleParser::IsFragmentRoot(ElementId id) const {
    using enum ElementId;
    return id == numFmts || id == fonts || id == fills || id == borders || id == cellStyleXfs ||
           id == cellXfs || id == cellStyles;
}

void StyleParser::OnOuterStart(const DOM::Element& element) {
    if (state_ == State::Start && element.id() == ElementId::styleSheet) state_ = State::StyleSheet;
    if (state_ == State::StyleSheet && IsFragmentRoot(element.id())) {
        read_ = {};  // A section that ended unread left what its children gave.
        BeginFragment(element);
    }
}

void StyleParser::OnOuterEnd(ElementId id) {
    if (state_ != State::StyleSheet || id != ElementId::styleSheet) return;
    ApplyDefaultFont();
    state_ = State::Done;
}

// The children of a section do not depend on each other, so each is read as it ends. A font that
// one adds to the import's table is found there only through a section that has ended, so those of
// a section that ends unread do no harm.
bool StyleParser::ProcessChild(const DOM::Element& section, const DOM::Element& child) {
    const ElementId kind = child.id();
    switch (section.id()) {
        case ElementId::numFmts:
            if (kind == ElementId::numFmt) ReadNumberFormat(child);
            break;
        case ElementId::fonts:
            if (kind == ElementId::font) {
                read_.fonts.push_back(FontParser::ReadFont(child, workbook_));
            }
            break;
        case ElementId::fills:
            if (kind == ElementId::fill) read_.fills.push_back(ReadFill(child));
            break;
        case ElementId::borders:
            if (kind == ElementId::border) read_.borders.push_back(ReadBorder(child));
            break;
        case ElementId::cellStyleXfs:
            if (kind == ElementId::xf) read_.cellFormats.push_back(MakeCellFormat(child, nullptr));
            break;
        case ElementId::cellXfs:
            if (kind == ElementId::xf) {
                read_.cellFormats.push_back(MakeCellFormat(
                    child, FindIndexed(cellStyleFormats_, child, AttributeId::xfId)));
            }
            break;
        default:
            if (kind == ElementId::cellStyle) ReadCellStyle(child);
            break;
    }
    return true;
}

void StyleParser::ProcessFragment(const DOM::Element& section) {
    DomFragmentParser::ProcessFragment(section);
    switch (section.id()) {
        case ElementId::numFmts:
            // Of two formats with one id, the first holds.
            for (auto& [id, code] : read_.numberFormats)
                numberFormats_.emplace(id, std::move(code));
            break;
        case ElementId::fonts: Append(fonts_, read_.fonts); break;
        case ElementId::fills: Append(fills_, read_.fills); break;
        case ElementId::borders: Append(borders_, read_.borders); break;
        case ElementId::cellStyleXfs: Append(cellStyleFormats_, read_.cellFormats); break;
        case ElementId::cellXfs: Append(workbook_.cellFormats, read_.cellFormats); break;
        default:
            if (read_.normalStyleFont) normalStyleFont_ = *read_.normalStyleFont;
            break;
    }
    read_ = {};
}

void StyleParser::ReadNumberFormat(const DOM::Element& format) {
    const std::int32_t id = ParseAttribute(format, AttributeId::numFmtId, TryParseInt).value_or(-1);
    const std::u16string_view code = format.FindAttribute(AttributeId::formatCode).value_or(u"");
    if (!code.empty()) {
        read_.numberFormats.emplace_back(id, FirstFormatSection(code));
    }
}

std::optional<Color> StyleParser::ReadFill(const DOM::Element& fill) const {
    std::optional<Color> color;
    for (const DOM::Element& pattern : fill.GetChildElementsById(ElementId::patternFill)) {
        color.reset();
        if (const auto type = ParseAttribute(pattern, AttributeId::patternType, ParsePatternType)) {
            color = PatternFillColor(
                *type, ReadChildColor(pattern, ElementId::bgColor).value_or(0xFFFFFF),
                ReadChildColor(pattern, ElementId::fgColor).value_or(0x000000));
        }
    }
    return color;
}

auto StyleParser::ReadBorder(const DOM::Element& border) const -> BorderDefinition {
    BorderDefinition definition;
    for (const DOM::Element& line : border.GetChildElements()) {
        const std::optional<Side> side = SideOf(line.id());
        if (!side) continue;
        if (const auto style = ParseAttribute(line, AttributeId::style, ParseBorderStyle)) {
            definition[*side].width = BorderStyleToWidth(*style);
        }
        if (const auto color = ReadChildColor(line, ElementId::color)) {
            definition[*side].color = color;
        }
    }
    return definition;
}

// Of all the named styles, only Normal has any effect.
void StyleParser::ReadCellStyle(const DOM::Element& style) {
    constexpr std::int32_t kNormalStyle = 0;
    const CellFormat* format = FindIndexed(cellStyleFormats_, style, AttributeId::xfId);
    if (format != nullptr &&
        ParseAttribute(style, AttributeId::builtinId, TryParseInt) == kNormalStyle) {
        read_.normalStyleFont = format->font;
    }
}

void StyleParser::ApplyDefaultFont() {
    if (normalStyleFont_ != kNoFont) workbook_.fonts.SetDefaultFont(normalStyleFont_);
}

std::optional<Color> StyleParser::ReadChildColor(const DOM::Element& parent, ElementId id) const {
    std::optional<Color> color;
    for (const DOM::Element& child : parent.GetChildElementsById(id)) {
        color = ReadColor(child, workbook_.themeColors);
    }
    return color;
}

// The font and the number format are taken whatever the apply attributes say.
CellFormat StyleParser::MakeCellFormat(const DOM::Element& xf, const CellFormat* parent) {
    CellFormat format;
    format.font = workbook_.fonts.defaultFont();
    if (parent != nullptr) format = *parent;

    const auto readFlag = [&](AttributeId id, bool& flag) {
        flag = ParseAttribute(xf, id, ParseOnOff).value_or(flag);
    };
    readFlag(AttributeId::applyAlignment, format.applyAlignment);
    readFlag(AttributeId::applyBorder, format.applyBorder);
    readFlag(AttributeId::applyFill, format.applyFill);
    readFlag(AttributeId::applyFont, format.applyFont);

    if (const FontId* font = FindIndexed(fonts_, xf, AttributeId::fontId)) format.font = *font;
    if (const auto id = ParseAttribute(xf, AttributeId::numFmtId, TryParseInt)) {
        SetNumberFormat(format, *id);
    }
    for (const DOM::Element& alignment : xf.GetChildElementsById(ElementId::alignment)) {
        ReadAlignment(format, alignment);
    }

    const BorderDefinition* border = FindIndexed(borders_, xf, AttributeId::borderId);
    for (std::size_t side = 0; format.applyBorder && border != nullptr && side < kSideCount;
         ++side) {
        const auto& [width, color] = (*border)[side];
        if (width) format.layout.borderWidths[side] = *width;
        if (color) format.layout.borderColors[side] = *color;
    }
    const std::optional<Color>* fill = FindIndexed(fills_, xf, AttributeId::fillId);
    if (format.applyFill && fill != nullptr && *fill) format.layout.background = **fill;
    return format;
}

// A workbook cannot redefine a built-in format. Id 0 is General, no format at all, and takes the
// place of whatever format a cell style gave.
void StyleParser::SetNumberFormat(CellFormat& format, std::int32_t id) {
    constexpr std::int32_t kGeneral = 0;
    if (id == kGeneral) {
        format.numberFormat = nullptr;
        format.hostNumberFormat.reset();
        return;
    }
    const BuiltInNumberFormat* builtIn = FindBuiltInNumberFormat(id);
    const auto own = numberFormats_.find(id);
    if (builtIn == nullptr && own == numberFormats_.end()) return;
    const ParsedFormatCache::Entry& entry =
        workbook_.numberFormats.Get(builtIn != nullptr ? builtIn->code : own->second);
    format.numberFormat = &entry.format;
    format.hostNumberFormat.reset();
    if (entry.hostText) format.hostNumberFormat.emplace(*entry.hostText);
}

void StyleParser::ReadAlignment(CellFormat& format, const DOM::Element& alignment) {
    if (const auto horizontal =
            ParseAttribute(alignment, AttributeId::horizontal, ParseHorizontalAlignment)) {
        format.horizontalAlignment = *horizontal;
    }
    if (const auto vertical =
            ParseAttribute(alignment, AttributeId::vertical, ParseCellVerticalAlignment)) {
        format.layout.verticalAlignment = ToHostAlignment(*vertical);
    }
    const auto indent = ParseAttribute(alignment, AttributeId::indent, TryParseUInt);
    if (indent && format.applyAlignment) {
        const std::int32_t unit =
            workbook_.fonts.MeasureIndentUnit(fonts_.empty() ? kNoFont : fonts_.front());
        format.leftIndent = static_cast<std::uint16_t>(static_cast<std::uint32_t>(unit) * *indent);
    }
}

}  // namespace TextFilters::Import::Parsers
