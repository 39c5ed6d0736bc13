/*
 * Collects the user's date and decimal settings from Windows item by item, so that one that cannot
 * be read leaves only its own string empty.
 */
#include "platform/user_locale.h"

#include <windows.h>

namespace TextFilters::Platform {
namespace {

// Empty when the item cannot be read or does not fit, with its NUL, into the capacity.
template <int Capacity = 80>
std::u16string ReadItem(LCTYPE item) {
    wchar_t text[Capacity];
    const int size = GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, Capacity);
    // The size counts the closing NUL: "." comes back as 2 and yields one character.
    return size > 0 ? std::u16string(text, text + size - 1) : std::u16string();
}

}  // namespace

UserLocale ReadUserLocale() {
    UserLocale user;
    user.shortDatePattern = ReadItem<16>(LOCALE_SSHORTDATE);
    user.decimalPoint = ReadItem(LOCALE_SDECIMAL);
    for (LCTYPE day = 0; day < 7; ++day) {
        // Windows numbers the day names from Monday, the arrays from Sunday: day 0 reads name 6,
        // day 1 name 0.
        const LCTYPE fromMonday = (day + 6) % 7;
        user.abbreviatedWeekdays[day] = ReadItem(LOCALE_SABBREVDAYNAME1 + fromMonday);
        user.weekdays[day] = ReadItem(LOCALE_SDAYNAME1 + fromMonday);
    }
    for (LCTYPE month = 0; month < 12; ++month) {
        user.abbreviatedMonths[month] = ReadItem(LOCALE_SABBREVMONTHNAME1 + month);
        user.months[month] = ReadItem(LOCALE_SMONTHNAME1 + month);
    }
    return user;
}

}  // namespace TextFilters::Platform
