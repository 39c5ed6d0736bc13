#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formulas/parser/source_text.h"
#include "formulas/parser/tokenizer.h"
#include "formulas/parser/tokens.h"
#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas {

// This also bounds every recursion over a parse tree.
constexpr std::size_t kMaxParenthesisDepth = 256;

// Of the code units between a string's quotes, as written.
constexpr std::size_t kLongString = std::size_t{1} << 12;

// What a caller does with a tree that holds a defined name.
enum class DefinedNames { Keep, Refuse };

// Told of the parts of a tree as soon as they are complete, by a caller that uses them while the
// text is still read. It may take those parts out, or put a node that stands for the same in the
// place of one.
class ParseListener {
public:
    ParseListener() = default;
    ParseListener(const ParseListener&) = delete;
    ParseListener& operator=(const ParseListener&) = delete;

    // A group, the root or one in parentheses or of an argument, has a new operand, behind the
    // operator in front of it, if any. The operand and all that the group held before it are
    // complete.
    virtual void GroupGrew(Formula& root, Formula& group) = 0;
    // The array has a new element.
    virtual void ElementAdded(Formula& root, Constant& array) = 0;
    // The call has a new argument.
    virtual void ArgumentAdded(Formula& root, Function& call) = 0;
    // Of a text given in pieces: the string whose node stands at `position` is longer than
    // kLongString, and its node holds no text. Its text, quoted as written, stands from `first`
    // to `end`.
    virtual void LongStringRead(std::size_t /*position*/, std::size_t /*first*/,
                                std::size_t /*end*/) {}
    // The same for a number longer than kLongToken, which stands as written from `first` to
    // `end`, but for the 0 in front of a leading point. `shape` is a short number that the scanner
    // reads as it reads this one.
    virtual void LongNumberRead(std::size_t position, std::size_t first, std::size_t end,
                                std::u16string shape) = 0;
    // The same for the name of a call longer than kLongToken, which stands from `first` to `end`.
    virtual void LongCallNameRead(std::size_t position, std::size_t first, std::size_t end) = 0;

protected:
    ~ParseListener() = default;
};

// Fills an empty root from a text without a leading "=". Throws SyntaxError. With
// DefinedNames::Refuse, a defined name throws FormulaError (not supported) as soon as it is read,
// for a caller that would refuse the whole tree for it, so that the rest is not built.
// A listener is told of nothing once the tree builder has refused an operator, as the text
// then throws.
void ParseFormula(std::u16string_view text, ReferenceNotation notation, Formula& root,
                  DefinedNames names = DefinedNames::Keep, ParseListener* listener = nullptr);
// The same for a text that may be given in pieces.
void ParseFormula(const SourceText& text, ReferenceNotation notation, Formula& root,
                  DefinedNames names = DefinedNames::Keep, ParseListener* listener = nullptr);

}  // namespace TextFilters::ExcelFormulas
