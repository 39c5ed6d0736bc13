/*
 * Packs cells into byte records, deflates them in pieces, and unpacks them again in the order they
 * were written. Each record holds differences from the one before, so Pack and Reader::Unpack must
 * update their previous_ alike. A new piece does not reset it, so no record can be read without
 * those before it. Records not yet deflated stay in open_, which the reader takes as its last
 * piece.
 */
#include "import/model/cell_store.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <type_traits>

namespace TextFilters::Import {
namespace {

// A piece is deflated once it holds this many bytes of records, so that a reader of a few rows
// inflates at most this much beyond them.
constexpr std::size_t kPieceLength = std::size_t{64} << 10;

// The first byte of a record.
enum RecordFlags : unsigned char {
    kTypeBits = 7,  // the cell's type
    kFormulaDiffers = 8,
    kFormatDiffers = 32,
    kHasText = 64,
    kHasLaterTexts = 128,
};
static_assert(static_cast<unsigned>(CellValueType::NotSet) <= kTypeBits);

// An item that is not held in place is held as it stands.
static_assert(std::is_trivially_copyable_v<StringItem>);

// The most that a number, and a record without its texts, take.
constexpr std::size_t kLongestNumber = 10;
// The flags byte, then at most five numbers: rows, column, format, formula and the count of later
// texts. At seven bits a byte, 64 bits need ten bytes.
constexpr std::size_t kLongestFields = 1 + 5 * kLongestNumber;
constexpr std::size_t kLongestItem =
    kLongestNumber + std::max(sizeof(StringItem), 2 * CellStore::kLongestTextInPlace);

// Writes seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes
// 0xAC 0x02. The caller provides the room; the result is the position behind the number.
unsigned char* PutNumber(unsigned char* out, std::uint64_t number) {
    for (; number >= 0x80; number >>= 7) *out++ = static_cast<unsigned char>(number | 0x80);
    *out++ = static_cast<unsigned char>(number);
    return out;
}

// A difference as a number, small either way.
std::uint64_t ZigZag(std::uint64_t difference) {
    // The sign moves to the lowest bit: 1 becomes 2, and -3, held modulo 2^64, becomes 5.
    // Difference turns 5 back into -3.
    return difference << 1 ^ (0 - (difference >> 63));
}

std::uint64_t Difference(std::uint64_t zigzag) { return zigzag >> 1 ^ (0 - (zigzag & 1)); }

}  // namespace

// Returns where to write, with `size` bytes free, but leaves openSize_ for the caller to advance.
// Growing moves the buffer, so pointers from earlier calls no longer hold.
unsigned char* CellStore::Room(std::size_t size) {
    if (openCapacity_ - openSize_ < size) {
        openCapacity_ = std::max(2 * openCapacity_, std::max(kPieceLength, openSize_ + size));
        auto bytes = std::make_unique_for_overwrite<unsigned char[]>(openCapacity_);
        if (openSize_ != 0) std::memcpy(bytes.get(), open_.get(), openSize_);
        open_ = std::move(bytes);
    }
    return open_.get() + openSize_;
}

// A text held in place keeps its code units as they stand, which deflate packs well.
unsigned char* CellStore::PutItem(const StringItem& item) {
    unsigned char* out = Room(kLongestItem);
    // Any other item is copied byte for byte, pointer included, so what it points to must live as
    // long as the record is read.
    const bool inPlace =
        item.firstRun_ == 0 && item.packed_ == 0 && item.length_ <= kLongestTextInPlace;
    // The lowest bit tells the reader which form follows: five code units in place give 11.
    out = PutNumber(out, std::uint64_t{item.length_} << 1 | (inPlace ? 1 : 0));
    if (inPlace) {
        std::memcpy(out, item.data_, item.length_ * sizeof(char16_t));
        return out + item.length_ * sizeof(char16_t);
    }
    std::memcpy(out, &item, sizeof item);
    return out + sizeof item;
}

// Finishes the open cell. A plain cell stays where it is, and its later texts are found by its
// address, so it must not move; a packed one becomes a record and leaves held_.
void CellStore::KeepApart(std::span<const StringItem> laterTexts) {
    Cell& cell = OpenCell();
    if (!packing_) {
        if (laterTexts.empty()) return;
        cell.hasLaterTexts = true;
        laterTexts_[&cell].assign(laterTexts.begin(), laterTexts.end());
        return;
    }
    Pack(cell, laterTexts);
    held_.pop_back();
}

// Discards the open cell before any record is made, so previous_ still describes the last one
// written.
void CellStore::Drop() {
    if (packing_) {
        held_.pop_back();
    } else {
        plain_.pop_back();
        ++plainLeft_;
    }
}

void CellStore::Pack(const Cell& cell, std::span<const StringItem> laterTexts) {
    assert(cell.row > previous_.row || cell.column >= previous_.nextColumn);
    // The record keeps the format's address, so formats must stay in place until the cells are
    // read.
    const auto format = std::bit_cast<std::uintptr_t>(cell.format);
    unsigned flags = static_cast<unsigned>(cell.type);
    if (cell.formula != previous_.formula) flags |= kFormulaDiffers;
    if (format != previous_.format) flags |= kFormatDiffers;
    // Later texts force an item even when the first is empty, since the items are written only
    // under this flag.
    if (!cell.item.empty() || !laterTexts.empty()) flags |= kHasText;
    if (!laterTexts.empty()) flags |= kHasLaterTexts;

    unsigned char* out = Room(kLongestFields);
    *out++ = static_cast<unsigned char>(flags);
    // In the same row the column counts from the one behind the last cell: after column 2, column
    // 5 is stored as 2. In a new row it is stored whole.
    const std::uint32_t rows = cell.row - previous_.row;
    out = PutNumber(out, rows);
    out = PutNumber(out, rows != 0 ? cell.column : cell.column - previous_.nextColumn);
    if ((flags & kFormatDiffers) != 0) out = PutNumber(out, ZigZag(format - previous_.format));
    if ((flags & kFormulaDiffers) != 0) {
        // Widened to 64 bits first, so that a decrease sets the bit that ZigZag takes for the
        // sign.
        out = PutNumber(out, ZigZag(std::uint64_t{cell.formula} - previous_.formula));
    }
    if ((flags & kHasLaterTexts) != 0) out = PutNumber(out, laterTexts.size());
    openSize_ = static_cast<std::size_t>(out - open_.get());
    if ((flags & kHasText) != 0) {
        openSize_ = static_cast<std::size_t>(PutItem(cell.item) - open_.get());
        for (const StringItem& item : laterTexts) {
            openSize_ = static_cast<std::size_t>(PutItem(item) - open_.get());
        }
    }
    previous_ = {cell.row, cell.column + 1, format, cell.formula};
    // Checked only between records, so that none is split over two pieces; a piece may therefore
    // exceed kPieceLength.
    if (openSize_ >= kPieceLength) EndPiece();
}

void CellStore::EndPiece() {
    const std::span<const unsigned char> deflated =
        packer_.Deflate(std::as_bytes(std::span(open_.get(), openSize_)));
    auto bytes = std::make_unique_for_overwrite<unsigned char[]>(deflated.size());
    std::memcpy(bytes.get(), deflated.data(), deflated.size());
    pieces_.push_back({std::move(bytes), static_cast<std::uint32_t>(deflated.size()),
                       static_cast<std::uint32_t>(openSize_)});
    openSize_ = 0;
}

// piece_ runs over the deflated pieces, then one step further for the open records, which are read
// where they stand. Adding cells meanwhile could move or overwrite them.
bool CellStore::Reader::OpenNextPiece() {
    if (piece_ > store_.pieces_.size()) return false;
    if (piece_ == store_.pieces_.size()) {
        ++piece_;
        at_ = store_.open_.get();
        end_ = at_ + store_.openSize_;
        return at_ != end_;
    }
    const Piece& piece = store_.pieces_[piece_++];
    inflated_.resize(piece.length);
    packer_.Inflate(std::span(piece.bytes.get(), piece.size),
                    std::as_writable_bytes(std::span(inflated_)));
    at_ = inflated_.data();
    end_ = at_ + piece.length;
    return true;
}

// Peeks at the row difference and puts at_ back, so a record of another row waits for a later
// call. A row must be read to its end before a later one can be reached.
auto CellStore::Reader::NextPackedOfRow(std::uint32_t row, Arena& memory)
    -> std::optional<ReadCell> {
    if (at_ == end_ && !OpenNextPiece()) return std::nullopt;
    // The difference of rows follows the flags.
    const unsigned char* const flags = at_;
    ++at_;
    const std::uint64_t rows = TakeNumber();
    at_ = flags;
    if (previous_.row + rows != row) return std::nullopt;
    return Unpack(memory);
}

std::uint64_t CellStore::Reader::TakeNumber() {
    std::uint64_t number = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *at_++;
        number |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return number;
    }
}

