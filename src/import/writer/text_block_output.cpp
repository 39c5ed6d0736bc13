// A text block in the output, with the bytes that each piece or record takes:
//
//     length 4, text with a NUL, BlockHeader 22
//     first parts:   font runs 20, fonts 50, paragraph runs 6, paragraph formats 62, layouts 28
//     fields:        QZFieldData 14, target with a NUL
//     second parts:  fonts 80, paragraph formats 32, font runs 18, paragraph runs 18
//     the table:     TableRecord 24, string count 2, strings with their NULs, second parts of the
//                    layouts 52, TableSizeRecord 14, records A 18, the number 1 in 2, records B 20
#include "import/writer/text_block.h"

#include "text/packed_text.h"

namespace TextFilters::Import {
namespace {

#pragma pack(push, 1)

// The members lie in the order and width that the block needs, so a new or moved one shifts what
// is behind it. Without the packing the struct would be padded to 24 bytes.
struct BlockHeader {
    std::uint32_t sizeOfRest;  // behind this field
    std::uint16_t fontRuns;
    std::uint16_t fonts;
    std::uint16_t paragraphRuns;
    std::uint16_t paragraphFormats;
    std::uint32_t zero = 0;
    std::uint16_t cellInfos;
    std::uint16_t fields;
    std::uint16_t contents = 0x8D9D;  // 0x100 says that there are strings, as there always are
};
static_assert(sizeof(BlockHeader) == 22);

// Packing puts fixed at offset 2; with natural alignment it would move to 4 and the record would
// grow from 24 bytes to 28.
struct TableRecord {
    std::uint16_t one = 1;
    std::uint32_t fixed = 0x10001;
    std::uint16_t textEnd;
    std::uint8_t zeros[16] = {};
};
static_assert(sizeof(TableRecord) == 24);

struct TableSizeRecord {
    std::uint16_t one = 1;
    std::uint16_t rows;
    std::uint16_t columns;
    std::uint8_t zeros[8] = {};
};
static_assert(sizeof(TableSizeRecord) == 14);

#pragma pack(pop)

constexpr std::uint32_t kLengthMark = 0x20000;
constexpr std::size_t kBytesPerFont = 130;
constexpr std::size_t kFaceOffset = offsetof(QZLogFont, face);
constexpr std::size_t kCellInfoSplit = 28;

// A cell has no tab stops of its own, so all of them are the defaults, every two centimetres.
void SetDefaultTabStops(QZParagraph& paragraph) {
    std::uint16_t position = 0;
    for (TabStop& stop : paragraph.tabStops) stop.position = position += 1134;
}

// The block stores its counts in 16 bits. The cast keeps just the low 16, so a table has to stay
// at 65535 records or fewer for its count to be right.
template <class Table>
std::uint16_t CountOf(const Table& table) {
    return static_cast<std::uint16_t>(table.size());
}

}  // namespace

// Adds up what WriteToGlobalMemory writes, without writing it. The two have to change together,
// because the header's sizeOfRest comes from this sum.
std::uint64_t TextBlock::GetSize() const {
    std::uint64_t size = sizeof kLengthMark + BlockWriter::SizeOfText(text_) + sizeof(BlockHeader) +
                         sizeof(TableRecord) + sizeof(TableSizeRecord) + 2 * sizeof(std::uint16_t);
    size += fontRuns_.size() * kBytesPerFontRun + fonts_.size() * kBytesPerFont;
    size +=
        paragraphRuns_.size() * kBytesPerParagraphRun + paragraphFormats_.size() * sizeof(BigPar);
    // kBytesPerCell stands for a record A and a record B together, so recordsB_ has to be as long
    // as recordsA_.
    size += cellInfos_.size() * sizeof(CellInfo) + recordsA_.size() * kBytesPerCell;
    for (const BorrowedText& target : fields_) {
        size += sizeof(QZFieldData) + (target.size() + 1) * sizeof(char16_t);
    }
    // The length has to come from the same form that WriteTable writes: convertedAgain before
    // packed, and packed before string. A string of three characters takes 8 bytes with its NUL.
    for (const TableText& text : strings_.records()) {
        std::size_t length = text.string.size();
        if (text.packed != nullptr) length = text.packed->length();
        if (text.convertedAgain != nullptr) length = text.convertedAgain->length;
        size += (length + 1) * sizeof(char16_t);
    }
    return size;
}

void TextBlock::WriteToGlobalMemory(BlockWriter& out) const {
    // What comes before the counted rest, including the 4 bytes of sizeOfRest itself. The fixed
    // parts behind it come to 60 bytes: 18 left of the header, 24 and 14 for the two table
    // records, and 4 for the string count and the number 1.
    const std::size_t front =
        sizeof kLengthMark + BlockWriter::SizeOfText(text_) + sizeof(BlockHeader::sizeOfRest);
    // The cast inside CountOf keeps the length out of the mark's bits: a length of 5 gives
    // 0x20005.
    out.Write(kLengthMark | CountOf(text_));
    out.WriteText(text_);
    out.Write(BlockHeader{.sizeOfRest = static_cast<std::uint32_t>(GetSize() - front),
                          .fontRuns = CountOf(fontRuns_),
                          .fonts = CountOf(fonts_),
                          .paragraphRuns = CountOf(paragraphRuns_),
                          .paragraphFormats = CountOf(paragraphFormats_),
                          .cellInfos = CountOf(cellInfos_),
                          .fields = CountOf(fields_)});
    WriteFirstParts(out);
    std::uint16_t number = 0;
    PiecePacker packer;
    std::u16string scratch;
    for (const BorrowedText& target : fields_) {
        // Numbers start at 1. The size counts bytes with the NUL, so a target of two characters
        // has 6.
        out.Write(QZFieldData{
            .number = ++number,
            .dataSize = static_cast<std::uint32_t>((target.size() + 1) * sizeof(char16_t))});
        target.ForEachPiece(scratch, packer,
                            [&out](std::u16string_view piece) { out.WriteAll<char16_t>(piece); });
        out.WriteZeros(sizeof(char16_t));
    }
    WriteSecondParts(out);
    WriteTable(out);
}

void TextBlock::WriteFirstParts(BlockWriter& out) const {
    for (const QZFontBlock& run : fontRuns_) out.WritePart<0, offsetof(QZFontBlock, zeros)>(run);
    for (const FontId font : fonts_.records()) {
        out.WritePart<0, kFaceOffset>(sheetFonts_[font]);
        out.WriteZeros(32);
    }
    for (const PgBlock& run : paragraphRuns_) out.WritePart<0, offsetof(PgBlock, zero)>(run);
    for (const ParagraphStyle& style : paragraphFormats_.records()) {
        QZParagraph paragraph;
        paragraph.flags = style.flags;
        paragraph.leftIndent = style.leftIndent;
        SetDefaultTabStops(paragraph);
        out.Write(paragraph);
    }
    for (const CellInfo& layout : cellInfos_.records()) out.WritePart<0, kCellInfoSplit>(layout);
}

// Walks the same tables again, but here the paragraph formats come before both kinds of runs.
// Within a table the records have to keep the order of the first pass, as nothing written here
// names the record that a part belongs to.
void TextBlock::WriteSecondParts(BlockWriter& out) const {
    for (const FontId font : fonts_.records()) {
        out.WriteZeros(16);
        out.WritePart<kFaceOffset, offsetof(QZLogFont, color)>(sheetFonts_[font]);
    }
    // Nothing of the style goes in here: each format gets the companion of a default BigPar.
    for (std::size_t i = 0; i < paragraphFormats_.size(); ++i) out.Write(BigPar().companion);
    for (const QZFontBlock& run : fontRuns_) {
        out.WriteZeros(17);
        out.Write(run.positionFlags);
    }
    out.WriteZeros(18 * paragraphRuns_.size());
}

void TextBlock::WriteTable(BlockWriter& out) const {
    out.Write(TableRecord{.textEnd = NextPosition()});
    out.Write(CountOf(strings_));
    PiecePacker packer;
    std::u16string scratch;
    for (const TableText& text : strings_.records()) {
        const auto write = [&out](std::u16string_view piece) { out.WriteAll<char16_t>(piece); };
        if (text.convertedAgain != nullptr) {
            document_.ConvertAgain(*text.convertedAgain, books_).ForEachPiece(write);
        } else if (text.packed != nullptr) {
            sheetStrings_.ForEachPiece(*text.packed, write);
        } else if (text.string.packed != nullptr) {
            // A long number format goes into the block a piece at a time.
            text.string.packed->ForEachPiece(scratch, packer, write);
        } else {
            out.WriteText(text.string.text);
            // WriteText has put the NUL behind the string already; the forms written in pieces get
            // theirs below.
            continue;
        }
        out.WriteZeros(sizeof(char16_t));
    }
    for (const CellInfo& layout : cellInfos_.records()) {
        out.WritePart<kCellInfoSplit, sizeof(CellInfo)>(layout);
    }
    // The records A fill whole rows, so 12 of them in 3 columns make 4 rows. There has to be at
    // least one column, since the count divides.
    out.Write(
        TableSizeRecord{.rows = static_cast<std::uint16_t>(recordsA_.size() / columnWidths_.size()),
                        .columns = CountOf(columnWidths_)});
    out.WriteAll<CellRecordA>(recordsA_);
    out.Write(std::uint16_t{1});
    out.WriteAll<CellRecordB>(recordsB_);
}

}  // namespace TextFilters::Import
