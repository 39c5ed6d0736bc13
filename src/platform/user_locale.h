#pragma once

#include <array>
#include <string>

namespace TextFilters::Platform {

// What dates and times need of the user's regional settings.
struct UserLocale {
    std::u16string shortDatePattern;  // with the letters d, M, y and g for its fields; may be empty
    std::u16string decimalPoint;
    std::array<std::u16string, 7> abbreviatedWeekdays, weekdays;  // from Sunday
    std::array<std::u16string, 12> abbreviatedMonths, months;
};

// Neither reads nor changes the C or C++ locale of the process.
UserLocale ReadUserLocale();

// The settings as they were at their first use.
inline const UserLocale& GetUserLocale() {
    static const UserLocale locale = ReadUserLocale();
    return locale;
}

}  // namespace TextFilters::Platform