StringItem CellStore::Reader::TakeItem(Arena& memory) {
    const std::uint64_t header = TakeNumber();
    StringItem item;
    if ((header & 1) == 0) {
        std::memcpy(&item, at_, sizeof item);
        at_ += sizeof item;
        return item;
    }
    item.length_ = static_cast<std::uint32_t>(header >> 1);
    // Copied into the caller's memory, because inflating the next piece overwrites the bytes read
    // here.
    char16_t* const text = memory.Allocate<char16_t>(item.length_);
    std::memcpy(text, at_, item.length_ * sizeof(char16_t));
    at_ += item.length_ * sizeof(char16_t);
    item.data_ = text;
    return item;
}

// Must take the fields in exactly the order in which Pack puts them, as nothing in a record marks
// where one begins.
auto CellStore::Reader::Unpack(Arena& memory) -> ReadCell {
    const unsigned flags = *at_++;
    Cell& cell = *new (memory.Allocate<Cell>(1)) Cell;
    ReadCell read{&cell, {}};
    cell.type = static_cast<CellValueType>(flags & kTypeBits);
    const auto rows = static_cast<std::uint32_t>(TakeNumber());
    const auto column = static_cast<std::uint32_t>(TakeNumber());
    cell.row = previous_.row + rows;
    cell.column = rows != 0 ? column : previous_.nextColumn + column;
    std::uintptr_t format = previous_.format;
    if ((flags & kFormatDiffers) != 0) format += Difference(TakeNumber());
    cell.format = std::bit_cast<const CellFormat*>(format);
    cell.formula = previous_.formula;
    if ((flags & kFormulaDiffers) != 0) {
        cell.formula += static_cast<std::uint32_t>(Difference(TakeNumber()));
    }
    const std::size_t laterCount = (flags & kHasLaterTexts) != 0 ? TakeNumber() : 0;
    if ((flags & kHasText) != 0) cell.item = TakeItem(memory);
    if (laterCount != 0) {
        StringItem* const later = memory.Allocate<StringItem>(laterCount);
        for (std::size_t i = 0; i < laterCount; ++i) new (later + i) StringItem(TakeItem(memory));
        read.laterTexts = std::span(later, laterCount);
        cell.hasLaterTexts = true;
    }
    previous_ = {cell.row, cell.column + 1, format, cell.formula};
    return read;
}

}  // namespace TextFilters::Import
