#include "import/parsers/part_path.h"

#include <algorithm>
#include <vector>

namespace TextFilters::Import {

std::u16string_view DirectoryOf(std::u16string_view path) {
    return path.substr(0, path.rfind(u'/') + 1);
}

std::u16string ResolvePartPath(std::u16string_view base, std::u16string_view target) {
    if (target.empty() || target.starts_with(u'/')) return std::u16string(target);
    return NormalizePartPath(std::u16string(base).append(target));
}

std::u16string NormalizePartPath(std::u16string_view path) {
    std::vector<std::u16string_view> segments;  // The first is empty in an absolute path.
    bool stuck = false;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(u'/', start), path.size());
        const std::u16string_view segment = path.substr(start, end - start);
        start = end + 1;

        const bool up = segment == u".." && !segments.empty();
        stuck = stuck || (up && segments.size() == 1 && !segments[0].empty());
        const bool climbs = up && !stuck && segments.size() > 1 && segments.back() != u"..";
        if (climbs) segments.pop_back();
        if (!climbs && (segment != u"." || segments.empty())) {
            segments.push_back(segment);
        } else if (end == path.size()) {
            segments.emplace_back();  // What remains is a directory.
        }
    }
    std::u16string normal(segments[0]);
    for (std::size_t i = 1; i < segments.size(); ++i) (normal += u'/') += segments[i];
    return normal;
}

}  // namespace TextFilters::Import
