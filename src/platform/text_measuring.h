#pragma once

#include <span>
#include <string>
#include <string_view>

namespace TextFilters::Platform {

// The host's reference device context, whose logical unit is the twip.
using DeviceContext = void*;

// The width of the widest of `texts` in the regular style of a font that is `height` twips high;
// 0 when nothing can be measured. The device context, not null, is left as it was.
int MeasureWidestText(DeviceContext context, const std::u16string& face, int height,
                      std::span<const std::u16string_view> texts);

}  // namespace TextFilters::Platform
