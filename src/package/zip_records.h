// The records of a ZIP archive (PKWARE's APPNOTE, section 4.3), little-endian and packed:
//
//     [local header, name, extra field, data] ...
//     [central header, name, extra field, comment] ...
//     end of central directory record, comment
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace TextFilters::Packaging {

static_assert(std::endian::native == std::endian::little);

using Bytes = std::span<const std::byte>;

#pragma pack(push, 1)

struct MemberSizes {
    std::uint32_t crc;
    std::uint32_t compressed;
    std::uint32_t uncompressed;
};

struct LocalFileHeader {
    static constexpr std::uint32_t kSignature = 0x04034B50;
    static constexpr std::uint16_t kSizesFollowData = 0x0008;

    std::uint32_t signature;
    std::uint16_t versionNeeded;
    std::uint16_t flags;
    std::uint16_t method;
    std::uint32_t modified;
    MemberSizes sizes;
    std::uint16_t nameLength;
    std::uint16_t extraLength;
};

struct CentralFileHeader {
    static constexpr std::uint32_t kSignature = 0x02014B50;
    static constexpr std::uint16_t kStored = 0;
    static constexpr std::uint16_t kDeflated = 8;

    std::uint32_t signature;
    std::uint16_t versionMadeBy;
    std::uint16_t versionNeeded;
    std::uint16_t flags;
    std::uint16_t method;
    std::uint32_t modified;
    MemberSizes sizes;
    std::uint16_t nameLength;
    std::uint16_t extraLength;
    std::uint16_t commentLength;
    std::uint16_t disk;
    std::uint16_t internalAttributes;
    std::uint32_t externalAttributes;
    std::uint32_t localHeaderOffset;
};

struct EndOfCentralDirectory {
    static constexpr std::uint32_t kSignature = 0x06054B50;

    std::uint32_t signature;
    std::uint16_t disk;
    std::uint16_t directoryDisk;
    std::uint16_t entriesOnDisk;
    std::uint16_t entries;
    std::uint32_t directorySize;
    std::uint32_t directoryOffset;
    std::uint16_t commentLength;
};

#pragma pack(pop)

static_assert(sizeof(LocalFileHeader) == 30 && sizeof(CentralFileHeader) == 46 &&
              sizeof(EndOfCentralDirectory) == 22);

// This record may end the central directory early.
constexpr std::uint32_t kDigitalSignature = 0x05054B50;

// None where the range does not lie wholly inside the bytes.
inline std::optional<Bytes> Slice(Bytes bytes, std::size_t offset, std::size_t size) {
    if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
    return bytes.subspan(offset, size);
}

template <class Record>
std::optional<Record> ReadRecord(Bytes bytes, std::size_t offset) {
    const auto slice = Slice(bytes, offset, sizeof(Record));
    if (!slice) return std::nullopt;
    Record record;
    std::memcpy(&record, slice->data(), sizeof record);
    return record;
}

}  // namespace TextFilters::Packaging
