/*
 * Finds a ZIP member's data through its central and local headers and reads it out in pieces,
 * stored or deflated, while checking its size and CRC. ReadHeaders only gathers what the headers
 * say; CheckHeaders judges it when a PartReader is made. Read then returns bytes until it returns
 * 0, and only that last call settles the status, so a caller must read to the end, or call Finish,
 * to learn whether the content was sound.
 */
#include "package/part.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace TextFilters::Packaging {
namespace {

// At its densest, deflate spends two bits on a match of 258 bytes.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

}  // namespace

std::optional<Part> Part::ReadHeaders(Bytes package, const CentralFileHeader& central) {
    const auto local = ReadRecord<LocalFileHeader>(package, central.localHeaderOffset);
    if (!local) return std::nullopt;
    const std::size_t nameOffset = central.localHeaderOffset + sizeof(LocalFileHeader);
    const auto name = Slice(package, nameOffset, local->nameLength);
    if (!name) return std::nullopt;

    Part part;
    part.central_ = central;
    // With this flag the local header does not hold the sizes, so the central ones stand in and
    // the comparison in CheckHeaders passes.
    part.localSizes_ =
        (local->flags & LocalFileHeader::kSizesFollowData) != 0 ? central.sizes : local->sizes;
    part.name_ = {reinterpret_cast<const char*>(name->data()), name->size()};
    // Data that does not fit the package does not fail here; it stays empty and CheckHeaders
    // reports BadSizes.
    part.data_ = Slice(package, nameOffset + local->nameLength + local->extraLength,
                       central.sizes.compressed);
    return part;
}

ZipStatus Part::CheckHeaders() const {
    if (!IsStored() && central_.method != CentralFileHeader::kDeflated) {
        return ZipStatus::Unsupported;
    }
    if (central_.versionNeeded != 10 && central_.versionNeeded != 20) return ZipStatus::Unsupported;
    const MemberSizes sizes = central_.sizes;
    const std::uint64_t ratio = IsStored() ? 1 : kMaxDeflateRatio;
    // A deflated member of 10 bytes may claim at most 10,320. For a stored one the limit is its
    // own length, which keeps the copy in Read inside the data.
    const bool sound = data_ && sizes.compressed == localSizes_.compressed &&
                       sizes.uncompressed == localSizes_.uncompressed &&
                       sizes.uncompressed <= sizes.compressed * ratio;
    return sound ? ZipStatus::Ok : ZipStatus::BadSizes;
}

// A failure is known at once, so that nothing is read from a member that cannot be sound.
PartReader::PartReader(const Part& part) : part_(part) {
    if (const ZipStatus status = part.CheckHeaders(); status != ZipStatus::Ok) {
        End(status);
        return;
    }
    if (part.IsStored()) return;
    stream_ = new (std::nothrow) z_stream{};
    if (stream_ == nullptr) {
        End(ZipStatus::OutOfMemory);
    } else if (inflateInit2(stream_, -MAX_WBITS) != Z_OK) {
        // The pointer must be null before End, which would otherwise call inflateEnd on a stream
        // that was never set up.
        delete std::exchange(stream_, nullptr);
        End(ZipStatus::InflateInitFailed);
    } else {
        stream_->next_in = reinterpret_cast<const Bytef*>(part.data_->data());
        stream_->avail_in = static_cast<uInt>(part.data_->size());
    }
}

PartReader::~PartReader() { ReleaseStream(); }

std::size_t PartReader::Read(std::span<std::byte> out) {
    if (ended_ || out.empty()) return 0;
    const std::uint64_t claimed = part_.central_.sizes.uncompressed;
    std::size_t size = 0;
    if (part_.IsStored()) {
        size = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), claimed - produced_));
        std::copy_n(part_.data_->data() + produced_, size, out.data());
    } else if (stream_ != nullptr) {
        size = Inflate(out);
        // Inflate has already set the failure; going on would replace its status.
        if (ended_) return 0;
    }
    produced_ += size;
    crc_ =
        static_cast<std::uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(out.data()), size));
    if (size != 0) return size;
    if (produced_ != claimed) return End(ZipStatus::InflateFailed);
    return End(crc_ == part_.localSizes_.crc ? ZipStatus::Ok : ZipStatus::CrcMismatch);
}

// A stream that would give more than the claimed size fails at the first byte beyond it.
std::size_t PartReader::Inflate(std::span<std::byte> out) {
    // The one byte extra exposes a stream that is too long: with 100 claimed and 60 produced, room
    // is 41, so 40 more bytes pass and a 41st fails.
    const std::uint64_t room = part_.central_.sizes.uncompressed - produced_ + 1;
    const auto capacity = static_cast<uInt>(
        std::min<std::uint64_t>({out.size(), room, std::numeric_limits<uInt>::max()}));
    for (;;) {
        stream_->next_out = reinterpret_cast<Bytef*>(out.data());
        stream_->avail_out = capacity;
        const int result = inflate(stream_, Z_NO_FLUSH);
        const std::size_t size = capacity - stream_->avail_out;
        // Truncated input ends here too, as inflate answers Z_BUF_ERROR when it can make no
        // progress; that also keeps the loop from running forever.
        if (size == room || (result != Z_OK && result != Z_STREAM_END)) {
            return End(ZipStatus::InflateFailed);
        }
        if (result == Z_STREAM_END) {
            // Without a stream the next Read gets no bytes and goes on to compare the size and
            // CRC.
            ReleaseStream();
            return size;
        }
        if (size != 0) return size;
    }
}

// Returns 0 so that Read and Inflate can pass it on as their own result.
std::size_t PartReader::End(ZipStatus status) {
    ended_ = true;
    status_ = status;
    ReleaseStream();
    return 0;
}

void PartReader::ReleaseStream() {
    if (stream_ == nullptr) return;
    inflateEnd(stream_);
    delete stream_;
    stream_ = nullptr;
}

ZipStatus PartReader::Finish() {
    std::byte scratch[16 << 10];
    while (Read(scratch) != 0) continue;
    return status_;
}

}  // namespace TextFilters::Packaging
