#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "formulas/parser/tokens.h"

namespace TextFilters::ExcelFormulas {

// An array constant such as {1,-2;"a",TRUE}: literals only, in rows of one length. Every "," and
// ";" separates, even inside a string.
class ArrayTokenizer {
public:
    // `earlierIndex` is a position that the parser has noted before; most errors report that one.
    ArrayTokenizer(const SourceText& text, std::optional<std::size_t> earlierIndex)
        : text_(text), earlierIndex_(earlierIndex) {}

    // Hands each element, and whether it ends its row.
    using ElementTaker = std::function<void(Tokens::Expression& element, bool endsRow)>;

    // The array between the braces at these indexes, whose elements it hands to `take` in the
    // order of the text, so that none need be kept. Throws SyntaxError.
    Tokens::Expression Run(std::size_t open, std::size_t close, const ElementTaker& take) const;

private:
    std::optional<Tokens::Expression> MakeArrayElementToken(std::size_t first,
                                                            std::size_t end) const;
    std::optional<Tokens::Expression> MakeStringElement(std::size_t first, std::size_t end) const;

    template <class LiteralTokenizer>
    Tokens::Expression MakeLiteralElement(std::size_t first, std::size_t end) const;

    const SourceText& text_;
    std::optional<std::size_t> earlierIndex_;
};

}  // namespace TextFilters::ExcelFormulas
