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

// What the printing of a group has written so far, so that a group can be written as it grows.
struct GroupPrinting {
    std::size_t entries = 0;  // its operands and operators written
    // The entry of the operand in front of the group's first comma, once that is known.
    std::size_t beforeComma = SIZE_MAX;
    bool placed = false;  // whether the text written holds what the parser's first pass places
    std::size_t leftStart = 0;  // of the last operand's text
    bool leftIsScanned = false;
    bool leftIsReference = false;
    // The last operand's text with a short book for each long one, where a range may read it.
    std::u16string leftStandIn;
};

// The text of a formula that stands in the cell `own`, written so that it reads back as the same
// formula. Throws FormulaError for operands side by side, for a reference that names no cell, and
// for a name that this notation reads as a reference.
std::u16string ToString(const Formula& root, const CellPosition& own, ReferenceNotation notation);

// The same text in pieces, for a caller that releases the tree before it joins them.
ChunkedText PrintFormula(const Formula& root, const CellPosition& own, ReferenceNotation notation);

// The same, taking the tree apart as it is written, so that a long formula's nodes and its text
// do not stand in memory whole at once. The root is left without operands, whether or not it
// throws.
ChunkedText PrintAndRelease(Formula& root, const CellPosition& own, ReferenceNotation notation);

// Writes a formula while the parser still reads it, as PrintAndRelease writes it once it is read:
// the operands of the top level and the arguments of calls are written, and their nodes released,
// as soon as they are complete, so that a long formula's tree never stands whole. Throws
// FormulaError where PrintAndRelease throws it, for a part as soon as the part is written.
// Long strings of a formula given in pieces, which the parse tree holds without their text: where
// each stands in the source, by the position of its node, so that it is written from there a piece
// at a time.
class LongStrings {
public:
    explicit LongStrings(const SourceText& source) : source_(source) {}

    // The string whose node stands at `position` holds the text from `first` to `end`, quoted as
    // it is written.
    void Add(std::size_t position, std::size_t first, std::size_t end) {
        spans_.push_back({position, first, end});
    }
    // Appends the quoted text of the string whose node stands at `position`, if it is one of
    // them, and packs it as it goes.
    bool Write(std::size_t position, ChunkedText& out) const;

private:
    struct Span {
        std::size_t position;
        std::size_t first;
        std::size_t end;
    };

    const SourceText& source_;
    std::vector<Span> spans_;  // in the order of the text
};

class FormulaWriter {
public:
    FormulaWriter(const CellPosition& own, ReferenceNotation notation,
                  const LongStrings* strings = nullptr)
        : own_(own), notation_(notation), strings_(strings) {}

    // Writes the entries of the top level in front of `end`, where an operator stands, and takes
    // them out of the root.
    void WriteTopLevel(Formula& root, std::size_t end);

    // Writes the arguments that a call holds, and takes them out of it.
    void WriteArguments(Formula& root, Function& call);

    // Writes the rest of the top level, and leaves the root without operands.
    ChunkedText Finish(Formula& root) &&;

private:
    ChunkedText text_;
    GroupPrinting printing_;
    CellPosition own_;
    ReferenceNotation notation_;
    const LongStrings* strings_;
};

}  // namespace TextFilters::ExcelFormulas
