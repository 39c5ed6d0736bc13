#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formulas/parser/source_text.h"
#include "formulas/tree/cell_address.h"
#include "formulas/tree/parse_tree.h"
#include "text/chunked_text.h"

namespace TextFilters::ExcelFormulas {

// The text of a formula that stands in the cell `own`, written so that it reads back as the same
// formula. Throws FormulaError for operands side by side, for a reference that names no cell, and
// for a name that this notation reads as a reference.
std::u16string ToString(const Formula& root, const CellPosition& own, ReferenceNotation notation);

// The same text in pieces, for a caller that releases the tree before it joins them.
ChunkedText PrintFormula(const Formula& root, const CellPosition& own, ReferenceNotation notation);

// Long strings, numbers and names of calls of a formula given in pieces, which the parse tree holds
// without their text: where each stands in the source, by the position of its node, so that it is
// written from there a piece at a time.
class LongStrings {
public:
    explicit LongStrings(const SourceText& source) : source_(source) {}

    // The string whose node stands at `position` holds the text from `first` to `end`, quoted as
    // it is written; or the call's name is that text.
    void Add(std::size_t position, std::size_t first, std::size_t end) {
        spans_.push_back({position, first, end, {}});
    }
    // The number whose node stands at `position` is written from `first` to `end`, with a 0 in
    // front of a leading point; `shape` reads as it does.
    void AddNumber(std::size_t position, std::size_t first, std::size_t end, std::u16string shape) {
        spans_.push_back({position, first, end, std::move(shape)});
    }
    // Appends the quoted text of the string, or the text of the number or name, whose node stands
    // at `position`, if it is one of them, and packs it as it goes. With `shape`, a number's shape.
    bool Write(std::size_t position, ChunkedText& out, bool shape = false) const;
    // Appends the text from `first` to `end` as it stands, and packs it as it goes.
    void WriteText(std::size_t first, std::size_t end, ChunkedText& out) const;

private:
    struct Span {
        std::size_t position;
        std::size_t first;
        std::size_t end;
        std::u16string shape;  // of a number
    };

    const SourceText& source_;
    std::vector<Span> spans_;  // in the order of the text
    // Behind the one written last: they are written in the order of the text, mostly.
    mutable std::size_t next_ = 0;
};

// The text that PrintFormula gives, taking the tree apart as it is written, so that a long
// formula's nodes and its text do not stand in memory whole at once, and writing each long string
// from `strings`. The root is
// left without operands, whether or not it throws.
ChunkedText PrintAndRelease(Formula& root, const CellPosition& own, ReferenceNotation notation,
                            const LongStrings* strings = nullptr);

// Write a formula while the parser still reads it, as PrintAndRelease writes it once it is read,
// so that a long formula's tree never stands whole, each long string from its source. Each throws
// FormulaError where PrintAndRelease throws it, for a part as soon as the part is written.

// Writes the entries of a group in front of `end`, where an operator stands or the group ends, or
// the elements of an array in front of `end`, into the written entries at its front, which it makes
// where there are none, and releases them into the tree's `arena`. Answers those written entries.
WrittenEntries& WriteFront(Formula& group, std::size_t end, NodeArena& arena,
                           const CellPosition& own, ReferenceNotation notation,
                           const LongStrings* strings = nullptr);

// Writes the arguments that a call holds into its written arguments, and takes them out of it.
void WriteArguments(Function& call, NodeArena& arena, const CellPosition& own,
                    ReferenceNotation notation, const LongStrings* strings = nullptr);

}  // namespace TextFilters::ExcelFormulas
