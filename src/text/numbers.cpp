/*
 * Turns UTF-16 text into doubles and 32-bit integers, and integers back into digits. For doubles,
 * a cursor first measures how far a number could reach, then that stretch is narrowed to chars and
 * std::from_chars must consume it whole. Integers share one reader that works in 64 bits, and the
 * public functions narrow its result to their type. NumberCondenser is a state machine over the
 * same decimal grammar for text that comes in pieces, and it writes a short text for
 * StringToDouble to read.
 */
#include "text/numbers.h"

#include <charconv>

#include "text/strings.h"

namespace TextFilters {
namespace {

// Past the end Peek gives a zero unit, which is neither digit, sign nor point, so the scanning
// loops stop there without a bounds test of their own. The text is only viewed and must outlive
// the cursor.
class Cursor {
public:
    explicit Cursor(std::u16string_view text) : text_(text) {}

    std::size_t position() const { return position_; }

    char16_t Peek(std::size_t ahead = 0) const {
        return position_ + ahead < text_.size() ? text_[position_ + ahead] : u'\0';
    }

    void Advance(std::size_t count = 1) { position_ += count; }

    bool Skip(char16_t c) {
        if (Peek() != c) return false;
        Advance();
        return true;
    }

    // True for a minus sign.
    bool SkipSign() { return !Skip(u'+') && Skip(u'-'); }

    std::size_t SkipDigits() {
        const std::size_t start = position_;
        while (IsDigit(Peek())) Advance();
        return position_ - start;
    }

