/*
 * Turns the bytes of a document block into rows of cells and throws as soon as something does not
 * fit. ReadDocument takes the header, gives each text block a new TextBlockReader, and ends with
 * the page section. That reader's constructor loads the tables; ReadRows then walks the cells
 * while three counters follow the text, the font runs and the paragraphs, and all three must come
 * out at the end. The records are views into the caller's block, which must outlive the reading.
 */
#include "document_reader.h"

#include <cstring>
#include <stdexcept>

namespace Host {
namespace {

void Require(bool condition) {
    if (!condition) throw std::runtime_error("the document block is not well formed");
}

// A view that owns nothing. Taking from it moves only its own front, so copies made earlier keep
// their place.
class Bytes {
public:
    explicit Bytes(std::span<const std::byte> bytes = {}) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }

    std::uint8_t U8(std::size_t offset) const { return At<std::uint8_t>(offset); }
    std::uint16_t U16(std::size_t offset) const { return At<std::uint16_t>(offset); }
    std::uint32_t U32(std::size_t offset) const { return At<std::uint32_t>(offset); }

    // The Take functions remove from the front.
    Bytes Take(std::size_t count) {
        Require(count <= size());
        const Bytes front(bytes_.first(count));
        bytes_ = bytes_.subspan(count);
        return front;
    }

    std::vector<Bytes> TakeRecords(std::size_t count, std::size_t recordSize) {
        // No space is reserved by the count: one that is too high fails in Take when the bytes run
        // out.
        std::vector<Bytes> records;
        while (records.size() < count) records.push_back(Take(recordSize));
        return records;
    }

    std::u16string TakeText() {
        // The closing zero is taken but not kept. If it is missing, Take throws at the end of the
        // view.
        std::u16string text;
        while (const char16_t unit = Take(2).U16(0)) text += unit;
        return text;
    }

private:
    template <class Integer>
    Integer At(std::size_t offset) const {
        Require(offset + sizeof(Integer) <= size());
        Integer value;
        // Copied, since a field may lie at an address that is not aligned for its type.
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }

    std::span<const std::byte> bytes_;
};

// Tables count from 1.
template <class Entry>
const Entry& Lookup(const std::vector<Entry>& table, std::size_t number) {
    Require(number >= 1 && number <= table.size());
    return table[number - 1];
}

class TextBlockReader {
public:
    // Takes its bytes from the caller's view, which afterwards stands at the next text block.
    explicit TextBlockReader(Bytes& in) {
        const std::uint32_t length = in.Take(4).U32(0);
        text_ = in.TakeText();
        // The stored length carries one more bit: a text of 5 units is stored as 0x20005.
        Require(length == (text_.size() | 0x20000));
        // The inner Take reads the size, the outer one cuts off that many bytes. Later reads
        // cannot run into the next block.
        rest_ = in.Take(in.Take(4).U32(0));

        const Bytes counts = rest_.Take(18);
        fontRuns_ = rest_.TakeRecords(counts.U16(0), 20);
        fonts_ = rest_.TakeRecords(counts.U16(2), 50);
        paragraphs_ = rest_.TakeRecords(counts.U16(4), 6);
        paragraphFormats_ = rest_.TakeRecords(counts.U16(6), 62);
        layouts_ = rest_.TakeRecords(counts.U16(12), 28);
        while (fields_.size() < counts.U16(14)) {
            const Bytes field = rest_.Take(14);
            fields_.push_back(rest_.Take(field.U32(10)).TakeText());
            // Fields are numbered from 1 in the order in which they are stored.
            Require(field.U16(0) == fields_.size());
        }
        fontFaces_ = rest_.TakeRecords(fonts_.size(), 80);
        rest_.Take(32 * paragraphFormats_.size());
        fontRunTails_ = rest_.TakeRecords(fontRuns_.size(), 18);
        rest_.Take(18 * paragraphs_.size());
        Require(rest_.Take(24).U16(6) == text_.size() + 1);
        strings_.resize(rest_.Take(2).U16(0));
        for (std::u16string& string : strings_) string = rest_.TakeText();
        layoutTails_ = rest_.TakeRecords(layouts_.size(), 52);
    }

