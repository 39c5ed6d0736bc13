#pragma once

#include <bit>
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

}  // namespace TextFilters::Platform
