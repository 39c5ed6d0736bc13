// Many short texts, kept together.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/packed_text.h"

namespace TextFilters::Import {

// Short texts one after another in blocks whose code units never move, so that a text costs its
// code units and a view of it lasts as long as the arena. A text never spans two blocks.
class TextArena {
public:
    static constexpr std::size_t kLongest = PackedText::kLongestPlain;

    struct Place {
        std::uint32_t block = 0;
        std::uint16_t offset = 0;
        std::uint16_t length = 0;
    };

    // `text` has at most kLongest code units.
    Place Add(std::u16string_view text) {
        if (blocks_.empty() || Room(blocks_.back()) <= text.size()) {
            // A few texts take a small block; many take blocks of kBlock.
            const std::size_t size =
                blocks_.empty() ? kFirstBlock : std::min(kBlock, 2 * blocks_.back().capacity());
            blocks_.emplace_back().reserve(std::max(size, text.size() + 1));
        }
        std::u16string& block = blocks_.back();
        const Place place{static_cast<std::uint32_t>(blocks_.size() - 1),
                          static_cast<std::uint16_t>(block.size()),
                          static_cast<std::uint16_t>(text.size())};
        block += text;
        return place;
    }

    std::u16string_view Text(Place place) const {
        return std::u16string_view(blocks_[place.block]).substr(place.offset, place.length);
    }

    // A copy of `text`, of any length, that lasts as long as the arena. One longer than kLongest
    // is kept apart.
    std::u16string_view Keep(std::u16string_view text) {
        if (text.size() > kLongest) return longTexts_.emplace_back(text);
        return Text(Add(text));
    }

private:
    // Of code units: offsets within a block fit 16 bits, and a block wastes at most a text's
    // length at its end.
    static constexpr std::size_t kBlock = std::size_t{1} << 16;
    static constexpr std::size_t kFirstBlock = 256;
    static_assert(kLongest < kBlock);

    // What a block takes before it would move its code units.
    static std::size_t Room(const std::u16string& block) {
        return std::min(block.capacity(), kBlock) - block.size();
    }

    // Each holds its code units apart, so that they stay where they are as the lists grow.
    std::vector<std::u16string> blocks_;
    std::vector<std::u16string> longTexts_;
};

}  // namespace TextFilters::Import
