/*
 * Reads an array constant in one pass: Run cuts the text at each separator, MakeArrayElementToken
 * picks a tokenizer by the element's first character, and each finished element goes straight to
 * the taker. A malformed element throws at once, when the taker may already hold earlier ones;
 * rows of unequal length throw only after the last element.
 */
#include "formulas/parser/array_tokenizer.h"

#include "formulas/parser/constant_tokenizers.h"

namespace TextFilters::ExcelFormulas {
namespace {

[[noreturn]] void Refuse(std::size_t position) {
    throw SyntaxError("Array is not valid", position);
}

}  // namespace

Tokens::Expression ArrayTokenizer::Run(std::size_t open, std::size_t close,
                                       const ElementTaker& take) const {
    // Rows of one length; the first that differs is refused at its last element, once every
    // element has been read.
    std::size_t columns = 0;
    std::size_t inRow = 0;
    std::optional<std::size_t> unequalRow;
    // text_[close] must be the closing brace: it ends the last element and, with it, the loop. An
    // empty array is refused for its missing element.
    for (std::size_t first = open + 1; first <= close;) {
        const std::size_t end = text_.find_first_of(u",;}", first);
        auto element = MakeArrayElementToken(first, end);
        if (!element) Refuse(earlierIndex_.value_or(open > 0 ? open - 1 : 0));
        ++inRow;
        const bool endsRow = text_[end] != u',';
        if (endsRow) {
            if (columns == 0) {
                columns = inRow;
            } else if (inRow != columns && !unequalRow) {
                // In {1,2;3} with the open brace at 0, columns is 2, the second row holds 1, and
                // the 3 at index 5 is reported.
                unequalRow = element->endIndex - 1;
            }
            inRow = 0;
        }
        take(*element, endsRow);
        first = end + 1;
    }
    if (unequalRow) Refuse(*unequalRow);
    return {Tokens::ArrayConstant{}, text_, open, close + 1};
}

std::optional<Tokens::Expression> ArrayTokenizer::MakeArrayElementToken(std::size_t first,
                                                                        std::size_t end) const {
    // Only a number may have signs; its token picks them up.
    const std::size_t start = text_.find_first_not_of(u'-', first);
    const char16_t c = text_[start];
    if (IsDigit(c) || c == u'.') return MakeLiteralElement<NumericalConstantTokenizer>(start, end);
    // Signs in front of anything but a number, as in -TRUE, make no element.
    if (start != first) return std::nullopt;
    if (IsOneOf(c, u"FT")) return MakeLiteralElement<LogicalConstantTokenizer>(start, end);
    if (c == u'#') return MakeLiteralElement<ErrorConstantTokenizer>(start, end);
    if (c == u'"') return MakeStringElement(start, end);
    return std::nullopt;
}

std::optional<Tokens::Expression> ArrayTokenizer::MakeStringElement(std::size_t first,
                                                                    std::size_t end) const {
    // The length check keeps a lone quote from serving as both ends.
    if (end - first < 2 || text_[end - 1] != u'"') return std::nullopt;
    const std::u16string_view quoted = text_.substr(first + 1, end - first - 2);
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        // Inside the string quotes must come in pairs: a""b passes, a"b does not.
        if (quoted[i] == u'"' && (++i == quoted.size() || quoted[i] != u'"')) return std::nullopt;
    }
    return Tokens::Expression(Tokens::MakeStringConstant(quoted), text_, first, end);
}

template <class LiteralTokenizer>
Tokens::Expression ArrayTokenizer::MakeLiteralElement(std::size_t first, std::size_t end) const {
    LiteralTokenizer tokenizer(text_, first, end);
    std::optional<Tokens::Constant> literal = tokenizer.Run();
    if (!literal) {
        if constexpr (requires { tokenizer.IsMisspelt(); }) {
            // A misspelt literal is reported at its own start, whatever position the parser noted
            // earlier.
            if (tokenizer.IsMisspelt()) Refuse(first);
        }
        Refuse(earlierIndex_.value_or(tokenizer.position()));
    }
    const std::size_t rest = text_.find_first_not_of(u' ', tokenizer.position());
    // Only spaces may stand between the literal and its separator.
    if (rest != end) Refuse(earlierIndex_.value_or(rest));
    return {std::move(*literal), text_, first, tokenizer.position()};
}

}  // namespace TextFilters::ExcelFormulas
