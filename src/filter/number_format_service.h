// The workers behind the number-format exports.
#pragma once

#include <cstdint>

#include <sheetfilter/sheetfilter.h>

#include "platform/result_codes.h"

namespace TextFilters {

char16_t* GetSupportedNumberFormatsImpl() noexcept;

FilterResultCode ValidateNumberFormatImpl(const char16_t* code,
                                          std::uint32_t* errorPosition) noexcept;

// What GetFormulaResult does without a formula: the first text of the list, through the format if
// it holds a number.
FormulaServiceCode FormatFirstListValue(const char16_t* code, const char16_t* values,
                                        std::uint32_t length, BSTR* out);

}  // namespace TextFilters
