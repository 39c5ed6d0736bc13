#include "filter/excel_filter.h"

#include "filter/host_results.h"
#include "import/excel_importer.h"
#include "platform/fault_guard.h"
#include "text/strings.h"

namespace TextFilters {

using Import::ExcelImporter;

// The importer stands outside the fault guard in these two, so that after a fault it, and the
// source behind it, are still released.

FilterResultCode ExcelFilter::ImportFromMemory(Bytes source, Platform::GlobalBlock& result) {
    ExcelImporter importer(settings().ReferenceDc);
    Platform::GuardAgainstFaults([&] {
        if (importer.Open(source)) result = importer.ImportSheet(TextOrEmpty(settings().SheetName));
    });
    if (!result) return FilterResultCode::InvalidDocument;
    settings().PageWidth = importer.page().OrientedSize().width;
    settings().PageHeight = importer.page().OrientedSize().height;
    return FilterResultCode::Ok;
}

HGLOBAL ExcelFilter::GetDocumentPartNamesFromMemory(Bytes source) {
    ExcelImporter importer;
    Import::SheetNames names;
    Platform::GuardAgainstFaults([&] {
        if (importer.Open(source)) names = importer.CollectSheetNames();
    });
    // Names alike side by side or by turns cost the answer, not a copy of it.
    return MakeTextListOfRuns([&](auto visit) {
        names.ForEachRun(
            [&](const std::u16string& name, std::uint64_t count) { visit(name, count); });
    });
}

FilterResultCode ExcelFilter::ExportToMemory(Bytes /*document*/, HGLOBAL* /*result*/,
                                             std::uint32_t* /*resultSize*/) {
    return FilterResultCode::NotSupported;
}

// The host gives these values their meaning.
FilterInfo ExcelFilter::GetInfo() const {
    return {.cbSize = 0,
            .pair = {1800, 1800},
            .one = 1,
            .values = {4, 0, 255, 928, 96},
            .reserved = {}};
}

}  // namespace TextFilters
