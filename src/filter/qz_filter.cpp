/*
 * Wraps the format-specific virtual methods in what a host call needs. Import and Export check
 * their pointers, then Dispatch loads the settings into the object, runs the request and turns
 * what it throws into a result code. Inside an import, ReadSource picks one input and hands its
 * bytes to the virtual method. An import consumes the global block it is given, whereas an export
 * only locks the document and leaves it to the host.
 */
#include "filter/qz_filter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/fault_guard.h"

namespace TextFilters {
namespace {

using enum FilterResultCode;

// Dispatch copies the settings whole from and to the host's memory, so a shifted field would be
// read from the wrong place; here it stops the build instead.
static_assert(sizeof(FilterSettings) == 514 && offsetof(FilterSettings, PageWidth) == 20 &&
              offsetof(FilterSettings, InputLength) == 234 &&
              offsetof(FilterSettings, ReferenceDc) == 238 &&
              offsetof(FilterSettings, SheetName) == 374);
static_assert(sizeof(FilterInfo) == 56 && offsetof(FilterInfo, values) == 16);

std::uint32_t GetSizeOfSource(HGLOBAL block) {
    const auto size = static_cast<std::uint32_t>(Platform::GetBlockSize(block));
    if (size == 0) throw FilterError(ReadError);
    return size;
}

enum class FilePosition { LeaveAtEnd, Restore };

std::vector<std::byte> ReadFileToEnd(Platform::File file, FilePosition afterwards) {
    const auto size = file.GetSize();
    const auto position = file.GetPosition();
    // The limit applies to the whole file, not to the part still to be read. A file already at its
    // end is refused, so the bytes are never empty.
    if (!size || !position || *position >= *size || *size >= UINT32_MAX) {
        throw FilterError(InvalidDocument);
    }
    std::vector<std::byte> bytes(*size - *position);
    const bool complete = file.Read(bytes);
    // The position is put back before the read is judged, so that a failed read restores it too;
    // if both fail, the read error is reported.
    const bool placed = afterwards == FilePosition::LeaveAtEnd || file.SetPosition(*position);
    if (!complete) throw FilterError(ReadError);
    if (!placed) throw FilterError(GeneralFailure);
    return bytes;
}

struct Sources {
    HGLOBAL data;
    std::uint32_t dataLimit;  // 0 for none
    Platform::File file;
    FilePosition fileAfterwards;
    const std::uint8_t* buffer;
    std::uint32_t bufferLength;
};

// Hands the bytes of the first source that is given to `read`. A global block is used up.
template <class Read>
auto ReadSource(const Sources& sources, Read read) {
    if (sources.data != nullptr) {
        const std::uint32_t size = GetSizeOfSource(sources.data);
        // Ownership starts only once the size is known, so a block refused for size zero is not
        // released here. The lock is declared after the owner and so ends before it.
        const Platform::GlobalBlock owner(sources.data);
        const Platform::GlobalMemoryLock lock(sources.data);
        // A limit of 500 on a block of 4096 bytes passes 500; a limit of 5000 passes 4096.
        return read(
            {lock.data(), sources.dataLimit != 0 ? std::min(sources.dataLimit, size) : size});
    }
    // The vector lives only until `read` returns, so `read` must not keep the span.
    if (sources.file.IsGiven()) return read(ReadFileToEnd(sources.file, sources.fileAfterwards));
    if (sources.buffer == nullptr || sources.bufferLength == 0) throw FilterError(GeneralFailure);
    return read(std::as_bytes(std::span(sources.buffer, sources.bufferLength)));
}

}  // namespace

// The host's settings are written back only when the request ends without an exception.
template <class Request>
FilterResultCode QzFilter::Dispatch(FilterSettings* hostSettings, Request request) noexcept {
    try {
        FilterResultCode code = Ok;
        Platform::GuardAgainstFaults([&] {
            if (hostSettings != nullptr) settings_ = *hostSettings;
            code = request();
            if (hostSettings != nullptr) *hostSettings = settings_;
        });
        return code;
    } catch (const FilterError& error) {
        return error.code();
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    } catch (...) {
        return GeneralFailure;
    }
}

FilterResultCode QzFilter::Import(HGLOBAL data, HANDLE file, const std::uint8_t* buffer,
                                  HGLOBAL* result, FilterSettings* settings) noexcept {
    if (result == nullptr) return GeneralFailure;
    Platform::GlobalBlock document;
    return Dispatch(settings, [&] {
        // Read inside the request because Dispatch fills settings_ just before. The one length
        // serves two sources: 0 means the whole of a block, but a buffer of 0 bytes is refused.
        const std::uint32_t length = settings_.InputLength;
        const FilterResultCode code = ReadSource(
            {data, length, Platform::File(file), FilePosition::LeaveAtEnd, buffer, length},
            [&](Bytes source) { return ImportFromMemory(source, document); });
        // The block decides, not the code: a document that came with a code other than Ok is still
        // handed over.
        if (document) {
            *result = document.get();  // Until this has worked, the block is still ours.
            static_cast<void>(document.release());
        }
        return code;
    });
}

FilterResultCode QzFilter::Export(HGLOBAL document, HANDLE file, HGLOBAL* result,
                                  FilterSettings* settings, std::uint32_t* resultSize) noexcept {
    if (result == nullptr || resultSize == nullptr || document == nullptr) return GeneralFailure;
    return Dispatch(settings, [&] {
        const Platform::File target(file);
        return target.IsGiven() ? ExportToFile(document, target, resultSize)
                                : ExportToHandle(document, result, resultSize);
    });
}

FilterResultCode QzFilter::ExportToHandle(HGLOBAL document, HGLOBAL* result,
                                          std::uint32_t* resultSize) {
    const std::uint32_t size = GetSizeOfSource(document);
    const Platform::GlobalMemoryLock lock(document);
    return ExportToMemory({lock.data(), size}, result, resultSize);
}

FilterResultCode QzFilter::ExportToFile(HGLOBAL document, Platform::File file,
                                        std::uint32_t* resultSize) {
    HGLOBAL exported = nullptr;
    const FilterResultCode code = ExportToHandle(document, &exported, resultSize);
    const Platform::GlobalBlock owner(exported);
    // The reported size, not the size of the block, sets how many bytes reach the file.
    if (exported != nullptr && *resultSize != 0) {
        file.TruncateAtPosition();  // Not every handle can be truncated; the write decides.
        const Platform::GlobalMemoryLock lock(exported);
        if (!file.Write({lock.data(), *resultSize})) throw FilterError(WriteError);
    }
    return code;
}

void QzFilter::FillFilterInfo(FilterInfo* info) const noexcept {
    if (info == nullptr) return;
    try {
        Platform::GuardAgainstFaults([&] {
            FilterInfo record = GetInfo();
            // The host's size caps the copy: 100 gives the full 56 bytes, 20 gives the first 20,
            // and cbSize reports that count. A size too small for cbSize itself gets nothing.
            record.cbSize = std::min<std::uint32_t>(info->cbSize, sizeof record);
            if (record.cbSize >= sizeof record.cbSize) std::memcpy(info, &record, record.cbSize);
        });
    } catch (...) {
        // This call has no way to report a failure.
    }
}

HGLOBAL QzFilter::GetDocumentPartNames(HGLOBAL data, HANDLE file, const std::uint8_t* buffer,
                                       std::uint32_t length) noexcept {
    HGLOBAL names = nullptr;
    // The result code is dropped, so a request that throws shows only as null. Restoring the
    // file's position lets the host read the same file again afterwards.
    Dispatch(nullptr, [&] {
        names = ReadSource({data, 0, Platform::File(file), FilePosition::Restore, buffer, length},
                           [&](Bytes source) { return GetDocumentPartNamesFromMemory(source); });
        return Ok;
    });
    return names;
}

}  // namespace TextFilters
