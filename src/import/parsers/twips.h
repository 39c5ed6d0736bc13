#pragma once

#include <cmath>
#include <cstdint>

#include "text/nearest_whole.h"
#include "text/numbers.h"

namespace TextFilters::Import::Parsers {

constexpr double kTwipsPerPoint = 20;

// Rounded, and cut to the low 16 bits, in which the host holds heights and margins.
inline std::uint16_t ToTwipsField(double twips) {
    return static_cast<std::uint16_t>(SaturatingCast<std::int32_t>(NearestWhole(twips)));
}

}  // namespace TextFilters::Import::Parsers
