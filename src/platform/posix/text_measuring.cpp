#include "platform/text_measuring.h"

#include <algorithm>

#include <sheetfilter/sheetfilter.h>

namespace TextFilters::Platform {

int MeasureWidestText(DeviceContext context, const std::u16string& face, int height,
                      std::span<const std::u16string_view> texts) {
    const auto& host = *static_cast<HDC>(context);
    if (host.measureText == nullptr) return 0;
    int widest = 0;
    try {
        for (const std::u16string_view text : texts) {
            widest = std::max(widest, host.measureText(host.user, face.c_str(), height, text.data(),
                                                       static_cast<uint32_t>(text.size())));
        }
    } catch (...) {
        // A host that fails to measure costs the exact widths, not the import.
    }
    return widest;
}

}  // namespace TextFilters::Platform
