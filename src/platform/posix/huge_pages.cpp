/*
 * Advises huge pages for large buffers and, under glibc, returns freed heap memory to the system.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>

namespace TextFilters::Platform {

void PreferHugePages(void* memory, std::size_t size) {
    constexpr std::size_t kHugePage = 2 << 20;
    // Moves memory up to a 2 MiB boundary and shrinks size to match: 5 MiB starting 1 MiB past one
    // leaves 4 MiB.
    if (std::align(kHugePage, kHugePage, memory, size) != nullptr) {
        madvise(memory, size - size % kHugePage, MADV_HUGEPAGE);
    }
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace TextFilters::Platform
