/*
 * sheetfilter: the spreadsheet import filter, with the services for table formulas and number
 * formats. This is the only header that a host needs; it compiles as C11 and as C++.
 *
 * Every call runs on the caller's thread, and calls must not overlap. No exception leaves a call.
 * Texts are NUL-terminated UTF-16.
 *
 * Who frees what:
 *   - A returned HGLOBAL or list belongs to the host, which frees it with GlobalFree.
 *   - A returned BSTR belongs to the host, which frees it with SysFreeString.
 *   - A global block given as the *source* of a workbook becomes the library's and is freed before
 *     the call returns, on failure too. It stays the host's only when its size reads as 0, or when
 *     the call is refused for a null `result`.
 *   - Everything else that the host passes stays the host's.
 */
#ifndef SHEETFILTER_SHEETFILTER_H
#define SHEETFILTER_SHEETFILTER_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef _WIN32
#include <windows.h>

#include <oleauto.h>
#define SHEETFILTER_API
#else
#define SHEETFILTER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- What stands in for Windows elsewhere -------------------------------------------------- */

#ifndef _WIN32

/* An open file is its descriptor cast to a handle: (HANDLE)(intptr_t)fd. */
typedef void* HANDLE;
typedef void* HGLOBAL;
typedef char16_t* BSTR;

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

/* These live in libsheetfilter_system, which both the filter and its host link. */
SHEETFILTER_API HGLOBAL GlobalAlloc(unsigned int flags, size_t size);
SHEETFILTER_API void* GlobalLock(HGLOBAL block);
SHEETFILTER_API int GlobalUnlock(HGLOBAL block);
SHEETFILTER_API size_t GlobalSize(HGLOBAL block);
SHEETFILTER_API HGLOBAL GlobalFree(HGLOBAL block);
SHEETFILTER_API BSTR SysAllocStringLen(const char16_t* text, unsigned int length);
SHEETFILTER_API unsigned int SysStringLen(BSTR text);
SHEETFILTER_API void SysFreeString(BSTR text);

/* The reference device context: the host's way to measure text. */
typedef struct SheetFilterDeviceContext {
    /* The width in twips of `length` code units, set in the regular style of the font `face` at
     * `height` twips; 0 when it cannot be measured. */
    int32_t (*measureText)(void* user, const char16_t* face, int32_t height, const char16_t* text,
                           uint32_t length);
    void* user;
} SheetFilterDeviceContext;

typedef SheetFilterDeviceContext* HDC;

#endif

/* ---- Result codes -------------------------------------------------------------------------- */

/* Of QZ_Import, QZ_Export and ValidateNumberFormat. */
enum {
    SHEETFILTER_OK = 0,
    SHEETFILTER_INVALID_DOCUMENT = 1, /* no ZIP package, no workbook, no sheet, unusable file */
    SHEETFILTER_OUT_OF_MEMORY = 3,    /* also a document block of 4 GiB or more */
    SHEETFILTER_READ_ERROR = 4,       /* an unreadable source or package member */
    SHEETFILTER_WRITE_ERROR = 5,
    SHEETFILTER_GENERAL_FAILURE = 9, /* a bad argument, malformed content, anything unexpected */
    SHEETFILTER_NOT_SUPPORTED = 10,
    SHEETFILTER_INVALID_NUMBER_FORMAT = 11
};

/* Of the formula exports. */
enum {
    SHEETFILTER_FORMULA_OK = 0,
    SHEETFILTER_FORMULA_NOT_SUPPORTED = 8, /* a defined name, another sheet, an unknown function */
    SHEETFILTER_FORMULA_INVALID_ARGUMENT = 9,
    SHEETFILTER_FORMULA_INVALID_FORMULA = 11,
    SHEETFILTER_FORMULA_INVALID_REFERENCE = 18,
    SHEETFILTER_FORMULA_CALCULATION_ERROR = 19,
    SHEETFILTER_FORMULA_WRONG_ARGUMENT_COUNT = 20,
    SHEETFILTER_FORMULA_ROW_COUNT_REQUIRED = 21 /* BELOW, with a row count of 0 */
};

/* The directions of ConvertFormula. */
enum { SHEETFILTER_R1C1_TO_A1 = 1, SHEETFILTER_A1_TO_R1C1 = 2 };

/* ---- Records ------------------------------------------------------------------------------- */

