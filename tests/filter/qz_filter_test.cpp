/*
 * Runs a minimal filter through the file-based Export, which writes the filter's in-memory result
 * to a file handle, and checks the bytes in the file, then the error and the null result for a
 * handle that cannot be written.
 */
#include "filter/qz_filter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/host_system.h"

namespace TextFilters {
namespace {

// The spreadsheet filter exports nothing, so the way into a file needs a filter that does.
class ExportingFilter final : public QzFilter {
    FilterResultCode ExportToMemory(Bytes, HGLOBAL* result, std::uint32_t* resultSize) override {
        *result = Platform::AllocateFixedBlock(8).release();
        std::memcpy(*result, "exported", 8);
        *resultSize = 6;
        return FilterResultCode::Ok;
    }
    FilterResultCode ImportFromMemory(Bytes, Platform::GlobalBlock&) override {
        return FilterResultCode::NotSupported;
    }
    HGLOBAL GetDocumentPartNamesFromMemory(Bytes) override { return nullptr; }
    FilterInfo GetInfo() const override { return {}; }
};

TEST(QzFilter, ExportsIntoAFileFromItsPosition) {
    const Testing::TemporaryFile file("head:a long old tail");
    file.Seek(5);
    const Platform::GlobalBlock document = Platform::AllocateMovableBlock(1);
    HGLOBAL result = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(ExportingFilter().Export(document.get(), file.handle(), &result, nullptr, &size),
              FilterResultCode::Ok);
    file.Seek(0);
    // The five bytes before the position stay and the longer old tail is gone, so the file ends
    // where the export does.
    EXPECT_EQ(file.ReadRest(), "head:export");

    auto* const closed = reinterpret_cast<HANDLE>(0x7FF0);
    EXPECT_EQ(ExportingFilter().Export(document.get(), closed, &result, nullptr, &size),
              FilterResultCode::WriteError);
    EXPECT_EQ(result, nullptr);
}

}  // namespace
}  // namespace TextFilters
