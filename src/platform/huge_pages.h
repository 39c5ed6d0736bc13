#pragma once

#include <cstddef>

namespace TextFilters::Platform {

// A hint for memory that is about to be filled. Faulting in megabytes by small pages takes longer
// than writing them.
void PreferHugePages(void* memory, std::size_t size);

}  // namespace TextFilters::Platform
