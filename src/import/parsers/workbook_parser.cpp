#include "import/parsers/workbook_parser.h"

#include "text/strings.h"

namespace TextFilters::Import::Parsers {

bool WorkbookParser::IsFragmentRoot(ElementId id) const {
    return id == ElementId::sheets || id == ElementId::externalReferences;
}

void WorkbookParser::ProcessFragment(const DOM::Element& root) {
    if (root.id() == ElementId::sheets) {
        ReadSheets(root);
    } else if (externalLinks_ != nullptr) {
        ReadExternalReferences(root);
    }
}

void WorkbookParser::ReadSheets(const DOM::Element& root) {
    for (const DOM::Element& sheet : root.GetChildElementsById(ElementId::sheet)) {
        SheetEntry& entry = sheets_.emplace_back();
        entry.name = sheet.FindAttribute(AttributeId::name).value_or(u"");
        entry.partPath = relationships_.GetRelationshipTarget(sheet).value_or(u"");
    }
}

void WorkbookParser::ReadExternalReferences(const DOM::Element& root) {
    for (const DOM::Element& link : root.GetChildElementsById(ElementId::externalReference)) {
        externalLinks_->push_back(relationships_.GetRelationshipTarget(link).value_or(u""));
    }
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
