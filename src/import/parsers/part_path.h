#pragma once

#include <string>
#include <string_view>

namespace TextFilters::Import {

// Up to and with the last "/"; empty when there is none.
std::u16string_view DirectoryOf(std::u16string_view path);

// An empty or absolute target stays as it is; any other is appended to `base` and normalised.
std::u16string ResolvePartPath(std::u16string_view base, std::u16string_view target);

// Takes out the "." segments, and each ".." with the segment before it. A first segment without a
// "/" in front of it always stays: "xl/../a.xml" does not change.
std::u16string NormalizePartPath(std::u16string_view path);

}  // namespace TextFilters::Import
