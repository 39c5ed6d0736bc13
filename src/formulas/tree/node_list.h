// The operands and operators below a parse-tree node, and the signs written around it. Most nodes
// are terms with neither, so an empty list costs one pointer and nothing more, and a list that
// stays empty may hold a short text of its node in that pointer's place. The root's list also holds
// the arena of its tree's nodes, which goes once they are destroyed.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "formulas/operator_table.h"
#include "formulas/tree/compact_vector.h"
#include "formulas/tree/node_arena.h"

namespace TextFilters::ExcelFormulas {

// Item is an owning pointer: a single address, which stays valid wherever its bytes are moved.
template <class Item>
class NodeList {
public:
    NodeList() = default;
    NodeList(NodeList&& other) noexcept {
        std::memcpy(units_, other.units_, sizeof units_);
        std::memset(other.units_, 0, sizeof other.units_);
    }
    NodeList& operator=(NodeList&& other) noexcept {
        NodeList(std::move(other)).swap(*this);
        return *this;
    }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    ~NodeList() { Release(); }

    void swap(NodeList& other) noexcept { std::swap(units_, other.units_); }

    std::size_t size() const {
        const Header* const block = Block();
        return block != nullptr ? block->size : 0;
    }
    bool empty() const { return size() == 0; }

    Item* data() { return Items(); }
    const Item* data() const { return Items(); }
    Item* begin() { return Items(); }
    Item* end() { return Items() + size(); }
    const Item* begin() const { return Items(); }
    const Item* end() const { return Items() + size(); }

    Item& operator[](std::size_t index) { return Items()[index]; }
    const Item& operator[](std::size_t index) const { return Items()[index]; }
    Item& front() { return Items()[0]; }
    const Item& front() const { return Items()[0]; }
    Item& back() { return Items()[size() - 1]; }
    const Item& back() const { return Items()[size() - 1]; }

    // Keeps the room, for items to come.
    void clear() noexcept {
        Header* const block = Block();
        if (block == nullptr) return;
        std::destroy(begin(), end());
        block->size = 0;
    }

    // Destroys the first `count` items and moves the others to the front. Keeps the room.
    void EraseFront(std::size_t count) noexcept {
        Header* const block = Block();
        if (block == nullptr || count == 0) return;
        std::destroy(begin(), begin() + count);
        const std::size_t kept = block->size - count;
        // The items are single addresses, which stay valid wherever their bytes are moved.
        std::memmove(static_cast<void*>(begin()), static_cast<const void*>(begin() + count),
                     kept * sizeof(Item));
        block->size = kept;
    }

    // Gives back the room kept for items to come.
    void ShrinkToFit() {
        if (Capacity() > size()) Reallocate(size());
    }
    void reserve(std::size_t capacity) {
        if (capacity > Capacity()) Reallocate(capacity);
    }

    void push_back(Item item) {
        // A list begins with room for an operand, an operator and an operand, and grows by half;
        // a very long one, which the system extends in place, by an eighth, so that little room
        // stands empty.
        if (size() == Capacity()) {
            const std::size_t count = size();
            Reallocate(count < 3 ? 3 : count + (count < kVeryLong ? count / 2 : count / 8));
        }
        Header* const block = Block();
        ::new (static_cast<void*>(Items() + block->size)) Item(std::move(item));
        ++block->size;
    }

    std::span<const OperatorId> Signs() const {
        const Header* const block = Block();
        return block != nullptr
                   ? std::span<const OperatorId>(block->signs.begin(), block->signs.end())
                   : std::span<const OperatorId>();
    }
    CompactVector<OperatorId>& SignsToFill() { return Made().signs; }

    std::uint32_t PercentCount() const {
        const Header* const block = Block();
        return block != nullptr ? block->percentCount : 0;
    }
    void SetPercentCount(std::uint32_t count) {
        if (count != 0 || Block() != nullptr) Made().percentCount = count;
    }

