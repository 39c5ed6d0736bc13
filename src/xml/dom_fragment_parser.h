#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "xml/dom.h"
#include "xml/xml_parser.h"

namespace TextFilters::Import::Parsers {

// The base of the part parsers that keep a subtree until it ends and then read it as a whole.
// Elements of any other vocabulary are invisible to it, though their content is not.
class DomFragmentParser : public XmlNodeReceiver {
public:
    void OnStartElement(const DOM::Element& element) final;
    void OnEndElement(ElementId id, NamespaceId namespaceId) final;
    void OnText(DOM::TextNode text) final;
    bool WantsText() const final { return InFragment() && fragment_.WantsText(); }

protected:
    // What becomes of an element that starts inside a fragment.
    struct Keeping {
        enum class Kind : std::uint8_t {
            Kept,
            // For an element whose attributes were read as it started; it keeps no text of its
            // own.
            KeptWithoutAttributes,
            // Neither the element nor anything below it is kept; their text still goes to the
            // elements above that keep text.
            Dropped,
            // Neither the element nor anything below it is kept, and `reader` reads their text
            // as it arrives, until the element ends and the reader's Finish is called.
            Read,
            // Kept, but once its text passes reader->LongestKept() units, `reader` takes it, as
            // it arrives, and the element keeps none.
            KeptSpillingLongText,
        };
        Kind kind = Kind::Kept;
        DOM::TextCondenser* reader = nullptr;
    };

    explicit DomFragmentParser(Vocabulary vocabulary) : vocabulary_(vocabulary) {}

    // Whether the end of such an element ends a fragment.
    virtual bool IsFragmentRoot(ElementId id) const = 0;

    // Called as a root ends. Unless overridden, it gives ProcessChild the children of the root that
    // had not ended: none, unless a root of the same kind ended below one of them.
    virtual void ProcessFragment(const DOM::Element& root) {
        for (const DOM::Element& child : root.GetChildElements()) ProcessChild(root, child);
    }

    // Called as each child of the root ends. Answers whether the child has been read, so that it
    // goes with its subtree and all text so far, and a long list of independent children is never
    // held whole. What the children gave must wait for ProcessFragment, since the end of a root of
    // another kind inside them ends the fragment unread.
    virtual bool ProcessChild(const DOM::Element& /*root*/, const DOM::Element& /*child*/) {
        return false;
    }

    // Called as each element below a child of the root ends, with the element that it is a child
    // of, which is then CurrentElement(); OpenElements() counts that one and those above it, so it
    // is 2 for a grandchild of the root. Answers whether the element has been read, or is not read
    // at all, so that it goes with its subtree and the text that only they keep; its parent then
    // sees only those that had not gone. A parser reads the children of a child of the root one by
    // one here, and keeps of deeper elements only those that it reads, so that no element holds a
    // long list of children that it does not need.
    virtual bool ProcessDescendant(const DOM::Element& /*parent*/,
                                   const DOM::Element& /*element*/) {
        return false;
    }

    // Decides, as each element of the vocabulary starts inside a fragment (the root excepted), in
    // document order, whether it is kept. Only what a parser reads need be kept.
    virtual Keeping KeepingOf(const DOM::Element& /*element*/) { return {}; }

    // How much text a kept element keeps, asked after KeepingOf of one kept with its attributes;
    // none for the length that its parent keeps. Only the text that a parser reads need be kept.
    virtual std::optional<std::size_t> TextToKeep(const DOM::Element& /*element*/) {
        return std::nullopt;
    }

    // The tags between fragments. Unless overridden, a fragment begins at every root.
    virtual void OnOuterStart(const DOM::Element& element);
    virtual void OnOuterEnd(ElementId /*id*/) {}

    void BeginFragment(const DOM::Element& root) { fragment_.AppendChild(root, TextToKeep(root)); }

    // For ProcessChild and ProcessDescendant, which then answer false, and for KeepingOf: drops
    // the newest child of the current element, which has ended, with all below it, and keeps those
    // before it.
    void DropNewestChild() { fragment_.DropNewestChild(); }

    // For KeepingOf: drops a child of the current element, which has ended, and keeps the others;
    // unless it is the newest, all of them must be without children and text.
    void DropChild(const DOM::Element& child) { fragment_.DropChild(child); }

    // For ProcessDescendant: keeps an element without children, and with this text, as the newest
    // child of the current element.
    void KeepLeaf(const DOM::Element& element, std::u16string_view text) {
        fragment_.AppendChild(element, TextToKeep(element));
        fragment_.AppendText({text});
        fragment_.CloseElement();
    }

    // For ProcessDescendant, as an element kept with KeptSpillingLongText ends.
    void StopSpilling() { fragment_.StopSpilling(); }

    // The child of CurrentElement() that ended last; null if none has.
    const DOM::Element* NewestChild() const { return fragment_.newestChild(); }
    // While an element starts, its parent in the fragment; null for a root.
    const DOM::Element* CurrentElement() const { return fragment_.current(); }
    const DOM::Element* FragmentRoot() const { return fragment_.root(); }
    bool InFragment() const { return fragment_.root() != nullptr; }
    // The elements open in the fragment, the root included, that are kept.
    std::size_t OpenElements() const { return fragment_.openElements(); }

private:
    // The elements open from one that is not kept on, that one included.
    class UnkeptDepth {
    public:
        bool Inside() const { return depth_ != 0; }
        void Enter() { ++depth_; }
        // Whether that closed the element that is not kept.
        bool Leave() { return --depth_ == 0; }
        void Reset() { depth_ = 0; }

    private:
        std::size_t depth_ = 0;
    };

    void HandleEndElement(ElementId id);

    Vocabulary vocabulary_;
    DOM::Fragment fragment_;
    UnkeptDepth unkept_;
};

}  // namespace TextFilters::Import::Parsers
