#pragma once

#include <cstddef>

namespace TextFilters::Platform {

// A hint for memory that is about to be filled. Faulting in megabytes by small pages takes longer
// than writing them.
void PreferHugePages(void* memory, std::size_t size);

// Asks the allocator to give the system back what it holds free, after many megabytes were
// released in pieces small enough that it would keep them.
void ReturnFreedMemory();

}  // namespace TextFilters::Platform
