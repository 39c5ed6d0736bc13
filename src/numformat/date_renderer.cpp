/*
 * Writes a serial date and time as text, one format fragment after another. SplitSerial turns the
 * number into whole seconds, the milliseconds left over and, where the value has them, an hour and
 * a date. FragmentWriter then appends the text of the fragments to a string that its caller owns.
 * Both public functions share these two steps: the one for a span gives up at the first fragment
 * that the value cannot serve, while the one for a packed section checks that beforehand and may
 * stop early at a limit.
 */
#include "numformat/date_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numformat/serial_date.h"
#include "platform/user_locale.h"
#include "text/nearest_whole.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

using Unit = TimeFormatFragment::Unit;

// The parts of a negative serial are negative.
struct Moment {
    std::int64_t totalSeconds;
    std::int64_t milliseconds;
    std::optional<std::int64_t> hour;
    std::optional<CalendarDate> date;
};

// A serial of 1.5 is 129600000 milliseconds, so 129600 seconds, which gives day 1 and hour 12.
std::optional<Moment> SplitSerial(double serial) {
    // Rounding comes first: most times of day lie a little below their whole second.
    const double milliseconds = NearestWhole(serial * (kSecondsPerDay * 1000));
    // Written as a negated comparison so that NaN is turned away too; what passes fits the 64-bit
    // integer.
    if (!(std::abs(milliseconds) < 0x1p63)) return std::nullopt;
    const auto total = static_cast<std::int64_t>(milliseconds);
    Moment moment{total / 1000, total % 1000, std::nullopt, std::nullopt};
    const std::int64_t day = moment.totalSeconds / kSecondsPerDay;
    // The division above cuts towards zero, so -0.5 also gives day 0, and the sign has to be asked
    // of the serial itself.
    if (serial >= 0 && day <= kLastSerialDay) {
        moment.hour = moment.totalSeconds / 3600 % 24;
        moment.date = DateOfSerialDay(day);
    }
    return moment;
}

// Each Write answers false when the moment lacks what the fragment shows.
class FragmentWriter {
public:
    FragmentWriter(std::u16string& out, const Moment& moment, bool twelveHours)
        : out_(out), moment_(moment), twelveHours_(twelveHours) {}

    bool WriteFragment(const NumberFormatFragment& fragment) {
        const bool written = std::visit([this](const auto& f) { return this->Write(f); }, fragment);
        const auto* token = std::get_if<TimeFormatFragment>(&fragment);
        // Set after the writing, so that a decimal point sees the fragment just before it. Any
        // other fragment in between clears it.
        afterSeconds_ = token != nullptr && token->unit == Unit::Second;
        return written;
    }

    // How many zeros more a placeholder may write.
    void SetRoom(std::size_t room) { room_ = room; }

private:
    bool Text(std::u16string_view text) {
        out_ += text;
        return true;
    }

    bool Number(std::int64_t value, std::size_t width) {
        AppendInteger(out_, value, width);
        return true;
    }

    bool Write(const TextFragment& text) { return Text(text.Text()); }

    bool Write(const DecimalPointFragment& /*point*/) {
        return Text(afterSeconds_ ? std::u16string_view(locale_.decimalPoint) : u".");
    }

    bool Write(const DigitPlaceholderFragment& zeros) {
        if (!zeros.IsZeros()) return true;
        constexpr int kMillisecondsPerUnit[] = {100, 10, 1};
        // Digits past the third have no value to show. With 789 milliseconds, "00" gives 78, cut
        // and not rounded, and "00000" gives 789 and two zeros, as far as there is room. The count
        // has to be at least 1 for the index below.
        const std::size_t digits = std::min<std::size_t>(zeros.count, 3);
        AppendInteger(out_, moment_.milliseconds / kMillisecondsPerUnit[digits - 1], digits);
        out_.append(std::min(zeros.count - digits, room_), u'0');
        return true;
    }

    bool Write(const AMPMFragment& marker) {
        if (!moment_.hour) return false;
        const std::u16string_view text = *moment_.hour >= 12 ? u"PM" : u"AM";
        return Text(marker.shortForm ? text.substr(0, 1) : text);
    }

