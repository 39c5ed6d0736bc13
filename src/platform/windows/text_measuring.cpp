/*
 * Measures each text with a temporary font in the caller's device context and returns the greatest
 * width, or 0 when nothing could be measured.
 */
#include "platform/text_measuring.h"

#include <windows.h>

#include <algorithm>

namespace TextFilters::Platform {

int MeasureWidestText(DeviceContext context, const std::u16string& face, int height,
                      std::span<const std::u16string_view> texts) {
    // The minus sign makes `height` the height of the characters themselves, without the internal
    // leading that a positive value would include.
    const HFONT font =
        CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                    reinterpret_cast<const wchar_t*>(face.c_str()));
    if (font == nullptr) return 0;

    LONG widest = 0;
    const auto dc = static_cast<HDC>(context);
    if (const HGDIOBJ previous = SelectObject(dc, font)) {
        for (const std::u16string_view text : texts) {
            SIZE extent{};
            if (GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()),
                                      static_cast<int>(text.size()), &extent)) {
                widest = std::max(widest, extent.cx);
            }
        }
        // The earlier font goes back first, as GDI does not delete one that is still selected.
        SelectObject(dc, previous);
    }
    DeleteObject(font);
    return widest;
}

}  // namespace TextFilters::Platform
