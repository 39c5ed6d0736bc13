// The twelve exports. Their ordinals are in platform/windows/exports.def.
#include <sheetfilter/sheetfilter.h>

#include "filter/excel_filter.h"
#include "filter/formula_service.h"
#include "filter/number_format_service.h"

using namespace TextFilters;

namespace {

// A template, so that filter codes and formula codes leave through the same cast. The cast keeps
// 16 bits, so a code must not exceed 65535.
template <class Code>
constexpr uint16_t ToHost(Code code) {
    return static_cast<uint16_t>(code);
}

// The internal codes are cast and not mapped, so their values must match the public header's
// constants. A change on one side alone stops the build here.
static_assert(ToHost(FilterResultCode::InvalidDocument) == SHEETFILTER_INVALID_DOCUMENT &&
              ToHost(FilterResultCode::OutOfMemory) == SHEETFILTER_OUT_OF_MEMORY &&
              ToHost(FilterResultCode::ReadError) == SHEETFILTER_READ_ERROR &&
              ToHost(FilterResultCode::WriteError) == SHEETFILTER_WRITE_ERROR &&
              ToHost(FilterResultCode::GeneralFailure) == SHEETFILTER_GENERAL_FAILURE &&
              ToHost(FilterResultCode::NotSupported) == SHEETFILTER_NOT_SUPPORTED &&
              ToHost(FilterResultCode::InvalidNumberFormat) == SHEETFILTER_INVALID_NUMBER_FORMAT);
// The same tie for the formula codes; a code added to the enum and to the public header needs its
// own line here.
static_assert(
    ToHost(FormulaServiceCode::NotSupported) == SHEETFILTER_FORMULA_NOT_SUPPORTED &&
    ToHost(FormulaServiceCode::InvalidArgument) == SHEETFILTER_FORMULA_INVALID_ARGUMENT &&
    ToHost(FormulaServiceCode::InvalidFormula) == SHEETFILTER_FORMULA_INVALID_FORMULA &&
    ToHost(FormulaServiceCode::InvalidReference) == SHEETFILTER_FORMULA_INVALID_REFERENCE &&
    ToHost(FormulaServiceCode::CalculationError) == SHEETFILTER_FORMULA_CALCULATION_ERROR &&
    ToHost(FormulaServiceCode::WrongArgumentCount) == SHEETFILTER_FORMULA_WRONG_ARGUMENT_COUNT &&
    ToHost(FormulaServiceCode::RowCountRequired) == SHEETFILTER_FORMULA_ROW_COUNT_REQUIRED);

}  // namespace

// A filter is made for this one call and destroyed when it returns, so nothing kept in the object,
// such as its settings, passes from one call to the next.
uint16_t QZ_Import(HGLOBAL data, HANDLE file, const uint8_t* buffer, HGLOBAL* result,
                   FilterSettings* settings) {
    return ToHost(ExcelFilter().Import(data, file, buffer, result, settings));
}

// Takes the same path as an import, though ExcelFilter's own ExportToMemory only answers
// NotSupported.
uint16_t QZ_Export(HGLOBAL document, HANDLE file, HGLOBAL* result, FilterSettings* settings,
                   uint32_t* resultSize) {
    return ToHost(ExcelFilter().Export(document, file, result, settings, resultSize));
}

void GetFilterInfo(FilterInfo* info) { ExcelFilter().FillFilterInfo(info); }

// Hands back the handle itself and not a code, so a failure has no number to tell its cause.
HGLOBAL GetDocumentPartNames(HGLOBAL data, HANDLE file, const uint8_t* buffer, uint32_t length) {
    return ExcelFilter().GetDocumentPartNames(data, file, buffer, length);
}

// On success `cells` receives a list ended by 0, which the host frees. That end mark works because
// cells count from 1.
uint16_t GetFormulaInputCells(uint32_t cell, const char16_t* formula, uint32_t columns,
                              uint32_t rows, uint32_t** cells) {
    return ToHost(GetFormulaInputCellsImpl(cell, formula, columns, rows, cells));
}

// `formula` may be null: then no formula is evaluated, and the first of `values` is formatted with
// `numberFormat`.
uint16_t GetFormulaResult(uint32_t cell, const char16_t* formula, const char16_t* numberFormat,
                          uint32_t columns, uint32_t rows, const char16_t* values,
                          uint32_t valuesLength, BSTR* result) {
    return ToHost(GetFormulaResultImpl(cell, formula, numberFormat, columns, rows, values,
                                       valuesLength, result));
}

// `direction` is one of the two constants of the public header; other values are answered with
// NotSupported.
uint16_t ConvertFormula(const char16_t* formula, uint32_t cell, uint32_t columns,
                        uint16_t direction, BSTR* result) {
    return ToHost(ConvertFormulaImpl(formula, cell, columns, direction, result));
}

// `firstCell` and `lastCell` are cell numbers counted from 1 like `cell`, and are turned into
// positions with the same `columns`.
uint16_t UpdateCellReferences(const char16_t* formula, uint32_t cell, uint32_t columns,
                              uint32_t firstCell, uint32_t lastCell, uint32_t insert,
                              BSTR* result) {
    return ToHost(
        UpdateCellReferencesImpl(formula, cell, columns, firstCell, lastCell, insert, result));
}

// `errorPosition` is required, not optional: a null one is refused before the formula is read.
uint16_t ValidateFormula(const char16_t* formula, uint32_t* errorPosition, uint32_t r1c1) {
    return ToHost(ValidateFormulaImpl(formula, errorPosition, r1c1));
}

// Has no code to return, so a null pointer is the sign that memory ran out.
char16_t* GetSupportedFormulaFunctions() { return GetSupportedFormulaFunctionsImpl(); }

char16_t* GetSupportedNumberFormats() { return GetSupportedNumberFormatsImpl(); }

// Both pointers go on unchecked; this wrapper does no more than cast the code.
uint16_t ValidateNumberFormat(const char16_t* format, uint32_t* errorPosition) {
    return ToHost(ValidateNumberFormatImpl(format, errorPosition));
}
