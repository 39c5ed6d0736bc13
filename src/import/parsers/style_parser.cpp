#include "import/parsers/style_parser.h"

#include <utility>

#include "import/parsers/color_reader.h"
#include "import/parsers/font_parser.h"
#include "import/parsers/list_index.h"
#include "numformat/built_in_formats.h"
#include "xml/simple_types.h"

namespace TextFilters::Import::Parsers {
namespace {

using namespace XmlSimpleTypeParser;

// Only the first section is ever shown, and an error in a later one must not spoil it. The code
// comes in pieces, and its first section goes into `text` as it is read.
class FirstFormatSection {
public:
    // Whether the section goes on after this piece.
    bool Append(std::u16string_view piece, PackedText& text, PiecePacker& packer) {
        if (ended_) return false;
        std::size_t i = std::exchange(skip_, 0);
        for (; i < piece.size(); ++i) {
            if (piece[i] == u';' && !quoted_) {
                ended_ = true;
                break;
            }
            if (piece[i] == u'"') quoted_ = !quoted_;
            if (piece[i] == u'\\') ++i;
        }
        // An escape at the end of the piece escapes the first character of the next.
        if (i > piece.size()) skip_ = i - piece.size();
        text.Append(piece.substr(0, std::min(i, piece.size())), packer);
        return !ended_;
    }

private:
    bool quoted_ = false;
    bool ended_ = false;
    std::size_t skip_ = 0;
};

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
template <class List>
void Append(List& list, List& items) {
    if (list.empty()) {
        std::swap(list, items);
    } else {
        list.Append(items);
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
        startedFormat_.reset();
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
    // Those that had not ended when the section did.
    for (const DOM::Element& grandchild : child.GetChildElements())
        ReadItemChild(child, grandchild);
    switch (section.id()) {
        case ElementId::numFmts:
            if (kind == ElementId::numFmt) ReadNumberFormat();
            break;
        case ElementId::fonts:
            if (kind == ElementId::font)
                read_.fonts.push_back(workbook_.fonts.FindOrAddFont(font_));
            break;
        case ElementId::fills:
            if (kind == ElementId::fill) read_.fills.push_back(fill_);
            break;
        case ElementId::borders:
            if (kind == ElementId::border) read_.borders.push_back(border_);
            break;
        case ElementId::cellStyleXfs:
        case ElementId::cellXfs:
            if (kind == ElementId::xf) {
                FinishCellFormat(child, format_);
                read_.cellFormats.push_back(format_);
            }
            break;
        default:
            if (kind == ElementId::cellStyle) ReadCellStyle(child);
            break;
    }
    return true;
}

// An item of a section is read as it starts and then child by child. Below its children, a colour
// of a kind that a pattern or a border's line has already kept takes the place of the earlier one,
// as the last one holds, so that they keep one of each kind.
auto StyleParser::KeepingOf(const DOM::Element& element) -> Keeping {
    if (OpenElements() == 3 && IsReadBelowItemChild(*CurrentElement(), element)) {
        if (const DOM::Element* before = CurrentElement()->FindChild(element.id())) {
            DropChild(*before);
        }
        return {};
    }
    // A font's name is read as it starts, so that no fragment holds a long one: the font keeps
    // only its beginning.
    if (OpenElements() == 2 && FragmentRoot()->id() == ElementId::fonts &&
        CurrentElement()->id() == ElementId::font &&
        (element.id() == ElementId::name || element.id() == ElementId::rFont)) {
        ReadItemChild(*CurrentElement(), element);
        return {.kind = Keeping::Kind::KeptWithoutAttributes};
    }
    if (OpenElements() != 1) return {};
    switch (FragmentRoot()->id()) {
        case ElementId::numFmts:
            if (element.id() != ElementId::numFmt) break;
            StartNumberFormat(element);
            return {.kind = Keeping::Kind::KeptWithoutAttributes};
        case ElementId::fonts: font_ = workbook_.fonts.MakeDefaultLogFont(); break;
        case ElementId::fills: fill_.reset(); break;
        case ElementId::borders: border_ = {}; break;
        case ElementId::cellStyleXfs: format_ = StartCellFormat(element, nullptr); break;
        case ElementId::cellXfs:
            format_ = StartCellFormat(element,
                                      FindIndexed(cellStyleFormats_, element, AttributeId::xfId));
            break;
        default: break;
    }
    return {};
}

bool StyleParser::ProcessDescendant(const DOM::Element& parent, const DOM::Element& element) {
    if (OpenElements() != 2) return !IsReadBelowItemChild(parent, element);
    ReadItemChild(parent, element);
    return true;
}

// What ReadItemChild reads below the children of an item: the colours of a fill's pattern and of a
// border's lines, from their attributes alone. `parent` is the current element.
bool StyleParser::IsReadBelowItemChild(const DOM::Element& parent,
                                       const DOM::Element& element) const {
    if (OpenElements() != 3) return false;
    const ElementId item = parent.parent()->id();
    if (item == ElementId::fill && parent.id() == ElementId::patternFill) {
        return element.id() == ElementId::fgColor || element.id() == ElementId::bgColor;
    }
    return item == ElementId::border && SideOf(parent.id()) && element.id() == ElementId::color;
}

// As the items of each kind read their children: a font every property, a fill its last pattern,
// a border each of its lines, a cell format its alignments.
void StyleParser::ReadItemChild(const DOM::Element& item, const DOM::Element& child) {
    switch (item.id()) {
        case ElementId::font:
            if (FragmentRoot()->id() == ElementId::fonts) {
                FontParser::ReadProperty(child, workbook_.themeColors, font_);
            }
            break;
        case ElementId::fill:
            if (child.id() == ElementId::patternFill) fill_ = ReadPatternFill(child);
            break;
        case ElementId::border: ReadBorderLine(child, border_); break;
        case ElementId::xf:
            if (child.id() == ElementId::alignment) ReadAlignment(format_, child);
            break;
        default: break;
    }
}

void StyleParser::ProcessFragment(const DOM::Element& section) {
    DomFragmentParser::ProcessFragment(section);
    switch (section.id()) {
        case ElementId::numFmts:
            // Of two formats with one id, the first holds. The first section is taken whole, so
            // that its formats are not held twice.
            if (numberFormats_.empty()) {
                std::swap(numberFormats_, read_.numberFormats);
            } else {
                numberFormats_.Append(read_.numberFormats, packer_);
            }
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

void StyleParser::StartNumberFormat(const DOM::Element& format) {
    const std::int32_t id = ParseAttribute(format, AttributeId::numFmtId, TryParseInt).value_or(-1);
    const std::u16string_view start =
        format.FindAttributeStart(AttributeId::formatCode).value_or(u"");
    startedFormat_.reset();
    if (start.empty() || read_.numberFormats.Contains(id)) return;
    PackedText& text = startedFormat_.emplace(id, PackedText()).second;
    FirstFormatSection section;
    format.ReadAttribute(AttributeId::formatCode, kSpreadsheetMl,
                         [&](std::u16string_view piece) { section.Append(piece, text, packer_); });
    text.Finish(packer_, read_.numberFormats.LongestPlain());
}

void StyleParser::ReadNumberFormat() {
    if (!startedFormat_) return;
    read_.numberFormats.Add(startedFormat_->first, std::move(startedFormat_->second), packer_);
    startedFormat_.reset();
}

std::optional<Color> StyleParser::ReadPatternFill(const DOM::Element& pattern) const {
    const auto type = ParseAttribute(pattern, AttributeId::patternType, ParsePatternType);
    if (!type) return std::nullopt;
    return PatternFillColor(*type, ReadChildColor(pattern, ElementId::bgColor).value_or(0xFFFFFF),
                            ReadChildColor(pattern, ElementId::fgColor).value_or(0x000000));
}

void StyleParser::ReadBorderLine(const DOM::Element& line, BorderDefinition& definition) const {
    const std::optional<Side> side = SideOf(line.id());
    if (!side) return;
    if (const auto style = ParseAttribute(line, AttributeId::style, ParseBorderStyle)) {
        definition[*side].SetWidth(BorderStyleToWidth(*style));
    }
    if (const auto color = ReadChildColor(line, ElementId::color)) {
        definition[*side].SetColor(*color);
    }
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
CellFormat StyleParser::StartCellFormat(const DOM::Element& xf, const CellFormat* parent) {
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
    return format;
}

void StyleParser::FinishCellFormat(const DOM::Element& xf, CellFormat& format) const {
    const BorderDefinition* border = FindIndexed(borders_, xf, AttributeId::borderId);
    for (std::size_t side = 0; format.applyBorder && border != nullptr && side < kSideCount;
         ++side) {
        const BorderLine& line = (*border)[side];
        if (line.hasWidth) format.layout.borderWidths[side] = line.width;
        if (line.hasColor) format.layout.borderColors[side] = line.color;
    }
    const std::optional<Color>* fill = FindIndexed(fills_, xf, AttributeId::fillId);
    if (format.applyFill && fill != nullptr && *fill) format.layout.background = **fill;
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
    const std::optional<BorrowedText> own =
        builtIn == nullptr ? numberFormats_.Find(id) : std::nullopt;
    if (builtIn == nullptr && !own) return;
    format.hostNumberFormat.reset();
    if (own && (own->size() > PackedText::kLongestPlain || own->grouped != nullptr)) {
        // A long code is read a piece at a time, once for each id; one in groups is packed again
        // for that, and what the format keeps of it goes into groups too, so that many codes
        // that differ a little cost what they cost in the file.
        const ParsedFormatCache::Entry*& entry = longFormats_[id];
        if (entry == nullptr && own->packed != nullptr) {
            entry = &workbook_.numberFormats.GetPacked(*own->packed, packer_);
        } else if (entry == nullptr) {
            // Read once, it is not packed for that.
            PackedText code;
            code.Append(own->grouped->Text(), packer_);
            code.Finish(packer_, TextGroups::kLongest);
            entry = &workbook_.numberFormats.GetPacked(code, packer_, true);
        }
        format.numberFormat = &entry->format;
        if (entry->packedHostText != nullptr) {
            HashedString& host = format.hostNumberFormat.emplace(u"", entry->hostHash);
            host.packed = entry->packedHostText;
        } else if (entry->hostText) {
            format.hostNumberFormat.emplace(*entry->hostText);
        }
        return;
    }
    // A grouped code lasts until the table's next read, and the cache copies it.
    const std::u16string_view code = builtIn != nullptr        ? builtIn->code
                                     : own->grouped != nullptr ? own->grouped->Text()
                                                               : own->plain;
    const ParsedFormatCache::Entry& entry = workbook_.numberFormats.Get(code);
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
