/*
 * Wraps Win32 calls on one file handle, whose file pointer is the shared state: reads, writes and
 * truncation all act where it stands.
 */
#include "platform/file.h"

#include <windows.h>

namespace TextFilters::Platform {

std::optional<std::uint64_t> File::GetSize() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return std::nullopt;
    return size.QuadPart;
}

std::optional<std::uint64_t> File::GetPosition() const {
    LARGE_INTEGER position{};
    // A move by zero leaves the pointer in place and reports it.
    if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, &position, FILE_CURRENT)) return std::nullopt;
    return position.QuadPart;
}

bool File::SetPosition(std::uint64_t position) const {
    const LARGE_INTEGER distance{.QuadPart = static_cast<LONGLONG>(position)};
    return SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN);
}

bool File::TruncateAtPosition() const { return SetEndOfFile(handle_); }

bool File::Read(std::span<std::byte> bytes) const {
    DWORD count = 0;
    // Reading fewer bytes than asked is a failure, though ReadFile succeeds: with 5 bytes left, a
    // read of 8 answers false.
    return ReadFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) &&
           count == bytes.size();
}

bool File::Write(std::span<const std::byte> bytes) const {
    DWORD count = 0;
    return WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) &&
           count == bytes.size();
}

}  // namespace TextFilters::Platform
