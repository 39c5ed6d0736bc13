// Filling the text and the tables of a text block; text_block_output.cpp writes them.
#include "import/writer/text_block.h"

namespace TextFilters::Import {
namespace {

constexpr char16_t kParagraphMark = 10;
constexpr CellInfo kDefaultLayout;

// Two cells share the line between them. The wider one wins, unless that would change the colour of
// a border that the cell has.
void ReconcileBorder(CellInfo& layout, Side side, const GridCell& neighbour, Side facingSide) {
    if (neighbour.cell->format == nullptr) return;
    const CellInfo& other = neighbour.cell->format->layout;
    if (other.borderWidths[facingSide] > layout.borderWidths[side] &&
        (layout.borderWidths[side] == 0 ||
         layout.borderColors[side] == other.borderColors[facingSide])) {
        layout.borderWidths[side] = other.borderWidths[facingSide];
        layout.borderColors[side] = other.borderColors[facingSide];
    }
}

// Neighbours in other text blocks, and the lines inside a merged range, are left out.
CellInfo LayoutOf(std::span<const Row> rows, std::size_t r, std::size_t c) {
    const std::vector<GridCell>& row = rows[r].cells;
    const CellFormat* format = row[c].cell->format;
    CellInfo layout = format != nullptr ? format->layout : kDefaultLayout;
    layout.rowHeight = rows[r].height;

    const std::uint16_t flags = row[c].mergeFlags;
    if (r > 0 && (flags & kMergedFromAbove) == 0) {
        ReconcileBorder(layout, kTop, rows[r - 1].cells[c], kBottom);
    }
    if (c + 1 < row.size() && (flags & kMergedToRight) == 0) {
        ReconcileBorder(layout, kRight, row[c + 1], kLeft);
    }
    if (r + 1 < rows.size() && (rows[r + 1].cells[c].mergeFlags & kMergedFromAbove) == 0) {
        ReconcileBorder(layout, kBottom, rows[r + 1].cells[c], kTop);
    }
    if (c > 0 && (flags & kMergedFromLeft) == 0) ReconcileBorder(layout, kLeft, row[c - 1], kRight);
    return layout;
}

std::uint16_t AlignmentToParagraphFlags(CellValueType type, HorizontalAlignment alignment) {
    using enum HorizontalAlignment;
    switch (alignment) {
        case Center:
        case CenterContinuous: return QZParagraph::kAlignCenter;
        case Distributed:
        case Justify: return QZParagraph::kAlignJustify;
        case Fill:
        case Left: return QZParagraph::kAlignLeft;
        case Right: return QZParagraph::kAlignRight;
        case General: break;
    }
    if (type == CellValueType::Boolean) return QZParagraph::kAlignCenter;
    const bool numeric = type == CellValueType::Date || type == CellValueType::Number;
    return numeric ? QZParagraph::kAlignRight : QZParagraph::kAlignLeft;
}

std::uint16_t GetParagraphAlignment(const Cell& cell) {
    const bool stated = cell.format != nullptr && cell.format->applyAlignment;
    return AlignmentToParagraphFlags(
        cell.type, stated ? cell.format->horizontalAlignment : HorizontalAlignment::General);
}

std::uint16_t ToIndex(std::size_t number) { return static_cast<std::uint16_t>(number); }

}  // namespace

void TextBlock::Build(std::span<const Row> rows) {
    text_.clear();
    fontRuns_.clear();
    fonts_.Clear();
    paragraphRuns_.clear();
    paragraphFormats_.Clear();
    cellInfos_.Clear();
    strings_.Clear();
    packedCopies_.Clear();
    fields_.clear();
    recordsA_.assign(rows.size() * columnWidths_.size(), {});
    recordsB_.assign(recordsA_.size(), {});

    AddString(HashedString(sheetFonts_.defaultFontName()));
    BuildCellInfos(rows);
    ComputeColumnWidths();
    PrepareText(rows);
}

void TextBlock::BuildCellInfos(std::span<const Row> rows) {
    auto record = recordsA_.begin();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < columnWidths_.size(); ++c, ++record) {
            record->cellInfo = ToIndex(cellInfos_.FindOrAdd(LayoutOf(rows, r, c)));
            record->mergeFlags = rows[r].cells[c].mergeFlags;
        }
    }
}

// The first cell of a merged range spans all of its columns; the covered ones keep their widths.
void TextBlock::ComputeColumnWidths() {
    for (auto record = recordsA_.begin(); record != recordsA_.end();) {
        std::uint32_t x = 0;
        CellRecordA* mergeStart = nullptr;
        for (const std::uint32_t width : columnWidths_) {
            record->x = x;
            record->width = width;
            if (mergeStart != nullptr) mergeStart->width += width;
            if ((record->mergeFlags & kMergedToRight) == 0) {
                mergeStart = nullptr;
            } else if (mergeStart == nullptr && (record->mergeFlags & kMergedFromAbove) == 0) {
                mergeStart = &*record;
            }
            x += width;
            ++record;
        }
    }
}

void TextBlock::PrepareText(std::span<const Row> rows) {
    std::size_t i = 0;
    for (const Row& row : rows) {
        for (const GridCell& grid : row.cells) {
            recordsA_[i].textStart = NextPosition();
            if (!grid.IsCovered()) AddCell(grid, recordsB_[i]);
            recordsA_[i++].textEnd = ToIndex(text_.size());
        }
    }
    // The host wants a closing run behind the text.
    paragraphRuns_.push_back({paragraphRuns_.back().format, NextPosition(), NextPosition()});
}

