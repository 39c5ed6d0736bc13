#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "package/zip_records.h"

namespace TextFilters::Packaging {

enum class ZipStatus {
    Ok,
    OutOfMemory,
    Unsupported,  // a method other than stored and deflated, or a version other than 1.0 and 2.0
    BadSizes,     // sizes that disagree, leave the package, or that deflate cannot reach
    InflateInitFailed,
    InflateFailed,
    CrcMismatch,
};

// Bytes that are not touched before they are filled, so that a false size costs no memory.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size)
        : data_(std::make_unique_for_overwrite<std::byte[]>(size)), size_(size) {}

    std::span<std::byte> bytes() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<std::byte[]> data_;
    std::size_t size_ = 0;
};

// One member of a package. It points into the package's bytes, which must outlive it.
class Part {
public:
    // None when the local header or the name does not lie inside the package.
    static std::optional<Part> ReadHeaders(Bytes package, const CentralFileHeader& central);

    std::string_view GetName() const { return name_; }

    // The uncompressed bytes, checked against their CRC-32. `out` changes only on success.
    ZipStatus GetData(ByteBuffer& out) const;

private:
    Part() = default;

    bool HasSoundSizes() const;
    ZipStatus Inflate(std::span<std::byte> out) const;

    CentralFileHeader central_{};
    MemberSizes localSizes_{};
    std::string_view name_;
    std::optional<Bytes> data_;  // as stored; none when it leaves the package
};

}  // namespace TextFilters::Packaging
