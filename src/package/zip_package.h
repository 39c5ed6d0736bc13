#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "package/part.h"

namespace TextFilters::Packaging {

// A ZIP archive, read in place: its bytes must outlive it.
class ZipPackage {
public:
    // None when the bytes hold no sound central directory.
    static std::optional<ZipPackage> Open(Bytes bytes);

    // The member of exactly this name, less one leading "/"; or null.
    const Part* FindPart(std::string_view utf8Name) const;
    const Part* GetPart(std::u16string_view name) const;

private:
    std::map<std::string_view, Part> parts_;
};

using ExcelDocument = ZipPackage;

}  // namespace TextFilters::Packaging
