/*
 * Gathers texts as bytes in one open group, and deflates that group when the next text would make
 * it too long. Add hands out a group number and a byte offset, which stay right when Close turns
 * the open group into a stored one. Text reads from either kind. Adding and reading share one
 * packer, and reading changes mutable buffers, so even const calls must not run at the same time.
 */
#include "text/text_groups.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace TextFilters::Import {

namespace {

// Each code unit as one to three bytes, as UTF-8 writes a character of that number, so that a lone
// surrogate comes back as it went.
std::size_t NarrowSize(std::u16string_view text) {
    std::size_t size = 0;
    for (const char16_t c : text) size += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    return size;
}

// `out` must have room for NarrowSize bytes. Each half of a surrogate pair is written alone: D83D
// gives ED A0 BD.
void WriteNarrow(std::u16string_view text, unsigned char* out) {
    for (const char16_t c : text) {
        if (c < 0x80) {
            *out++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
}

// Of what WriteNarrow wrote, the `length` units from `narrow`.
void ReadNarrow(const unsigned char* narrow, std::size_t length, char16_t* out) {
    // `length` counts units, not bytes, so the lead byte tells how far to step: C3 A9 gives 0xE9
    // and steps two.
    for (char16_t* const end = out + length; out != end;) {
        const unsigned lead = *narrow;
        if (lead < 0x80) {
            *out++ = static_cast<char16_t>(lead);
            narrow += 1;
        } else if (lead < 0xE0) {
            *out++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (narrow[1] & 0x3F));
            narrow += 2;
        } else {
            const unsigned middle = narrow[1] & 0x3Fu;
            *out++ =
                static_cast<char16_t>(((lead & 0x0F) << 12) | (middle << 6) | (narrow[2] & 0x3Fu));
            narrow += 3;
        }
    }
}

}  // namespace

TextGroups::Place TextGroups::Add(std::u16string_view text) {
    const std::size_t narrowSize = NarrowSize(text);
    const bool narrow = narrowSize < text.size() * sizeof(char16_t);
    const std::size_t size = narrow ? narrowSize : text.size() * sizeof(char16_t);
    // A group takes texts while it holds at most its size more than kTextsOfAGroup times the
    // shortest of them: so several long ones stand side by side.
    if (!open_.empty() &&
        open_.size() + size > kTextsOfAGroup * std::min(shortest_, size) + groupBytes_) {
        // With a groupBytes_ of 65536 and texts of 40000 bytes the limit is 225536, so the sixth
        // text closes a group of five; a text of 100 bytes lowers the limit to 65936.
        Close();
    }
    shortest_ = open_.empty() ? size : std::min(shortest_, size);
    // Taken after a possible Close, as that changes both numbers. The open group already goes by
    // the index that it will get in groups_.
    Place place{.group = static_cast<std::uint32_t>(groups_.size()),
                .start = static_cast<std::uint32_t>(open_.size()),
                .length = static_cast<std::uint32_t>(text.size()) & kLengthMask,
                .narrow = narrow ? 1U : 0U};
    const std::size_t end = open_.size();
    open_.resize(end + size);
    if (narrow) {
        WriteNarrow(text, open_.data() + end);
    } else {
        std::memcpy(open_.data() + end, text.data(), size);
    }
    return place;
}

void TextGroups::Close() {
    const std::span<const unsigned char> deflated =
        packer_.Deflate(std::as_bytes(std::span(open_)));
    // The packer's bytes last only until its next call, so they are copied into the arena.
    auto* const bytes = deflated_.Allocate<unsigned char>(deflated.size());
    std::memcpy(bytes, deflated.data(), deflated.size());
    groups_.push_back({bytes, static_cast<std::uint32_t>(deflated.size()),
                       static_cast<std::uint32_t>(open_.size())});
    open_.clear();
}

std::u16string_view TextGroups::Text(const Place& place) const {
    const unsigned char* bytes = open_.data();
    if (place.group < groups_.size()) {
        if (readGroup_ != place.group) {
            const Group& group = groups_[place.group];
            // Should resizing or inflating throw, no group counts as read, and a half-filled
            // buffer is not taken for one.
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
        ReadNarrow(bytes, place.length, text_.data());
    } else {
        // Plain units may start at an odd byte, behind narrow texts, so they are copied rather
        // than viewed in place.
        std::memcpy(text_.data(), bytes, place.length * sizeof(char16_t));
    }
    return text_;
}

}  // namespace TextFilters::Import