    // To be called once, since it uses up the rest of the block.
    void ReadRows(Document& document) {
        const Bytes size = rest_.Take(14);
        const std::size_t rows = size.U16(2);
        const std::size_t columns = size.U16(4);
        // The 18-byte records of all cells come before the first 20-byte record, so they are split
        // off to read both kinds in step.
        Bytes recordsA = rest_.Take(18 * rows * columns);
        rest_.Take(2);
        for (std::size_t r = 0; r < rows; ++r) {
            std::vector<Cell>& row = document.rows.emplace_back();
            while (row.size() < columns) row.push_back(ReadCell(recordsA.Take(18), rest_.Take(20)));
        }
        document.rowsPerBlock.push_back(rows);
        // The check for rows comes first, so that front() has a row to answer. Blocks after the
        // first must have as many columns as it has.
        Require(rows > 0 && columns == document.rows.front().size() && rest_.size() == 0);
        Require(position_ == text_.size() + 1 && runsRead_ == fontRuns_.size());
        // One paragraph is left over that belongs to no cell and starts just behind the text.
        Require(paragraphsRead_ + 1 == paragraphs_.size() &&
                paragraphs_.back().U16(2) == position_);
    }

private:
    Cell ReadCell(Bytes a, Bytes b) {
        Cell cell;
        cell.x = a.U32(4);
        cell.width = a.U32(8);
        cell.layout = ReadLayout(a.U16(12));
        cell.mergeFlags = a.U16(14);
        // Zero means none, as the table counts from 1.
        if (b.U16(0) != 0) cell.formula = Lookup(strings_, b.U16(0));
        if (b.U16(2) != 0) cell.numberFormat = Lookup(strings_, b.U16(2));
        cell.isValue = b.U8(4) != 0;

        Require(a.U16(0) == position_);
        if (!cell.IsCovered()) ReadParagraph(cell);
        // A covered cell has no text, so if it starts at 5 it ends at 4. A cell with "ab" at 5 has
        // its mark at 7 and ends there.
        Require(a.U16(2) == position_ - 1);
        return cell;
    }

    void ReadParagraph(Cell& cell) {
        const Bytes paragraph = Lookup(paragraphs_, ++paragraphsRead_);
        const Bytes format = Lookup(paragraphFormats_, paragraph.U16(0));
        // The top two bits give 0 to 3, just the values of Alignment.
        cell.alignment = static_cast<Alignment>(format.U16(0) >> 14);
        cell.indent = format.U16(2);

        const std::size_t mark = paragraph.U16(4);
        // The mark must be the first line feed from here on. For "ab" at position 5 the search
        // starts at index 4 and must find index 6, while the mark is 7.
        Require(paragraph.U16(2) == position_ && text_.find(u'\n', position_ - 1) == mark - 1);
        cell.text = text_.substr(position_ - 1, mark - position_);
        while (position_ <= mark) ReadRun(cell);
        // The runs must end exactly behind the mark; one that reaches into the next paragraph is
        // refused.
        Require(position_ == mark + 1 && !cell.runs.empty());
        cell.runs.back().text.pop_back();  // the paragraph mark
    }

    void ReadRun(Cell& cell) {
        const Bytes run = Lookup(fontRuns_, ++runsRead_);
        // An empty run would not advance the position, and as the last run it would leave no mark
        // to remove.
        Require(run.U16(2) == position_ && run.U16(4) > 0);
        cell.runs.push_back({text_.substr(position_ - 1, run.U16(4)), ReadFont(run.U16(0)),
                             run.U32(8), Lookup(fontRunTails_, runsRead_).U8(17)});
        // If several runs carry a link, the last one stays.
        if (run.U16(12) != 0) cell.hyperlink = Lookup(fields_, run.U16(12));
        position_ += run.U16(4);
    }

    Font ReadFont(std::size_t number) const {
        const Bytes font = Lookup(fonts_, number);
        Bytes face = Lookup(fontFaces_, number);
        face.Take(16);
        // The height is stored as a negative number: 0xFF38 is -200 and becomes 200 twips, or 10
        // points.
        return {face.TakeText(), -static_cast<std::int16_t>(font.U16(0)),
                font.U16(8),     font.U8(10),
                font.U8(11),     font.U8(12)};
    }

    // A layout is spread over two tables, and the same number finds both halves.
    Layout ReadLayout(std::size_t number) const {
        const Bytes head = Lookup(layouts_, number);
        const Bytes tail = Lookup(layoutTails_, number);
        return {{head.U16(0), head.U16(2), head.U16(4), head.U16(6)},
                {tail.U32(4), tail.U32(8), tail.U32(12), tail.U32(16)},
                head.U32(16),
                head.U8(20),
                head.U16(22)};
    }

    std::u16string text_;
    Bytes rest_;
    std::vector<Bytes> fontRuns_, fontRunTails_, fonts_, fontFaces_;
    std::vector<Bytes> paragraphs_, paragraphFormats_, layouts_, layoutTails_;
    std::vector<std::u16string> fields_, strings_;
    // Positions count from 1, so position_ - 1 is the index into text_.
    std::size_t position_ = 1;
    std::size_t runsRead_ = 0;
    std::size_t paragraphsRead_ = 0;
};

}  // namespace

Document ReadDocument(std::span<const std::byte> block) {
    Bytes in(block);
    const Bytes header = in.Take(14);
    Require(header.U16(0) == 0x0708 && header.U32(4) == 14);

    Document document;
    for (int i = 0; i < header.U16(2); ++i) TextBlockReader(in).ReadRows(document);

    in.Take(58);
    const Bytes section = in.Take(122);
    // The section states its own size, and nothing may follow it.
    Require(section.U32(0) == 122 && in.size() == 0);
    document.pageWidth = section.U32(22);
    document.pageHeight = section.U32(26);
    document.margins = {section.U16(30), section.U16(32), section.U16(34), section.U16(36)};
    // Landscape needs exactly 01 in the top two bits; 10 and 11 do not count.
    document.landscape = section.U32(38) >> 30 == 1;
    return document;
}

}  // namespace Host
