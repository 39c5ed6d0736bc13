#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "import/model/fonts.h"
#include "text/arena.h"

namespace TextFilters::Import {

struct RichTextRun {
    std::u16string_view text;
    FontId font = kNoFont;  // none: the cell's own
};

// Runs that are ready for the host's text, none of them empty. They live in a StringStore, so every
// cell that shows a shared string refers to the one copy.
struct StringItem {
    std::span<const RichTextRun> runs;
    std::size_t length = 0;  // of all the runs
};

class StringStore {
public:
    // The texts are copied without what the host cannot hold (the code units 0 and 1, and lone
    // surrogates), and with its own line break in place of each line feed.
    StringItem MakeStringItemFromRuns(std::span<const RichTextRun> runs);
    StringItem MakeStringItemFromText(std::u16string_view text);

    // A plain copy.
    std::u16string_view Keep(std::u16string_view text) { return arena_.CopyText(text); }

private:
    std::u16string_view KeepAsHostText(std::u16string_view text);

    Arena arena_;
};

}  // namespace TextFilters::Import
