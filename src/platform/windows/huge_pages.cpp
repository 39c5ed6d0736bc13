#include "platform/huge_pages.h"

namespace TextFilters::Platform {

// Windows gives large pages only to a privileged process, and only when memory is reserved.
void PreferHugePages(void* /*memory*/, std::size_t /*size*/) {}

// The heap gives back what it holds free of its own accord.
void ReturnFreedMemory() {}

}  // namespace TextFilters::Platform
