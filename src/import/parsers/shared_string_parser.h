#pragma once

#include <string>

#include "import/model/workbook.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

// Reads an si or an is element one child at a time: its runs if it has any, and otherwise its
// first t. (The t of a phonetic run counts as the item's own, but comes later.)
class StringItemReader {
public:
    explicit StringItemReader(Workbook& workbook) : workbook_(workbook) {}

    void ReadChild(const DOM::Element& child);

    // The item of the children read so far. The reader is then ready for the next one. A short
    // plain text may be made short-lived, as StringStore::MakeShortLived makes it.
    StringItem Finish(bool shortLived = false);

private:
    Workbook& workbook_;
    bool hasRuns_ = false;
    bool hasText_ = false;
    std::u16string text_;  // of the first t, until a run turns up
};

// An item that was kept whole, as the inline string of a cell is.
StringItem ReadStringItem(const DOM::Element& item, Workbook& workbook, bool shortLived = false);

// Whether ReadStringItem would give the item any text, found without keeping it; the text counts
// toward the store's limit as it would.
bool HasShownText(const DOM::Element& item, StringStore& strings);

// Reads each item run by run, so that an item of many runs costs no more than its text and a small
// record for each run.
class SharedStringParser final : public DomFragmentParser {
public:
    explicit SharedStringParser(Workbook& workbook)
        : DomFragmentParser(kSpreadsheetMl), workbook_(workbook), item_(workbook) {}

private:
    Keeping KeepingOf(const DOM::Element& element) override;
    bool IsFragmentRoot(ElementId id) const override { return id == ElementId::si; }
    void ProcessFragment(const DOM::Element& item) override;
    bool ProcessChild(const DOM::Element& item, const DOM::Element& child) override;
    bool ProcessDescendant(const DOM::Element& parent, const DOM::Element& element) override;
    std::optional<std::size_t> TextToKeep(const DOM::Element& element) override {
        return element.id() == ElementId::t ? std::optional(kShownTextToKeep) : std::nullopt;
    }

    Workbook& workbook_;
    StringItemReader item_;
};

}  // namespace TextFilters::Import::Parsers