void TextBlock::AddCell(const GridCell& grid, CellRecordB& record) {
    const Cell& cell = *grid.cell;
    record.isValue = cell.IsValue();
    if (ImportedDocument::IsPlaced(cell.formula)) {
        record.formula = AddPlacedFormulaString(cell);
    } else if (cell.formula != 0) {
        record.formula = AddFormulaString(cell.formula);
    }
    if (cell.format != nullptr && cell.format->hostNumberFormat) {
        record.numberFormat = AddString(*cell.format->hostNumberFormat);
    }

    const std::uint16_t start = NextPosition();
    const std::size_t firstRun = fontRuns_.size();
    AddFontRuns(grid, grid.hyperlink != nullptr ? AddHyperlinkField(*grid.hyperlink) : 0);
    text_ += kParagraphMark;
    ++fontRuns_.back().length;

    const FontLook firstFont = sheetFonts_.LookOf(fonts_[fontRuns_[firstRun].font]);
    AddParagraphRun(cell, start, firstFont.charset == QZLogFont::kArabicCharset);
}

// Adds the text too. Neighbours in one font share a run, and an empty cell gets an empty one.
void TextBlock::AddFontRuns(const GridCell& grid, std::uint16_t field) {
    const Cell& cell = *grid.cell;
    const FontId cellFont = cell.format != nullptr && cell.format->applyFont
                                ? cell.format->font
                                : sheetFonts_.defaultFont();
    FontId previous = kNoFont;
    std::uint16_t position = NextPosition();
    grid.ForEachItem([&](const StringItem& item) {
        text_ += sheetStrings_.Text(item);
        sheetStrings_.ForEachRun(item, [&](std::size_t length, FontId ownFont) {
            const FontId font = ownFont != kNoFont ? ownFont : cellFont;
            if (font != previous) AddFontRun(font, position, field);
            previous = font;
            fontRuns_.back().length += ToIndex(length);
            position += ToIndex(length);
        });
    });
    if (previous == kNoFont) AddFontRun(cellFont, position, field);
}

void TextBlock::AddFontRun(FontId font, std::uint16_t start, std::uint16_t field) {
    const FontLook logFont = sheetFonts_.LookOf(font);
    QZFontBlock& run = fontRuns_.emplace_back();
    run.font = ToIndex(fonts_.FindOrAdd(font));
    run.start = start;
    run.color = logFont.color;
    if (logFont.verticalAlign == VerticalAlignRun::Subscript) {
        run.positionFlags = QZFontBlock::kSubscript;
    }
    if (logFont.verticalAlign == VerticalAlignRun::Superscript) {
        run.positionFlags = QZFontBlock::kSuperscript;
    }
    if (field != 0) {
        run.field = field;
        run.flags = QZFontBlock::kInFieldFlag;
        run.inField = 1;
    }
}

void TextBlock::AddParagraphRun(const Cell& cell, std::uint16_t start, bool rightToLeft) {
    ParagraphStyle style{GetParagraphAlignment(cell), 0};
    if (rightToLeft) style.flags |= QZParagraph::kRightToLeft;
    if (cell.format != nullptr) style.leftIndent = cell.format->leftIndent;
    paragraphRuns_.push_back(
        {ToIndex(paragraphFormats_.FindOrAdd(style)), start, ToIndex(text_.size())});
}

std::uint16_t TextBlock::AddString(const HashedString& string) {
    return ToIndex(strings_.FindOrAdd({string}));
}

// The text of a packed formula lasts only until the store reads another, so the table holds a copy
// of each such short text that it adds. A long one is read again when the block is written.
std::uint16_t TextBlock::AddFormulaString(std::uint32_t number) {
    const FormulaText& formula = document_.Formula(number);
    if (const FormulaSource* source = document_.SourceOf(number)) {
        return ToIndex(strings_.FindOrAdd({HashedString({}, formula.hash), nullptr, source, this}));
    }
    if (formula.text.packed() && formula.text.length() >= StringStore::kLongestGrouped) {
        return ToIndex(strings_.FindOrAdd({HashedString({}, formula.hash), &formula.text}));
    }
    const HashedString string(sheetStrings_.Text(formula.text), formula.hash);
    if (!formula.text.packed()) return AddString(string);
    return ToIndex(strings_.FindOrAdd({string}, [&](const TableText& text) {
        return TableText{HashedString(packedCopies_.CopyText(text.string.text), text.string.hash)};
    }));
}

// As the text of a packed formula, for the same text.
std::uint16_t TextBlock::AddPlacedFormulaString(const Cell& cell) {
    const std::u16string text = document_.ConvertPlaced(cell, books_).Join();
    return ToIndex(strings_.FindOrAdd({HashedString(text)}, [&](const TableText& added) {
        return TableText{
            HashedString(packedCopies_.CopyText(added.string.text), added.string.hash)};
    }));
}

// Asked only of a text of the same hash. The reader holds each formula's text once, so `other` is
// most often a number format's, or the font's name; a long formula's, held packed, differs.
bool TextBlock::ConvertsTo(const TableText& again, const TableText& other) const {
    if (other.packed != nullptr || other.string.size() != again.convertedAgain->length) {
        return false;
    }
    const std::u16string text = document_.ConvertAgain(*again.convertedAgain, books_).Join();
    return RecordIdentity<HashedString>::Same(HashedString(text, other.string.hash), other.string);
}

std::uint16_t TextBlock::AddHyperlinkField(BorrowedText target) {
    fields_.push_back(target);
    return ToIndex(fields_.size());
}

}  // namespace TextFilters::Import
