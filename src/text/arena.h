#pragma once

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
    template <class T>
    std::span<T> Copy(std::span<const T> items) {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= kAlignment);
        auto* copy = static_cast<T*>(Allocate(items.size_bytes()));
        std::uninitialized_copy(items.begin(), items.end(), copy);
        return {copy, items.size()};
    }

    template <class T>
    T& Add(const T& item) {
        return Copy(std::span(&item, 1)).front();
    }

    std::u16string_view CopyText(std::u16string_view text) {
        return {Copy<char16_t>(text).data(), text.size()};
    }

    // Forgets the content, and keeps the newest chunk to fill it again.
    void Clear();

private:
    static constexpr std::size_t kAlignment = alignof(void*);

    void* Allocate(std::size_t size) {
        size = (size + kAlignment - 1) / kAlignment * kAlignment;
        if (size > free_.size()) AddChunk(size);
        void* const memory = free_.data();
        free_ = free_.subspan(size);
        return memory;
    }

    void AddChunk(std::size_t leastSize);

    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::span<std::byte> newest_;
    std::span<std::byte> free_;  // the end of the newest chunk
};

}  // namespace TextFilters
