#include "package/part.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <new>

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
    part.localSizes_ =
        (local->flags & LocalFileHeader::kSizesFollowData) != 0 ? central.sizes : local->sizes;
    part.name_ = {reinterpret_cast<const char*>(name->data()), name->size()};
    part.data_ = Slice(package, nameOffset + local->nameLength + local->extraLength,
                       central.sizes.compressed);
    return part;
}

ZipStatus Part::GetData(ByteBuffer& out) const {
    const bool stored = central_.method == CentralFileHeader::kStored;
    if (!stored && central_.method != CentralFileHeader::kDeflated) return ZipStatus::Unsupported;
    if (central_.versionNeeded != 10 && central_.versionNeeded != 20) return ZipStatus::Unsupported;
    if (!HasSoundSizes()) return ZipStatus::BadSizes;

    ByteBuffer buffer;
    try {
        buffer = ByteBuffer(central_.sizes.uncompressed);
    } catch (const std::bad_alloc&) {
        return ZipStatus::OutOfMemory;
    }
    const std::span<std::byte> bytes = buffer.bytes();
    if (stored) {
        std::copy_n(data_->data(), bytes.size(), bytes.data());
    } else if (const ZipStatus status = Inflate(bytes); status != ZipStatus::Ok) {
        return status;
    }
    if (crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()) != localSizes_.crc) {
        return ZipStatus::CrcMismatch;
    }
    out = std::move(buffer);
    return ZipStatus::Ok;
}

bool Part::HasSoundSizes() const {
    const MemberSizes sizes = central_.sizes;
    const std::uint64_t ratio =
        central_.method == CentralFileHeader::kStored ? 1 : kMaxDeflateRatio;
    return data_ && sizes.compressed == localSizes_.compressed &&
           sizes.uncompressed == localSizes_.uncompressed &&
           sizes.uncompressed <= sizes.compressed * ratio;
}

ZipStatus Part::Inflate(std::span<std::byte> out) const {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return ZipStatus::InflateInitFailed;
    stream.next_in = reinterpret_cast<const Bytef*>(data_->data());
    stream.avail_in = static_cast<uInt>(data_->size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool complete = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    return complete ? ZipStatus::Ok : ZipStatus::InflateFailed;
}

}  // namespace TextFilters::Packaging
