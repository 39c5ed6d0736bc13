/*
 * Plugs workbook import, sheet names and filter information into QzFilter; the overrides are
 * private, so callers reach them through the base class.
 */
#pragma once

#include "filter/qz_filter.h"

namespace TextFilters {

// Reads .xlsx workbooks, and writes nothing.
class ExcelFilter final : public QzFilter {
private:
    FilterResultCode ImportFromMemory(Bytes source, Platform::GlobalBlock& result) override;
    FilterResultCode ExportToMemory(Bytes document, HGLOBAL* result,
                                    std::uint32_t* resultSize) override;
    HGLOBAL GetDocumentPartNamesFromMemory(Bytes source) override;
    FilterInfo GetInfo() const override;
};

}  // namespace TextFilters
