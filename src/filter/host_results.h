// The forms in which results reach the host, who frees them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include <sheetfilter/sheetfilter.h>

namespace TextFilters {

// The lists are fixed global memory, ended by an empty text or by 0. They throw std::bad_alloc.
char16_t* MakeTextList(std::span<const std::u16string_view> texts);
std::uint32_t* MakeCellList(std::span<const std::uint32_t> cells);

// A block of this many units of text, which throws std::bad_alloc where the size does not fit.
char16_t* AllocateTextList(std::uint64_t units);

// A text list of texts that come in runs, written into the block as it is allocated and nowhere
// else: `forEachRun(visit)` calls `visit(text, count)` for each run, the same twice.
template <class ForEachRun>
char16_t* MakeTextListOfRuns(ForEachRun forEachRun) {
    std::uint64_t units = 1;
    forEachRun([&](std::u16string_view text, std::uint64_t count) {
        units += (std::uint64_t{text.size()} + 1) * count;
    });
    char16_t* const list = AllocateTextList(units);
    char16_t* end = list;
    forEachRun([&](std::u16string_view text, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) {
            end = std::ranges::copy(text, end).out;
            *end++ = u'\0';
        }
    });
    *end = u'\0';
    return list;
}

// Throws FormulaError (invalid argument) when the string cannot be allocated.
BSTR MakeAutomationString(std::u16string_view text);

}  // namespace TextFilters
