#include "filter/excel_filter.h"

#include <algorithm>
#include <string>

#include "filter/host_results.h"
#include "import/excel_importer.h"
#include "platform/fault_guard.h"
#include "text/strings.h"

namespace TextFilters {

using Import::ExcelImporter;

namespace {

struct HeldName {
    const Import::ListedName& name;
    Import::PiecePacker& packer;

    std::size_t size() const { return name.size(); }
    char16_t* WriteTo(char16_t* out) const {
        if (name.grouped() != nullptr) return std::ranges::copy(name.grouped()->Text(), out).out;
        if (name.packed() == nullptr) return std::ranges::copy(name.plain(), out).out;
        std::u16string scratch;
        name.packed()->packed.ForEachPiece(scratch, packer, [&](std::u16string_view piece) {
            out = std::ranges::copy(piece, out).out;
        });
        return out;
    }
};

}  // namespace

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
    // Names alike side by side or by turns cost the answer, not a copy of it, and a long one goes
    // into it a piece at a time.
    Import::PiecePacker packer;
    return MakeTextListOfRuns([&](auto visit) {
        names.ForEachRun([&](const Import::ListedName& name, std::uint64_t count) {
            visit(HeldName{name, packer}, count);
        });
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
