/*
 * Reads the user's date and number conventions from the C library's locale data. ReadUserLocale
 * takes the date format and the weekday and month names from one locale object as wide items,
 * turned into UTF-16, and the decimal point from a second one. Both objects are its own, so the
 * process's global locale stays as it is.
 */
#include "platform/user_locale.h"

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <memory>
#include <new>
#include <string_view>

#include "platform/posix/utf8.h"

namespace TextFilters::Platform {
namespace {

using Locale = std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)>;

// One category of the locale that the environment names, else of "C".
Locale OpenLocale(int category) {
    locale_t locale = newlocale(category, "", nullptr);
    // An environment that names an unknown locale falls back to "C"; only a lack of memory goes
    // straight to the exception.
    if (locale == nullptr && errno != ENOMEM) locale = newlocale(category, "C", nullptr);
    if (locale == nullptr) throw std::bad_alloc();
    return {locale, freelocale};
}

// The wide items hold code points, whatever the character set of the locale.
std::u16string WideItem(const Locale& locale, int item) {
    std::u16string text;
    const std::wstring_view wide =
        reinterpret_cast<const wchar_t*>(nl_langinfo_l(item, locale.get()));
    for (wchar_t codePoint : wide) {
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 gives 0xD83D here, then 0xDE00
        // below.
        if (codePoint > 0xFFFF) {
            text += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            codePoint = 0xDC00 + (codePoint & 0x3FF);
        }
        text += static_cast<char16_t>(codePoint);
    }
    return text;
}

// Relies on the C library numbering the items of one kind consecutively from `item`.
template <std::size_t Count>
void ReadNames(const Locale& locale, int item, std::array<std::u16string, Count>& names) {
    for (std::u16string& name : names) name = WideItem(locale, item++);
}

// From strftime's notation. Only the separators matter, so every field is written as "d".
std::u16string ToShortDatePattern(std::u16string_view format) {
    std::u16string pattern;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            pattern += format[i];
            continue;
        }
        // Skips flags and modifiers to reach the conversion character, so "%-d.%m.%Y" gives
        // "d.d.d".
        i = format.find_first_not_of(u"_-0^#EO", i + 1);
        if (i == std::u16string_view::npos) break;
        pattern += format[i] == u'F' ? u"d-d-d" : u"d";
    }
    return pattern;
}

std::u16string ReadDecimalPoint() {
    const Locale locale = OpenLocale(LC_NUMERIC_MASK);
    const std::string_view point = nl_langinfo_l(RADIXCHAR, locale.get());
    // One code unit for each byte is always enough, since UTF-8 never takes fewer bytes than
    // UTF-16 takes units; the surplus is cut off after decoding.
    std::u16string text(point.size(), u'\0');
    text.resize(static_cast<std::size_t>(DecodeUtf8(point, text.data()) - text.data()));
    return text;
}

}  // namespace

UserLocale ReadUserLocale() {
    const Locale time = OpenLocale(LC_TIME_MASK);
    UserLocale user;
    user.shortDatePattern = ToShortDatePattern(WideItem(time, _NL_WD_FMT));
    user.decimalPoint = ReadDecimalPoint();
    ReadNames(time, _NL_WABDAY_1, user.abbreviatedWeekdays);
    ReadNames(time, _NL_WDAY_1, user.weekdays);
    ReadNames(time, _NL_WABMON_1, user.abbreviatedMonths);
    ReadNames(time, _NL_WMON_1, user.months);
    return user;
}

}  // namespace TextFilters::Platform
