#include "text/text_groups.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace TextFilters::Import {

TextGroups::Place TextGroups::Add(std::u16string_view text) {
    const bool narrow = std::ranges::all_of(text, [](char16_t c) { return c <= 0xFF; });
    Place place{.group = static_cast<std::uint32_t>(groups_.size()),
                .start = static_cast<std::uint32_t>(open_.size()),
                .length = static_cast<std::uint32_t>(text.size()) & kLengthMask,
                .narrow = narrow ? 1U : 0U};
    if (narrow) {
        const std::size_t end = open_.size();
        open_.resize(end + text.size());
        std::ranges::transform(text, open_.begin() + static_cast<std::ptrdiff_t>(end),
                               [](char16_t c) { return static_cast<unsigned char>(c); });
    } else {
        const auto bytes = std::as_bytes(std::span(text));
        const auto* const first = reinterpret_cast<const unsigned char*>(bytes.data());
        open_.insert(open_.end(), first, first + bytes.size());
    }
    if (++openTexts_ >= leastTexts_ && open_.size() >= groupBytes_) Close();
    return place;
}

void TextGroups::Close() {
    const std::span<const unsigned char> deflated =
        packer_.Deflate(std::as_bytes(std::span(open_)));
    auto* const bytes = deflated_.Allocate<unsigned char>(deflated.size());
    std::memcpy(bytes, deflated.data(), deflated.size());
    groups_.push_back({bytes, static_cast<std::uint32_t>(deflated.size()),
                       static_cast<std::uint32_t>(open_.size())});
    open_.clear();
    openTexts_ = 0;
}

std::u16string_view TextGroups::Text(const Place& place) const {
    const unsigned char* bytes = open_.data();
    if (place.group < groups_.size()) {
        if (readGroup_ != place.group) {
            const Group& group = groups_[place.group];
            readGroup_ = UINT32_MAX;
            read_.resize(group.length);
            packer_.Inflate(std::span(group.bytes, group.size),
                            std::as_writable_bytes(std::span(read_)));
            readGroup_ = place.group;
        }
        bytes = read_.data();
    }
    bytes += place.start;
    text_.resize(place.length);
    if (place.narrow != 0) {
        std::copy(bytes, bytes + place.length, text_.begin());
    } else {
        std::memcpy(text_.data(), bytes, place.length * sizeof(char16_t));
    }
    return text_;
}

}  // namespace TextFilters::Import
