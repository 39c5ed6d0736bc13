#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace TextFilters::Platform {

// The code units of a document in UTF-8 or UTF-16, the two encodings of a package (ECMA-376-2).
class CodeUnits {
public:
    explicit CodeUnits(std::span<const std::byte> bytes) : rest_(bytes) {
        if (Skip("\xEF\xBB\xBF")) return;
        bigEndian_ = Skip("\xFE\xFF") || Peek() == 0;
        if (bigEndian_ || Skip("\xFF\xFE") || Peek(1) == 0) width_ = 2;
    }

    // 0 beyond the end.
    unsigned Peek(std::size_t index = 0) const {
        if ((index + 1) * width_ > rest_.size()) return 0;
        const auto first = std::to_integer<unsigned>(rest_[index * width_]);
        if (width_ == 1) return first;
        const auto second = std::to_integer<unsigned>(rest_[index * width_ + 1]);
        return bigEndian_ ? first << 8 | second : second << 8 | first;
    }

    bool Skip(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (Peek(i) != static_cast<unsigned char>(text[i])) return false;
        }
        rest_ = rest_.subspan(text.size() * width_);
        return true;
    }

    void SkipPast(std::string_view text) {
        while (Peek() != 0 && !Skip(text)) rest_ = rest_.subspan(width_);
    }

private:
    std::span<const std::byte> rest_;
    std::size_t width_ = 1;
    bool bigEndian_ = false;
};

// Whether only white space, comments and processing instructions precede the root element. This
// finds a document type declaration before the reader can act on it: Wine's neither refuses nor
// reports one.
inline bool HasPlainProlog(std::span<const std::byte> document) {
    CodeUnits units(document);
    for (;;) {
        if (units.Skip("<?")) {
            units.SkipPast("?>");
        } else if (units.Skip("<!--")) {
            units.SkipPast("-->");
        } else if (!(units.Skip(" ") || units.Skip("\t") || units.Skip("\r") || units.Skip("\n"))) {
            return units.Skip("<") && units.Peek() >= 'A';
        }
    }
}

}  // namespace TextFilters::Platform
