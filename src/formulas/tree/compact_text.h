// The texts of parse-tree nodes. A long formula has a node for each term, and most terms are short
// numbers or names, so a text costs eight bytes, and holds up to three characters in them. A
// longer one is on the heap, or in room that its node leaves for it behind itself.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace TextFilters::ExcelFormulas {

class CompactText {
public:
    CompactText() = default;
    explicit CompactText(std::u16string_view text) {
        // The room of a text that is not inline, which is never empty.
        if (!PlaceInline(text)) Place(text, ::operator new(RoomBehind(text)), kOwned);
    }

    // The room that a text needs beside its holder, who allocates it and keeps it for as long
    // as the text lives: none for a short one.
    static std::size_t RoomFor(std::u16string_view text) {
        return text.size() <= kInlineLength ? 0 : RoomBehind(text);
    }
    // A text in the holder's `room` of RoomFor(text) bytes, aligned as a pointer.
    CompactText(std::u16string_view text, void* room) {
        if (!PlaceInline(text)) Place(text, room, kBorrowed);
    }

    CompactText(CompactText&& other) noexcept { Take(other); }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    CompactText(const CompactText&) = delete;
    CompactText& operator=(const CompactText&) = delete;
    ~CompactText() { Release(); }

    std::u16string_view view() const {
        if (IsInline()) return {units_ + 1, static_cast<std::size_t>(units_[0] >> 1U)};
        const std::size_t* const block = Block();
        return {reinterpret_cast<const char16_t*>(block + 1), *block};
    }
    operator std::u16string_view() const { return view(); }  // NOLINT(google-explicit-constructor)

    bool empty() const { return view().empty(); }
    std::size_t size() const { return view().size(); }

    friend bool operator==(const CompactText& text, std::u16string_view other) {
        return text.view() == other;
    }
    friend bool operator==(const CompactText& text, const CompactText& other) {
        return text.view() == other.view();
    }

private:
    static_assert(std::endian::native == std::endian::little && sizeof(void*) == 8);
    static constexpr std::size_t kInlineLength = 3;

    // The lowest bits of the first unit: a text in place, or the address of a block of the
    // length and the characters, which the text owns or borrows. A block is aligned as a pointer,
    // so that the lowest bits of its address are clear.
    static constexpr std::uintptr_t kInline = 1;
    static constexpr std::uintptr_t kOwned = 0;
    static constexpr std::uintptr_t kBorrowed = 2;
    static constexpr std::uintptr_t kTagBits = 3;

    bool IsInline() const { return (units_[0] & kInline) != 0; }

    std::uintptr_t Bits() const {
        std::uintptr_t bits = 0;
        std::memcpy(&bits, units_, sizeof bits);
        return bits;
    }

    std::size_t* Block() const {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        return reinterpret_cast<std::size_t*>(Bits() & ~kTagBits);
    }

    bool PlaceInline(std::u16string_view text) {
        if (text.size() > kInlineLength) return false;
        units_[0] = static_cast<char16_t>(text.size() << 1U | kInline);
        std::ranges::copy(text, units_ + 1);
        return true;
    }

    static std::size_t RoomBehind(std::u16string_view text) {
        return sizeof(std::size_t) + text.size() * sizeof(char16_t);
    }

    void Place(std::u16string_view text, void* room, std::uintptr_t tag) {
        auto* const block = static_cast<std::size_t*>(room);
        *block = text.size();
        std::ranges::copy(text, reinterpret_cast<char16_t*>(block + 1));
        const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(block) | tag;
        std::memcpy(units_, &bits, sizeof bits);
    }

    void Take(CompactText& other) noexcept {
        std::memcpy(units_, other.units_, sizeof units_);
        other.units_[0] = kEmpty;
    }

    void Release() noexcept {
        if (!IsInline() && (Bits() & kTagBits) == kOwned) ::operator delete(Block());
        units_[0] = kEmpty;
    }

    static constexpr char16_t kEmpty = 1;

    // In place, the first unit holds the length, shifted, and the characters follow it.
    alignas(8) char16_t units_[4] = {kEmpty, 0, 0, 0};
};

}  // namespace TextFilters::ExcelFormulas