    // A text of up to three characters in the place of a list that holds nothing and will hold
    // nothing: one that gets neither items nor signs.
    static bool FitsInPlace(std::u16string_view text) { return text.size() <= kPlacedLength; }
    void PlaceText(std::u16string_view text) {
        units_[0] = static_cast<char16_t>(text.size() << 1U | kPlaced);
        std::ranges::copy(text, units_ + 1);
    }
    std::optional<std::u16string_view> PlacedText() const {
        if ((units_[0] & kPlaced) == 0) return std::nullopt;
        return std::u16string_view(units_ + 1, static_cast<std::size_t>(units_[0] >> 1U));
    }

    // The arena of the tree whose root holds this list.
    NodeArena& TreeArena() {
        Header& header = Made();
        if (header.arena == nullptr) header.arena = std::make_unique<NodeArena>();
        return *header.arena;
    }

private:
    // The items follow it in the same allocation.
    struct Header {
        std::size_t size = 0;
        std::size_t capacity = 0;
        CompactVector<OperatorId> signs;  // Add and Subtract
        std::unique_ptr<NodeArena> arena;
        // No more than the text's length, which positions hold too.
        std::uint32_t percentCount = 0;
    };

    static_assert(std::endian::native == std::endian::little && sizeof(void*) == 8);
    static constexpr std::size_t kPlacedLength = 3;
    static constexpr std::size_t kVeryLong = std::size_t{1} << 20U;  // items
    // The lowest bit of the first unit, which the address of a header, aligned as a pointer,
    // leaves clear.
    static constexpr char16_t kPlaced = 1;

    Header* Block() const {
        if ((units_[0] & kPlaced) != 0) return nullptr;
        Header* block = nullptr;
        std::memcpy(static_cast<void*>(&block), units_, sizeof units_);
        return block;
    }
    void SetBlock(Header* block) { std::memcpy(units_, static_cast<void*>(&block), sizeof units_); }

    std::size_t Capacity() const {
        const Header* const block = Block();
        return block != nullptr ? block->capacity : 0;
    }

    Item* Items() const {
        Header* const block = Block();
        return block != nullptr ? std::launder(reinterpret_cast<Item*>(block + 1)) : nullptr;
    }

    Header& Made() {
        if (Block() == nullptr) Reallocate(0);
        return *Block();
    }

    // The header and the items are single addresses and numbers, which mean the same wherever
    // their bytes stand, so a long list grows in place where the system can extend it, and is
    // not held twice while it is copied. A short one takes fresh room, which is quicker to find.
    void Reallocate(std::size_t capacity) {
        static_assert(sizeof(Item) == sizeof(void*) && alignof(Item) <= alignof(Header));
        constexpr std::size_t kLongList = std::size_t{64} << 10U;
        const std::size_t bytes = sizeof(Header) + capacity * sizeof(Item);
        Header* const block = Block();
        void* memory = nullptr;
        if (block != nullptr && bytes >= kLongList) {
            // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,bugprone-suspicious-realloc-usage)
            memory = std::realloc(static_cast<void*>(block), bytes);
            if (memory == nullptr) throw std::bad_alloc();
        } else {
            memory = std::malloc(bytes);  // NOLINT(cppcoreguidelines-no-malloc)
            if (memory == nullptr) throw std::bad_alloc();
            if (block != nullptr) {
                std::memcpy(memory, static_cast<void*>(block),
                            sizeof(Header) + block->size * sizeof(Item));
                std::free(static_cast<void*>(block));  // NOLINT(cppcoreguidelines-no-malloc)
            } else {
                ::new (memory) Header{};
            }
        }
        Header* const grown = std::launder(static_cast<Header*>(memory));
        grown->capacity = capacity;
        SetBlock(grown);
    }

    void Release() noexcept {
        Header* const block = Block();
        if (block == nullptr) return;
        // The nodes go before the arena that may hold them.
        std::destroy(begin(), end());
        std::destroy_at(block);
        std::free(static_cast<void*>(block));  // NOLINT(cppcoreguidelines-no-malloc)
        std::memset(units_, 0, sizeof units_);
    }

    // All zero for an empty list, a placed text, or the address of the header.
    alignas(8) char16_t units_[4] = {0, 0, 0, 0};
};

}  // namespace TextFilters::ExcelFormulas
