// The forms in which results reach the host, who frees them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <sheetfilter/sheetfilter.h>

namespace TextFilters {

// The lists are fixed global memory, ended by an empty text or by 0. They throw std::bad_alloc.
char16_t* MakeTextList(std::span<const std::u16string_view> texts);
std::uint32_t* MakeCellList(std::span<const std::uint32_t> cells);

// Throws FormulaError (invalid argument) when the string cannot be allocated.
BSTR MakeAutomationString(std::u16string_view text);

}  // namespace TextFilters
