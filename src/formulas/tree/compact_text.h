// The texts of parse-tree nodes. A long formula has a node for each term, and most terms are short
// numbers or names, so a text costs eight bytes, and holds up to three characters in them.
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
        if (text.size() <= kInlineLength) {
            units_[0] = static_cast<char16_t>(text.size() << 1U | 1U);
            std::ranges::copy(text, units_ + 1);
            return;
        }
        // The block is aligned, so the lowest bit of its address, in the first unit, is clear.
        auto* const block = static_cast<std::size_t*>(
            ::operator new(sizeof(std::size_t) + text.size() * sizeof(char16_t)));
        *block = text.size();
        std::ranges::copy(text, reinterpret_cast<char16_t*>(block + 1));
        std::memcpy(units_, &block, sizeof block);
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

    bool IsInline() const { return (units_[0] & 1U) != 0; }

    std::size_t* Block() const {
        std::size_t* block = nullptr;
        std::memcpy(&block, units_, sizeof block);
        return block;
    }

    void Take(CompactText& other) noexcept {
        std::memcpy(units_, other.units_, sizeof units_);
        other.units_[0] = kEmpty;
    }

    void Release() noexcept {
        if (!IsInline()) ::operator delete(Block());
        units_[0] = kEmpty;
    }

    static constexpr char16_t kEmpty = 1;

    // The first unit holds the length, shifted, and a set lowest bit; or the units hold the
    // address of a block of the length and the characters.
    alignas(8) char16_t units_[4] = {kEmpty, 0, 0, 0};
};

}  // namespace TextFilters::ExcelFormulas
