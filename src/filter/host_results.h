// The forms in which results reach the host, who frees them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include <sheetfilter/sheetfilter.h>

#include "platform/global_memory.h"

namespace TextFilters {

// The lists are fixed global memory, ended by an empty text or by 0. They throw std::bad_alloc.
char16_t* MakeTextList(std::span<const std::u16string_view> texts);
std::uint32_t* MakeCellList(std::span<const std::uint32_t> cells);

// A block of this many units of text, which throws std::bad_alloc where the size does not fit.
Platform::GlobalBlock AllocateTextList(std::uint64_t units);

// A text of a list: a view, or anything that has a size() and writes itself, WriteTo(out)
// answering the end of what it wrote.
inline char16_t* WriteText(std::u16string_view text, char16_t* out) {
    return std::ranges::copy(text, out).out;
}
template <class Text>
requires requires(const Text& text, char16_t* out) { text.WriteTo(out); }
char16_t* WriteText(const Text& text, char16_t* out) { return text.WriteTo(out); }

// A text list of texts that come in runs, written into the block as it is allocated and nowhere
// else: `forEachRun(visit)` calls `visit(text, count)` for each run, the same twice. A text is
// written once for its run; the run's other copies are taken from the list.
template <class ForEachRun>
char16_t* MakeTextListOfRuns(ForEachRun forEachRun) {
    std::uint64_t units = 1;
    forEachRun([&](const auto& text, std::uint64_t count) {
        units += (std::uint64_t{text.size()} + 1) * count;
    });
    Platform::GlobalBlock block = AllocateTextList(units);
    char16_t* const list = static_cast<char16_t*>(block.get());
    char16_t* end = list;
    forEachRun([&](const auto& text, std::uint64_t count) {
        if (count == 0) return;
        char16_t* const first = end;
        end = WriteText(text, end);
        char16_t* const last = end;
        *end++ = u'\0';
        for (std::uint64_t i = 1; i < count; ++i) {
            end = std::copy(first, last, end);
            *end++ = u'\0';
        }
    });
    *end = u'\0';
    return static_cast<char16_t*>(block.release());
}

// Throws FormulaError (invalid argument) when the string cannot be allocated.
BSTR MakeAutomationString(std::u16string_view text);

}  // namespace TextFilters
