// A model of the decimals that the rounding functions round, worked out apart from the library:
// the shortest digits of a double, the 15 that a cell shows, and rounding them at a place.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <system_error>

#include "support/host_calls.h"

namespace Testing {

__extension__ using UInt128 = unsigned __int128;

inline std::u16string ShortestText(double value) {
    char text[32];
    char* const end = std::to_chars(text, std::end(text), value).ptr;
    return std::u16string(text, end);
}

inline std::u16string Digits(UInt128 n) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + static_cast<int>(n % 10)));
    } while ((n /= 10) != 0);
    return digits;
}

// digits × 10^scale, worked out here apart from the library.
struct Decimal {
    std::uint64_t digits;
    int scale;

    std::u16string Text() const { return Digits(digits) + u"e" + ShortestText(scale); }

    // Infinity above the range of doubles, 0 below it.
    double Value() const {
        const std::string text = Narrow(Text());
        double value = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) {
            return static_cast<int>(Digits(digits).size()) + scale > 0 ? HUGE_VAL : 0;
        }
        return value;
    }

    int Decimals() const { return digits == 0 ? 0 : std::max(-scale, 0); }
};

// The first precision + 1 significant digits of a magnitude, correctly rounded.
inline Decimal Scientific(double magnitude, int precision) {
    char text[40];
    const char* const end =
        std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific, precision)
            .ptr;
    Decimal decimal{0, 0};
    const char* c = text;
    for (; *c != 'e'; ++c) {
        if (*c != '.') decimal.digits = decimal.digits * 10 + static_cast<unsigned>(*c - '0');
    }
    std::from_chars(c + (c[1] == '+' ? 2 : 1), end, decimal.scale);
    decimal.scale -= precision;
    while (decimal.digits != 0 && decimal.digits % 10 == 0) {
        decimal.digits /= 10;
        ++decimal.scale;
    }
    return decimal;
}

inline Decimal Shortest(double magnitude) {
    for (int precision = 0;; ++precision) {
        const Decimal decimal = Scientific(magnitude, precision);
        if (decimal.Value() == magnitude) return decimal;
    }
}

// The decimal that the rounding functions round: the number's own digits where it has no more
// than `places` decimals or is 10^14 or more; else its first 15 digits where they end in a zero
// and it lies no farther than 4 units in the last place off them; else its own digits again.
inline Decimal StandsFor(double magnitude, int places) {
    const Decimal shortest = Shortest(magnitude);
    if (magnitude == std::trunc(magnitude) || shortest.Decimals() <= places || magnitude >= 1e14) {
        return shortest;
    }
    const Decimal shown = Scientific(magnitude, 14);
    double below = magnitude;
    double above = magnitude;
    for (int step = 0; step < 4; ++step) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, HUGE_VAL);
    }
    const bool endsInZero = Digits(shown.digits).size() < 15;
    return endsInZero && below <= shown.Value() && shown.Value() <= above ? shown : shortest;
}

enum class Rounding { Down, Up, HalfAway };

// The magnitude rounded at `places` decimals (negative ones to tens, hundreds and so on).
inline Decimal RoundedAt(Decimal decimal, int places, Rounding rounding) {
    if (decimal.scale >= -places) return decimal;
    const int dropped = -places - decimal.scale;
    std::uint64_t kept = 0;
    bool rest = decimal.digits != 0;
    bool half = false;  // the rest is half a unit of the place or more
    if (dropped < 20) {
        std::uint64_t power = 1;
        for (int i = 0; i < dropped; ++i) power *= 10;
        kept = decimal.digits / power;
        rest = decimal.digits % power != 0;
        half = decimal.digits % power >= power - decimal.digits % power;
    }
    const bool up = rounding == Rounding::Up ? rest : rounding == Rounding::HalfAway && half;
    return {kept + (up ? 1 : 0), -places};
}

}  // namespace Testing
