/*
 * Imports the first sheet of the workbook named on the command line, prints the size of the
 * resulting block, then evaluates and prints one table formula.
 */
#include <stdio.h>

#include <sheetfilter/sheetfilter.h>

int main(int argc, char** argv) {
    static uint8_t workbook[1 << 24];
    FILE* file = argc == 2 ? fopen(argv[1], "rb") : NULL;
    if (file == NULL) return 2;
    FilterSettings settings = {0};
    settings.InputLength = (uint32_t)fread(workbook, 1, sizeof workbook, file);
    fclose(file);

    HGLOBAL document = NULL;
    if (QZ_Import(NULL, NULL, workbook, &document, &settings) != SHEETFILTER_OK) return 1;
    printf("a document block of %zu bytes\n", (size_t)GlobalSize(document));
    GlobalFree(document);

    /* Cell 3 of a table with one column adds up the two cells above it. */
    static const char16_t cells[] =
        u"1,200.50\0"
        u"34";
    BSTR sum = NULL;
    /* The length counts code units with both NULs: 9 for the first text and 3 for the second make
       12. */
    if (GetFormulaResult(3, u"SUM(ABOVE)", u"#,##0.00", 1, 3, cells, sizeof cells / 2, &sum)) {
        return 1;
    }
    for (unsigned i = 0; i < SysStringLen(sum); ++i) putchar(sum[i]); /* 1,234.50 */
    putchar('\n');
    SysFreeString(sum);
    return 0;
}
