#include "import/model/string_item.h"

#include <algorithm>
#include <new>

#include "text/strings.h"

namespace TextFilters::Import {
namespace {

// Answers the length that it wrote, which is at most that of the text.
std::uint32_t WriteHostText(std::u16string_view text, char16_t* out) {
    constexpr char16_t kLineBreak = 11;  // A line feed would end the cell's paragraph.
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out[length++] = c;
            out[length++] = text[++i];
        } else if (c > 1 && !IsHighSurrogate(c) && !IsLowSurrogate(c)) {
            out[length++] = c == u'\n' ? kLineBreak : c;
        }
    }
    return length;
}

}  // namespace

StringItem StringStore::MakeStringItemFromText(std::u16string_view text) {
    char16_t* const out = AllocateText(text.size());
    StringItem item;
    item.text_ = out;
    item.length_ = WriteHostText(text, out);
    return item;
}

StringItem StringStore::MakeStringItemFromRuns(std::span<const RichTextRun> runs) {
    std::size_t capacity = 0;
    for (const RichTextRun& run : runs) capacity += run.text.size();
    char16_t* const out = AllocateText(capacity);
    StringItem item;
    item.text_ = out;
    item.firstRun_ = static_cast<std::uint32_t>(runs_.size() + 1);
    for (const RichTextRun& run : runs) {
        const std::uint32_t length = WriteHostText(run.text, out + item.length_);
        if (length != 0) runs_.push_back({length, run.font});
        item.length_ += length;
    }
    return item;
}

std::u16string_view StringStore::Keep(std::u16string_view text) {
    char16_t* const copy = AllocateText(text.size());
    std::ranges::copy(text, copy);
    return {copy, text.size()};
}

// A long literal in a number format is stored for each cell, so a small file can ask for a lot.
char16_t* StringStore::AllocateText(std::size_t length) {
    totalLength_ += length;
    if (totalLength_ * sizeof(char16_t) > UINT32_MAX) throw std::bad_alloc();
    return arena_.Allocate<char16_t>(length);
}

}  // namespace TextFilters::Import
