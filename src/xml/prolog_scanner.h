// Finds a document type declaration in the bytes of a document as they pass on to a reader.
#pragma once

#include <cstddef>
#include <span>

namespace TextFilters::Import::Parsers {

// Whether only white space, comments and processing instructions precede the root element. This
// finds a document type declaration before a reader can act on it, for a reader that neither
// refuses nor reports one. The document may be in UTF-8 or UTF-16, the two encodings of a package
// (ECMA-376-2), told apart as an XML reader tells them (XML 1.0, appendix F).
//
// The verdict is Plain for every document whose root element a conforming reader reaches without a
// document type declaration, and Refused for every document with one; a document that is not
// well-formed may get either.
class PrologScanner {
public:
    enum class Verdict { Pending, Plain, Refused };

    Verdict verdict() const { return verdict_; }

    // The next bytes of the document.
    Verdict Scan(std::span<const std::byte> bytes);

    // The end of the document, which must come after the root element's start.
    Verdict End();

private:
    enum class State {
        Between,
        Open,
        Bang,
        BangDash,
        Instruction,
        InstructionEnd,
        Comment,
        Dash,
        Dashes
    };

    void Take(unsigned byte);
    void TakeHead(unsigned byte);
    void TakeUnit(unsigned unit);

    Verdict verdict_ = Verdict::Pending;
    State state_ = State::Between;
    unsigned head_[3] = {};
    std::size_t headSize_ = 0;
    std::size_t width_ = 0;  // 0 until the encoding is known
    bool bigEndian_ = false;
    bool hasHalf_ = false;
    unsigned half_ = 0;
    bool hasLead_ = false;  // the first half of a UTF-16 surrogate pair
};

}  // namespace TextFilters::Import::Parsers
