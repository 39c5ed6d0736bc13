#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formulas/import_hooks.h"
#include "import/model/record_table.h"

namespace TextFilters::Import {

// The decoded target of a book: plain, or packed where it is long. A long one is held apart from
// every other, with what the printer of formulas needs to know of its characters, and never comes
// whole: the formulas that name its book point at it.
struct BookName {
    std::u16string plain;
    std::shared_ptr<const ExcelFormulas::LongBookName> packed;
};

template <>
struct RecordIdentity<BookName> {
    static std::uint64_t Hash(const BookName& name) {
        return name.packed != nullptr ? std::hash<const void*>()(name.packed.get())
                                      : HashedString(name.plain).hash;
    }

    static bool Same(const BookName& a, const BookName& b) {
        return a.packed == b.packed && a.plain == b.plain;
    }
};

// The targets of the books of a workbook's external links, numbered from 1 through the links in the
// workbook's order and through the books of each link's part. Links that name one part share its
// books, so that a part named many times is held once.
class ExternalBooks {
public:
    // The books of one part, for the links that name it. Answers the part's number.
    std::size_t AddPart(HeldOnceList<BookName> books);
    // The next links, to a part added before.
    void AddLinks(std::size_t part, std::uint64_t count);

    // None for a number outside the list.
    ExcelFormulas::FoundBook Find(std::int64_t number) const;

private:
    std::vector<HeldOnceList<BookName>> parts_;
    // The parts' numbers from 1 over the numbers of the books, from 0: the books of links that
    // name one part side by side are one run, which repeats the part's books, and links by turns
    // repeat a pattern of such runs.
    NumberList partOfBook_;
    std::uint64_t books_ = 0;
};

}  // namespace TextFilters::Import
