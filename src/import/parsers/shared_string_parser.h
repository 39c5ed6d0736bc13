#pragma once

#include "import/model/workbook.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

// An si or an is element: its runs if it has any, and otherwise its first t. (The t of a phonetic
// run counts as the item's own, but comes later.)
StringItem ReadStringItem(const DOM::Element& item, Workbook& workbook);

class SharedStringParser final : public DomFragmentParser {
public:
    explicit SharedStringParser(Workbook& workbook)
        : DomFragmentParser(kSpreadsheetMl), workbook_(workbook) {}

    void OnStartElement(const DOM::Element& element) override;

private:
    bool IsFragmentRoot(ElementId id) const override { return id == ElementId::si; }
    void ProcessFragment(const DOM::Element& item) override;
    std::optional<std::size_t> TextToKeep(const DOM::Element& element) override {
        return element.id() == ElementId::t ? std::optional(kShownTextToKeep) : std::nullopt;
    }

    Workbook& workbook_;
};

}  // namespace TextFilters::Import::Parsers
