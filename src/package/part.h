#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "package/zip_records.h"

struct z_stream_s;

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

// One member of a package. It points into the package's bytes, which must outlive it.
class Part {
public:
    // None when the local header or the name does not lie inside the package.
    static std::optional<Part> ReadHeaders(Bytes package, const CentralFileHeader& central);

    std::string_view GetName() const { return name_; }

private:
    friend class PartReader;

    Part() = default;

    bool IsStored() const { return central_.method == CentralFileHeader::kStored; }
    ZipStatus CheckHeaders() const;

    CentralFileHeader central_{};
    MemberSizes localSizes_{};
    std::string_view name_;
    std::optional<Bytes> data_;  // as stored; none when it leaves the package
};

// The uncompressed bytes of a member, piece by piece, so that no buffer ever holds the whole of it.
// They are checked against the claimed size as they come, and against the CRC-32 at the end; no
// more than the claimed size is ever inflated.
class PartReader {
public:
    explicit PartReader(const Part& part);
    ~PartReader();
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    // Fills the front of `out` with the next bytes, and answers how many. 0 for an empty `out`, at
    // the end of the member, and from the first failure on, which `status` then gives.
    std::size_t Read(std::span<std::byte> out);

    // Ok while the bytes so far are sound; once `Read` has answered 0, whether the member is.
    ZipStatus status() const { return status_; }

    // Reads on to the end without keeping anything, and answers whether the member is sound.
    ZipStatus Finish();

private:
    std::size_t Inflate(std::span<std::byte> out);
    std::size_t End(ZipStatus status);
    void ReleaseStream();

    const Part& part_;
    ZipStatus status_ = ZipStatus::Ok;
    bool ended_ = false;
    std::uint64_t produced_ = 0;
    std::uint32_t crc_ = 0;
    z_stream_s* stream_ = nullptr;  // for a deflated member
};

}  // namespace TextFilters::Packaging
