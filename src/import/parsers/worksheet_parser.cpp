#include "import/parsers/worksheet_parser.h"

#include <algorithm>

#include "formulas/literals.h"
#include "import/parsers/list_index.h"
#include "import/parsers/page_setup_reader.h"
#include "import/parsers/shared_string_parser.h"
#include "import/parsers/twips.h"
#include "numformat/serial_date.h"
#include "platform/result_codes.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

using namespace XmlSimpleTypeParser;

const ParsedNumberFormat& NumberFormatOf(const CellFormat* format) {
    static const ParsedNumberFormat general;
    return format != nullptr && format->numberFormat != nullptr ? *format->numberFormat : general;
}

bool HasDateFormat(const CellFormat* format) {
    return NumberFormatOf(format).category == NumberFormatCategory::DateTime;
}

RowProperties ReadRowAttributes(const DOM::Element& row) {
    RowProperties properties;
    properties.number = ParseAttribute(row, AttributeId::r, TryParseInt).value_or(0);
    if (ParseAttribute(row, AttributeId::customHeight, ParseOnOff).value_or(false)) {
        const double twips =
            ParseAttribute(row, AttributeId::ht, StringToDouble).value_or(0) * kTwipsPerPoint;
        if (std::round(twips) > 0) properties.customHeight = ToTwipsField(twips);
    }
    return properties;
}

// Of two, the later one holds.
CellValueType ReadCellType(const DOM::Element& cell) {
    CellValueType type = CellValueType::Number;
    for (const DOM::Attribute& attribute : cell.GetAttributes()) {
        if (attribute.IdIn(kSpreadsheetMl) == AttributeId::t) {
            type = ParseCellType(attribute.value).value_or(type);
        }
    }
    return type;
}

// The host cannot calculate with the text of a date.
void RetypeDate(Cell& cell) {
    if (cell.IsValue() && HasDateFormat(cell.format)) cell.type = CellValueType::SharedString;
}

}  // namespace

bool WorksheetParser::IsFragmentRoot(ElementId id) const {
    return id == ElementId::row || id == ElementId::cols || id == ElementId::mergeCells ||
           id == ElementId::hyperlinks;
}

void WorksheetParser::OnOuterStart(const DOM::Element& element) {
    if (state_ == State::SheetData) {
        if (element.id() == ElementId::row) {
            // A row that ended unread left what its children gave.
            emptyCells_.clear();
            heldChildren_ = 0;
            BeginFragment(element);
        }
    } else if (state_ == State::Worksheet) {
        OnSectionStart(element);
    } else if (state_ == State::Start && element.id() == ElementId::worksheet) {
        state_ = State::Worksheet;
    }
}

void WorksheetParser::OnSectionStart(const DOM::Element& element) {
    switch (element.id()) {
        case ElementId::sheetFormatPr: return ReadSheetFormat(element);
        case ElementId::pageMargins: return ReadPageMargins(element, document_.page);
        case ElementId::pageSetup: return ReadPageSetup(element, document_.page);
        case ElementId::cols:
        case ElementId::mergeCells:
        case ElementId::hyperlinks:
            // A list that ended unread left what its children gave.
            columns_.clear();
            merges_.clear();
            hyperlinks_.clear();
            return BeginFragment(element);
        case ElementId::sheetData: state_ = State::SheetData; return;
        default: return;
    }
}

void WorksheetParser::OnOuterEnd(ElementId id) {
    if (state_ == State::SheetData && id == ElementId::sheetData) {
        formulas_.FinishFollowers();
        state_ = State::Worksheet;
    } else if (state_ == State::Worksheet && id == ElementId::worksheet) {
        document_.Finish();
        state_ = State::Done;
    }
}

void WorksheetParser::ProcessFragment(const DOM::Element& root) {
    if (root.id() == ElementId::row) return ReadRow(root);
    // A list can end inside one of its children.
    for (const DOM::Element& child : root.GetChildElements()) ProcessChild(root, child);
    AddListItems(root.id());
}

// The children of a list do not depend on each other, so each is read as it ends. The cells of a
// row are read when the row ends, as it may still end unread and what a cell gives (a shared
// formula, say) cannot be taken back; until then, of an empty cell only its attributes are kept.
bool WorksheetParser::ProcessChild(const DOM::Element& root, const DOM::Element& child) {
    switch (root.id()) {
        case ElementId::row:
            if (child.id() == ElementId::c && child.GetChildElements() == nullptr) {
                KeepEmptyCell(child);
                ForgetChild();
            } else {
                ++heldChildren_;
            }
            return false;
        case ElementId::cols:
            if (child.id() == ElementId::col) ReadColumn(child);
            return true;
        case ElementId::mergeCells:
            if (child.id() == ElementId::mergeCell) ReadMergeCell(child);
            return true;
        case ElementId::hyperlinks:
            if (child.id() == ElementId::hyperlink) ReadHyperlink(child);
            return true;
        default: return false;
    }
}

