#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "import/parsers/held_formula_text.h"
#include "text/packed_text.h"
#include "text/piece_packer.h"

namespace TextFilters::Import::Parsers {

// Texts that a row keeps until it ends, one after another and cut back from the end, each in one
// piece. They are held in blocks, so that growing them never holds them twice over, as a string
// that doubles would; and once they are many, each full block is deflated, so that a cell of
// millions of formulas costs about what they cost the package.
class RowTexts {
public:
    // Far more than the formulas of an ordinary row.
    static constexpr std::uint32_t kHeldPlain = std::uint32_t{4} << 20;

    explicit RowTexts(std::uint32_t plainLimit = kHeldPlain) : plainLimit_(plainLimit) {}

    std::uint32_t size() const { return size_; }

    // Where the text starts. A packed one stays packed, in a block of its own.
    std::uint32_t Append(const HeldFormulaText& text) {
        if (text.packed == nullptr) return Append(text.plain);
        if (text.size() > UINT32_MAX - size_) throw std::bad_alloc();
        const std::uint32_t start = size_;
        if (!blocks_.empty() && start >= plainLimit_) Pack(blocks_.back());
        Block& added = blocks_.emplace_back();
        added.start = start;
        added.length = static_cast<std::uint32_t>(text.size());
        added.capacity = added.length;
        added.longText = std::make_unique<PackedText>(*text.packed);
        size_ = start + added.length;
        return start;
    }

    std::uint32_t Append(std::u16string_view text) {
        // Far beyond what the store of texts would take in.
        if (text.size() > UINT32_MAX - size_) throw std::bad_alloc();
        const auto length = static_cast<std::uint32_t>(text.size());
        const std::uint32_t start = size_;
        if (length == 0) return start;
        if (blocks_.empty() || blocks_.back().plain == nullptr ||
            length > blocks_.back().start + blocks_.back().capacity - start) {
            if (!blocks_.empty() && start >= plainLimit_) Pack(blocks_.back());
            // Blocks grow with what the row holds, up to their usual length.
            const std::uint32_t capacity = std::max(length, std::clamp(size_, kFirst, kUsual));
            Block& added = blocks_.emplace_back();
            added.start = start;
            added.capacity = capacity;
            added.plain = capacity == kFirst && spare_ != nullptr
                              ? std::move(spare_)
                              : std::make_unique_for_overwrite<char16_t[]>(capacity);
        }
        Block& block = blocks_.back();
        std::memcpy(block.plain.get() + (start - block.start), text.data(),
                    length * sizeof(char16_t));
        size_ = start + length;
        block.length = size_ - block.start;
        return start;
    }

    // The text from `start` to `end`, as Append placed it, until the next call.
    HeldFormulaText Text(std::uint32_t start, std::uint32_t end) const {
        if (start == end) return {};
        const auto block = std::ranges::upper_bound(blocks_, start, {}, &Block::start) - 1;
        if (block->longText != nullptr) return {{}, block->longText.get(), &packer_};
        const char16_t* text = block->plain.get();
        if (text == nullptr) {
            const auto number = static_cast<std::size_t>(block - blocks_.begin());
            if (number != inflatedBlock_) {
                inflated_.resize(block->length);
                packer_.Inflate(std::span(block->packed.get(), block->packedSize),
                                std::as_writable_bytes(std::span(inflated_)));
                inflatedBlock_ = number;
            }
            text = inflated_.data();
        }
        return {{text + (start - block->start), end - start}};
    }

    // Keeps what starts before `size`.
    void Truncate(std::uint32_t size) {
        while (!blocks_.empty() && blocks_.back().start >= size) blocks_.pop_back();
        size_ = std::min(size_, size);
        // A deflated block keeps its texts whole, as no text is appended to it again.
        if (!blocks_.empty() && blocks_.back().plain != nullptr) {
            blocks_.back().length = size_ - blocks_.back().start;
        }
        inflatedBlock_ = kNone;
    }

    void Clear() {
        // Most rows need no more than a first block, which then serves the next.
        if (!blocks_.empty() && blocks_.front().capacity == kFirst) {
            spare_ = std::move(blocks_.front().plain);
        }
        blocks_.clear();
        size_ = 0;
        inflatedBlock_ = kNone;
    }

private:
    static constexpr std::uint32_t kFirst = 64;
    static constexpr std::uint32_t kUsual = std::uint32_t{1} << 15;
    static constexpr std::size_t kNone = SIZE_MAX;

    struct Block {
        std::uint32_t start = 0;
        std::uint32_t capacity = 0;
        std::uint32_t length = 0;  // of its texts
        std::uint32_t packedSize = 0;
        std::unique_ptr<char16_t[]> plain;  // none once it is deflated
        std::unique_ptr<unsigned char[]> packed;
        std::unique_ptr<PackedText> longText;  // for a text of its own, packed as it came
    };

    void Pack(Block& block) {
        if (block.plain == nullptr ||
            std::size_t{block.length} * sizeof(char16_t) > PiecePacker::kLargestPiece) {
            return;
        }
        const std::span<const unsigned char> deflated =
            packer_.Deflate(std::as_bytes(std::span(block.plain.get(), block.length)));
        block.packed = std::make_unique_for_overwrite<unsigned char[]>(deflated.size());
        std::memcpy(block.packed.get(), deflated.data(), deflated.size());
        block.packedSize = static_cast<std::uint32_t>(deflated.size());
        block.plain.reset();
    }

    std::uint32_t plainLimit_;
    std::vector<Block> blocks_;
    std::unique_ptr<char16_t[]> spare_;  // a first block's room, or none
    std::uint32_t size_ = 0;
    mutable PiecePacker packer_;
    mutable std::vector<char16_t> inflated_;
    mutable std::size_t inflatedBlock_ = kNone;
};

}  // namespace TextFilters::Import::Parsers
