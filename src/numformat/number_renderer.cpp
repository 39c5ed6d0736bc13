#include "numformat/number_renderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "text/decimal_digits.h"

namespace TextFilters::Import::Parsers {
namespace {

using Fragments = std::span<const NumberFormatFragment>;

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
    ShownNumber(double magnitude, std::size_t decimals) : digits_(DecimalDigits::Shown(magnitude)) {
        digits_.RoundAt(digits_.exponent() + 1 +
                            static_cast<std::ptrdiff_t>(std::min(decimals, kEnoughDecimals)),
                        DecimalDigits::Rounding::HalfAwayFromZero);
    }

    // The length of the whole part, 0 when the number is below one.
    std::size_t IntegerLength() const {
        return digits_.count() > 0 && digits_.exponent() >= 0
                   ? static_cast<std::size_t>(digits_.exponent()) + 1
                   : 0;
    }

    // The decimals it needs: none once only zeros follow.
    std::size_t FractionLength() const { return static_cast<std::size_t>(digits_.Decimals()); }

    // Position 0 holds the units, 1 the tens and -1 the tenths.
    char16_t DigitAt(std::ptrdiff_t position) const {
        return static_cast<char16_t>(digits_.DigitAt(position));
    }

private:
    // Beyond this many decimals even the smallest double keeps all of its digits.
    static constexpr std::size_t kEnoughDecimals = 400;

    DecimalDigits digits_;
};

// At most `room` units of them, which is all of them for a whole section.
void AppendDigits(std::u16string& out, double magnitude, const DigitLayout& layout,
                  std::size_t room = std::numeric_limits<std::size_t>::max()) {
    const ShownNumber number(magnitude, layout.decimals);
    std::size_t integers = number.IntegerLength();
    if (integers != 0 || layout.integerDigits != 0) {
        integers = std::max({integers, layout.integerZeros, std::size_t{1}});
    }
    const std::size_t commas = layout.grouping && integers != 0 ? (integers - 1) / 3 : 0;
    const std::size_t decimals =
        std::max(layout.decimalZeros, std::min(layout.decimals, number.FractionLength()));

    std::size_t at = out.size();
    const std::size_t length = integers + commas + (decimals != 0 ? 1 + decimals : 0);
    if (room < length) {
        // As far as there is room, which only a long layout lacks.
        const std::size_t end = at + room;
        out.resize(end);
        for (std::size_t left = integers; left-- > 0 && at != end;) {
            out[at++] = number.DigitAt(static_cast<std::ptrdiff_t>(left));
            if (commas != 0 && left != 0 && left % 3 == 0 && at != end) out[at++] = u',';
        }
        if (decimals == 0 || at == end) return;
        out[at++] = u'.';
        for (std::size_t right = 1; right <= decimals && at != end; ++right) {
            out[at++] = number.DigitAt(-static_cast<std::ptrdiff_t>(right));
        }
        return;
    }
    out.resize(at + length);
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

void AppendLiteral(std::u16string& out, const NumberFormatFragment& fragment) {
    if (const auto* text = std::get_if<TextFragment>(&fragment)) out += text->Text();
    if (const auto* currency = std::get_if<CurrencyFormatFragment>(&fragment)) {
        out += currency->symbol;
    }
    if (Is<PercentFragment>(fragment)) out += u'%';
}

void AppendLiterals(std::u16string& out, Fragments fragments) {
    for (const NumberFormatFragment& fragment : fragments) AppendLiteral(out, fragment);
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

namespace TextFilters::Import::Parsers {

// As the section above, from its shape and what its records show around the digits.
std::optional<std::u16string> FormatNumberSection(double value, const PackedSection& section,
                                                  const RenderingLimit* limit) {
    const NumberSectionShape& shape = section.shape;
    std::u16string text;
    LimitedText shown(text, limit);
    const auto literals = [&](const NumberFormatFragment& fragment, bool /*continues*/) {
        AppendLiteral(text, fragment);
        return !shown.Full();
    };
    if (shape.digitsAt == NumberSectionShape::kNone) {
        section.ForEach(literals);
        return text;
    }
    // Once zero or infinite, the magnitude stays so.
    double magnitude = std::abs(value);
    for (std::size_t i = 0; i < shape.scalingCommas && magnitude != 0; ++i) magnitude /= 1000;
    for (std::size_t i = 0; i < shape.percents && magnitude != 0 && std::isfinite(magnitude); ++i) {
        magnitude *= 100;
    }
    if (!std::isfinite(magnitude)) return std::nullopt;
    section.ForEach(literals, 0, shape.digitsAt);
    if (shown.Full()) return text;
    if (value < 0) text += u'-';
    AppendDigits(text, magnitude, shape.layout, shown.Room());
    if (!shown.Full()) section.ForEach(literals, shape.afterDigits);
    return text;
}

}  // namespace TextFilters::Import::Parsers
