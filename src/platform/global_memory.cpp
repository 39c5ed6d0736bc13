/*
 * Wraps the GlobalAlloc family in owners that free or unlock on destruction, and turns a null
 * result from allocating or locking into an exception.
 */
#include "platform/global_memory.h"

#include <new>

// Declares the global memory functions on both systems.
#include <sheetfilter/sheetfilter.h>

namespace TextFilters::Platform {
namespace {

GlobalBlock Allocate(unsigned int flags, std::size_t size) {
    GlobalBlock block(GlobalAlloc(flags, size));
    if (!block) throw std::bad_alloc();
    return block;
}

}  // namespace

void GlobalBlockDeleter::operator()(GlobalHandle block) const { GlobalFree(block); }

GlobalBlock AllocateFixedBlock(std::size_t size) { return Allocate(GMEM_FIXED, size); }

GlobalBlock AllocateMovableBlock(std::size_t size) { return Allocate(GHND, size); }

std::size_t GetBlockSize(GlobalHandle block) { return GlobalSize(block); }

GlobalMemoryLock::GlobalMemoryLock(GlobalHandle block)
    : block_(block), data_(static_cast<std::byte*>(GlobalLock(block))) {
    // A constructor that throws leaves no object to destroy, so GlobalUnlock runs only for a lock
    // that was obtained.
    if (data_ == nullptr) throw std::bad_alloc();
}

GlobalMemoryLock::~GlobalMemoryLock() { GlobalUnlock(block_); }

}  // namespace TextFilters::Platform
