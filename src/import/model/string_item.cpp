#include "import/model/string_item.h"

#include <algorithm>
#include <new>

#include "text/strings.h"

namespace TextFilters::Import {
namespace {

// More text than any document block could hold.
bool ExceedsLimit(std::uint64_t length) { return length * sizeof(char16_t) > UINT32_MAX; }

// Answers the length that it wrote, or would write without `out`, which is at most that of the
// text.
template <bool kWrites>
std::uint32_t WriteHostText(std::u16string_view text, char16_t* out) {
    constexpr char16_t kLineBreak = 11;  // A line feed would end the cell's paragraph.
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            if constexpr (kWrites) {
                out[length] = c;
                out[length + 1] = text[i + 1];
            }
            length += 2;
            ++i;
        } else if (c > 1 && !IsHighSurrogate(c) && !IsLowSurrogate(c)) {
            if constexpr (kWrites) out[length] = c == u'\n' ? kLineBreak : c;
            ++length;
        }
    }
    return length;
}

}  // namespace

// A short text costs less than the record that would find it again.
StringItem StringStore::MakeStringItemOnce(std::u16string_view text) {
    constexpr std::size_t kShortestHeldOnce = 64;
    if (text.size() < kShortestHeldOnce) return MakeStringItemFromText(text);
    const Arena::Mark mark = arena_.GetMark();
    StringItem item = MakeStringItemFromText(text);
    const std::size_t before = plainTexts_.size();
    const std::uint32_t number = plainTexts_.FindOrAdd(HashedString(item.text()));
    if (plainTexts_.size() == before) {
        arena_.Rewind(mark);
        item.text_ = plainTexts_[number].text.data();
    }
    return item;
}

std::size_t StringStore::ShownLength(std::u16string_view text) {
    return WriteHostText<false>(text, nullptr);
}

StringItem StringStore::MakeStringItemFromText(std::u16string_view text) {
    char16_t* const out = AllocateText(text.size());
    StringItem item;
    item.text_ = out;
    item.length_ = WriteHostText<true>(text, out);
    return item;
}

void StringStore::BeginRuns() {
    pendingText_.clear();
    pendingLength_ = 0;
    pendingFirstRun_ = runs_.size();
}

void StringStore::AddRun(std::u16string_view text, FontId font) {
    pendingLength_ += text.size();
    // Such an item fails when it ends, and until then no more of it need be held.
    if (ExceedsLimit(totalLength_ + pendingLength_)) return;
    const std::size_t end = pendingText_.size();
    pendingText_.resize(end + text.size());
    const std::uint32_t length = WriteHostText<true>(text, pendingText_.data() + end);
    pendingText_.resize(end + length);
    if (length == 0) return;
    // The block shows a run of the font of the one before as part of that one, as far as a run
    // of it can be long.
    if (runs_.size() > pendingFirstRun_ && runs_.back().font == font &&
        runs_.back().length + length <= UINT16_MAX) {
        runs_.back().length += length;
        return;
    }
    runs_.push_back({length, font});
}

StringItem StringStore::EndRuns() {
    CountText(pendingLength_);
    char16_t* const out = arena_.Allocate<char16_t>(pendingText_.size());
    std::ranges::copy(pendingText_, out);
    StringItem item;
    item.text_ = out;
    item.length_ = static_cast<std::uint32_t>(pendingText_.size());
    item.firstRun_ = static_cast<std::uint32_t>(pendingFirstRun_ + 1);
    // One long item leaves no long buffer behind for the short ones.
    if (pendingText_.capacity() > kLongestBlockText) {
        pendingText_ = {};
    } else {
        pendingText_.clear();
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
    CountText(length);
    return arena_.Allocate<char16_t>(length);
}

void StringStore::CountText(std::uint64_t length) {
    totalLength_ += length;
    if (ExceedsLimit(totalLength_)) throw std::bad_alloc();
}

}  // namespace TextFilters::Import
