#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "import/model/record_table.h"
#include "import/model/row_reader.h"
#include "import/writer/block_writer.h"
#include "text/arena.h"

namespace TextFilters::Import {

// Some consecutive rows as the host wants them: one text, in which each visible cell is a
// paragraph, and the tables that describe it. One object serves for one block after another.
class TextBlock {
public:
    // The position behind the last paragraph mark must still fit 16 bits.
    static constexpr std::size_t kMaxLength = kLongestBlockText;

    // What every cell takes in the output, and the least that a visible one takes on top of that
    // and its text: a font run and a paragraph run.
    static constexpr std::size_t kBytesPerCell = sizeof(CellRecordA) + sizeof(CellRecordB);
    static constexpr std::size_t kBytesPerFontRun = 38;
    static constexpr std::size_t kBytesPerParagraphRun = 24;

    // The widths add up to no more than 32 bits.
    TextBlock(const ImportedDocument& document, const Workbook& workbook,
              std::span<const std::uint32_t> columnWidths)
        : document_(document),
          sheetFonts_(workbook.fonts),
          sheetStrings_(workbook.strings),
          books_(workbook.externalBooks),
          columnWidths_(columnWidths) {}

    // The first cell is visible, and the text of the rows is no longer than kMaxLength.
    void Build(std::span<const Row> rows);

    // Whether the indexes into the tables fit their fields.
    bool IsDescribable() const {
        return cellInfos_.size() <= UINT16_MAX && strings_.size() <= UINT16_MAX;
    }

    std::uint64_t GetSize() const;
    void WriteToGlobalMemory(BlockWriter& out) const;

private:
    // A text of the table. A long formula's, which the store holds packed, stays there, and goes
    // into the block a piece at a time; so does one that is converted again, as it is written.
    struct TableText {
        HashedString string;
        const StringItem* packed = nullptr;
        const FormulaSource* convertedAgain = nullptr;
        const TextBlock* block = nullptr;  // of one converted again
    };
    // The reader holds each formula's text once, so the texts of formulas are told apart by their
    // items, or by their sources.
    struct TableTextIdentity {
        static std::uint64_t Hash(const TableText& text) { return text.string.hash; }
        static bool Same(const TableText& a, const TableText& b) {
            if (a.string.hash != b.string.hash) return false;
            if (a.convertedAgain != nullptr || b.convertedAgain != nullptr) {
                if (a.convertedAgain != nullptr && b.convertedAgain != nullptr) {
                    return a.convertedAgain == b.convertedAgain;
                }
                return a.convertedAgain != nullptr ? a.block->ConvertsTo(a, b)
                                                   : b.block->ConvertsTo(b, a);
            }
            if (a.packed != nullptr || b.packed != nullptr) return a.packed == b.packed;
            return RecordIdentity<HashedString>::Same(a.string, b.string);
        }
    };
    // Whether `again`, a formula's text that is converted again, is the text `other`, which is not
    // a formula's.
    bool ConvertsTo(const TableText& again, const TableText& other) const;

    // All that tells one paragraph format from another.
    struct ParagraphStyle {
        std::uint16_t flags;
        std::uint16_t leftIndent;
    };

    void BuildCellInfos(std::span<const Row> rows);
    void ComputeColumnWidths();
    void PrepareText(std::span<const Row> rows);
    void AddCell(const GridCell& grid, CellRecordB& record);
    void AddFontRuns(const GridCell& grid, std::uint16_t field);
    void AddFontRun(FontId font, std::uint16_t start, std::uint16_t field);
    void AddParagraphRun(const Cell& cell, std::uint16_t start, bool rightToLeft);
    std::uint16_t AddString(const HashedString& string);
    std::uint16_t AddFormulaString(std::uint32_t number);
    std::uint16_t AddPlacedFormulaString(const Cell& cell);
    std::uint16_t AddHyperlinkField(BorrowedText target);
    std::uint16_t NextPosition() const { return static_cast<std::uint16_t>(text_.size() + 1); }

    void WriteFirstParts(BlockWriter& out) const;
    void WriteSecondParts(BlockWriter& out) const;
    void WriteTable(BlockWriter& out) const;

    const ImportedDocument& document_;
    const Fonts& sheetFonts_;
    const StringStore& sheetStrings_;
    const ExternalBooks& books_;
    std::span<const std::uint32_t> columnWidths_;

    std::u16string text_;
    std::vector<QZFontBlock> fontRuns_;
    RecordTable<FontId> fonts_;
    std::vector<PgBlock> paragraphRuns_;
    RecordTable<ParagraphStyle> paragraphFormats_;
    RecordTable<CellInfo> cellInfos_;
    RecordTable<TableText, TableTextIdentity> strings_;
    Arena packedCopies_;                 // of the short packed formula texts in strings_
    std::vector<BorrowedText> fields_;   // a packed one is written a piece at a time
    std::vector<CellRecordA> recordsA_;  // row by row
    std::vector<CellRecordB> recordsB_;
};

}  // namespace TextFilters::Import
