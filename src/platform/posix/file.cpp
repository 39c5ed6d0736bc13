/*
 * Carries out the file operations with POSIX calls on a descriptor that travels inside the host's
 * pointer-sized handle. The position is the descriptor's own, so reading, writing and seeking all
 * move the one at which truncation cuts.
 */
#include "platform/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace TextFilters::Platform {
namespace {

int Descriptor(void* handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }

template <class Byte, class Transfer>
bool TransferAll(Transfer transfer, int descriptor, std::span<Byte> bytes) {
    // One call may move only a part: of 10 bytes, a first count of 6 leaves 4 for the next round.
    // A count of 0, which read gives at the end of the file, fails, though earlier bytes have been
    // transferred.
    while (!bytes.empty()) {
        const ssize_t count = transfer(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace

std::optional<std::uint64_t> File::GetSize() const {
    struct stat status {};
    // Only a regular file has a size here; a pipe or a terminal gives none.
    if (fstat(Descriptor(handle_), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return status.st_size;
}

std::optional<std::uint64_t> File::GetPosition() const {
    const off_t position = lseek(Descriptor(handle_), 0, SEEK_CUR);
    if (position < 0) return std::nullopt;
    return position;
}

bool File::SetPosition(std::uint64_t position) const {
    return lseek(Descriptor(handle_), static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool File::TruncateAtPosition() const {
    const auto position = GetPosition();
    return position && ftruncate(Descriptor(handle_), static_cast<off_t>(*position)) == 0;
}

bool File::Read(std::span<std::byte> bytes) const {
    return TransferAll(read, Descriptor(handle_), bytes);
}

bool File::Write(std::span<const std::byte> bytes) const {
    return TransferAll(write, Descriptor(handle_), bytes);
}

}  // namespace TextFilters::Platform
