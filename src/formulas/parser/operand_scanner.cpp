/*
 * Covers the plain text of a formula with operand tokens, each taking in the operators in front of
 * it. The scan walks the tokens already placed and fills each gap between them from left to right,
 * one operand at a time. For each operand the first character and a fixed order of attempts choose
 * the tokenizer, and the first reading that succeeds is kept. Where none does, the scan ends in a
 * SyntaxError. The last qualifier read is remembered from one scan to the next, so even these
 * const methods change state.
 */
#include "formulas/parser/operand_scanner.h"

#include <utility>

#include "formulas/parser/constant_tokenizers.h"
#include "formulas/parser/qualifier_tokenizers.h"
#include "formulas/parser/reference_tokenizers.h"

namespace TextFilters::ExcelFormulas {
namespace {

// Whether the name from `first` of `length` code units looks like a cell, read as
// ParseCellReference reads it, without a view of the whole name.
bool LooksLikeCell(const SourceText& text, std::size_t first, std::size_t length) {
    std::int64_t column = 0;
    std::int64_t row = 0;
    std::size_t i = first;
    const std::size_t end = first + length;
    // The limit is tested before each step, so the 64-bit sum cannot overflow however long the
    // name is. AB12 gives column 1 * 26 + 2 = 28 and row 12.
    for (; i < end && IsUpper(text[i]) && column <= INT32_MAX; ++i) {
        column = column * 26 + (text[i] - u'A' + 1);
    }
    for (; i < end && IsDigit(text[i]) && row <= INT32_MAX; ++i) row = row * 10 + (text[i] - u'0');
    // Both parts must be there and use up the name: AB leaves row 0, 12 leaves column 0, and A1B
    // stops before the end.
    return i == end && column >= 1 && column <= INT32_MAX && row >= 1 && row <= INT32_MAX;
}

}  // namespace

void OperandScanner::ScanExpressionTokens(Tokens::TokenList& tokens, std::size_t first,
                                          std::size_t end, const char* message) const {
    // The old tokens move out first, because the list is refilled in text order while they are
    // walked. If the scan throws, the list holds just the tokens handed over so far.
    Tokens::TokenList placed = std::exchange(tokens, {});
    tokens.reserve(placed.size() + 2);
    ScanExpressionTokens(
        std::move(placed), first, end, message,
        [&tokens](Tokens::Expression& token) { tokens.push_back(std::move(token)); });
}

void OperandScanner::ScanExpressionTokens(
    Tokens::TokenList placed, std::size_t first, std::size_t end, const char* message,
    const std::function<void(Tokens::Expression&)>& take) const {
    std::size_t position = first;
    const auto fillGap = [&](std::size_t gapEnd) {
        while (position < gapEnd) {
            // A token's views of the text last until it is taken, and it looks back over the
            // character in front of its operators.
            const SourceText::Holding holding(text_, position > 0 ? position - 1 : 0);
            MaybeToken token = ScanTokenAt(position, gapEnd);
            // The position is the end of the last token, so the error points in front of any
            // operators that precede the unreadable operand.
            if (!token) throw SyntaxError(message, position);
            // The end is read before the token is handed over, since the receiver may move it
            // away.
            position = token->endIndex;
            take(*token);
        }
    };
    // The placed tokens must be in text order and must not overlap. Where two of them touch, the
    // gap is empty and nothing is scanned.
    for (Tokens::Expression& token : placed) {
        fillGap(token.firstIndex);
        position = token.endIndex;
        take(token);
    }
    fillGap(end);
}

auto OperandScanner::ScanTokenAt(std::size_t first, std::size_t end) const -> MaybeToken {
    std::size_t start = first;
    while (start < end && MayFollowOperand(text_[start])) ++start;
    // Operators with no operand behind them make no token, which the caller turns into an error.
    if (start == end) return std::nullopt;
    MaybeToken token = MakeOperandToken(start, end);
    // It does not reach back over a "%" or a second comma.
    if (token && token->firstIndex > first) token.reset();
    return token;
}

auto OperandScanner::MakeOperandToken(std::size_t start, std::size_t end) const -> MaybeToken {
    const char16_t c = text_[start];
    if (c == u'[' || c == u'\'') return MakeQualifiedReferenceToken(start, end);
    // This comes before the names, because A1 would also pass as one: a letter followed by a
    // digit.
    if (auto token = MakeToken<CellReferenceTokenizer>(start, end, notation_)) return token;
    // From here a digit, point or "#" settles the kind, so a rejection is final and no other
    // reading is tried.
    if (IsDigit(c) || c == u'.') return MakeToken<NumericalConstantTokenizer>(start, end);
    if (c == u'#') return MakeToken<ErrorConstantTokenizer>(start, end);
    if (!StartsName(c)) return std::nullopt;
    if (auto token = MakeSheetSpanToken(start, end)) return token;
    // A logical word is made of letters too, so the name tokenizer would take it if it were asked
    // first.
    if (auto token = MakeToken<LogicalConstantTokenizer>(start, end)) return token;
    return MakeNameOrDirectionToken(start, end);
}

template <class OperandTokenizer, class... Arguments>
auto OperandScanner::MakeToken(std::size_t start, std::size_t end, Arguments... arguments) const
    -> MaybeToken {
    // Each attempt has a tokenizer of its own that begins at the operand, so a failed one leaves
    // no position to restore.
    OperandTokenizer tokenizer(text_, start, end);
    auto operand = tokenizer.Run(arguments...);
    if (!operand) return std::nullopt;
    return MaybeToken(std::in_place, std::move(*operand), text_, start, tokenizer.position());
}

auto OperandScanner::MakeQualifiedReferenceToken(std::size_t start, std::size_t end) const
    -> MaybeToken {
    WorkSheetPrefixTokenizer prefix(text_, start, end);
    std::optional<Qualifier> qualifier = prefix.Run();
    if (!qualifier) return std::nullopt;
    // The address is read from where the prefix stopped, and the token made of both begins at the
    // prefix.
    CellReferenceTokenizer address(text_, prefix.position(), end);
    std::optional<Tokens::CellReference> reference = address.Run(notation_);
    if (!reference) return std::nullopt;
    // In Sheet2!A1+Sheet2!B1 the second reference takes the remembered qualifier and drops the
    // equal one it has just read. A prefix without a valid address never gets this far, so it does
    // not replace the remembered one.
    if (static_cast<const Qualifier&>(lastQualifier_) == *qualifier) {
        reference->qualifier = lastQualifier_;
    } else {
        reference->qualifier = std::move(*qualifier);
        lastQualifier_ = reference->qualifier;
    }
    return Tokens::Expression(std::move(*reference), text_, start, address.position());
}

// Sheet1:Sheet3!A1
auto OperandScanner::MakeSheetSpanToken(std::size_t start, std::size_t end) const -> MaybeToken {
    NameTokenizer tokenizer(text_, start, end);
    const std::optional<Tokens::NameToken> sheet = tokenizer.Run();
    const std::size_t colon = tokenizer.position();
    // Jan:Mar!B2 is a span, but Jan:Mar is not, for lack of a "!" further on. A long name comes
    // without its text, so it is checked in place; its characters need no second test, as the
    // tokenizer took only those that a name may have.
    const bool isSpan =
        sheet && colon < end && text_[colon] == u':' &&
        (sheet->longLength == 0 ? MayStartUnquotedSpan(sheet->name)
                                : !LooksLikeCell(text_, sheet->longFirst, sheet->longLength)) &&
        FindQualifierEnd(colon + 1, end);
    return isSpan ? MakeQualifiedReferenceToken(start, end) : std::nullopt;
}

// LEFT, Total, Book!Total or Sheet1!A1
auto OperandScanner::MakeNameOrDirectionToken(std::size_t start, std::size_t end) const
    -> MaybeToken {
    if (auto token = MakeToken<CellRangeDirectionTokenizer>(start, end)) return token;
    const std::optional<std::size_t> qualifierEnd = FindQualifierEnd(start, end);
    if (!qualifierEnd) return MakeToken<NameTokenizer>(start, end);
    // A cell address is tried behind the qualifier first; only if that fails is the rest read as a
    // defined name.
    if (auto token = MakeQualifiedReferenceToken(start, end)) return token;

    NameTokenizer tokenizer(text_, *qualifierEnd + 1, end);
    std::optional<Tokens::NameToken> name = tokenizer.Run();
    if (!name) return std::nullopt;
    // In Book!Total the qualifier ends at index 4, so the workbook is the four characters before
    // it and the name is read from index 5.
    name->workbook = text_.substr(start, *qualifierEnd - start);
    return Tokens::Expression(*name, text_, start, tokenizer.position());
}

// The "!" or "]" behind a word without operators. That includes "/": Total/Sheet1!A1 is a division.
std::optional<std::size_t> OperandScanner::FindQualifierEnd(std::size_t start,
                                                            std::size_t end) const {
    for (std::size_t i = start; i < end; ++i) {
        const char16_t c = text_[i];
        if (IsOneOf(c, u"!]")) return i;
        // Stopping here keeps a "!" that belongs to a later operand from qualifying this word: in
        // Total+Sheet1!A1 the search ends at the "+".
        if (MayFollowOperand(c) || OpensLiteral(c) || IsOneOf(c, u"'?[")) break;
    }
    return std::nullopt;
}

}  // namespace TextFilters::ExcelFormulas
