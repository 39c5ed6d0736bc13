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

void StringStore::TakeBack(const StringItem& item, const Arena::Mark& mark) {
    arena_.Rewind(mark);
    if (item.firstRun_ != 0) runs_.resize(item.firstRun_ - 1);
}

bool StringStore::Same(const StringItem& a, const StringItem& b) const {
    if (a.length_ != b.length_ || (a.firstRun_ == 0) != (b.firstRun_ == 0) ||
        (a.text_ != b.text_ && a.text() != b.text())) {
        return false;
    }
    if (a.firstRun_ == 0 || a.firstRun_ == b.firstRun_) return true;
    for (std::size_t i = a.firstRun_ - 1, j = b.firstRun_ - 1, length = 0; length < a.length_;
         ++i, ++j) {
        if (runs_[i].length != runs_[j].length || runs_[i].font != runs_[j].font) return false;
        length += runs_[i].length;
    }
    return true;
}

std::uint32_t StringStore::HashOf(const StringItem& item) const {
    std::uint64_t hash = item.firstRun_ == 0 ? 0 : 1;
    for (const char16_t c : item.text()) hash = hash * 31 + c;
    ForEachRun(item,
               [&](std::uint32_t length, FontId font) { hash = (hash * 31 + length) * 31 + font; });
    return static_cast<std::uint32_t>((hash * 0x9E3779B97F4A7C15) >> 32);
}

void SharedStrings::push_back(const StringItem& item, StringStore& strings,
                              const Arena::Mark& mark) {
    if (2 * distinct_.size() >= slots_.size()) Grow(strings);
    const std::uint32_t hash = strings.HashOf(item);
    std::uint32_t& slot = FindSlot(item, hash, strings);
    if (slot == 0) {
        distinct_.push_back(item);
        hashes_.push_back(hash);
        slot = static_cast<std::uint32_t>(distinct_.size());
    } else {
        strings.TakeBack(item, mark);
    }
    numbers_.push_back(slot);
}

std::uint32_t& SharedStrings::FindSlot(const StringItem& item, std::uint32_t hash,
                                       const StringStore& strings) {
    for (std::size_t i = hash;; ++i) {
        std::uint32_t& slot = slots_[i & (slots_.size() - 1)];
        if (slot == 0 || (hashes_[slot - 1] == hash && strings.Same(distinct_[slot - 1], item))) {
            return slot;
        }
    }
}

void SharedStrings::Grow(const StringStore& strings) {
    slots_.assign(std::max<std::size_t>(2 * slots_.size(), 32), 0);
    for (std::uint32_t number = 0; number < distinct_.size(); ++number) {
        FindSlot(distinct_[number], hashes_[number], strings) = number + 1;
    }
}

}  // namespace TextFilters::Import
