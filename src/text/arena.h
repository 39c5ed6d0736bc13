#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace TextFilters {

// Storage for many small texts and records that never move and all go away together.
class Arena {
public:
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

private:
    static constexpr std::size_t kAlignment = alignof(void*);

    void AddChunk(std::size_t leastSize);

    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::span<std::byte> newest_;
    std::span<std::byte> free_;  // the end of the newest chunk
};

}  // namespace TextFilters
