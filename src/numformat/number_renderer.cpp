#include "numformat/number_renderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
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

void AppendIntegerPart(std::u16string& out, double whole, const DigitLayout& layout) {
    if (whole == 0 && layout.integerDigits == 0) return;
    char digits[std::numeric_limits<double>::max_exponent10 + 1];
    const char* const end =
        IsSmallInteger(whole)
            ? std::to_chars(digits, std::end(digits), static_cast<std::int64_t>(whole)).ptr
            : std::to_chars(digits, std::end(digits), whole, std::chars_format::fixed, 0).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    for (std::size_t left = std::max(length, layout.integerZeros); left-- > 0;) {
        out += left < length ? static_cast<char16_t>(digits[length - 1 - left]) : u'0';
        if (layout.grouping && left != 0 && left % 3 == 0) out += u',';
    }
}

void AppendDigits(std::u16string& out, double magnitude, const DigitLayout& layout) {
    if (layout.decimals == 0) return AppendIntegerPart(out, std::round(magnitude), layout);

    const double whole = std::floor(magnitude);
    std::string fraction(2 + layout.decimals, '0');  // "0.ddd", or "1.000" when it rounds up
    std::to_chars(fraction.data(), fraction.data() + fraction.size(), magnitude - whole,
                  std::chars_format::fixed, static_cast<int>(layout.decimals));
    AppendIntegerPart(out, fraction[0] == '1' ? whole + 1 : whole, layout);

    while (fraction.size() > 2 + layout.decimalZeros && fraction.back() == '0') fraction.pop_back();
    if (fraction.size() == 2) return;
    for (const char c : std::string_view(fraction).substr(1)) out += static_cast<char16_t>(c);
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