    bool Write(const TimeFormatFragment& token) {
        if (token.IsPartOfDate()) return moment_.date && WriteDatePart(token, *moment_.date);
        const std::int64_t seconds = moment_.totalSeconds;
        switch (token.unit) {
            case Unit::Hour:
                // Elapsed units count the whole time instead of a part: a serial of 1.5 gives 36
                // hours. They need no hour of the day, so they also serve a negative serial.
                if (token.elapsed) return Number(seconds / 3600, 1);
                // On the twelve-hour clock 0 gives 12, 12 stays 12 and 13 gives 1.
                return moment_.hour &&
                       Number(twelveHours_ ? (*moment_.hour + 11) % 12 + 1 : *moment_.hour,
                              token.count);
            case Unit::Minute:
                return token.elapsed ? Number(seconds / 60, 1)
                                     : Number(seconds / 60 % 60, token.count);
            case Unit::Second:
                return token.elapsed ? Number(seconds, 1) : Number(seconds % 60, token.count);
            default: return true;
        }
    }

    // Takes the fragments that have no overload of their own, because overload resolution prefers
    // a non-template function that fits equally well. They write nothing and do not fail.
    template <class Invisible>
    bool Write(const Invisible& /*fragment*/) {
        return true;
    }

    bool WriteDatePart(const TimeFormatFragment& token, const CalendarDate& date) {
        const std::size_t count = token.count;
        if (token.unit == Unit::Year) {
            return Number(count == 2 ? date.year % 100 : date.year, count);
        }
        if (count <= 2) return Number(token.unit == Unit::Day ? date.day : date.month, count);
        if (token.unit == Unit::Day) {
            return Text(
                (count == 3 ? locale_.abbreviatedWeekdays : locale_.weekdays)[date.weekday]);
        }
        // Three letters give the short name, four the full one, and five or more the first
        // character of the short name, which takes two units when it is a surrogate pair.
        const std::u16string_view name =
            (count == 4 ? locale_.months : locale_.abbreviatedMonths)[date.month - 1];
        if (count < 5 || name.empty()) return Text(name);
        return Text(name.substr(0, IsHighSurrogate(name[0]) ? 2 : 1));
    }

    std::u16string& out_;
    std::size_t room_ = std::numeric_limits<std::size_t>::max();
    const Moment& moment_;
    const Platform::UserLocale& locale_ = Platform::GetUserLocale();
    bool twelveHours_;
    bool afterSeconds_ = false;
};

std::optional<std::u16string> FormatDateTimeFragments(
    const Moment& moment, std::span<const NumberFormatFragment> section) {
    std::u16string text;
    // The whole section is searched first, since the marker can stand behind the hour that it
    // affects.
    FragmentWriter writer(text, moment, std::ranges::any_of(section, Is<AMPMFragment>));
    for (const NumberFormatFragment& fragment : section) {
        if (!writer.WriteFragment(fragment)) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::u16string> FormatDateTimeSection(double serial, const PackedSection& section,
                                                    const RenderingLimit* limit) {
    const std::optional<Moment> moment = SplitSerial(serial);
    // A fragment that the value lacks makes the whole nothing, however late it comes.
    if (!moment || (section.needsDate && !moment->date) || (section.needsHour && !moment->hour)) {
        return std::nullopt;
    }
    std::u16string text;
    LimitedText shown(text, limit);
    FragmentWriter writer(text, *moment, section.twelveHours);
    section.ForEach([&](const NumberFormatFragment& fragment, bool /*continues*/) {
        writer.SetRoom(shown.Room());
        // The answer can be dropped here, since the needs of the section were checked above.
        writer.WriteFragment(fragment);
        return !shown.Full();
    });
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::u16string> FormatDateTimeSection(double serial,
                                                    std::span<const NumberFormatFragment> section) {
    const std::optional<Moment> moment = SplitSerial(serial);
    return moment ? FormatDateTimeFragments(*moment, section) : std::nullopt;
}

}  // namespace TextFilters::Import::Parsers
