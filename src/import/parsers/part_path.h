#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "text/piece_packer.h"

namespace TextFilters::Import {

// Up to and with the last "/"; empty when there is none.
std::u16string_view DirectoryOf(std::u16string_view path);

// An empty or absolute target stays as it is; any other is appended to `base` and normalised.
std::u16string ResolvePartPath(std::u16string_view base, std::u16string_view target);

// Takes out the "." segments, and each ".." with the segment before it. A first segment without a
// "/" in front of it always stays: "xl/../a.xml" does not change.
std::u16string NormalizePartPath(std::u16string_view path);

// A path that stands in pieces, maybe long: `piece(i)` gives the i-th of `count`, valid until the
// next call, so that the pieces can be read in either order.
struct PathPieces {
    std::size_t count = 0;
    std::function<std::u16string_view(std::size_t)> piece;
};

// What NormalizePartPath gives of the path that the pieces make, given to `take` in pieces, in
// order. The path is read twice, a piece at a time, and what is known of the result before its
// end waits deflated, so that a long path is never whole, nor its result.
void NormalizePartPathInPieces(const PathPieces& path,
                               const std::function<void(std::u16string_view)>& take,
                               PiecePacker& packer);

}  // namespace TextFilters::Import