    // The fifth unit must not be a digit: 1,234,567 is taken whole, but 1,2345 ends after the 1.
    bool AtGroupOfThree() const {
        return Peek() == u',' && IsDigit(Peek(1)) && IsDigit(Peek(2)) && IsDigit(Peek(3)) &&
               !IsDigit(Peek(4));
    }

private:
    std::u16string_view text_;
    std::size_t position_ = 0;
};

// `text` is ASCII, has no sign in front, and may hold grouping commas.
std::optional<double> ConvertMagnitude(std::u16string_view text) {
    char small[64];
    std::string large;
    if (text.size() > sizeof small) large.resize(text.size());
    char* const begin = large.empty() ? small : large.data();
    char* end = begin;
    for (const char16_t c : text) {
        if (c != u',') *end++ = static_cast<char>(c);
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars takes 1 from "1e" and stops at the e, so comparing with the end is what rejects
    // an unfinished exponent. A value out of range comes back as an error and gives none too.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The signed value, if its magnitude fits 32 bits.
std::optional<std::int64_t> ReadInteger(std::u16string_view text, unsigned base) {
    Cursor cursor(text);
    while (cursor.Peek() == u' ' || (cursor.Peek() >= u'\t' && cursor.Peek() <= u'\r')) {
        cursor.Advance();
    }
    const bool negative = cursor.SkipSign();
    // The prefix counts only with a hex digit behind it. Otherwise the 0 is read as the number and
    // the x ends it, so "0xg" gives 0.
    if (base == 16 && cursor.Peek() == u'0' && ToLower(cursor.Peek(1)) == u'x' &&
        HexDigitValue(cursor.Peek(2)) < base) {
        cursor.Advance(2);
    }
    if (HexDigitValue(cursor.Peek()) >= base) return std::nullopt;
    std::int64_t magnitude = 0;
    for (unsigned digit; (digit = HexDigitValue(cursor.Peek())) < base; cursor.Advance()) {
        magnitude = magnitude * base + digit;
        // Testing after each digit keeps the magnitude within 32 bits before the next
        // multiplication, so the 64-bit product cannot overflow however long the text is.
        if (magnitude > UINT32_MAX) return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

std::optional<std::uint32_t> ReadUnsigned(std::u16string_view text, unsigned base) {
    const auto value = ReadInteger(text, base);
    if (!value) return std::nullopt;
    // The conversion wraps modulo 2^32, so -1 becomes 4294967295.
    return static_cast<std::uint32_t>(*value);
}

}  // namespace

LeadingNumber ReadLeadingNumber(std::u16string_view text, Grouping grouping) {
    Cursor cursor(text);
    const bool negative = cursor.SkipSign();
    const std::size_t start = cursor.position();
    std::size_t digits = cursor.SkipDigits();
    // Groups follow only a first run of one to three digits, so 1234,567 stops at the comma. Their
    // digits need not be counted, since the count serves only to tell whether there were any.
    if (grouping == Grouping::Commas && digits >= 1 && digits <= 3) {
        while (cursor.AtGroupOfThree()) cursor.Advance(4);
    }
    if (cursor.Skip(u'.')) digits += cursor.SkipDigits();
    if (digits == 0) return {std::nullopt, cursor.position()};
    if (cursor.Skip(u'e') || cursor.Skip(u'E')) {
        cursor.SkipSign();
        cursor.SkipDigits();
    }
    // The sign stays outside the stretch converted, because from_chars accepts no plus in front.
    // Negating afterwards keeps the sign of -0.
    std::optional<double> value = ConvertMagnitude(text.substr(start, cursor.position() - start));
    if (value && negative) value = -*value;
    return {value, cursor.position()};
}

std::optional<double> StringToDouble(std::u16string_view text) {
    const LeadingNumber number = ReadLeadingNumber(text);
    return number.length == text.size() ? number.value : std::nullopt;
}

void NumberCondenser::Add(std::u16string_view piece) {
    for (const char16_t c : piece) {
        // The state outlives the call, so a piece may end anywhere, even between the e and its
        // digits. Start and Exponent last for one character: they move on first, then either take
        // a sign or fall through to treat the character as a digit position.
        switch (part_) {
            case Part::Start:
                part_ = Part::Integer;
                if (c == u'+') continue;
                if (c == u'-') {
                    negative_ = true;
                    continue;
                }
                [[fallthrough]];
            case Part::Integer:
            case Part::Fraction:
                if (IsDigit(c)) {
                    AddDigit(c);
                } else if (c == u'.' && part_ == Part::Integer) {
                    part_ = Part::Fraction;
                } else if ((c == u'e' || c == u'E') && anyDigit_) {
                    part_ = Part::Exponent;
                } else {
                    Stop();
                }
                continue;
            case Part::Exponent:
                part_ = Part::ExponentDigits;
                if (c == u'+') continue;
                if (c == u'-') {
                    exponentNegative_ = true;
                    continue;
                }
                [[fallthrough]];
            case Part::ExponentDigits:
                if (!IsDigit(c)) {
                    Stop();
                    return;
                }
                anyExponentDigit_ = true;
                // Growth ends once the exponent reaches kCount, so it stays below 10^16 and cannot
                // overflow, while still being far out of range.
                if (exponent_ < kCount) exponent_ = exponent_ * 10 + (c - u'0');
                continue;
            case Part::Invalid: return;
        }
    }
}

void NumberCondenser::AddDigit(char16_t digit) {
    anyDigit_ = true;
    // Fraction digits count even when they are leading zeros that are not kept: 0.0012 keeps 12
    // with four fraction digits, and so becomes 12e-4.
    if (part_ == Part::Fraction && fractionDigits_ < kCount) ++fractionDigits_;
    if (digits_.empty() && digit == u'0') return;
    if (digits_.size() < kKeptDigits) {
        digits_ += digit;
    } else {
        if (droppedDigits_ < kCount) ++droppedDigits_;
        sticky_ = sticky_ || digit != u'0';
    }
}

// With 802 integer digits, the last not zero, 800 are kept and 2 dropped. The added 1 takes one of
// those places, so the scale is 2 - 1 = 1.
std::optional<std::u16string> NumberCondenser::TextIn(Part part) const {
    const bool complete = part == Part::Integer || part == Part::Fraction
                              ? anyDigit_
                              : part == Part::ExponentDigits && anyExponentDigit_;
    if (!complete) return std::nullopt;
    std::u16string text = negative_ ? u"-" : u"";
    if (digits_.empty()) return text + u'0';
    // A one after the digits kept stands for all that were dropped, if any of them is not zero.
    const std::int64_t scale = droppedDigits_ - fractionDigits_ - (sticky_ ? 1 : 0) +
                               (exponentNegative_ ? -exponent_ : exponent_);
    text += digits_;
    if (sticky_) text += u'1';
    text += u'e';
    AppendInteger(text, std::clamp<std::int64_t>(scale, -kOutOfRange, kOutOfRange));
    return text;
}

std::optional<std::int32_t> TryParseInt(std::u16string_view text) {
    const auto value = ReadInteger(text, 10);
    // ReadInteger lets magnitudes up to 4294967295 through, so the narrower signed range is tested
    // here: 3000000000 is refused.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<std::uint32_t> TryParseUInt(std::u16string_view text) {
    return ReadUnsigned(text, 10);
}

std::optional<std::uint32_t> TryParseHex(std::u16string_view text) {
    return ReadUnsigned(text, 16);
}

void AppendInteger(std::u16string& out, std::int64_t value, std::size_t width) {
    // The longest value, INT64_MIN, takes a minus sign and 19 digits, which fills this exactly.
    char text[20] = {};
    const char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    const auto length = static_cast<std::size_t>(end - text);
    const char* digit = text;
    // The sign goes out before the zeros, so -5 at width 4 gives -005. A value longer than the
    // width is not cut.
    if (value < 0) out += static_cast<char16_t>(*digit++);
    if (length < width) out.append(width - length, u'0');
    while (digit != end) out += static_cast<char16_t>(*digit++);
}

}  // namespace TextFilters
