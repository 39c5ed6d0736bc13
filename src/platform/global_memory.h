// The memory that crosses the library's boundary. What cannot be allocated or locked throws
// std::bad_alloc.
#pragma once

#include <cstddef>
#include <memory>

namespace TextFilters::Platform {

using GlobalHandle = void*;

struct GlobalBlockDeleter {
    void operator()(GlobalHandle block) const;
};

// Owns a block of global memory until it is released to the host.
using GlobalBlock = std::unique_ptr<void, GlobalBlockDeleter>;

// The handle of a fixed block is its address.
GlobalBlock AllocateFixedBlock(std::size_t size);

// A movable block starts out as zeros.
GlobalBlock AllocateMovableBlock(std::size_t size);

std::size_t GetBlockSize(GlobalHandle block);

class GlobalMemoryLock {
public:
    explicit GlobalMemoryLock(GlobalHandle block);
    ~GlobalMemoryLock();
    GlobalMemoryLock(const GlobalMemoryLock&) = delete;
    GlobalMemoryLock& operator=(const GlobalMemoryLock&) = delete;

    std::byte* data() const { return data_; }

private:
    GlobalHandle block_;
    std::byte* data_;
};

}  // namespace TextFilters::Platform
