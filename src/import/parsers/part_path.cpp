#include "import/parsers/part_path.h"

#include <span>
#include <vector>

namespace TextFilters::Import {
namespace {

// Empty segments are kept.
std::vector<std::u16string_view> SplitAtSlashes(std::u16string_view path) {
    std::vector<std::u16string_view> segments;
    for (std::size_t start = 0; start <= path.size(); start += segments.back().size() + 1) {
        segments.push_back(path.substr(start, path.find(u'/', start) - start));
    }
    return segments;
}

}  // namespace

std::u16string_view DirectoryOf(std::u16string_view path) {
    return path.substr(0, path.rfind(u'/') + 1);
}

std::u16string ResolvePartPath(std::u16string_view base, std::u16string_view target) {
    if (target.empty() || target.starts_with(u'/')) return std::u16string(target);
    return NormalizePartPath(std::u16string(base).append(target));
}

std::u16string NormalizePartPath(std::u16string_view path) {
    const std::vector<std::u16string_view> segments = SplitAtSlashes(path);
    const std::u16string_view root = segments.front();  // empty in an absolute path
    std::vector<std::u16string_view> kept;
    for (const std::u16string_view& segment : std::span(segments).subspan(1)) {
        // Once a ".." has run into a relative root, the later ones stay as well.
        const bool canClimb =
            !kept.empty() && kept.back() != u".." && (root.empty() || kept.front() != u"..");
        if (segment == u".." && canClimb) {
            kept.pop_back();
        } else if (segment != u".") {
            kept.push_back(segment);
            continue;
        }
        if (&segment == &segments.back()) kept.emplace_back();  // What remains is a directory.
    }
    std::u16string normal(root);
    for (const std::u16string_view segment : kept) (normal += u'/') += segment;
    return normal;
}

}  // namespace TextFilters::Import
