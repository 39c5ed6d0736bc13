#pragma once

#include "import/model/imported_document.h"
#include "import/parsers/cell_formula_reader.h"
#include "import/parsers/relation_parser.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

// Reads a worksheet into the sheet model, one row at a time. A value that cannot be read is left
// out and does not stop the import.
class WorksheetParser final : public DomFragmentParser {
public:
    WorksheetParser(Workbook& workbook, const Relationships& relationships,
                    ImportedDocument& document)
        : DomFragmentParser(kSpreadsheetMl),
          workbook_(workbook),
          relationships_(relationships),
          document_(document),
          formulas_(workbook, document) {}

private:
    enum class State { Start, Worksheet, SheetData, Done };

    struct CellAttributes {
        A1Reference reference;
        const CellFormat* format = nullptr;
        CellValueType type = CellValueType::Number;
    };

    bool IsFragmentRoot(ElementId id) const override;
    void ProcessFragment(const DOM::Element& root) override;
    void OnOuterStart(const DOM::Element& element) override;
    void OnOuterEnd(ElementId id) override;

    void OnSectionStart(const DOM::Element& element);
    void ReadSheetFormat(const DOM::Element& element);
    void ReadColumns(const DOM::Element& root);
    void ReadRow(const DOM::Element& row);
    void ReadCell(const DOM::Element& element);
    CellAttributes ReadCellAttributes(const DOM::Element& element) const;
    StringItem ReadCellValue(std::u16string_view text, const CellAttributes& attributes);
    void ReadMergeCells(const DOM::Element& root);
    void ReadHyperlinks(const DOM::Element& root);

    Workbook& workbook_;
    const Relationships& relationships_;  // The document borrows their targets.
    ImportedDocument& document_;
    CellFormulaReader formulas_;
    State state_ = State::Start;
};

}  // namespace TextFilters::Import::Parsers
