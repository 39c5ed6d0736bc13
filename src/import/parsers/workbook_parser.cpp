#include "import/parsers/workbook_parser.h"

#include <utility>

#include "platform/result_codes.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {

bool WorkbookParser::IsFragmentRoot(ElementId id) const {
    return id == ElementId::sheets || id == ElementId::externalReferences;
}

// Each entry is read as it ends, and what the entries gave is taken when their list ends.
void WorkbookParser::ProcessFragment(const DOM::Element& root) {
    DomFragmentParser::ProcessFragment(root);
    if (failure_ != nullptr) std::rethrow_exception(failure_);
    if (sheetNames_ != nullptr) {
        if (sheetNames_->empty()) {
            std::swap(*sheetNames_, readSheetNames_);
        } else {
            sheetNames_->Append(readSheetNames_);
        }
    } else {
        for (SheetEntry& entry : readSheets_) sheets_->push_back(std::move(entry));
    }
    names_.merge(readNames_);
    if (externalLinks_ != nullptr) {
        if (externalLinks_->empty()) {
            std::swap(*externalLinks_, readLinks_);
        } else {
            externalLinks_->Append(readLinks_);
        }
    }
    ForgetEntries();
}

// A list that ended unread left what its entries gave.
void WorkbookParser::OnOuterStart(const DOM::Element& element) {
    ForgetEntries();
    DomFragmentParser::OnOuterStart(element);
}

void WorkbookParser::ForgetEntries() {
    readSheets_.clear();
    readSheetNames_ = {};
    readNames_.clear();
    readLinks_ = {};
    failure_ = nullptr;
}

bool WorkbookParser::ProcessChild(const DOM::Element& root, const DOM::Element& child) {
    if (root.id() == ElementId::sheets && child.id() == ElementId::sheet) {
        ReadSheet(child);
    } else if (root.id() == ElementId::externalReferences &&
               child.id() == ElementId::externalReference && externalLinks_ != nullptr &&
               failure_ == nullptr) {
        try {
            readLinks_.push_back(relationships_.GetRelationshipTarget(child).value_or(u""));
        } catch (const FilterError&) {
            failure_ = std::current_exception();
        }
    }
    return true;
}

void WorkbookParser::ReadSheet(const DOM::Element& sheet) {
    if (failure_ != nullptr) return;
    SheetEntry entry;
    entry.name = sheet.FindAttribute(AttributeId::name).value_or(u"");
    try {
        entry.partPath = relationships_.GetRelationshipTarget(sheet).value_or(u"");
    } catch (const FilterError&) {
        failure_ = std::current_exception();
        return;
    }
    if (sheetNames_ != nullptr) {
        if (!entry.name.empty()) readSheetNames_.push_back(entry.name);
        return;
    }
    if (names_.contains(entry.name) || !readNames_.insert(entry.name).second) return;
    readSheets_.push_back(std::move(entry));
}

void ExternalRefParser::OnStartElement(const DOM::Element& element) {
    if (element.id() != ElementId::externalBook ||
        !kSpreadsheetMl.Contains(element.namespaceId())) {
        return;
    }
    if (const auto target = relationships_.GetRelationshipTarget(element)) {
        externalBooks_.push_back(UrlDecode(*target));
    }
}

}  // namespace TextFilters::Import::Parsers
