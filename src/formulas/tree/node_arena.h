// The memory of one tree's nodes, taken in turn and given back all at once, so that no node pays
// for an allocation of its own. A short formula's nodes fit in the arena itself.
#pragma once

#include <cstddef>
#include <new>

#include "platform/huge_pages.h"

namespace TextFilters::ExcelFormulas {

class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() {
        while (newest_ != nullptr) {
            Chunk* const previous = newest_->previous;
            ::operator delete(static_cast<void*>(newest_));
            newest_ = previous;
        }
    }

    // Room of `size` bytes, aligned as a pointer.
    std::byte* Allocate(std::size_t size) {
        size = (size + kAlignment - 1) / kAlignment * kAlignment;
        if (size > static_cast<std::size_t>(end_ - next_)) AddChunk(size);
        std::byte* const room = next_;
        next_ += size;
        return room;
    }

private:
    static constexpr std::size_t kAlignment = alignof(void*);
    static constexpr std::size_t kInPlace = 192;

    // In front of the room of each chunk.
    struct Chunk {
        Chunk* previous;
        std::size_t size;
    };

    void AddChunk(std::size_t leastSize) {
        constexpr std::size_t kFirstSize = std::size_t{1} << 10U;
        constexpr std::size_t kFullSize = std::size_t{16} << 20U;
        std::size_t size = newest_ != nullptr ? 2 * newest_->size : kFirstSize;
        if (size > kFullSize) size = kFullSize;
        if (size < leastSize) size = leastSize;
        void* const memory = ::operator new(sizeof(Chunk) + size);
        newest_ = ::new (memory) Chunk{newest_, size};
        next_ = static_cast<std::byte*>(memory) + sizeof(Chunk);
        end_ = next_ + size;
        Platform::PreferHugePages(next_, size);
    }

    alignas(kAlignment) std::byte first_[kInPlace];
    Chunk* newest_ = nullptr;
    std::byte* next_ = first_;
    std::byte* end_ = first_ + kInPlace;
};

}  // namespace TextFilters::ExcelFormulas
