#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "formulas/parser/tokens.h"

namespace TextFilters::ExcelFormulas {

// Finds the references, literals and names in the plain text of a formula.
class OperandScanner {
public:
    OperandScanner(const SourceText& text, ReferenceNotation notation)
        : text_(text), notation_(notation) {}

    // Adds tokens to those of a scope until they cover it from `first` up to `end`. Throws
    // SyntaxError with `message` at the first character that no operand covers.
    void ScanExpressionTokens(Tokens::TokenList& tokens, std::size_t first, std::size_t end,
                              const char* message) const;

    // The same, but hands each token, placed or new, to `take` in the order of the text, so that
    // none need be kept.
    void ScanExpressionTokens(Tokens::TokenList placed, std::size_t first, std::size_t end,
                              const char* message,
                              const std::function<void(Tokens::Expression&)>& take) const;

private:
    using MaybeToken = std::optional<Tokens::Expression>;

    // The operand whose operators begin at `first`. The others are given its own first character.
    MaybeToken ScanTokenAt(std::size_t first, std::size_t end) const;
    MaybeToken MakeOperandToken(std::size_t start, std::size_t end) const;
    MaybeToken MakeQualifiedReferenceToken(std::size_t start, std::size_t end) const;
    MaybeToken MakeSheetSpanToken(std::size_t start, std::size_t end) const;
    MaybeToken MakeNameOrDirectionToken(std::size_t start, std::size_t end) const;

    template <class OperandTokenizer, class... Arguments>
    MaybeToken MakeToken(std::size_t start, std::size_t end, Arguments... arguments) const;

    std::optional<std::size_t> FindQualifierEnd(std::size_t start, std::size_t end) const;

    const SourceText& text_;
    ReferenceNotation notation_;
    // Of the last qualified reference, whose names the next one shares where it has the same.
    mutable OptionalQualifier lastQualifier_;
};

}  // namespace TextFilters::ExcelFormulas