// In the order of the list, against the grid as it stands when the list ends.
void WorksheetParser::AddListItems(ElementId list) {
    if (list == ElementId::cols) {
        for (const ColumnFormat& format : columns_) document_.columnWidths.Add(format);
        columns_ = {};
    } else if (list == ElementId::mergeCells) {
        for (const A1Range& range : merges_) document_.AddMergedRange(range);
        merges_ = {};
    } else {
        for (const auto& [cell, target] : hyperlinks_) document_.SetHyperlink(cell, target);
        hyperlinks_ = {};
    }
}

// Only values, formulas and texts are read as text. The text of an inline string shows as it
// stands. A value is kept by valueText_.
std::optional<std::size_t> WorksheetParser::TextToKeep(const DOM::Element& element) {
    switch (element.id()) {
        case ElementId::f: return DOM::Fragment::kAllText;
        case ElementId::t: return kShownTextToKeep;
        default: return std::nullopt;
    }
}

// Only the v elements of a cell are read as its value, as ReadCellValue reads them.
DOM::TextCondenser* WorksheetParser::TextCondenserFor(const DOM::Element& element) {
    const DOM::Element* cell = CurrentElement();
    if (element.id() != ElementId::v || cell == nullptr || cell->id() != ElementId::c) {
        return nullptr;
    }
    const std::int32_t style = ReadWrittenAttributes(*cell).style;
    const CellFormat* format = style < 0 ? nullptr : FindCellFormat(style);
    valueText_.Start([&] {
        switch (ReadCellType(*cell)) {
            case CellValueType::Number: return ValueReading::Number;
            case CellValueType::SharedString: return ValueReading::Index;
            case CellValueType::Boolean: return ValueReading::OnOff;
            case CellValueType::Date:
                return HasDateFormat(format) ? ValueReading::DateTime : ValueReading::Shown;
            case CellValueType::String: return ValueReading::Shown;
            default: return ValueReading::Unused;
        }
    }());
    return &valueText_;
}

// Of the two widths, the later one holds.
void WorksheetParser::ReadSheetFormat(const DOM::Element& element) {
    for (const DOM::Attribute& attribute : element.GetAttributes()) {
        const double number = StringToDouble(attribute.value).value_or(0);
        if (number <= 0) continue;
        const AttributeId id = attribute.IdIn(kSpreadsheetMl);
        if (id == AttributeId::baseColWidth) document_.columnWidths.SetBaseColumnWidth(number);
        if (id == AttributeId::defaultColWidth) {
            document_.columnWidths.SetDefaultColumnWidth(number);
        }
        if (id == AttributeId::defaultRowHeight) {
            document_.defaultRowHeight = ToTwipsField(number * kTwipsPerPoint);
        }
    }
}

// A width counts digits of the column's own font, or else of that of the first cell format.
void WorksheetParser::ReadColumn(const DOM::Element& column) {
    const std::int32_t min = ParseAttribute(column, AttributeId::min, TryParseInt).value_or(0);
    const std::int32_t max = ParseAttribute(column, AttributeId::max, TryParseInt).value_or(0);
    if (min < 1 || max < 1) return;

    const CellFormat* style = FindIndexed(workbook_.cellFormats, column, AttributeId::style);
    if (style == nullptr && !workbook_.cellFormats.empty()) style = &workbook_.cellFormats.front();
    const double characters =
        ParseAttribute(column, AttributeId::width, StringToDouble).value_or(0);
    const Fonts& fonts = workbook_.fonts;
    const std::uint32_t width =
        characters > 0 && style != nullptr
            ? static_cast<std::uint32_t>(fonts.ColumnWidthToTwips(characters, fonts[style->font]))
            : document_.columnWidths.GetDefaultWidth();
    columns_.push_back(
        {static_cast<std::size_t>(min - 1), static_cast<std::size_t>(max - 1), width});
}

void WorksheetParser::ReadRow(const DOM::Element& row) {
    document_.StartRow(ReadRowAttributes(row));
    auto empty = emptyCells_.cbegin();
    const auto addEmptyCellsBefore = [&](std::size_t held) {
        for (; empty != emptyCells_.cend() && empty->heldBefore == held; ++empty) {
            AddEmptyCells(*empty);
        }
    };
    std::size_t held = 0;
    for (const DOM::Element& child : row.GetChildElements()) {
        addEmptyCellsBefore(held++);
        if (child.id() == ElementId::c) ReadCell(child);
    }
    addEmptyCellsBefore(held);
    emptyCells_ = {};
}

// Side by side: without a reference, or with the one right of the last.
void WorksheetParser::KeepEmptyCell(const DOM::Element& element) {
    const WrittenAttributes cell = ReadWrittenAttributes(element);
    if (!emptyCells_.empty()) {
        EmptyCells& last = emptyCells_.back();
        const bool follows = !cell.reference.IsComplete() ||
                             (last.last.IsComplete() && cell.reference.row == last.last.row &&
                              cell.reference.column - 1 == last.last.column);
        if (follows && last.heldBefore == heldChildren_ && last.first.style == cell.style &&
            last.first.type == cell.type) {
            ++last.count;
            last.last = cell.reference;
            return;
        }
    }
    emptyCells_.push_back({heldChildren_, cell, cell.reference, 1});
}

