// The operands and operators below a parse-tree node, and the signs written around it. Most nodes
// are terms with neither, so an empty list costs one pointer and nothing more. The root's list also
// holds the arena of its tree's nodes, which goes once they are destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "formulas/operator_table.h"
#include "formulas/tree/compact_vector.h"
#include "text/arena.h"

namespace TextFilters::ExcelFormulas {

// Item is an owning pointer: a single address, which stays valid wherever its bytes are moved.
template <class Item>
class NodeList {
public:
    NodeList() = default;
    NodeList(NodeList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    NodeList& operator=(NodeList&& other) noexcept {
        NodeList(std::move(other)).swap(*this);
        return *this;
    }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    ~NodeList() { Release(); }

    void swap(NodeList& other) noexcept { std::swap(block_, other.block_); }

    std::size_t size() const { return block_ != nullptr ? block_->size : 0; }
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

    void reserve(std::size_t capacity) {
        if (capacity > Capacity()) Reallocate(capacity);
    }

    void push_back(Item item) {
        // Most lists stay short and fill all of their room; a long one grows by half.
        if (size() == Capacity()) Reallocate(size() < 4 ? size() + 1 : size() + size() / 2);
        ::new (static_cast<void*>(Items() + block_->size)) Item(std::move(item));
        ++block_->size;
    }

    std::span<const OperatorId> Signs() const {
        return block_ != nullptr
                   ? std::span<const OperatorId>(block_->signs.begin(), block_->signs.end())
                   : std::span<const OperatorId>();
    }
    CompactVector<OperatorId>& SignsToFill() { return Made().signs; }

    std::uint32_t PercentCount() const { return block_ != nullptr ? block_->percentCount : 0; }
    void SetPercentCount(std::uint32_t count) {
        if (count != 0 || block_ != nullptr) Made().percentCount = count;
    }

    // The arena of the tree whose root holds this list.
    Arena& TreeArena() {
        Header& header = Made();
        // Most formulas are short, and their trees go soon.
        constexpr std::size_t kFirstSize = 512;
        if (header.arena == nullptr) header.arena = std::make_unique<Arena>(kFirstSize);
        return *header.arena;
    }

private:
    // The items follow it in the same allocation.
    struct Header {
        std::size_t size = 0;
        std::size_t capacity = 0;
        CompactVector<OperatorId> signs;  // Add and Subtract
        std::unique_ptr<Arena> arena;
        // No more than the text's length, which positions hold too.
        std::uint32_t percentCount = 0;
    };

    std::size_t Capacity() const { return block_ != nullptr ? block_->capacity : 0; }

    Item* Items() const {
        return block_ != nullptr ? std::launder(reinterpret_cast<Item*>(block_ + 1)) : nullptr;
    }

    Header& Made() {
        if (block_ == nullptr) Reallocate(0);
        return *block_;
    }

    // The header and the items are single addresses and numbers, which mean the same wherever
    // their bytes stand, so a long list grows in place where the system can extend it, and is
    // not held twice while it is copied. A short one takes fresh room, which is quicker to find.
    void Reallocate(std::size_t capacity) {
        static_assert(sizeof(Item) == sizeof(void*) && alignof(Item) <= alignof(Header));
        constexpr std::size_t kLongList = std::size_t{64} << 10U;
        const std::size_t bytes = sizeof(Header) + capacity * sizeof(Item);
        void* memory = nullptr;
        if (block_ != nullptr && bytes >= kLongList) {
            // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,bugprone-suspicious-realloc-usage)
            memory = std::realloc(static_cast<void*>(block_), bytes);
            if (memory == nullptr) throw std::bad_alloc();
        } else {
            memory = std::malloc(bytes);  // NOLINT(cppcoreguidelines-no-malloc)
            if (memory == nullptr) throw std::bad_alloc();
            if (block_ != nullptr) {
                std::memcpy(memory, static_cast<void*>(block_),
                            sizeof(Header) + block_->size * sizeof(Item));
                std::free(static_cast<void*>(block_));  // NOLINT(cppcoreguidelines-no-malloc)
            } else {
                ::new (memory) Header{};
            }
        }
        block_ = std::launder(static_cast<Header*>(memory));
        block_->capacity = capacity;
    }

    void Release() noexcept {
        if (block_ == nullptr) return;
        // The nodes go before the arena that may hold them.
        std::destroy(begin(), end());
        std::destroy_at(block_);
        std::free(static_cast<void*>(block_));  // NOLINT(cppcoreguidelines-no-malloc)
        block_ = nullptr;
    }

    Header* block_ = nullptr;
};

}  // namespace TextFilters::ExcelFormulas
