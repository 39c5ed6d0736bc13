/*
 * Gives tests the same helpers on Windows, with widths taken from GDI. WidestOf selects its font
 * into the one device context that MeasuringContext creates on first use and shares, so it must
 * put the former font back before it returns.
 */
#include "support/host_system.h"

#include <io.h>

#include <stdexcept>

namespace Testing {

// The handle still belongs to the C runtime's file, so closing the file closes it too.
HANDLE HandleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

HDC MeasuringContext() {
    static const HDC context = CreateCompatibleDC(nullptr);
    return context;
}

int WidestOf(const char16_t* face, int height, std::initializer_list<std::u16string> texts) {
    // A negative height asks GDI to match the character height rather than the cell height. The
    // face is read up to its terminating null.
    const HFONT font = CreateFontW(-height, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 5, 0,
                                   reinterpret_cast<const wchar_t*>(face));
    const HGDIOBJ previous = SelectObject(MeasuringContext(), font);
    int widest = 0;
    for (const std::u16string& text : texts) {
        SIZE extent{};
        GetTextExtentPoint32W(MeasuringContext(), reinterpret_cast<const wchar_t*>(text.data()),
                              static_cast<int>(text.size()), &extent);
        if (extent.cx > widest) widest = extent.cx;
    }
    // The inner call restores the former font and returns the one made above. The order matters,
    // as GDI does not delete a font that is still selected into a context.
    DeleteObject(SelectObject(MeasuringContext(), previous));
    return widest;
}

void RunOnStackOf(std::size_t size, std::function<void()> work) {
    const auto run = [](void* function) -> DWORD {
        (*static_cast<std::function<void()>*>(function))();
        return 0;
    };
    // With this flag, size sets how much stack is reserved. Without it, size would only be the
    // part committed at the start, and the reservation could be larger.
    const HANDLE thread =
        CreateThread(nullptr, size, run, &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) throw std::runtime_error("no thread");
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

}  // namespace Testing
