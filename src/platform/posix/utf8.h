#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

namespace TextFilters::Platform {

// Decodes UTF-8 that the system has vouched for, and answers the end of what it wrote. `out` has
// room for one code unit for each byte.
inline char16_t* DecodeUtf8(std::string_view text, char16_t* out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead < 0x80) {
            *out++ = lead;
            continue;
        }
        const int length = std::countl_one(lead);
        char32_t codePoint = lead & (0xFFu >> length);
        for (int k = 1; k < length && i < text.size(); ++k) {
            codePoint = codePoint << 6 | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
        }
        if (codePoint > 0xFFFF) {
            *out++ = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            codePoint = 0xDC00 + (codePoint & 0x3FF);
        }
        *out++ = static_cast<char16_t>(codePoint);
    }
    return out;
}

// The UTF-8 of a code point, into `out`; answers how many bytes it took.
inline std::size_t EncodeUtf8(char32_t code, std::array<char, 4>& out) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    const std::size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    constexpr unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out[0] = static_cast<char>(kLeads[length] | code >> (6 * (length - 1)));
    for (std::size_t i = 1; i < length; ++i) {
        out[i] = static_cast<char>(0x80 | ((code >> (6 * (length - 1 - i))) & 0x3F));
    }
    return length;
}

// A character of UTF-8 that comes a byte at a time, read as Expat reads it: in its shortest form,
// neither a surrogate nor U+FFFE nor U+FFFF.
class PendingCharacter {
public:
    // Whether a character has begun and is not yet whole.
    bool Open() const { return length_ != 0; }
    // The bytes taken of a character that is not yet whole.
    std::string_view Taken() const { return {bytes_.data(), size_}; }

    // Begins a character with its first byte; false where no character begins so.
    bool Begin(unsigned char lead) {
        length_ = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
        bytes_[0] = static_cast<char>(lead);
        size_ = length_ != 0 ? 1 : 0;
        return length_ != 0;
    }
    // Takes the next byte of the open character: false where it makes the character wrong. Once
    // the character is whole, `whole` holds it until the next character begins, and none is open.
    bool Take(unsigned char byte, std::string_view& whole) {
        const auto lead = static_cast<unsigned char>(bytes_[0]);
        unsigned char lowest = 0x80;
        unsigned char highest = 0xBF;
        if (size_ == 1) {
            if (lead == 0xE0) lowest = 0xA0;
            if (lead == 0xED) highest = 0x9F;  // no surrogates
            if (lead == 0xF0) lowest = 0x90;
            if (lead == 0xF4) highest = 0x8F;
        } else if (size_ == 2 && lead == 0xEF && bytes_[1] == '\xBF') {
            highest = 0xBD;  // neither U+FFFE nor U+FFFF
        }
        if (byte < lowest || byte > highest) return false;
        bytes_[size_++] = static_cast<char>(byte);
        if (size_ < length_) return true;
        whole = {bytes_.data(), size_};
        size_ = length_ = 0;
        return true;
    }
    void Clear() { size_ = length_ = 0; }

private:
    std::array<char, 4> bytes_{};
    std::size_t size_ = 0;
    std::size_t length_ = 0;
};

}  // namespace TextFilters::Platform
