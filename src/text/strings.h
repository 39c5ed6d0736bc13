#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TextFilters {

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
constexpr bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
constexpr bool IsLetter(char16_t c) { return IsUpper(c) || IsLower(c); }
constexpr bool IsHighSurrogate(char16_t c) { return (c & 0xFC00) == 0xD800; }
constexpr bool IsLowSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

constexpr bool IsOneOf(char16_t c, std::u16string_view set) {
    return set.find(c) != std::u16string_view::npos;
}

// The white space of XML: space, tab, line feed and carriage return.
constexpr bool IsXmlSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

constexpr std::u16string_view TrimXmlSpace(std::u16string_view text) {
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Only the letters A to Z have a case here.
constexpr char16_t ToUpper(char16_t c) { return IsLower(c) ? static_cast<char16_t>(c - 32) : c; }
constexpr char16_t ToLower(char16_t c) { return IsUpper(c) ? static_cast<char16_t>(c + 32) : c; }

// 0 to 15, or 16 for anything but a hexadecimal digit.
constexpr unsigned HexDigitValue(char16_t c) {
    if (IsDigit(c)) return c - u'0';
    return ToUpper(c) >= u'A' && ToUpper(c) <= u'F' ? ToUpper(c) - u'A' + 10u : 16u;
}

// A null pointer from the host counts as the empty text.
constexpr std::u16string_view TextOrEmpty(const char16_t* text) {
    return text != nullptr ? text : u"";
}

class StringTokenizer {
public:
    explicit StringTokenizer(std::u16string_view delimiters) : delimiters_(delimiters) {}

    // The pieces between the delimiters; none of them is empty.
    std::vector<std::u16string_view> Tokenize(std::u16string_view text) const;

private:
    std::u16string_view delimiters_;
};

// The texts of a host's list, each ended by a NUL; a last one without its NUL is dropped.
std::vector<std::u16string_view> SplitNulSeparatedList(const char16_t* list, std::size_t length);

// Turns each %XX into one code unit, and "+" into a space from the first "?" on.
std::u16string UrlDecode(std::u16string_view text);

// The same for a text in pieces: each decoded piece goes to `take` as soon as it is known.
class UrlDecoder {
public:
    template <class Take>
    void Add(std::u16string_view piece, Take take) {
        for (const char16_t c : piece) {
            pending_ += c;
            Decode(false);
        }
        Give(take);
    }
    template <class Take>
    void Finish(Take take) {
        Decode(true);
        Give(take);
    }

private:
    // Decodes what is pending, but for a "%" that two more characters may still follow.
    void Decode(bool atEnd);
    template <class Take>
    void Give(Take take) {
        if (!decoded_.empty()) take(std::u16string_view(decoded_));
        decoded_.clear();
    }

    std::u16string pending_;  // a "%" and what follows it, up to two characters
    std::u16string decoded_;
    bool inQuery_ = false;
};

// To UTF-8. A lone surrogate becomes U+FFFD.
std::string WideToMultiByte(std::u16string_view text);

}  // namespace TextFilters
