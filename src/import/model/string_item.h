#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/model/fonts.h"
#include "import/model/host_records.h"
#include "import/model/record_table.h"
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

}  // namespace TextFilters::Import
