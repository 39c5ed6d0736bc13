// libsheetfilter_system: global memory and automation strings for systems that have none.
//
// Nothing ever moves here, so the handle of every block is its address. The exact size stands in a
// header in front of it, and an automation string is such a block.
#include <sheetfilter/sheetfilter.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

struct alignas(std::max_align_t) Header {
    std::size_t size;
};

Header* HeaderOf(HGLOBAL block) { return static_cast<Header*>(block) - 1; }

}  // namespace

HGLOBAL GlobalAlloc(unsigned int flags, size_t size) {
    if (size > SIZE_MAX - sizeof(Header)) return nullptr;
    const std::size_t total = sizeof(Header) + size;
    auto* header = static_cast<Header*>((flags & GMEM_ZEROINIT) != 0 ? std::calloc(1, total)
                                                                     : std::malloc(total));
    if (header == nullptr) return nullptr;
    header->size = size;
    return header + 1;
}

void* GlobalLock(HGLOBAL block) { return GlobalSize(block) != 0 ? block : nullptr; }

int GlobalUnlock(HGLOBAL /*block*/) { return 0; }

size_t GlobalSize(HGLOBAL block) { return block != nullptr ? HeaderOf(block)->size : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
    if (block != nullptr) std::free(HeaderOf(block));
    return nullptr;
}

BSTR SysAllocStringLen(const char16_t* text, unsigned int length) {
    const std::size_t size = length * sizeof(char16_t);
    auto* string = static_cast<BSTR>(GlobalAlloc(GMEM_ZEROINIT, size + sizeof(char16_t)));
    if (string != nullptr && text != nullptr) std::memcpy(string, text, size);
    return string;
}

unsigned int SysStringLen(BSTR text) {
    if (text == nullptr) return 0;
    return static_cast<unsigned int>(GlobalSize(text) / sizeof(char16_t) - 1);
}

void SysFreeString(BSTR text) { GlobalFree(text); }
