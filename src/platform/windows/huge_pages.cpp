#include "platform/huge_pages.h"

namespace TextFilters::Platform {

// Windows gives large pages only to a privileged process, and only when memory is reserved.
void PreferHugePages(void* /*memory*/, std::size_t /*size*/) {}

}  // namespace TextFilters::Platform
