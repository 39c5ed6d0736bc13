#include "import/parsers/shared_string_parser.h"

#include <vector>

#include "import/parsers/font_parser.h"
#include "platform/result_codes.h"

namespace TextFilters::Import::Parsers {
namespace {

RichTextRun MakeRichTextRunFromElement(const DOM::Element& run, Workbook& workbook) {
    const DOM::Element* text = run.FindChild(ElementId::t);
    if (text == nullptr) return {};
    const DOM::Element* properties = run.FindChild(ElementId::rPr);
    return {text->GetTextContent(),
            properties != nullptr ? FontParser::ReadFont(*properties, workbook) : kNoFont};
}

}  // namespace

StringItem ReadStringItem(const DOM::Element& item, Workbook& workbook) {
    std::vector<RichTextRun> runs;
    for (const DOM::Element& run : item.GetChildElementsById(ElementId::r)) {
        runs.push_back(MakeRichTextRunFromElement(run, workbook));
    }
    if (!runs.empty()) return workbook.strings.MakeStringItemFromRuns(runs);
    const DOM::Element* text = item.FindChild(ElementId::t);
    return text != nullptr ? workbook.strings.MakeStringItemFromText(text->GetTextContent())
                           : StringItem();
}

void SharedStringParser::OnStartElement(const DOM::Element& element) {
    // A nested item would shift the indexes of all the later ones.
    if (InFragment() && IsFragmentRoot(element.id()) &&
        kSpreadsheetMl.Contains(element.namespaceId())) {
        throw FilterError(FilterResultCode::GeneralFailure);
    }
    DomFragmentParser::OnStartElement(element);
}

void SharedStringParser::ProcessFragment(const DOM::Element& item) {
    workbook_.sharedStrings.push_back(ReadStringItem(item, workbook_));
}

}  // namespace TextFilters::Import::Parsers
