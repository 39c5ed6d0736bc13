/*
 * Turns cell names into numbers counted from 0, and column numbers back into letters; a range is
 * parsed as one or two cells.
 */
#include "text/a1_reference.h"

#include <iterator>

#include "text/strings.h"

namespace TextFilters {

A1Reference ParseCellReference(std::u16string_view text) {
    std::int64_t column = 0;
    std::int64_t row = 0;
    std::size_t i = 0;
    // Checking the bound before each step keeps the product within 64 bits. "AB" gives 1 * 26 + 2
    // = 28, returned as 27.
    for (; i < text.size() && IsUpper(text[i]) && column <= INT32_MAX; ++i) {
        column = column * 26 + (text[i] - u'A' + 1);
    }
    for (; i < text.size() && IsDigit(text[i]) && row <= INT32_MAX; ++i) {
        row = row * 10 + (text[i] - u'0');
    }
    if (i < text.size() || column > INT32_MAX || row > INT32_MAX) return {};
    // A part left out is still 0 and so becomes -1, as does a row written as 0.
    return {static_cast<std::int32_t>(column - 1), static_cast<std::int32_t>(row - 1)};
}

std::optional<A1Range> ParseCellRange(std::u16string_view text) {
    const auto pieces = StringTokenizer(u":").Tokenize(text);
    if (pieces.empty() || pieces.size() > 2) return std::nullopt;
    const A1Range range{ParseCellReference(pieces.front()), ParseCellReference(pieces.back())};
    if (range.first.column < 0 || range.last.column < 0) return std::nullopt;
    return range;
}

std::u16string ColumnNumberToLetters(std::uint32_t column) {
    char16_t letters[7];  // as many as the largest column has
    char16_t* const end = std::end(letters);
    char16_t* first = end;
    // No letter stands for zero, hence the - 1: 26 writes A, leaves 0, writes A again and ends at
    // -1, which needs a signed type.
    for (std::int64_t rest = column; rest >= 0; rest = rest / 26 - 1) {
        *--first = static_cast<char16_t>(u'A' + rest % 26);
    }
    return {first, end};
}

}  // namespace TextFilters
