// The memory of one tree's nodes, taken in turn and given back all at once, so that no node pays
// for an allocation of its own. A short formula's nodes fit in the arena itself. A tree that is
// taken apart as it is read, front to back, may give each node's room back as it goes: a chunk
// goes once every room that it gave has been given back.
#pragma once

#include <cstddef>
#include <functional>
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
        ++*taken_;
        return room;
    }

    // Takes back the room that Allocate gave at `room`, whose object is gone. Each room is given
    // back at most once; a chunk that still holds a room that is not given back stays.
    void GiveBack(const std::byte* room) noexcept {
        const std::less<const std::byte*> before;
        if (!before(room, first_) && before(room, first_ + kInPlace)) return;
        // Rooms are most often given back in the order that they were taken: from the same
        // chunk as the last.
        Chunk* chunk = recent_;
        if (chunk == nullptr || !Holds(*chunk, room)) {
            chunk = newest_;
            while (chunk != nullptr && !Holds(*chunk, room)) chunk = chunk->previous;
            if (chunk == nullptr) return;
            recent_ = chunk;
        }
        if (--chunk->taken != 0 || chunk == newest_) return;
        if (chunk->previous != nullptr) chunk->previous->next = chunk->next;
        chunk->next->previous = chunk->previous;
        recent_ = nullptr;
        ::operator delete(static_cast<void*>(chunk));
    }

private:
    static constexpr std::size_t kAlignment = alignof(void*);
    static constexpr std::size_t kInPlace = 192;

    // In front of the room of each chunk.
    struct Chunk {
        Chunk* previous;
        Chunk* next;
        std::size_t size;
        std::size_t taken;  // rooms that are not given back
    };

    static bool Holds(const Chunk& chunk, const std::byte* room) {
        const std::less<const std::byte*> before;
        const auto* const start = reinterpret_cast<const std::byte*>(&chunk + 1);
        return !before(room, start) && before(room, start + chunk.size);
    }

    void AddChunk(std::size_t leastSize) {
        constexpr std::size_t kFirstSize = std::size_t{1} << 10U;
        constexpr std::size_t kFullSize = std::size_t{16} << 20U;
        std::size_t size = newest_ != nullptr ? 2 * newest_->size : kFirstSize;
        if (size > kFullSize) size = kFullSize;
        if (size < leastSize) size = leastSize;
        void* const memory = ::operator new(sizeof(Chunk) + size);
        Chunk* const added = ::new (memory) Chunk{newest_, nullptr, size, 0};
        if (newest_ != nullptr) newest_->next = added;
        newest_ = added;
        taken_ = &added->taken;
        next_ = static_cast<std::byte*>(memory) + sizeof(Chunk);
        end_ = next_ + size;
        Platform::PreferHugePages(next_, size);
    }

    alignas(kAlignment) std::byte first_[kInPlace];
    Chunk* newest_ = nullptr;
    Chunk* recent_ = nullptr;  // where the last room was given back
    std::size_t takenInPlace_ = 0;
    std::size_t* taken_ = &takenInPlace_;  // the count of the chunk that gives rooms
    std::byte* next_ = first_;
    std::byte* end_ = first_ + kInPlace;
};

}  // namespace TextFilters::ExcelFormulas
