/*
 * Writes one parsed piece of a number-format code back as text, either in the syntax of the code
 * or in the host's notation. ToString sends each kind of fragment to its own Write overload
 * through std::visit. ToHostString words currencies and digit runs itself, borrows ToString for
 * the kinds that both notations spell alike, and gives an empty text for the rest. The color table
 * is read in both directions, from name to value and from value to name.
 */
#include "numformat/fragments.h"

#include <algorithm>

#include "text/sorted_table.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

using Unit = TimeFormatFragment::Unit;

struct ColorName {
    std::u16string_view name;
    std::uint32_t color;
};

// The rows must stay in order of name for FindByName. Blue sits in the high byte, so that "Blue"
// is 0xFF0000 and "Red" 0x0000FF.
constexpr ColorName kColorNameTable[] = {
    {u"Black", 0x000000},   {u"Blue", 0xFF0000}, {u"Cyan", 0xFFFF00},  {u"Green", 0x00FF00},
    {u"Magenta", 0xFF00FF}, {u"Red", 0x0000FF},  {u"White", 0xFFFFFF}, {u"Yellow", 0x00FFFF},
};
static_assert(IsSortedByName(kColorNameTable));

std::u16string Bracketed(std::u16string_view content) {
    return u'[' + std::u16string(content) + u']';
}

std::u16string Write(const TextFragment& f) {
    // The text holds the user's separator here, and writing that would change the code.
    if (f.dateSeparator) return u"/";
    std::u16string text;
    text.reserve(f.Text().size() + 2);
    if (f.quoted) text += u'"';
    for (const char16_t c : f.Text()) {
        // Between quotes, just the quote and the backslash need escaping. Outside, every character
        // that may not stand bare does: an unquoted ab- becomes \a\b-.
        if (f.quoted ? IsOneOf(c, u"\"\\") : !IsLiteralFormatChar(c)) text += u'\\';
        text += c;
    }
    if (f.quoted) text += u'"';
    return text;
}

std::u16string Write(const ExponentFragment& f) {
    return (f.minusOnly ? u"E-" : u"E+") + std::u16string(f.digitCount, u'0');
}

std::u16string Write(const ColorFragment& f) {
    // A linear search, since the table is in order of name and not of color.
    const ColorName* row = std::ranges::find(kColorNameTable, f.color, &ColorName::color);
    return Bracketed(row != std::end(kColorNameTable) ? row->name : u"UNKNOWN COLOR");
}

std::u16string Write(const CurrencyFormatFragment& f) {
    // Without a code the dash goes too: [$€] as against [$€-407].
    return Bracketed(u'$' + f.symbol + (f.code.empty() ? u"" : u"-") + f.code);
}

std::u16string Write(const ConditionFragment& f) {
    return Bracketed(std::u16string(ExcelFormulas::OperatorIdToText(f.operatorId)) + f.value);
}

std::u16string Write(const TimeFormatFragment& f) {
    // Indexed by the value of Unit, so the order here must follow the enum. Months and minutes
    // share a letter.
    constexpr std::u16string_view kLetters[] = {u"y", u"m", u"d", u"h",  u"m", u"s",
                                                u"r", u"g", u"e", u"b1", u"b2"};
    std::u16string text;
    for (std::size_t i = 0; i < f.count; ++i) text += kLetters[static_cast<int>(f.unit)];
    return f.elapsed ? Bracketed(text) : text;
}

std::u16string Write(const DigitPlaceholderFragment& f) {
    return std::u16string(f.count, static_cast<char16_t>(f.placeholder));
}

std::u16string Write(const LocaleCodeFragment& f) { return Bracketed(u"$-" + f.code); }
std::u16string Write(DecimalPointFragment) { return u"."; }
std::u16string Write(ThousandsSeparatorFragment) { return u","; }
std::u16string Write(TextPlaceholderFragment) { return u"@"; }
std::u16string Write(PercentFragment) { return u"%"; }
std::u16string Write(RepeatNextCharFragment f) { return {u'*', f.character}; }
std::u16string Write(AMPMFragment f) { return f.shortForm ? u"A/P" : u"AM/PM"; }
std::u16string Write(NextCharWidthFragment f) { return {u'_', f.character}; }

}  // namespace

bool TimeFormatFragment::IsValid() const {
    switch (unit) {
        case Unit::Year: return count == 2 || count == 4;
        case Unit::Month: return count <= 5;
        case Unit::Day: return count <= 4;
        case Unit::Era: return count <= 3;
        case Unit::CalendarB1:
        case Unit::CalendarB2: return true;
        // Hour, Minute, Second, R and EraYear end up here.
        default: return count <= 2;
    }
}

std::u16string ToString(const NumberFormatFragment& fragment) {
    return std::visit([](const auto& f) { return Write(f); }, fragment);
}

std::u16string ToHostString(const NumberFormatFragment& fragment) {
    if (const auto* currency = std::get_if<CurrencyFormatFragment>(&fragment)) {
        return u'"' + currency->symbol + u'"';
    }
    if (const auto* digits = std::get_if<DigitPlaceholderFragment>(&fragment)) {
        return std::u16string(digits->count, digits->IsZeros() ? u'0' : u'#');
    }
    const auto* time = std::get_if<TimeFormatFragment>(&fragment);
    // The comparison of units relies on the enum declaring Year to Second first. R, the eras and
    // the calendars come later and yield an empty text.
    const bool sameAsInCode = Is<TextFragment>(fragment) || Is<DecimalPointFragment>(fragment) ||
                              Is<ThousandsSeparatorFragment>(fragment) ||
                              Is<PercentFragment>(fragment) || Is<AMPMFragment>(fragment) ||
                              (time != nullptr && time->unit <= Unit::Second);
    return sameAsInCode ? ToString(fragment) : std::u16string();
}

std::optional<std::uint32_t> LookupColorName(std::u16string_view name) {
    const ColorName* row = FindByName(kColorNameTable, name);
    if (row == nullptr) return std::nullopt;
    return row->color;
}

bool IsLiteralFormatChar(char16_t c) { return IsOneOf(c, u" !$&'()+-/:<=>^{}~"); }

}  // namespace TextFilters::Import::Parsers
