#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import::Parsers {

void DomFragmentParser::OnStartElement(const DOM::Element& element) {
    if (!vocabulary_.Contains(element.namespaceId())) return;
    if (!InFragment()) return OnOuterStart(element);
    if (unkept_.Inside()) return unkept_.Enter();
    const Keeping keeping = KeepingOf(element);
    switch (keeping.kind) {
        case Keeping::Kind::Kept: return fragment_.AppendChild(element, TextToKeep(element));
        case Keeping::Kind::KeptSpillingLongText:
            fragment_.AppendChild(element, TextToKeep(element));
            return fragment_.SpillTextPast(*keeping.reader);
        case Keeping::Kind::KeptWithoutAttributes:
            return fragment_.AppendChild(DOM::Element(element.id(), element.namespaceId(), {}));
        case Keeping::Kind::Read: fragment_.CondenseUnkept(*keeping.reader); break;
        case Keeping::Kind::Dropped: break;
    }
    unkept_.Enter();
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
    if (unkept_.Inside()) {
        if (!IsFragmentRoot(id)) {
            if (unkept_.Leave()) fragment_.FinishCondensing();
            return;
        }
        // A root that ends below an element that is not kept ends that element too.
        unkept_.Reset();
    } else {
        const DOM::Element& closed = fragment_.CloseElement();
        if (!IsFragmentRoot(id)) {
            if (fragment_.AtRoot()) {
                if (ProcessChild(*fragment_.root(), closed)) fragment_.DropChildren();
            } else if (ProcessDescendant(*fragment_.current(), closed)) {
                fragment_.DropNewestChild(/*keepParentText=*/true);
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
