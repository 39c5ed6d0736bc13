#include "numformat/number_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace TextFilters::Import::Parsers {
namespace {

using Fragments = std::span<const NumberFormatFragment>;

// What the placeholders ask of the digits.
struct DigitLayout {
    std::size_t integerZeros = 0;
    std::size_t integerDigits = 0;
    std::size_t decimalZeros = 0;
    std::size_t decimals = 0;
    bool grouping = false;
};

DigitLayout CountPlaceholders(Fragments fragments, std::ptrdiff_t scalingCommas) {
    DigitLayout layout;
    bool afterPoint = false;
    std::ptrdiff_t integerCommas = 0;
    for (const NumberFormatFragment& fragment : fragments) {
        if (const auto* run = std::get_if<DigitPlaceholderFragment>(&fragment)) {
            (afterPoint ? layout.decimals : layout.integerDigits) += run->count;
            if (run->IsZeros()) {
                (afterPoint ? layout.decimalZeros : layout.integerZeros) += run->count;
            }
        }
        afterPoint = afterPoint || Is<DecimalPointFragment>(fragment);
        if (!afterPoint && Is<ThousandsSeparatorFragment>(fragment)) ++integerCommas;
    }
    // Without decimals, the scaling commas are among those in front of the point.
    layout.grouping = integerCommas > (layout.decimals == 0 ? scalingCommas : 0);
    return layout;
}

// Integers convert several times as fast as doubles, and most cells hold one.
bool IsSmallInteger(double value) { return std::abs(value) < 1e10 && value == std::trunc(value); }

// A magnitude as a spreadsheet shows it: its first 15 significant decimal digits, rounded half
// away from zero to the decimals of the code. It rounds the decimal digits, not the double, which
// cannot hold 1.005 or 45.625 exactly. Every digit beyond the 15th shows as a zero.
class ShownNumber {
public:
    ShownNumber(double magnitude, std::size_t decimals) {
        if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
            ReadWhole(static_cast<std::int64_t>(magnitude), 0);
            return;
        }
        if (!ReadShortDecimal(magnitude)) {
            ReadShortestDigits(magnitude);
            RoundAt(kSignificantDigits);
        }
        RoundAt(exponent_ + 1 + static_cast<std::ptrdiff_t>(std::min(decimals, kEnoughDecimals)));
    }

    // The length of the whole part, 0 when the number is below one.
    std::size_t IntegerLength() const {
        return count_ > 0 && exponent_ >= 0 ? static_cast<std::size_t>(exponent_) + 1 : 0;
    }

    // The decimals it needs: none once only zeros follow.
    std::size_t FractionLength() const {
        return count_ > 0
                   ? static_cast<std::size_t>(std::max<std::ptrdiff_t>(count_ - 1 - exponent_, 0))
                   : 0;
    }

    // Position 0 holds the units, 1 the tens and -1 the tenths.
    char16_t DigitAt(std::ptrdiff_t position) const {
        const std::ptrdiff_t index = exponent_ - position;
        return index >= 0 && index < count_ ? static_cast<char16_t>(digits_[index]) : u'0';
    }

private:
    static constexpr std::ptrdiff_t kSignificantDigits = 15;
    // Beyond this many decimals even the smallest double keeps all of its digits.
    static constexpr std::size_t kEnoughDecimals = 400;

    // Most values were typed with a few digits, n / 10^k for a whole n below 10^15, and exact
    // arithmetic finds those at a fraction of the cost of writing out the double: n and 10^k are
    // exact doubles, and their quotient is the double nearest to the decimal, so when that is the
    // magnitude, n's digits read back as it and are its first 15 (see below).
    bool ReadShortDecimal(double magnitude) {
        constexpr std::ptrdiff_t kMaxScale = 22;  // 10^22 is the largest exact power of ten
        constexpr auto kPowers = [] {
            std::array<double, kMaxScale + 1> powers{1};
            for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
            return powers;
        }();
        const auto power = [&](std::ptrdiff_t k) {
            return kPowers[static_cast<std::size_t>(std::abs(k))];
        };
        const auto scale = [&](double value, std::ptrdiff_t k) {
            return k >= 0 ? value * power(k) : value / power(k);
        };
        const auto unscale = [&](double value, std::ptrdiff_t k) {
            return k >= 0 ? value / power(k) : value * power(k);
        };
        if (magnitude < std::numeric_limits<double>::min()) return false;
        // floor(log10(2) * (floor(log2(magnitude)) + 1)), the decimal exponent or one more
        const int binaryExponent =
            static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1022;
        std::ptrdiff_t k = kSignificantDigits - 1 - ((binaryExponent * 78913) >> 18);
        if (k < -kMaxScale || k > kMaxScale) return false;
        double scaled = scale(magnitude, k);
        if (scaled < 1e14 && k < kMaxScale) scaled = scale(magnitude, ++k);
        const double whole = std::round(scaled);
        if (whole >= 1e15 || unscale(whole, k) != magnitude) return false;
        ReadWhole(static_cast<std::int64_t>(whole), k);
        return true;
    }

    // The digits of whole / 10^scale.
    void ReadWhole(std::int64_t whole, std::ptrdiff_t scale) {
        count_ = std::to_chars(digits_, std::end(digits_), whole).ptr - digits_;
        exponent_ = count_ - 1 - scale;
        Trim();
    }

