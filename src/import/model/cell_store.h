// The kept cells of a sheet. A sheet of millions of cells is read once and written a few rows at
// a time, so beyond the first million its cells are held as a stream of small records, each
// telling what differs from the cell before, with short plain texts in place, in pieces deflated
// apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

#include "import/model/cell_format.h"
#include "import/model/string_item.h"
#include "text/arena.h"
#include "text/piece_packer.h"
#include "xml/simple_types.h"

namespace TextFilters::Import {

struct Cell {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    const CellFormat* format = nullptr;
    StringItem item;
    std::uint32_t formula = 0;  // a number from AddFormula; 0 for none
    CellValueType type = CellValueType::NotSet;
    bool hasLaterTexts : 1 = false;  // as the store holds it
    // The columns of the widest table that the block can hold.
    static constexpr std::uint32_t kMostColumns = UINT16_MAX;

    // As opposed to a text, a boolean or an error.
    bool IsValue() const {
        return type == CellValueType::Date || type == CellValueType::Number ||
               type == CellValueType::String;
    }

    // Without text or formula; its format and type still show.
    bool IsEmpty() const { return item.empty() && formula == 0; }
};

class CellStore {
public:
    // Far more than the cells of ordinary workbooks take.
    static constexpr std::size_t kCellsHeldPlain = std::size_t{1} << 20;
    // A plain text as long as this or shorter is held in its cell's record once cells are packed:
    // a number's or a date's, and one that a format's literal makes long, which all its cells
    // repeat.
    static constexpr std::size_t kLongestTextInPlace = StringStore::kLongestShortLived;

    explicit CellStore(std::size_t plainLimit = kCellsHeldPlain) : plainLeft_(plainLimit) {}

    // A new cell, which stays where it is until the next one opens: a reader of formulas may hold
    // on to it. Each cell lies right of the one before in its row, or in a later row.
    Cell& Open() {
        packing_ = Packs();
        if (packing_) return held_.emplace_back();
        --plainLeft_;
        return plain_.emplace_back();
    }
    // The open cell, with its texts after its item, is kept.
    void Keep(std::span<const StringItem> laterTexts) {
        if (packing_ || !laterTexts.empty()) KeepApart(laterTexts);
    }
    // The open cell is dropped.
    void Drop();

    // Whether the cells opened from now on are packed, so that their short texts need live only
    // until they are kept.
    bool Packs() const { return plainLeft_ == 0; }

    class Reader;

private:
    struct Piece {
        std::unique_ptr<unsigned char[]> bytes;
        std::uint32_t size;    // of `bytes`
        std::uint32_t length;  // of its records
    };

    // Where the record of a cell starts from: the cell before.
    struct Previous {
        std::uint32_t row = 0;
        std::uint32_t nextColumn = 0;
        std::uintptr_t format = 0;
        std::uint32_t formula = 0;
    };

    void KeepApart(std::span<const StringItem> laterTexts);
    void Pack(const Cell& cell, std::span<const StringItem> laterTexts);
    Cell& OpenCell() { return packing_ ? held_.back() : plain_.back(); }
    // Room for `size` more bytes of the open piece.
    unsigned char* Room(std::size_t size);
    // Answers the end of what it wrote.
    unsigned char* PutItem(const StringItem& item);
    void EndPiece();

    // The first cells, as they are.
    std::size_t plainLeft_;  // the cells that may yet be held so
    Arena plainMemory_;
    std::pmr::deque<Cell> plain_{&plainMemory_};
    std::map<const Cell*, std::vector<StringItem>> laterTexts_;  // of plain cells
    // The open cell is in `held_` once cells are packed.
    bool packing_ = false;
    // The open cell, once cells are packed.
    std::deque<Cell> held_;

    // The others, each a record of what differs from the cell before, in pieces that are deflated
    // apart once they are long enough, but the last.
    std::vector<Piece> pieces_;
    std::unique_ptr<unsigned char[]> open_;
    std::size_t openSize_ = 0;
    std::size_t openCapacity_ = 0;
    Previous previous_;
    PiecePacker packer_;
};

// The cells as they were added; the store must not change while it reads.
class CellStore::Reader {
public:
    explicit Reader(const CellStore& store) : store_(store), plain_(store.plain_.begin()) {}

    // Calls `visit` with each next cell that lies in `row`, and its texts after its item. What a
    // packed one is read into lives in `memory`.
    template <class Visit>
    void ReadRow(std::uint32_t row, Arena& memory, Visit visit) {
        const auto end = store_.plain_.end();
        for (; plain_ != end && plain_->row == row; ++plain_) {
            const Cell& cell = *plain_;
            visit(cell, cell.hasLaterTexts
                            ? std::span<const StringItem>(store_.laterTexts_.find(&cell)->second)
                            : std::span<const StringItem>());
        }
        if (plain_ != end) return;
        while (const std::optional<ReadCell> read = NextPackedOfRow(row, memory)) {
            visit(*read->cell, read->laterTexts);
        }
    }

private:
    struct ReadCell {
        const Cell* cell;
        std::span<const StringItem> laterTexts;
    };
    std::optional<ReadCell> NextPackedOfRow(std::uint32_t row, Arena& memory);
    ReadCell Unpack(Arena& memory);
    bool OpenNextPiece();
    std::uint64_t TakeNumber();
    StringItem TakeItem(Arena& memory);

    const CellStore& store_;
    std::pmr::deque<Cell>::const_iterator plain_;
    std::size_t piece_ = 0;  // the next to open; past the pieces, the open one
    const unsigned char* at_ = nullptr;
    const unsigned char* end_ = nullptr;
    std::vector<unsigned char> inflated_;
    Previous previous_;
    PiecePacker packer_;
};

}  // namespace TextFilters::Import
