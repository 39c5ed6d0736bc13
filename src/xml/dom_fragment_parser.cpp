#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

void DomFragmentParser::OnStartElement(const DOM::Element& element) {
    if (!vocabulary_.Contains(element.namespaceId())) return;
    if (InFragment()) {
        if (unkept_ != 0) {
            ++unkept_;
            return;
        }
        if (DOM::TextCondenser* reader =
                fragment_.Condensing() ? nullptr : TextReaderFor(element)) {
            fragment_.CondenseUnkept(*reader);
            unkept_ = 1;
            return;
        }
        const std::optional<std::size_t> kept = TextToKeep(element);
        fragment_.AppendChild(element, kept,
                              fragment_.Condensing() ? nullptr : TextCondenserFor(element));
    } else {
        OnOuterStart(element);
    }
}

void DomFragmentParser::OnEndElement(ElementId id, NamespaceId namespaceId) {
    if (!vocabulary_.Contains(namespaceId)) return;
    if (InFragment()) {
        HandleEndElement(id);
    } else {
        OnOuterEnd(id);
    }
}

void DomFragmentParser::OnText(DOM::TextNode text) {
    if (InFragment()) fragment_.AppendText(text);
}

void DomFragmentParser::OnOuterStart(const DOM::Element& element) {
    if (IsFragmentRoot(element.id())) BeginFragment(element);
}

// A parser may ask where it stands in the fragment when it is asked for a root, so an element that
// the fragment keeps is closed first.
void DomFragmentParser::HandleEndElement(ElementId id) {
    if (unkept_ != 0) {
        if (!IsFragmentRoot(id)) {
            if (--unkept_ == 0) fragment_.FinishCondensing();
            return;
        }
        // A root that ends below an element that is not kept ends that element too.
        unkept_ = 0;
    } else {
        const DOM::Element& closed = fragment_.CloseElement();
        if (!IsFragmentRoot(id)) {
            if (fragment_.AtRoot() && ProcessChild(*fragment_.root(), closed)) {
                fragment_.DropChildren();
            }
            return;
        }
    }
    // A root inside another kind of root, which no schema allows, ends the fragment unread.
    if (fragment_.root()->id() == id) {
        fragment_.FinishCondensing();
        ProcessFragment(*fragment_.root());
    }
    fragment_.Clear();
}

}  // namespace TextFilters::Import::Parsers
