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

    // As they are written, before the style is looked up.
    struct WrittenAttributes {
        A1Reference reference;
        std::int32_t style = 0;
        CellValueType type = CellValueType::Number;
    };

    // Cells with no children, alike and side by side, which reach the document with their row in
    // their place among the children that it holds.
    struct EmptyCells {
        std::size_t heldBefore;
        WrittenAttributes first;
        A1Reference last;
        std::uint32_t count;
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
    static WrittenAttributes ReadWrittenAttributes(const DOM::Element& element);
    CellAttributes ReadCellAttributes(const DOM::Element& element) const;
    void KeepEmptyCell(const DOM::Element& element);
    void AddEmptyCells(const EmptyCells& cells);
    const CellFormat* FindCellFormat(std::int32_t style) const;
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

    // Of the row being read: its empty cells, which it does not hold, and the children it holds.
    std::vector<EmptyCells> emptyCells_;
    std::size_t heldChildren_ = 0;
};

}  // namespace TextFilters::Import::Parsers
