#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include "formulas/tree/cell_address.h"
#include "import/model/imported_document.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers {

// Turns the f elements of one sheet into the host's R1C1 text.
class CellFormulaReader {
public:
    CellFormulaReader(Workbook& workbook, ImportedDocument& document)
        : workbook_(workbook), document_(document) {}

    // Gives the cell its formula, and the type of the formula's result where that can be told. A
    // formula that the host could not use is dropped, and leaves the cell as it was.
    void ReadFormula(const DOM::Element& element, const ExcelFormulas::CellPosition& own,
                     Cell& cell);

private:
    // A formula's number in the document, or kDropped.
    using FormulaNumber = std::uint32_t;
    static constexpr FormulaNumber kDropped = 0;

    struct SharedFormula {
        A1Range range;
        FormulaNumber formula;
    };

    FormulaNumber Convert(std::u16string_view text, const ExcelFormulas::CellPosition& own,
                          Cell& cell);
    std::optional<FormulaNumber> FindSharedFormula(std::optional<std::int32_t> index,
                                                   const ExcelFormulas::CellPosition& own);

    Workbook& workbook_;
    ImportedDocument& document_;
    std::map<std::int32_t, FormulaNumber> mastersByIndex_;
    std::vector<SharedFormula> mastersByRange_;
    // The masters whose last row no follower has passed, in the order stored.
    std::list<std::size_t> openMasters_;
    std::int64_t furthestRow_ = 0;
};

}  // namespace TextFilters::Import::Parsers
