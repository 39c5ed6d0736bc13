// What the import asks of a cell's formula between parsing and printing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formulas/parser/source_text.h"
#include "formulas/tree/cell_address.h"
#include "formulas/tree/parse_tree.h"
#include "text/chunked_text.h"

namespace TextFilters::ExcelFormulas {

// The book that a number names: its name, plain or long, or neither where there is none. Both
// outlive the trees that name them.
struct FoundBook {
    FoundBook() = default;
    FoundBook(const std::u16string* name) : plain(name) {}   // NOLINT(google-explicit-constructor)
    FoundBook(const LongBookName* name) : longName(name) {}  // NOLINT(google-explicit-constructor)

    const std::u16string* plain = nullptr;
    const LongBookName* longName = nullptr;
};

using BookOfNumber = std::function<FoundBook(std::int64_t)>;

// A stored formula names another workbook by the number of its book, as in [1]Sheet1!A1; this puts
// the book's target, which `bookOf` finds by that number, in its place: a plain one is copied into
// the reference, and a long one is only pointed at until it is printed. Throws FormulaError for a
// formula with a defined name.
void ResolveExternalBookIndexes(Formula& formula, const BookOfNumber& bookOf);

// A guess from the operators and calls outside any arguments. Logical and error values are text.
std::optional<FormulaResultKind> GetFormulaResultKind(const Formula& group);

// The R1C1 text of a cell's formula, as parsing it in A1 without defined names, resolving its
// books, guessing its result's kind into `kind` (where not null) and printing it give one after
// another, but written while the text is still read, so that the tree of a long formula never
// stands whole. Throws SyntaxError and FormulaError as those do.
// A formula is written in batches of `batch` entries of a group, elements of an array or
// arguments of a call, and one of fewer characters than that whole once it is read.
constexpr std::size_t kFormulaBatch = 4096;

ChunkedText ConvertForImport(const SourceText& text, const CellPosition& own,
                             const BookOfNumber& bookOf, std::optional<FormulaResultKind>* kind,
                             std::size_t batch = kFormulaBatch);

}  // namespace TextFilters::ExcelFormulas
