#include "import/parsers/shared_string_parser.h"

#include "import/parsers/font_parser.h"
#include "platform/result_codes.h"

namespace TextFilters::Import::Parsers {

void StringItemReader::ReadChild(const DOM::Element& child) {
    StringStore& strings = workbook_.strings;
    if (child.id() == ElementId::r) {
        if (!hasRuns_) strings.BeginRuns();
        hasRuns_ = true;
        // An rPr without a t gives nothing.
        const DOM::Element* text = child.FindChild(ElementId::t);
        if (text == nullptr) return;
        const DOM::Element* properties = child.FindChild(ElementId::rPr);
        strings.AddRun(text->GetTextContent(), properties != nullptr
                                                   ? FontParser::ReadFont(*properties, workbook_)
                                                   : kNoFont);
    } else if (child.id() == ElementId::t && !hasRuns_ && !hasText_) {
        hasText_ = true;
        text_ = child.GetTextContent();
    }
}

StringItem StringItemReader::Finish(bool shortLived) {
    StringItem item;
    if (hasRuns_) {
        item = workbook_.strings.EndRuns();
    } else if (hasText_) {
        item = shortLived && text_.size() <= StringStore::kLongestShortLived
                   ? workbook_.strings.MakeShortLived(text_)
                   : workbook_.strings.MakeStringItemOnce(text_);
    }
    hasRuns_ = hasText_ = false;
    text_.clear();
    return item;
}

StringItem ReadStringItem(const DOM::Element& item, Workbook& workbook, bool shortLived) {
    StringItemReader reader(workbook);
    for (const DOM::Element& child : item.GetChildElements()) reader.ReadChild(child);
    return reader.Finish(shortLived);
}

bool HasShownText(const DOM::Element& item, StringStore& strings) {
    bool hasRuns = false;
    bool shows = false;
    std::uint64_t length = 0;
    const DOM::Element* plain = nullptr;
    for (const DOM::Element& child : item.GetChildElements()) {
        if (child.id() == ElementId::r) {
            hasRuns = true;
            if (const DOM::Element* text = child.FindChild(ElementId::t)) {
                length += text->GetTextContent().size();
                shows = shows || StringStore::ShownLength(text->GetTextContent()) != 0;
            }
        } else if (child.id() == ElementId::t && !hasRuns && plain == nullptr) {
            plain = &child;
        }
    }
    if (!hasRuns && plain != nullptr) {
        length = plain->GetTextContent().size();
        shows = StringStore::ShownLength(plain->GetTextContent()) != 0;
    }
    strings.CountText(length);
    return shows;
}

namespace {

// Whether the current element, of a fragment whose root is an item, is the properties that
// ReadChild reads of a run: the first rPr of a child r of the item.
bool IsRunFont(const DOM::Element& element) {
    const DOM::Element* run = element.parent();
    return element.id() == ElementId::rPr && run != nullptr && run->id() == ElementId::r &&
           run->FindChild(ElementId::rPr) == &element;
}

}  // namespace

// A nested item would shift the indexes of all the later ones. Of the properties of a run, one that
// sets what one kept sets takes its place, so that a run keeps one of each kind.
auto SharedStringParser::KeepingOf(const DOM::Element& element) -> Keeping {
    if (IsFragmentRoot(element.id())) throw FilterError(FilterResultCode::GeneralFailure);
    if (OpenElements() == 3 && IsRunFont(*CurrentElement())) {
        const DOM::Element* replaced =
            FontParser::FindReplaced(element, *CurrentElement(), workbook_.themeColors);
        if (replaced != nullptr) DropChild(*replaced);
    }
    return {};
}

// Each element is kept until it ends, so that every nested item is found. Below the children of
// the item, ReadChild reads only the first t and rPr of a run, and of those properties the ones
// that set something; the text of a t is read with all below it, which stays as the elements go.
bool SharedStringParser::ProcessDescendant(const DOM::Element& parent,
                                           const DOM::Element& element) {
    if (OpenElements() == 2) {
        return parent.id() != ElementId::r ||
               (element.id() != ElementId::t && element.id() != ElementId::rPr) ||
               parent.FindChild(element.id()) != &element;
    }
    return OpenElements() != 3 || !IsRunFont(parent) ||
           !FontParser::PropertyOf(element, workbook_.themeColors);
}

// Items do not nest, so nothing can end an item unread, and each child is read as it ends.
bool SharedStringParser::ProcessChild(const DOM::Element& /*item*/, const DOM::Element& child) {
    item_.ReadChild(child);
    return true;
}

// An item's text is made as it ends, so what it made can be taken back when an alike one is held.
void SharedStringParser::ProcessFragment(const DOM::Element& /*item*/) {
    const StringStore::Mark mark = workbook_.strings.GetMark();
    const StringItem item = item_.Finish();
    workbook_.sharedStrings.push_back(item, workbook_.strings, mark);
}

}  // namespace TextFilters::Import::Parsers
