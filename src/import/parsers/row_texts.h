#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace TextFilters::Import::Parsers {

// Texts that a row keeps until it ends, one after another and cut back from the end, each in one
// piece. They are held in blocks, so that growing them never holds them twice over, as a string
// that doubles would: a cell's many long formulas cost about what their texts take.
class RowTexts {
public:
    std::uint32_t size() const { return size_; }

    // Where the text starts.
    std::uint32_t Append(std::u16string_view text) {
        // Far beyond what the store of texts would take in.
        if (text.size() > UINT32_MAX - size_) throw std::bad_alloc();
        const auto length = static_cast<std::uint32_t>(text.size());
        const std::uint32_t start = size_;
        if (length == 0) return start;
        if (blocks_.empty() || length > blocks_.back().start + blocks_.back().capacity - start) {
            // Blocks grow with what the row holds, up to their usual length.
            const std::uint32_t capacity = std::max(length, std::clamp(size_, kFirst, kUsual));
            blocks_.push_back(
                {start, capacity, std::make_unique_for_overwrite<char16_t[]>(capacity)});
        }
        const Block& block = blocks_.back();
        std::memcpy(block.text.get() + (start - block.start), text.data(),
                    length * sizeof(char16_t));
        size_ = start + length;
        return start;
    }

    // The text from `start` to `end`, as Append placed it.
    std::u16string_view Text(std::uint32_t start, std::uint32_t end) const {
        if (start == end) return {};
        const auto block = std::ranges::upper_bound(blocks_, start, {}, &Block::start) - 1;
        return {block->text.get() + (start - block->start), end - start};
    }

    // Keeps what starts before `size`.
    void Truncate(std::uint32_t size) {
        while (!blocks_.empty() && blocks_.back().start >= size) blocks_.pop_back();
        size_ = std::min(size_, size);
    }

    void Clear() {
        blocks_.clear();
        size_ = 0;
    }

private:
    static constexpr std::uint32_t kFirst = 64;
    static constexpr std::uint32_t kUsual = std::uint32_t{1} << 15;

    struct Block {
        std::uint32_t start;
        std::uint32_t capacity;
        std::unique_ptr<char16_t[]> text;
    };
    std::vector<Block> blocks_;
    std::uint32_t size_ = 0;
};

}  // namespace TextFilters::Import::Parsers
