#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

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
    Tokenizer(std::u16string_view text, std::size_t start, std::size_t end)
        : text_(text.substr(0, end)), start_(start), position_(start) {}

    std::size_t position() const { return position_; }

protected:
    bool AtEnd() const { return position_ >= text_.size(); }
    std::u16string_view Rest() const { return text_.substr(std::min(position_, text_.size())); }
    std::u16string_view TextFrom(std::size_t first) const {
        return text_.substr(first, position_ - first);
    }
    std::size_t start() const { return start_; }

    // 0 beyond the end.
    char16_t PeekChar(std::size_t ahead = 0) const {
        return position_ + ahead < text_.size() ? text_[position_ + ahead] : u'\0';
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
        Inner inner(text_, position_, text_.size());
        auto result = inner.Run();
        position_ = inner.position();
        return result;
    }

    // An operand ends only at an operator, a space or the end of the stretch.
    bool EndsAtOperator() const { return AtEnd() || MayFollowOperand(PeekChar()); }

private:
    std::u16string_view text_;
    std::size_t start_;
    std::size_t position_;
};

}  // namespace TextFilters::ExcelFormulas
