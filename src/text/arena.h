#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace TextFilters {

// Storage for many small texts and records that never move and all go away together.
class Arena final : public std::pmr::memory_resource {
public:
    Arena() = default;
    // What was allocated moves with the chunks; the arena moved from is left empty.
    Arena(Arena&& other) noexcept
        : chunks_(std::move(other.chunks_)),
          newest_(std::exchange(other.newest_, {})),
          free_(std::exchange(other.free_, {})) {}
    Arena& operator=(Arena&& other) noexcept {
        chunks_ = std::move(other.chunks_);
        newest_ = std::exchange(other.newest_, {});
        free_ = std::exchange(other.free_, {});
        return *this;
    }
    ~Arena() override = default;

    // Room for `count` items, which have no values yet.
    template <class T>
    T* Allocate(std::size_t count) {
        static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= kAlignment);
        const std::size_t size = (count * sizeof(T) + kAlignment - 1) / kAlignment * kAlignment;
        if (size > free_.size()) AddChunk(size);
        void* const memory = free_.data();
        free_ = free_.subspan(size);
        return static_cast<T*>(memory);
    }

    std::u16string_view CopyText(std::u16string_view text) {
        char16_t* const copy = Allocate<char16_t>(text.size());
        std::ranges::copy(text, copy);
        return {copy, text.size()};
    }

    // Forgets the content, and keeps the newest chunk to fill it again.
    void Clear();

    // A place to go back to, which forgets what was allocated after it.
    struct Mark {
        std::size_t chunks;
        std::byte* free;
    };
    Mark GetMark() const { return {chunks_.size(), free_.data()}; }
    void Rewind(const Mark& mark) {
        if (chunks_.size() == mark.chunks) {
            free_ = {mark.free, newest_.data() + newest_.size()};
        } else {
            RewindChunks(mark);
        }
    }

private:
    static constexpr std::size_t kAlignment = alignof(void*);

    // For containers whose items need no more than kAlignment.
    void* do_allocate(std::size_t size, std::size_t /*alignment*/) override {
        return Allocate<std::byte>(size);
    }
    void do_deallocate(void* /*memory*/, std::size_t /*size*/, std::size_t /*alignment*/) override {
    }
    bool do_is_equal(const memory_resource& other) const noexcept override {
        return this == &other;
    }

    void AddChunk(std::size_t leastSize);
    // Rewind to a mark in an older chunk.
    void RewindChunks(const Mark& mark);

    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::span<std::byte> newest_;
    std::span<std::byte> free_;  // the end of the newest chunk
};

}  // namespace TextFilters