#pragma pack(push, 1)
/* The host's parameter block, 514 bytes. The reserved bytes are the host's and never change. */
typedef struct FilterSettings {
    uint8_t reserved0[20];
    uint32_t PageWidth;  /* out: of the imported sheet, in twips */
    uint32_t PageHeight; /* out */
    uint8_t reserved1[206];
    uint32_t InputLength; /* in: the length of a buffer; unless 0, it also limits a global block */
    HDC ReferenceDc;      /* in: measures column widths and indents, in twips; may be null */
    uint8_t reserved2[128];
    const char16_t* SheetName; /* in: null or empty for the first sheet */
    uint8_t reserved3[132];
} FilterSettings;
#pragma pack(pop)

/* The filter's capabilities, 56 bytes of fixed values. */
typedef struct FilterInfo {
    uint32_t cbSize; /* in: the size of the caller's record; out: the bytes written */
    uint32_t pair[2];
    uint32_t one;
    uint16_t values[5];
    uint8_t reserved[30];
} FilterInfo;

/* ---- The filter ---------------------------------------------------------------------------- */

/* Turns one worksheet into a document block, in movable global memory. The workbook comes from the
 * first source that is given: `data`, `file` (read from its position to its end), or `buffer`.
 * `*result` and `*settings` change only on success. `settings` may be null unless the source is a
 * buffer. */
SHEETFILTER_API uint16_t QZ_Import(HGLOBAL data, HANDLE file, const uint8_t* buffer,
                                   HGLOBAL* result, FilterSettings* settings);

/* Checks its arguments and answers SHEETFILTER_NOT_SUPPORTED. `document` stays the host's. */
SHEETFILTER_API uint16_t QZ_Export(HGLOBAL document, HANDLE file, HGLOBAL* result,
                                   FilterSettings* settings, uint32_t* resultSize);

SHEETFILTER_API void GetFilterInfo(FilterInfo* info);

/* The names of a workbook's sheets, as a list of texts ended by an empty one; null on failure. The
 * sources are those of QZ_Import, but a file's position is put back. */
SHEETFILTER_API HGLOBAL GetDocumentPartNames(HGLOBAL data, HANDLE file, const uint8_t* buffer,
                                             uint32_t length);

/* ---- Table formulas ------------------------------------------------------------------------ */

/* Formulas have no leading "=" and use R1C1 references unless a function says otherwise. Cells are
 * numbered from 1, row by row, in a table of `columns` columns; `cell` is the formula's own. A cell
 * number of 0 is an invalid argument. `rows` matters only to the range BELOW, which names no cell
 * from the last row on. */

/* The cells that a formula reads, in the order of its text, ended by 0. */
SHEETFILTER_API uint16_t GetFormulaInputCells(uint32_t cell, const char16_t* formula,
                                              uint32_t columns, uint32_t rows, uint32_t** cells);

/* Evaluates a formula and shows its value through `numberFormat`, which may be null. `values`
 * holds the texts of the formula's input cells, each with its NUL, `valuesLength` code units in
 * all. With a null formula, the first of the values is formatted. */
SHEETFILTER_API uint16_t GetFormulaResult(uint32_t cell, const char16_t* formula,
                                          const char16_t* numberFormat, uint32_t columns,
                                          uint32_t rows, const char16_t* values,
                                          uint32_t valuesLength, BSTR* result);

/* Rewrites a formula in the other notation. An empty formula gives a null result. */
SHEETFILTER_API uint16_t ConvertFormula(const char16_t* formula, uint32_t cell, uint32_t columns,
                                        uint16_t direction, BSTR* result);

/* Rewrites a formula for the insertion (`insert` not 0) or deletion of the whole rows or columns
 * from `firstCell` to `lastCell`. Cell numbers are those after an insertion and before a deletion.
 * When a reference was deleted, the answer is SHEETFILTER_FORMULA_INVALID_REFERENCE *with* a
 * result, which holds "#REF!". */
SHEETFILTER_API uint16_t UpdateCellReferences(const char16_t* formula, uint32_t cell,
                                              uint32_t columns, uint32_t firstCell,
                                              uint32_t lastCell, uint32_t insert, BSTR* result);

/* Checks syntax and argument counts, in R1C1 notation when `r1c1` is 1 and in A1 otherwise. */
SHEETFILTER_API uint16_t ValidateFormula(const char16_t* formula, uint32_t* errorPosition,
                                         uint32_t r1c1);

/* The functions that can be evaluated, as a list of texts ended by an empty one; or null. */
SHEETFILTER_API char16_t* GetSupportedFormulaFunctions(void);

/* ---- Number formats ------------------------------------------------------------------------ */

/* The formats to offer to users, as a list of texts ended by an empty one; or null. */
SHEETFILTER_API char16_t* GetSupportedNumberFormats(void);

SHEETFILTER_API uint16_t ValidateNumberFormat(const char16_t* format, uint32_t* errorPosition);

#ifdef __cplusplus
}
#endif

#endif
