#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "formulas/parser/source_text.h"
#include "text/strings.h"

namespace TextFilters::ExcelFormulas {

// "/" is not among these: behind a workbook, it may stand in the name of a sheet.
constexpr bool IsOperatorCharacter(char16_t c) { return IsOneOf(c, u" %&*+,-:<=>^"); }

constexpr bool MayFollowOperand(char16_t c) { return c == u'/' || IsOperatorCharacter(c); }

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