void WorksheetParser::AddEmptyCells(const EmptyCells& cells) {
    const WrittenAttributes& first = cells.first;
    A1Reference reference = first.reference;
    for (std::uint32_t left = cells.count; left != 0; reference = {}) {
        const std::uint32_t count = std::min(left, Cell::kMostColumns);
        RetypeDate(
            document_.AddEmptyCells(reference, FindCellFormat(first.style), first.type, count));
        left -= count;
    }
}

void WorksheetParser::ReadCell(const DOM::Element& element) {
    const CellAttributes attributes = ReadCellAttributes(element);
    const A1Reference& written = attributes.reference;
    Cell& cell = document_.NextCell(written, attributes.format, attributes.type);
    for (const DOM::Element& child : element.GetChildElements()) {
        if (child.id() == ElementId::v) {
            document_.AppendCellText(ReadCellValue(child.GetTextContent(), attributes));
        } else if (child.id() == ElementId::is && attributes.type == CellValueType::InlineString) {
            document_.AppendCellText(ReadStringItem(child, workbook_));
        } else if (child.id() == ElementId::f) {
            // Its references are relative to where the file says that the cell is.
            using ExcelFormulas::CellPosition;
            formulas_.ReadFormula(child,
                                  written.IsComplete() ? CellPosition{written.column, written.row}
                                                       : CellPosition{cell.column, cell.row},
                                  cell);
        }
    }
    RetypeDate(cell);
}

auto WorksheetParser::ReadWrittenAttributes(const DOM::Element& element) -> WrittenAttributes {
    WrittenAttributes cell;
    for (const DOM::Attribute& attribute : element.GetAttributes()) {
        const AttributeId id = attribute.IdIn(kSpreadsheetMl);
        if (id == AttributeId::r) cell.reference = ParseCellReference(attribute.value);
        if (id == AttributeId::s) cell.style = TryParseInt(attribute.value).value_or(0);
    }
    cell.type = ReadCellType(element);
    return cell;
}

auto WorksheetParser::ReadCellAttributes(const DOM::Element& element) const -> CellAttributes {
    const WrittenAttributes written = ReadWrittenAttributes(element);
    return {written.reference, FindCellFormat(written.style), written.type};
}

const CellFormat* WorksheetParser::FindCellFormat(std::int32_t style) const {
    if (style < 0) throw FilterError(FilterResultCode::GeneralFailure);
    const auto index = static_cast<std::size_t>(style);
    return index < workbook_.cellFormats.size() ? &workbook_.cellFormats[index] : nullptr;
}

StringItem WorksheetParser::ReadCellValue(std::u16string_view text,
                                          const CellAttributes& attributes) {
    StringStore& strings = workbook_.strings;
    const ParsedNumberFormat& format = NumberFormatOf(attributes.format);
    switch (attributes.type) {
        case CellValueType::Number:
            return strings.MakeStringItemFromText(FormatCellText(text, format));
        case CellValueType::SharedString: {
            const StringItem* item = FindIndexed(workbook_.sharedStrings, text);
            return item != nullptr ? *item : StringItem();
        }
        case CellValueType::Boolean: {
            const std::optional<bool> value = ParseOnOff(text);
            return value ? strings.MakeStringItemFromText(ExcelFormulas::LogicalToText(*value))
                         : StringItem();
        }
        case CellValueType::Date:
            if (const auto serial =
                    HasDateFormat(attributes.format) ? ParseIsoDateTime(text) : std::nullopt) {
                return strings.MakeStringItemFromText(FormatNumberValue(*serial, format));
            }
            [[fallthrough]];
        case CellValueType::String: return strings.MakeStringItemFromText(text);
        default:  // An error shows nothing, and an inline string has an element of its own.
            return {};
    }
}

void WorksheetParser::ReadMergeCell(const DOM::Element& merge) {
    if (const auto range = ParseAttribute(merge, AttributeId::ref, ParseCellRange)) {
        merges_.push_back(*range);
    }
}

// Only links that leave the workbook are kept, on the first cell of their range.
void WorksheetParser::ReadHyperlink(const DOM::Element& link) {
    const auto ends =
        StringTokenizer(u":").Tokenize(link.FindAttribute(AttributeId::ref).value_or(u""));
    const Relationship* relationship = relationships_.FindRelationshipById(
        link.FindAttribute(AttributeId::id, kDocumentRelationships).value_or(u""));
    if (!ends.empty() && relationship != nullptr && relationship->mode == TargetMode::External &&
        !relationship->target.empty()) {
        hyperlinks_.push_back({ParseCellReference(ends.front()), relationship->target});
    }
}

}  // namespace TextFilters::Import::Parsers
