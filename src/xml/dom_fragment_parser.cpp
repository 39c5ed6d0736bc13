#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

void DomFragmentParser::OnStartElement(const DOM::Element& element) {
    if (!vocabulary_.Contains(element.namespaceId())) return;
    if (InFragment()) {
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

void DomFragmentParser::HandleEndElement(ElementId id) {
    const DOM::Element& closed = fragment_.CloseElement();
    if (IsFragmentRoot(id)) {
        // A root inside another kind of root, which no schema allows, ends the fragment unread.
        if (fragment_.root()->id() == id) {
            fragment_.FinishCondensing();
            ProcessFragment(*fragment_.root());
        }
        fragment_.Clear();
    } else if (fragment_.AtRoot()) {
        if (ProcessChild(*fragment_.root(), closed)) fragment_.DropChildren();
    } else if (ProcessDescendant(closed)) {
        fragment_.DropLastChild();
    }
}

}  // namespace TextFilters::Import::Parsers
