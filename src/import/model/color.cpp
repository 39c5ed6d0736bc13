/*
 * Works out tinted colours and the one colour that stands for a pattern fill. ApplyTint takes a
 * colour apart into hue, saturation and lightness, moves only the lightness and converts back,
 * while PatternFillColor mixes two colours channel by channel. Both turn the markers into real
 * colours before channels are read, since the low 24 bits of kColorAutoBackground are zero and
 * would read as black.
 */
#include "import/model/color.h"

#include <algorithm>
#include <cmath>

#include "text/nearest_whole.h"
#include "text/numbers.h"

namespace TextFilters::Import {
namespace {

// Each is from 0 to 1; a hue of 1/3 is pure green.
struct Hsl {
    double hue;
    double saturation;
    double lightness;
};

// Channel 0 is red, 1 green and 2 blue.
double Channel(Color color, int channel) { return color >> 8 * channel & 0xFF; }

Color FromChannels(double red, double green, double blue) {
    const auto byte = [](double channel) {
        // The mask cuts and does not clamp, so 256 would become 0; callers keep to 0 to 255.
        return static_cast<Color>(SaturatingCast<std::int32_t>(NearestWhole(channel))) & 0xFF;
    };
    return byte(red) | byte(green) << 8 | byte(blue) << 16;
}

double RgbToHue(double r, double g, double b) {
    const double max = std::max({r, g, b});
    const double spread = max - std::min({r, g, b});
    // With more blue than green the difference is negative, and the 6 brings the hue back between
    // 0 and 1.
    if (max == r) return ((g - b) / spread + (b > g ? 6 : 0)) / 6;
    if (max == g) return ((b - r) / spread + 2) / 6;
    return ((r - g) / spread + 4) / 6;
}

Hsl RgbToHsl(Color color) {
    const double r = Channel(color, 0) / 255;
    const double g = Channel(color, 1) / 255;
    const double b = Channel(color, 2) / 255;
    const auto [min, max] = std::minmax({r, g, b});
    const double lightness = (max + min) * 0.5;
    // A grey has no spread, by which RgbToHue would divide.
    if (max == min) return {0, 0, lightness};
    return {RgbToHue(r, g, b), (max - min) / (lightness > 0.5 ? 2 - max - min : max + min),
            lightness};
}

double HueToChannel(double p, double q, double t) {
    // A third added to or taken from the hue leaves the range by less than one turn.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

Color HslToRgb(const Hsl& color) {
    const auto [hue, s, l] = color;
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return FromChannels(HueToChannel(p, q, hue + 1.0 / 3) * 255, HueToChannel(p, q, hue) * 255,
                        HueToChannel(p, q, hue - 1.0 / 3) * 255);
}

Color BlendColors(Color a, Color b, double ratio) {
    const auto blend = [&](int i) { return Channel(a, i) * (1 - ratio) + Channel(b, i) * ratio; };
    return FromChannels(blend(0), blend(1), blend(2));
}

// The share of the area that the foreground covers.
double Coverage(PatternType pattern) {
    using enum PatternType;
    switch (pattern) {
        case DarkGray:
        case DarkTrellis: return 0.75;
        case DarkDown:
        case DarkGrid:
        case DarkHorizontal:
        case DarkUp:
        case DarkVertical:
        case MediumGray: return 0.5;
        case Gray125: return 0.125;
        case Gray0625: return 0.0625;
        default:  // the light ones
            return 0.25;
    }
}

}  // namespace

// Lightness 0.5 becomes 0.25 at a tint of -0.5 and 0.8 at 0.6, so 0x0000FF at 0.6 gives 0x9999FF.
// A tint of 0 leaves even a marker as it is.
Color ApplyTint(Color color, double tint) {
    if (tint == 0) return color;
    tint = std::clamp(tint, -1.0, 1.0);
    Hsl hsl = RgbToHsl(ToRealColor(color));
    hsl.lightness = tint < 0 ? hsl.lightness * (1 + tint) : hsl.lightness * (1 - tint) + tint;
    return HslToRgb(hsl);
}

Color PatternFillColor(PatternType pattern, Color background, Color foreground) {
    if (pattern == PatternType::None) return kColorAutoBackground;
    if (pattern == PatternType::Solid) return foreground;
    // Black in Gray125 on white gives 255 * 0.875 = 223 in each channel.
    return BlendColors(ToRealColor(background), ToRealColor(foreground), Coverage(pattern));
}

}  // namespace TextFilters::Import
