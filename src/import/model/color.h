#pragma once

#include <cstdint>

#include "xml/simple_types.h"

namespace TextFilters::Import {

// 0x00BBGGRR, or one of the two markers. Where no colour is given, there is no Color at all.
using Color = std::uint32_t;

constexpr Color kColorAuto = 0x40000000;            // black where a real colour is needed
constexpr Color kColorAutoBackground = 0x50000000;  // no fill; white where a real colour is needed

// From the order in which XML writes a colour, 0xAARRGGBB.
constexpr Color ColorFromRgb(std::uint32_t rgb) {
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

constexpr Color ToRealColor(Color color) {
    if (color == kColorAuto) return 0x000000;
    return color == kColorAutoBackground ? 0xFFFFFF : color;
}

// Darkens towards -1 and lightens towards 1 (ECMA-376-1, 18.8.19).
Color ApplyTint(Color color, double tint);

// The host has no patterns, so a pattern becomes the colour that it has from a distance.
Color PatternFillColor(PatternType pattern, Color background, Color foreground);

}  // namespace TextFilters::Import
