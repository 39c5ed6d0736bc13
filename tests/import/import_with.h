// An import of a package's default sheet with the thresholds past which it packs what it holds.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "import/excel_importer.h"
#include "platform/result_codes.h"

namespace TextFilters::Import {

// The block's bytes, or the code of the failure.
inline std::string ImportWith(const std::string& package, std::size_t cellsHeldPlain,
                              std::size_t textHeldPlain) {
    ExcelImporter importer(nullptr, cellsHeldPlain, textHeldPlain);
    if (!importer.Open(std::as_bytes(std::span(package)))) return "not a package";
    try {
        const Platform::GlobalBlock block = importer.ImportSheet(u"");
        const Platform::GlobalMemoryLock lock(block.get());
        const auto* const bytes = reinterpret_cast<const char*>(lock.data());
        return std::string(bytes, Platform::GetBlockSize(block.get()));
    } catch (const FilterError& error) {
        return "code " + std::to_string(static_cast<int>(error.code()));
    }
}

// The letters of a column counted from 1, as a reference writes them.
inline std::string ColumnName(int column) {
    std::string name;
    for (int rest = column; rest > 0; rest = (rest - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return name;
}

}  // namespace TextFilters::Import
