#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/model/fonts.h"
#include "import/model/host_records.h"
#include "import/model/record_table.h"
#include "import/model/run_list.h"
#include "text/arena.h"

namespace TextFilters::Import {

// The longest text that a text block holds, without its paragraph mark. The text of a cell that is
// shown must fit into one.
inline constexpr std::size_t kLongestBlockText = UINT16_MAX - 1;

// A text that a parser shows as it stands fails once it is longer than a text block holds, however
// much longer it is; so no more of it need be kept. (One unit more, for a surrogate pair cut in
// two, which the copy drops.)
inline constexpr std::size_t kShownTextToKeep = kLongestBlockText + 2;

// A text that is ready for the host, with its runs. Both live in a StringStore, so every cell that
// shows a shared string refers to the one copy.
class StringItem {
public:
    std::u16string_view text() const { return {text_, length_}; }

private:
    friend class StringStore;
    friend class SharedStrings;

    const char16_t* text_ = nullptr;
    std::uint32_t length_ = 0;
    std::uint32_t firstRun_ = 0;  // from 1, in the store's runs; 0 for plain text
};

// Throws std::bad_alloc once it holds more text than any document block could.
class StringStore {
public:
    // The texts are copied without what the host cannot hold (the code units 0 and 1, and lone
    // surrogates), and with its own line break in place of each line feed.
    StringItem MakeStringItemFromText(std::u16string_view text);
    // As MakeStringItemFromText, for the plain text of a string: the copy of a long text that it
    // made this way before is held once, and counts as if it were kept again.
    StringItem MakeStringItemOnce(std::u16string_view text);
    // The length of such a copy.
    static std::size_t ShownLength(std::u16string_view text);

    // An item of runs, made as they come, so that a caller need hold only one: BeginRuns, AddRun
    // for each run in order, then EndRuns. One such item at a time. A run without a font
    // (kNoFont) takes the cell's own.
    void BeginRuns();
    void AddRun(std::u16string_view text, FontId font);
    StringItem EndRuns();

    // Calls `visit` with the length and the font of each run that is not empty.
    template <class Visit>
    void ForEachRun(const StringItem& item, Visit visit) const {
        if (item.firstRun_ == 0 && item.length_ != 0) return visit(item.length_, kNoFont);
        for (std::size_t i = item.firstRun_ - 1, length = 0; length < item.length_; ++i) {
            visit(runs_[i].length, runs_[i].font);
            length += runs_[i].length;
        }
    }

    // A plain copy.
    std::u16string_view Keep(std::u16string_view text);

    // Counts text that is only looked at, or held once for many, as if it were kept as often as
    // it is read, so that the store throws where it would.
    void CountText(std::uint64_t length);

    // What the next item that is made can be taken back to.
    Arena::Mark GetMark() const { return arena_.GetMark(); }
    // Takes back `item`, the last one made, made since `mark`; its text still counts.
    void TakeBack(const StringItem& item, const Arena::Mark& mark);

    // Items are alike when both are plain or both have runs, and they have one text and the same
    // runs; a plain one and one of runs may show alike too, but they stay apart.
    bool Same(const StringItem& a, const StringItem& b) const;
    std::uint32_t HashOf(const StringItem& item) const;

private:
    struct Run {
        std::uint32_t length;
        FontId font;
    };

    char16_t* AllocateText(std::size_t length);

    Arena arena_;
    std::uint64_t totalLength_ = 0;
    std::vector<Run> runs_;
    RecordTable<HashedString> plainTexts_;  // of MakeStringItemOnce

    // The item being made of runs: its text so far, the length that its runs gave before they were
    // copied, and where its runs begin.
    std::u16string pendingText_;
    std::uint64_t pendingLength_ = 0;
    std::size_t pendingFirstRun_ = 0;
};

// The shared strings, by their indexes. Alike items are held once, and their indexes share it;
// alike neighbours are one run, so that a list of many alike costs no more than one.
class SharedStrings {
public:
    using value_type = StringItem;

    // `item` is the last that `strings` made, made since `mark`: when it is alike one held, the
    // store takes it back.
    void push_back(const StringItem& item, StringStore& strings, const Arena::Mark& mark);

    std::size_t size() const { return numbers_.size(); }
    const StringItem& operator[](std::size_t index) const { return distinct_[numbers_[index] - 1]; }

private:
    std::uint32_t& FindSlot(const StringItem& item, std::uint32_t hash, const StringStore& strings);
    void Grow(const StringStore& strings);

    std::vector<StringItem> distinct_;
    std::vector<std::uint32_t> hashes_;  // of distinct_
    std::vector<std::uint32_t> slots_;   // 1 + a number in distinct_, or 0; a power of two of them
    NumberList numbers_;                 // in distinct_ from 1, by index
};

}  // namespace TextFilters::Import
