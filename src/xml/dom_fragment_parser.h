#pragma once

#include <cstddef>
#include <optional>

#include "xml/dom.h"
#include "xml/xml_parser.h"

namespace TextFilters::Import::Parsers {

// The base of the part parsers that keep a subtree until it ends and then read it as a whole.
// Elements of any other vocabulary are invisible to it, though their content is not.
class DomFragmentParser : public XmlNodeReceiver {
public:
    void OnStartElement(const DOM::Element& element) override;
    void OnEndElement(ElementId id, NamespaceId namespaceId) final;
    void OnText(DOM::TextNode text) final;
    bool WantsText() const final { return InFragment() && fragment_.WantsText(); }

protected:
    explicit DomFragmentParser(Vocabulary vocabulary) : vocabulary_(vocabulary) {}

    // Whether the end of such an element ends a fragment.
    virtual bool IsFragmentRoot(ElementId id) const = 0;
    virtual void ProcessFragment(const DOM::Element& root) = 0;

    // Called as each child of the root ends. Answers whether the child has been read, so that it
    // goes with its subtree and all text so far, and a long list of independent children is never
    // held whole. ProcessFragment then sees only the children that had not ended: none, unless a
    // root of the same kind ended below one of them. What the children gave must wait for
    // ProcessFragment, since the end of a root of another kind inside them ends the fragment
    // unread.
    virtual bool ProcessChild(const DOM::Element& /*root*/, const DOM::Element& /*child*/) {
        return false;
    }

    // What reads the text of an element as it arrives, asked as each one starts while no text is
    // being condensed; none to keep the element. An element whose text is read is not kept, nor
    // anything below it, and its text reaches the reader's Finish when it ends.
    virtual DOM::TextCondenser* TextReaderFor(const DOM::Element& /*element*/) { return nullptr; }

    // How much text an element of a fragment keeps, asked as each one starts, in document order;
    // none for the length that its parent keeps. Only the text that a parser reads need be kept.
    virtual std::optional<std::size_t> TextToKeep(const DOM::Element& /*element*/) {
        return std::nullopt;
    }

    // What keeps the text of an element in its place, asked after TextToKeep while no other
    // element's text is being condensed; none to keep it as TextToKeep says.
    virtual DOM::TextCondenser* TextCondenserFor(const DOM::Element& /*element*/) {
        return nullptr;
    }

    // The tags between fragments. Unless overridden, a fragment begins at every root.
    virtual void OnOuterStart(const DOM::Element& element);
    virtual void OnOuterEnd(ElementId /*id*/) {}

    void BeginFragment(const DOM::Element& root) { fragment_.AppendChild(root, TextToKeep(root)); }

    // For OnStartElement: keeps an element of the vocabulary under the current one, for an element
    // whose text, and that of its children, is neither read nor kept by its own, and while no text
    // is being read or condensed. It is what OnStartElement does with such an element, without
    // asking.
    void KeepPlainElement(const DOM::Element& element) { fragment_.AppendChild(element); }

    // For ProcessChild, which then answers false: forgets the child, which must have no children
    // of its own, and keeps those before it.
    void ForgetChild() { fragment_.DropLastChild(); }

    // For ProcessFragment: gives ProcessChild the children of the root that had not ended.
    void ProcessOpenChildren(const DOM::Element& root) {
        for (const DOM::Element& child : root.GetChildElements()) ProcessChild(root, child);
    }
    // While an element starts, its parent in the fragment; null for a root.
    const DOM::Element* CurrentElement() const { return fragment_.current(); }
    const DOM::Element* FragmentRoot() const { return fragment_.root(); }
    bool InFragment() const { return fragment_.root() != nullptr; }

private:
    void HandleEndElement(ElementId id);

    Vocabulary vocabulary_;
    DOM::Fragment fragment_;
    std::size_t unkept_ = 0;  // elements open below one whose text is read, and that one
};

}  // namespace TextFilters::Import::Parsers
