#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import/model/record_table.h"

namespace TextFilters::Import {

// The targets of the books of a workbook's external links, numbered from 1 through the links in the
// workbook's order and through the books of each link's part. Links that name one part share its
// books, so that a part named many times is held once.
class ExternalBooks {
public:
    // The books of one part, for the links that name it. Answers the part's number.
    std::size_t AddPart(HeldOnceList<std::u16string> books);
    // The next links, to a part added before.
    void AddLinks(std::size_t part, std::uint64_t count);

    // Null for a number outside the list.
    const std::u16string* Find(std::int64_t number) const;

private:
    std::vector<HeldOnceList<std::u16string>> parts_;
    // The parts' numbers from 1 over the numbers of the books, from 0: the books of links that
    // name one part side by side are one run, which repeats the part's books, and links by turns
    // repeat a pattern of such runs.
    NumberList partOfBook_;
    std::uint64_t books_ = 0;
};

}  // namespace TextFilters::Import
