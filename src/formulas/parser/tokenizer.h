#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formulas/parser/source_text.h"
#include "text/strings.h"

namespace TextFilters::ExcelFormulas {

// "/" is not among these: behind a workbook, it may stand in the name of a sheet.
constexpr bool IsOperatorCharacter(char16_t c) { return IsOneOf(c, u" %&*+,-:<=>^"); }

constexpr bool MayFollowOperand(char16_t c) { return c == u'/' || IsOperatorCharacter(c); }

// Of the code units of a token other than a string, in a text given in pieces: a longer one is
// read without a view of its whole text, and a number of that length is written from the text.
constexpr std::size_t kLongToken = std::size_t{1} << 12;

// In the text that tokenizers see, these begin a string or an array that is never closed.
constexpr bool OpensLiteral(char16_t c) { return c == u'"' || c == u'{'; }

// The base of the recognisers of operands. Each is made over a stretch of the formula's text and
// used once: Run answers what it read, with position() just behind it, or nothing, with position()
// where the text went wrong.
class Tokenizer {
public:
    Tokenizer(const SourceText& text, std::size_t start, std::size_t end)
        : text_(text),
          whole_(text.WholeData()),
          end_(std::min(end, text.size())),
          start_(start),
          position_(start) {}

    std::size_t position() const { return position_; }

protected:
    bool AtEnd() const { return position_ >= end_; }
    // What is left of the stretch.
    std::size_t Left() const { return end_ - std::min(position_, end_); }
    bool RestStartsWith(std::u16string_view word) const {
        return word.size() <= Left() && text_.HasAt(position_, word);
    }
    std::u16string_view TextFrom(std::size_t first) const {
        return text_.substr(first, position_ - first);
    }
    std::size_t start() const { return start_; }

    // 0 beyond the end.
    char16_t PeekChar(std::size_t ahead = 0) const {
        const std::size_t at = position_ + ahead;
        if (at >= end_) return u'\0';
        return whole_ != nullptr ? whole_[at] : text_[at];
    }

    void Advance(std::size_t count = 1) { position_ += count; }
    void Retreat() { --position_; }

    bool Skip(char16_t c) {
        if (PeekChar() != c) return false;
        Advance();
        return true;
    }

    // Whether the token from `first` up to here is long, in a text given in pieces.
    bool IsLongFrom(std::size_t first) const {
        return whole_ == nullptr && position_ - first > kLongToken;
    }

    // Answers how many it skipped.
    template <class Predicate>
    std::size_t SkipWhile(Predicate belongs) {
        const std::size_t first = position_;
        while (belongs(PeekChar())) Advance();
        return position_ - first;
    }

    // Decimal digits, and their value, which stops growing once it passes 32 bits, as the
    // readers of integers give up there.
    std::size_t SkipDigits(std::int64_t& value) {
        const std::size_t first = position_;
        value = 0;
        for (char16_t c; IsDigit(c = PeekChar()); Advance()) {
            if (value <= std::int64_t{UINT32_MAX}) value = value * 10 + (c - u'0');
        }
        return position_ - first;
    }

    template <class Predicate>
    std::u16string_view ReadWhile(Predicate belongs) {
        const std::size_t first = position_;
        while (belongs(PeekChar())) Advance();
        return TextFrom(first);
    }

    // Lets another tokenizer read on from here.
    template <class Inner>
    auto RunInside() {
        Inner inner(text_, position_, end_);
        auto result = inner.Run();
        position_ = inner.position();
        return result;
    }

    // An operand ends only at an operator, a space or the end of the stretch.
    bool EndsAtOperator() const { return AtEnd() || MayFollowOperand(PeekChar()); }

private:
    const SourceText& text_;
    const char16_t* whole_;  // where the text is whole, which most are
    std::size_t end_;
    std::size_t start_;
    std::size_t position_;
};

}  // namespace TextFilters::ExcelFormulas
