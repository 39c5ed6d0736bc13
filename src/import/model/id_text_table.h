// Texts kept by a number id, many of them short.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/packed_text.h"
#include "text/text_arena.h"

namespace TextFilters::Import {

// The first text of each id, found by its id: a short one in the arena, a long one packed as it was
// given, and once they pass what KeptTexts holds plain, any but short or long ones in its groups. A
// row is 12 bytes and a slot 4 to 8, so that millions of short texts cost little beyond their code
// units.
class IdTextTable {
public:
    bool Contains(std::int32_t id) const { return !slots_.empty() && FindSlot(id) != 0; }
    bool empty() const { return rows_.empty(); }
    // The longest text that Add takes plain, as PackedText::Finish would leave it.
    std::size_t LongestPlain() const { return kept_.LongestPlain(); }
    std::size_t size() const { return rows_.size(); }

    // Keeps `text` under `id` unless the id has one already.
    void Add(std::int32_t id, PackedText&& text, PiecePacker& packer) {
        if (2 * rows_.size() >= slots_.size()) Grow();
        std::uint32_t& slot = FindSlot(id);
        if (slot != 0) return;
        Row row{.id = id, .place = {}};
        if (kept_.Groups(text.size())) {
            std::u16string scratch;
            row.place = {.block = static_cast<std::uint32_t>(grouped_.size()), .length = kGrouped};
            grouped_.push_back(&kept_.Add(text.Text(scratch, packer)));
        } else if (text.size() <= TextArena::kLongest) {
            std::u16string scratch;
            row.place = arena_.Add(text.Text(scratch, packer));
        } else {
            row.place = {.block = static_cast<std::uint32_t>(packed_.size()), .length = kPacked};
            packed_.push_back(std::move(text));
        }
        rows_.push_back(row);
        slot = static_cast<std::uint32_t>(rows_.size());
    }

    // The text of `id`, which lasts as long as the table; one in groups is read into their room.
    std::optional<BorrowedText> Find(std::int32_t id) const {
        if (slots_.empty()) return std::nullopt;
        const std::uint32_t number = FindSlot(id);
        if (number == 0) return std::nullopt;
        const Place place = rows_[number - 1].place;
        if (place.length == kGrouped)
            return BorrowedText{.plain = {}, .packed = nullptr, .grouped = grouped_[place.block]};
        if (place.length == kPacked)
            return BorrowedText{.plain = {}, .packed = &packed_[place.block]};
        return BorrowedText{.plain = arena_.Text(place)};
    }

    // Adds the texts of the ids that this table lacks, in their order.
    void Append(IdTextTable& other, PiecePacker& packer) {
        for (const Row& row : other.rows_) {
            if (row.place.length == kPacked) {
                Add(row.id, std::move(other.packed_[row.place.block]), packer);
            } else if (row.place.length == kGrouped) {
                // Read into the other's room, and copied before another of its texts is read.
                const std::u16string_view text = other.grouped_[row.place.block]->Text();
                if (text.size() > TextArena::kLongest) {
                    Add(row.id, PackedText(text, packer), packer);
                } else {
                    AddPlain(row.id, text);
                }
            } else {
                AddPlain(row.id, other.arena_.Text(row.place));
            }
        }
        other = {};
    }

private:
    using Place = TextArena::Place;
    struct Row {
        std::int32_t id = 0;
        Place place;  // of a packed or grouped text, its number in packed_ or grouped_
    };
    static_assert(sizeof(Row) == 12);
    static constexpr std::uint16_t kPacked = 0xFFFF;
    static constexpr std::uint16_t kGrouped = 0xFFFE;
    static_assert(TextArena::kLongest < kGrouped);

    // Of a text no longer than the arena holds.
    void AddPlain(std::int32_t id, std::u16string_view text) {
        if (2 * rows_.size() >= slots_.size()) Grow();
        std::uint32_t& slot = FindSlot(id);
        if (slot != 0) return;
        Row row{.id = id, .place = {}};
        if (kept_.Groups(text.size())) {
            row.place = {.block = static_cast<std::uint32_t>(grouped_.size()), .length = kGrouped};
            grouped_.push_back(&kept_.Add(text));
        } else {
            row.place = arena_.Add(text);
        }
        rows_.push_back(row);
        slot = static_cast<std::uint32_t>(rows_.size());
    }

    // The slot that holds the id's row number, or else the free one where it would go.
    std::uint32_t& FindSlot(std::int32_t id) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = std::uint64_t{std::uint32_t(id)} * 0x9E3779B97F4A7C15 >> 32;; ++i) {
            std::uint32_t& slot = slots_[i & mask];
            if (slot == 0 || rows_[slot - 1].id == id) return slot;
        }
    }
    std::uint32_t FindSlot(std::int32_t id) const {
        return const_cast<IdTextTable&>(*this).FindSlot(id);
    }

    void Grow() {
        slots_.assign(std::max<std::size_t>(2 * slots_.size(), 32), 0);
        std::uint32_t number = 0;
        for (const Row& row : rows_) FindSlot(row.id) = ++number;
    }

    // In the order of their ids' first texts; a deque grows without copying what it holds.
    std::deque<Row> rows_;
    std::vector<std::uint32_t> slots_;  // open addressing; the size is a power of two
    TextArena arena_;
    std::deque<PackedText> packed_;
    KeptTexts kept_;
    std::deque<const GroupedText*> grouped_;
};

}  // namespace TextFilters::Import
