// What the import asks of a cell's formula between parsing and printing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas {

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

// A stored formula names another workbook by the number of its book, as in [1]Sheet1!A1; this puts
// the book's target in its place. Throws FormulaError for a formula with a defined name.
void ResolveExternalBookIndexes(Formula& formula, const ExternalBooks& externalBooks);

enum class FormulaResultKind { Number, Text };

// A guess from the operators and calls outside any arguments. Logical and error values are text.
std::optional<FormulaResultKind> GetFormulaResultKind(const Formula& group);

}  // namespace TextFilters::ExcelFormulas
