/*
 * Turns day serials into calendar dates, and ISO text into serials. Both directions count days
 * from one epoch that fits serials above 60 and shift the earlier ones by a day. ParseIsoDateTime
 * splits the text at "T" and adds the whole days from ParseDate to the fraction from ParseTime; a
 * part of the wrong shape or out of range leaves no value.
 */
#include "numformat/serial_date.h"

#include <algorithm>
#include <chrono>

#include "text/numbers.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

namespace chrono = std::chrono;

constexpr std::int64_t kFalseLeapDay = 60;

// Serial 0, as counted back from the days behind the false leap day.
constexpr chrono::sys_days kEpoch = chrono::year(1899) / 12 / 30;

// In the pattern, "9" stands for any digit.
bool HasShape(std::u16string_view text, std::u16string_view pattern) {
    return std::ranges::equal(text, pattern, [](char16_t c, char16_t wanted) {
        return wanted == u'9' ? IsDigit(c) : c == wanted;
    });
}

int FieldAt(std::u16string_view text, std::size_t position) {
    return TryParseInt(text.substr(position)).value_or(0);
}

std::optional<double> ParseDate(std::u16string_view text) {
    if (!HasShape(text, u"9999-99-99")) return std::nullopt;
    if (text == u"1900-02-29") return kFalseLeapDay;
    const auto date = chrono::year(FieldAt(text, 0)) / FieldAt(text, 5) / FieldAt(text, 8);
    if (!date.ok() || date.year() < chrono::year(1900)) return std::nullopt;
    const auto days = static_cast<double>((chrono::sys_days(date) - kEpoch).count());
    // 1900-01-01 lies 2 days after the epoch and becomes 1, 1900-02-28 goes from 60 to 59, and
    // 1900-03-01 stays 61.
    return days > kFalseLeapDay ? days : days - 1;
}

std::optional<double> ParseTime(std::u16string_view text) {
    // The "Z" is dropped without shifting the time.
    if (text.ends_with(u'Z')) text.remove_suffix(1);
    std::optional<double> seconds = 0;
    if (!HasShape(text, u"99:99")) {
        if (!HasShape(text.substr(0, 8), u"99:99:99")) return std::nullopt;
        // The shape covers only the first eight characters; a fraction behind them is read here,
        // so "10:15:30.5" gives 30.5.
        seconds = StringToDouble(text.substr(6));
    }
    const int hour = FieldAt(text, 0);
    const int minute = FieldAt(text, 3);
    if (hour > 23 || minute > 59 || !seconds || *seconds >= 60) return std::nullopt;
    return (hour * 3600 + minute * 60 + *seconds) / kSecondsPerDay;
}

}  // namespace

std::optional<CalendarDate> DateOfSerialDay(std::int64_t day) {
    if (day < 1 || day > kLastSerialDay) return std::nullopt;
    // The false day takes its place in the week, so serial 1 gives Sunday, and real weekdays begin
    // with serial 61, a Thursday.
    const auto weekday = static_cast<unsigned>((day - 1) % 7);
    if (day == kFalseLeapDay) return CalendarDate{1900, 2, 29, weekday};
    const chrono::year_month_day date = kEpoch + chrono::days(day < kFalseLeapDay ? day + 1 : day);
    return CalendarDate{static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                        static_cast<unsigned>(date.day()), weekday};
}

std::optional<double> ParseIsoDateTime(std::u16string_view text) {
    const std::size_t separator = text.find(u'T');
    if (separator == std::u16string_view::npos) {
        const auto date = ParseDate(text);
        return date ? date : ParseTime(text);
    }
    // A text that begins with "T" is a time alone, on day 0.
    const auto date = separator == 0 ? 0.0 : ParseDate(text.substr(0, separator));
    const auto time = ParseTime(text.substr(separator + 1));
    if (!date || !time) return std::nullopt;
    return *date + *time;
}

}  // namespace TextFilters::Import::Parsers
