#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <sheetfilter/sheetfilter.h>

#include "platform/file.h"
#include "platform/global_memory.h"
#include "platform/result_codes.h"

namespace TextFilters {

// All of a filter that does not depend on its file format: the checks of arguments, the sources and
// their ownership, and the turning of every failure into a result. One object serves one call.
class QzFilter {
public:
    QzFilter() = default;
    QzFilter(const QzFilter&) = delete;
    QzFilter& operator=(const QzFilter&) = delete;
    virtual ~QzFilter() = default;

    FilterResultCode Import(HGLOBAL data, HANDLE file, const std::uint8_t* buffer, HGLOBAL* result,
                            FilterSettings* settings) noexcept;
    FilterResultCode Export(HGLOBAL document, HANDLE file, HGLOBAL* result,
                            FilterSettings* settings, std::uint32_t* resultSize) noexcept;
    void FillFilterInfo(FilterInfo* info) const noexcept;
    HGLOBAL GetDocumentPartNames(HGLOBAL data, HANDLE file, const std::uint8_t* buffer,
                                 std::uint32_t length) noexcept;

protected:
    using Bytes = std::span<const std::byte>;

    // The bytes of a source are never empty. These work on the filter's own copy of the settings.
    virtual FilterResultCode ImportFromMemory(Bytes source, Platform::GlobalBlock& result) = 0;
    virtual FilterResultCode ExportToMemory(Bytes document, HGLOBAL* result,
                                            std::uint32_t* resultSize) = 0;
    virtual HGLOBAL GetDocumentPartNamesFromMemory(Bytes source) = 0;
    virtual FilterInfo GetInfo() const = 0;

    FilterSettings& settings() { return settings_; }

private:
    template <class Request>
    FilterResultCode Dispatch(FilterSettings* hostSettings, Request request) noexcept;

    FilterResultCode ExportToHandle(HGLOBAL document, HGLOBAL* result, std::uint32_t* resultSize);
    FilterResultCode ExportToFile(HGLOBAL document, Platform::File file, std::uint32_t* resultSize);

    FilterSettings settings_{};
};

}  // namespace TextFilters
