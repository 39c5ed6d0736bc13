// The 1900 date system (ECMA-376-1, 18.17.4): serial 1 is 1900-01-01 and the fraction is the time
// of day. The system takes 1900 for a leap year, so serial 60 is a day that never was.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace TextFilters::Import::Parsers {

constexpr std::int64_t kLastSerialDay = 2'958'465;  // 9999-12-31
constexpr std::int64_t kSecondsPerDay = 86'400;

struct CalendarDate {
    int year;
    unsigned month;    // from 1
    unsigned day;      // from 1
    unsigned weekday;  // 0 is Sunday
};

// None outside 1 to kLastSerialDay.
std::optional<CalendarDate> DateOfSerialDay(std::int64_t day);

// The serial of an ISO 8601 date, time, or both: 2021-01-31, 10:15:30.5, 2021-01-31T10:15Z.
std::optional<double> ParseIsoDateTime(std::u16string_view text);

}  // namespace TextFilters::Import::Parsers