    // The fewest digits that read back as the magnitude come several times as fast as a given
    // number of them, and rounded to 15 they are its first 15. A decimal of 15 digits or fewer
    // survives the trip to a double and back; and a 15-digit rounding boundary (a 16-digit
    // decimal ending in 5) between them and the magnitude would read back as it too, and be
    // nearer to it, so they would be that boundary. Only then, and below the normal range, where
    // a double holds fewer than 15 digits, are the 15 digits written out as such.
    void ReadShortestDigits(double magnitude) {
        char text[32];  // d.ddde±x
        std::to_chars_result written =
            std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific);
        char* e = std::find(text, written.ptr, 'e');
        const bool subnormal = magnitude < std::numeric_limits<double>::min();
        if (subnormal || (e - text == 2 + kSignificantDigits && e[-1] == '5')) {
            written = std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific,
                                    kSignificantDigits - 1);
            e = text + 1 + kSignificantDigits;
        }
        digits_[0] = text[0];
        count_ = (e - text > 1 ? std::copy(text + 2, e, digits_ + 1) : digits_ + 1) - digits_;
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
        exponent_ = exponent;
    }

    // Keeps the digits before index `kept`, rounding half away from zero.
    void RoundAt(std::ptrdiff_t kept) {
        if (kept >= count_) return Trim();
        const bool up = kept >= 0 && digits_[kept] >= '5';
        count_ = std::max<std::ptrdiff_t>(kept, 0);
        if (up) {
            while (count_ > 0 && digits_[count_ - 1] == '9') --count_;
            if (count_ == 0) {
                digits_[count_++] = '1';
                ++exponent_;  // 9.995 becomes 10.00
            } else {
                ++digits_[count_ - 1];
            }
        }
        Trim();
    }

    void Trim() {
        while (count_ > 0 && digits_[count_ - 1] == '0') --count_;
    }

    char digits_[std::numeric_limits<double>::max_digits10] = {};
    std::ptrdiff_t count_ = 0;     // significant digits, without trailing zeros; 0 for zero
    std::ptrdiff_t exponent_ = 0;  // the position of the first digit
};

void AppendDigits(std::u16string& out, double magnitude, const DigitLayout& layout) {
    const ShownNumber number(magnitude, layout.decimals);
    std::size_t integers = number.IntegerLength();
    if (integers != 0 || layout.integerDigits != 0) {
        integers = std::max({integers, layout.integerZeros, std::size_t{1}});
    }
    const std::size_t commas = layout.grouping && integers != 0 ? (integers - 1) / 3 : 0;
    const std::size_t decimals =
        std::max(layout.decimalZeros, std::min(layout.decimals, number.FractionLength()));

    std::size_t at = out.size();
    out.resize(at + integers + commas + (decimals != 0 ? 1 + decimals : 0));
    for (std::size_t left = integers; left-- > 0;) {
        out[at++] = number.DigitAt(static_cast<std::ptrdiff_t>(left));
        if (commas != 0 && left != 0 && left % 3 == 0) out[at++] = u',';
    }
    if (decimals == 0) return;
    out[at++] = u'.';
    for (std::size_t right = 1; right <= decimals; ++right) {
        out[at++] = number.DigitAt(-static_cast<std::ptrdiff_t>(right));
    }
}

void AppendLiterals(std::u16string& out, Fragments fragments) {
    for (const NumberFormatFragment& fragment : fragments) {
        if (const auto* text = std::get_if<TextFragment>(&fragment)) out += text->text;
        if (const auto* currency = std::get_if<CurrencyFormatFragment>(&fragment)) {
            out += currency->symbol;
        }
        if (Is<PercentFragment>(fragment)) out += u'%';
    }
}

}  // namespace

std::u16string FormatPlainNumber(double value) {
    char text[32];
    if (IsSmallInteger(value)) {
        return {text, std::to_chars(text, std::end(text), static_cast<std::int64_t>(value)).ptr};
    }

    return {text, std::to_chars(text, std::end(text), value, std::chars_format::general, 10).ptr};
}

std::optional<std::u16string> FormatNumberSection(double value, Fragments section) {
    constexpr auto kIsPlaceholder = Is<DigitPlaceholderFragment>;
    std::u16string text;
    const auto first = std::ranges::find_if(section, kIsPlaceholder);
    AppendLiterals(text, {section.begin(), first});
    if (first == section.end()) return text;
    const auto end = std::find_if(section.rbegin(), section.rend(), kIsPlaceholder).base();

    // Commas directly behind the last placeholder scale by a thousand and do not group.
    double magnitude = std::abs(value);
    const auto scalingEnd = std::find_if_not(end, section.end(), Is<ThousandsSeparatorFragment>);
    for (auto comma = end; comma != scalingEnd; ++comma) magnitude /= 1000;
    for (const NumberFormatFragment& fragment : section) {
        if (Is<PercentFragment>(fragment)) magnitude *= 100;
    }
    if (!std::isfinite(magnitude)) return std::nullopt;

    const DigitLayout layout = CountPlaceholders(section, scalingEnd - end);
    if (value < 0) text += u'-';
    AppendDigits(text, magnitude, layout);
    AppendLiterals(text, {end, section.end()});
    return text;
}

}  // namespace TextFilters::Import::Parsers
