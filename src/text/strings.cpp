/*
 * Cuts texts into pieces, decodes URLs and turns UTF-16 into UTF-8. The splitting functions return
 * views into the caller's text, which must outlive them; the conversions return strings of their
 * own. UrlDecode runs UrlDecoder over a single piece, so both decode alike.
 */
#include "text/strings.h"

#include <algorithm>

namespace TextFilters {
namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

// Takes six bits for each trailing byte and puts what remains into the lead byte: U+20AC has two
// trailing bytes and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t codePoint) {
    constexpr char32_t kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
    int trailing = (codePoint >= 0x80) + (codePoint >= 0x800) + (codePoint >= 0x10000);
    out += static_cast<char>(kLeadMarks[trailing] | codePoint >> 6 * trailing);
    while (trailing-- > 0) out += static_cast<char>(0x80 | (codePoint >> 6 * trailing & 0x3F));
}

}  // namespace

std::vector<std::u16string_view> StringTokenizer::Tokenize(std::u16string_view text) const {
    std::vector<std::u16string_view> tokens;
    for (std::size_t start = text.find_first_not_of(delimiters_); start != kNotFound;) {
        const std::size_t end = text.find_first_of(delimiters_, start);
        // Behind the last delimiter `end` is kNotFound: substr then takes the rest, and the search
        // from there finds nothing, which ends the loop.
        tokens.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(delimiters_, end);
    }
    return tokens;
}

std::vector<std::u16string_view> SplitNulSeparatedList(const char16_t* list, std::size_t length) {
    std::vector<std::u16string_view> entries;
    if (list == nullptr) return entries;
    std::u16string_view rest(list, length);
    entries.reserve(static_cast<std::size_t>(std::ranges::count(rest, u'\0')));
    for (std::size_t end; (end = rest.find(u'\0')) != kNotFound; rest.remove_prefix(end + 1)) {
        entries.push_back(rest.substr(0, end));
    }
    return entries;
}

std::u16string UrlDecode(std::u16string_view text) {
    std::u16string decoded;
    UrlDecoder decoder;
    const auto take = [&](std::u16string_view piece) { decoded += piece; };
    decoder.Add(text, take);
    decoder.Finish(take);
    return decoded;
}

void UrlDecoder::Decode(bool atEnd) {
    std::size_t at = 0;
    while (at < pending_.size()) {
        const char16_t c = pending_[at];
        if (c == u'%') {
            if (pending_.size() - at < 3 && !atEnd) break;
            // A "%" without two hexadecimal digits is copied as it is, and what follows is looked
            // at anew: "%%41" gives "%A".
            if (pending_.size() - at >= 3) {
                const unsigned high = HexDigitValue(pending_[at + 1]);
                const unsigned low = HexDigitValue(pending_[at + 2]);
                if (high < 16 && low < 16) {
                    decoded_ += static_cast<char16_t>(high << 4 | low);
                    at += 3;
                    continue;
                }
            }
        }
        // Only a plain "?" or "+" comes here: "%3F" starts no query, and "%2B" stays a plus sign
        // in one.
        inQuery_ = inQuery_ || c == u'?';
        decoded_ += c == u'+' && inQuery_ ? u' ' : c;
        ++at;
    }
    pending_.erase(0, at);
}

std::string WideToMultiByte(std::u16string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF600, which is U+1F600; `++i` steps over the low half.
            AppendUtf8(bytes, 0x10000 + ((c & 0x3FFu) << 10 | (text[++i] & 0x3FFu)));
        } else {
            AppendUtf8(bytes, IsHighSurrogate(c) || IsLowSurrogate(c) ? u'\uFFFD' : c);
        }
    }
    return bytes;
}

}  // namespace TextFilters
