#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace TextFilters::Platform {

// A file that the host has opened and will close.
class File {
public:
    explicit File(void* handle) : handle_(handle) {}

    // Hosts say "no file" with either 0 or -1.
    bool IsGiven() const {
        return handle_ != nullptr && reinterpret_cast<std::intptr_t>(handle_) != -1;
    }

    std::optional<std::uint64_t> GetSize() const;
    std::optional<std::uint64_t> GetPosition() const;
    bool SetPosition(std::uint64_t position) const;
    bool TruncateAtPosition() const;

    // Both succeed only when all of the bytes, less than 4 GiB, were transferred.
    bool Read(std::span<std::byte> bytes) const;
    bool Write(std::span<const std::byte> bytes) const;

private:
    void* handle_;
};

}  // namespace TextFilters::Platform
