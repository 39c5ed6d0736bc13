#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <memory>

namespace TextFilters::Platform {

void PreferHugePages(void* memory, std::size_t size) {
    constexpr std::size_t kHugePage = 2 << 20;
    if (std::align(kHugePage, kHugePage, memory, size) != nullptr) {
        madvise(memory, size - size % kHugePage, MADV_HUGEPAGE);
    }
}

}  // namespace TextFilters::Platform
