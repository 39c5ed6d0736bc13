// The lists of parse-tree nodes. Most nodes are operands without children or signs, and a long
// formula has one for each term, so an empty list costs one pointer and nothing more.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace TextFilters::ExcelFormulas {

template <class T>
class CompactVector {
public:
    CompactVector() = default;
    CompactVector(CompactVector&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    CompactVector& operator=(CompactVector&& other) noexcept {
        CompactVector(std::move(other)).swap(*this);
        return *this;
    }
    CompactVector(const CompactVector&) = delete;
    CompactVector& operator=(const CompactVector&) = delete;
    ~CompactVector() { Release(); }

    void swap(CompactVector& other) noexcept { std::swap(block_, other.block_); }

    std::size_t size() const { return block_ != nullptr ? block_->size : 0; }
    bool empty() const { return size() == 0; }

    T* data() { return Items(); }
    const T* data() const { return Items(); }
    T* begin() { return Items(); }
    T* end() { return Items() + size(); }
    const T* begin() const { return Items(); }
    const T* end() const { return Items() + size(); }

    T& operator[](std::size_t index) { return Items()[index]; }
    const T& operator[](std::size_t index) const { return Items()[index]; }
    T& front() { return Items()[0]; }
    const T& front() const { return Items()[0]; }
    T& back() { return Items()[size() - 1]; }
    const T& back() const { return Items()[size() - 1]; }

    void reserve(std::size_t capacity) {
        if (capacity > Capacity()) Reallocate(capacity);
    }

    void push_back(T item) {
        // Most lists stay short and fill all of their room; a long one grows by half.
        if (size() == Capacity()) Reallocate(size() < 4 ? size() + 1 : size() + size() / 2);
        ::new (static_cast<void*>(Items() + block_->size)) T(std::move(item));
        ++block_->size;
    }

private:
    // The items follow it in the same allocation.
    struct alignas(std::max_align_t) Header {
        std::size_t size;
        std::size_t capacity;
    };

    std::size_t Capacity() const { return block_ != nullptr ? block_->capacity : 0; }

    T* Items() const {
        return block_ != nullptr ? std::launder(reinterpret_cast<T*>(block_ + 1)) : nullptr;
    }

    void Reallocate(std::size_t capacity) {
        static_assert(std::is_nothrow_move_constructible_v<T> &&
                      alignof(T) <= alignof(std::max_align_t));
        void* const memory = ::operator new(sizeof(Header) + capacity * sizeof(T));
        auto* const block = ::new (memory) Header{size(), capacity};
        T* const items = reinterpret_cast<T*>(block + 1);
        std::uninitialized_move(begin(), end(), items);
        Release();
        block_ = block;
    }

    void Release() noexcept {
        if (block_ == nullptr) return;
        std::destroy(begin(), end());
        ::operator delete(block_);
        block_ = nullptr;
    }

    Header* block_ = nullptr;
};

}  // namespace TextFilters::ExcelFormulas
