#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TextFilters::Import {

// The targets of the books of a workbook's external links, numbered from 1 through the links in the
// workbook's order and through the books of each link's part. Links that name one part share its
// books, so that a part named many times is held once.
class ExternalBooks {
public:
    // The books of one part, for the links that name it. Answers the part's number.
    std::size_t AddPart(std::vector<std::u16string> books);
    // The next link, to a part added before.
    void AddLink(std::size_t part);

    // Null for a number outside the list.
    const std::u16string* Find(std::int64_t number) const;

private:
    struct Link {
        std::uint64_t firstIndex;  // of its first book in the list
        std::size_t part;
    };

    std::vector<std::vector<std::u16string>> parts_;
    std::vector<Link> links_;  // only those with books
    std::uint64_t size_ = 0;
};

}  // namespace TextFilters::Import
