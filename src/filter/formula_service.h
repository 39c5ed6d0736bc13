// The workers behind the formula exports; the public header describes them.
#pragma once

#include <cstdint>

#include <sheetfilter/sheetfilter.h>

#include "platform/result_codes.h"

namespace TextFilters {

// `rows` may be 0 as long as no range in the formula runs below; otherwise the answer is
// RowCountRequired. The formula is in R1C1.
FormulaServiceCode GetFormulaInputCellsImpl(std::uint32_t cell, const char16_t* text,
                                            std::uint32_t columns, std::uint32_t rows,
                                            std::uint32_t** out) noexcept;

// `values` holds texts separated by NUL, and `valuesLength` gives its extent. An empty result is
// still an allocated string.
FormulaServiceCode GetFormulaResultImpl(std::uint32_t cell, const char16_t* text,
                                        const char16_t* numberFormat, std::uint32_t columns,
                                        std::uint32_t rows, const char16_t* values,
                                        std::uint32_t valuesLength, BSTR* out) noexcept;

// `text` is in the notation that `direction` converts from. An empty result is null.
FormulaServiceCode ConvertFormulaImpl(const char16_t* text, std::uint32_t cell,
                                      std::uint32_t columns, std::uint16_t direction,
                                      BSTR* out) noexcept;

// The formula is read and printed in R1C1. A nonzero `insert` inserts the band, 0 deletes it.
FormulaServiceCode UpdateCellReferencesImpl(const char16_t* text, std::uint32_t cell,
                                            std::uint32_t columns, std::uint32_t firstCell,
                                            std::uint32_t lastCell, std::uint32_t insert,
                                            BSTR* out) noexcept;

// On InvalidArgument for a null pointer `errorPosition` is left unwritten.
FormulaServiceCode ValidateFormulaImpl(const char16_t* text, std::uint32_t* errorPosition,
                                       std::uint32_t r1c1) noexcept;

// The list is global memory that the host frees.
char16_t* GetSupportedFormulaFunctionsImpl() noexcept;

}  // namespace TextFilters
