#pragma once

#include "import/model/imported_document.h"
#include "import/parsers/cell_formula_reader.h"
#include "import/parsers/cell_value_text.h"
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

    struct Hyperlink {
        A1Reference cell;
        std::u16string_view target;  // borrowed from the relationships
    };

    bool IsFragmentRoot(ElementId id) const override;
    void ProcessFragment(const DOM::Element& root) override;
    bool ProcessChild(const DOM::Element& root, const DOM::Element& child) override;
    std::optional<std::size_t> TextToKeep(const DOM::Element& element) override;
    DOM::TextCondenser* TextCondenserFor(const DOM::Element& element) override;
    void OnOuterStart(const DOM::Element& element) override;
    void OnOuterEnd(ElementId id) override;

    void OnSectionStart(const DOM::Element& element);
    void ReadSheetFormat(const DOM::Element& element);
    void ReadColumn(const DOM::Element& column);
    void ReadRow(const DOM::Element& row);
    void ReadCell(const DOM::Element& element);
    CellAttributes ReadCellAttributes(const DOM::Element& element) const;
    StringItem ReadCellValue(std::u16string_view text, const CellAttributes& attributes);
    void ReadMergeCell(const DOM::Element& merge);
    void ReadHyperlink(const DOM::Element& link);
    void AddListItems(ElementId list);

    Workbook& workbook_;
    const Relationships& relationships_;  // The document borrows their targets.
    ImportedDocument& document_;
    CellFormulaReader formulas_;
    State state_ = State::Start;
    CellValueText valueText_;  // of the value being read

    // What the children of a list gave, until the list ends.
    std::vector<ColumnFormat> columns_;
    std::vector<A1Range> merges_;
    std::vector<Hyperlink> hyperlinks_;
};

}  // namespace TextFilters::Import::Parsers
