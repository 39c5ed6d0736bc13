// Just enough of a document object model for a part parser to look at one subtree at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sax_reader.h"
#include "text/arena.h"
#include "xml/names.h"

namespace TextFilters::Import::DOM {

// Of a long value that the reader holds apart, a short text that every reader that only parses it
// reads as it reads the whole (`StringToDouble`, `ReadLeadingNumber`, and parsers of names and
// colours of at most Platform::kLongestMatchedName characters), made from its pieces once and kept
// with it. Integers, references and ranges do not come held apart, as the reader shortens them in
// place.
std::u16string_view ValueForParsing(Platform::SaxHeldValue& value);

struct Attribute {
    AttributeId id;
    NamespaceId namespaceId;  // its own if that is a known one, else its element's
    // Where `held` is not null, the value's first part.
    std::u16string_view value;
    // A long value that the reader holds apart, as Platform::SaxAttribute gives it; null in a
    // Fragment, which keeps what ForParsing gives.
    Platform::SaxHeldValue* held = nullptr;

    // The whole value, joined where the reader holds it apart.
    std::u16string_view Whole() const { return held != nullptr ? held->Whole() : value; }
    // The value for a reader that only parses it, as ValueForParsing gives it.
    std::u16string_view ForParsing() const {
        return held != nullptr ? ValueForParsing(*held) : value;
    }

    // Unknown for an attribute of another vocabulary.
    AttributeId IdIn(Vocabulary vocabulary) const {
        return vocabulary.Contains(namespaceId) ? id : AttributeId::Unknown;
    }
};

// Character data between two tags: all of it, or a piece of it.
struct TextNode {
    std::u16string_view data;
};

class ElementRange;

// As it arrives with a start tag, an element has neither children nor text; in a Fragment it has.
class Element {
public:
    Element(ElementId id, NamespaceId namespaceId, std::span<const Attribute> attributes)
        : id_(id), namespaceId_(namespaceId), attributes_(attributes) {}

    ElementId id() const { return id_; }
    NamespaceId namespaceId() const { return namespaceId_; }
    // In a Fragment, null for the root.
    const Element* parent() const { return parent_; }

    // Those with known names, in document order.
    std::span<const Attribute> GetAttributes() const { return attributes_; }

    // The value of the first attribute of this name.
    std::optional<std::u16string_view> FindAttribute(AttributeId id,
                                                     Vocabulary vocabulary = kSpreadsheetMl) const;
    // That value for a reader that only parses it (Attribute::ForParsing), which is never joined.
    std::optional<std::u16string_view> FindAttributeForParsing(
        AttributeId id, Vocabulary vocabulary = kSpreadsheetMl) const;

    // The beginning of that value, at least its first thousand characters, which is all of it
    // but where the reader holds a long value apart: for a reader that uses no more of it.
    std::optional<std::u16string_view> FindAttributeStart(
        AttributeId id, Vocabulary vocabulary = kSpreadsheetMl) const;

    // Gives that value to `take` in pieces, in order, so that a long one that the reader holds
    // apart is never joined; false where there is none. It is read once: the attribute is not to
    // be read again.
    template <class Take>
    bool ReadAttribute(AttributeId id, Vocabulary vocabulary, Take take) const {
        const Attribute* const attribute = Find(id, vocabulary);
        if (attribute == nullptr) return false;
        if (attribute->held == nullptr) {
            take(attribute->value);
            return true;
        }
        for (std::u16string_view piece = attribute->held->NextPiece(); !piece.empty();
             piece = attribute->held->NextPiece()) {
            take(piece);
        }
        return true;
    }

    ElementRange GetChildElements() const;
    ElementRange GetChildElementsById(ElementId id) const;
    const Element* FindChild(ElementId id) const;

    // All the text below the element, in document order.
    std::u16string_view GetTextContent() const {
        if (fragmentText_ == nullptr) return {};
        return std::u16string_view(*fragmentText_).substr(textBegin_, textEnd_ - textBegin_);
    }

private:
    friend class ElementRange;
    friend class Fragment;

    const Attribute* Find(AttributeId id, Vocabulary vocabulary) const;

    ElementId id_;
    NamespaceId namespaceId_;
    std::span<const Attribute> attributes_;
    Element* parent_ = nullptr;
    Element* firstChild_ = nullptr;
    Element* nextSibling_ = nullptr;
    const std::u16string* fragmentText_ = nullptr;
    std::size_t textBegin_ = 0;
    std::size_t textEnd_ = std::u16string_view::npos;  // until the element is closed
    std::size_t keptTextEnd_ = 0;  // where the fragment stops keeping the text of this element
};

// An element and its later siblings: all of them, or those with one id. It is its own iterator.
class ElementRange {
public:
    ElementRange(const Element* first, std::optional<ElementId> id) : element_(first), id_(id) {
        SkipOthers();
    }

    ElementRange begin() const { return *this; }
    std::nullptr_t end() const { return nullptr; }

    const Element& operator*() const { return *element_; }
    bool operator==(std::nullptr_t) const { return element_ == nullptr; }
    void operator++() {
        element_ = element_->nextSibling_;
        SkipOthers();
    }

private:
    void SkipOthers() {
        while (element_ != nullptr && id_ && element_->id_ != *id_) {
            element_ = element_->nextSibling_;
        }
    }

    const Element* element_;
    std::optional<ElementId> id_;
};

inline ElementRange Element::GetChildElements() const { return {firstChild_, std::nullopt}; }

inline ElementRange Element::GetChildElementsById(ElementId id) const { return {firstChild_, id}; }

// Keeps the text of an element in a form shorter than the text, for an element whose text may be
// long although little of it decides what the element says. It sees the text piece by piece, and
// gives what stands for it when the element ends.
class TextCondenser {
public:
    virtual void Append(std::u16string_view piece) = 0;
    virtual bool WantsText() const = 0;
    // Appends what stands for the text so far.
    virtual void Finish(std::u16string& text) = 0;
    // For one that takes the text of a kept element once it is long: the longest that the element
    // keeps.
    virtual std::size_t LongestKept() const { return 0; }

protected:
    TextCondenser() = default;
    TextCondenser(const TextCondenser&) = default;
    TextCondenser& operator=(const TextCondenser&) = default;
    ~TextCondenser() = default;
};

// A subtree, built from events. Each subtree takes over the storage of the one before it.
//
// The text of the whole subtree is one string in document order, so the text below any element is a
// slice of it. Only the text that some element wants is kept: an element keeps its text, and that
// of its children, up to a length of its own, or else as far as its parent keeps; never less far
// than its parent. The root keeps none unless it says so. The text of an element that is not kept
// may instead go to a TextCondenser.
class Fragment {
public:
    static constexpr std::size_t kAllText = std::u16string_view::npos;

    // Null between subtrees.
    const Element* root() const { return root_; }

    // Drops the present subtree.
    void Clear();

    // Copies the element under the current one, or as the root, and makes the copy current. The
    // copy keeps `keptText` code units of text, or none, as far as its parent does not keep more.
    void AppendChild(const Element& element, std::optional<std::size_t> keptText = std::nullopt);

    void AppendText(TextNode text) {
        if (condenser_ != nullptr) return condenser_->Append(text.data);
        if (WantsText()) {
            text_ += text.data.substr(0, current_->keptTextEnd_ - text_.size());
            if (text_.size() > spillPast_) Spill();
        }
    }
    bool WantsText() const {
        if (condenser_ != nullptr) return condenser_->WantsText();
        return current_ != nullptr && text_.size() < current_->keptTextEnd_;
    }

    // For the current element, which keeps all its text, and whose parent and children keep none
    // of it: once the
    // text passes sink.LongestKept() units, `sink` takes it, that so far and the rest, until
    // StopSpilling, and the element keeps none.
    void SpillTextPast(TextCondenser& sink) {
        spill_ = &sink;
        spillPast_ = current_->textBegin_ + sink.LongestKept();
    }
    // Called as that element has closed.
    void StopSpilling() {
        if (condenser_ == spill_) condenser_ = nullptr;
        spill_ = nullptr;
        spillPast_ = kAllText;
    }

    // The element that the next one is appended under.
    const Element* current() const { return current_; }
    // The child of the current element that was closed last; null if it has none.
    const Element* newestChild() const { return lastChild_; }
    // Those appended and not yet closed.
    std::size_t openElements() const { return openElements_; }

    // Needs a current element. Answers the element that it closed.
    const Element& CloseElement();

    // Has the condenser read the text from here on, for an element that is not kept, until
    // FinishCondensing.
    void CondenseUnkept(TextCondenser& condenser) { condenser_ = &condenser; }

    // Ends the work of the condenser, if one is at work, as if its element had ended: for a
    // subtree that is read before all its elements have ended.
    void FinishCondensing();

    // Whether the root is the current element: after CloseElement, whether it closed a child of it.
    bool AtRoot() const { return current_ != nullptr && current_ == root_; }

    // Drops the root's children and all text so far, and keeps the root. Needs AtRoot().
    void DropChildren();

    // Drops the newest child of the current element, all below it and its text, and keeps those
    // before it; with `keepParentText`, the text below it that the current element keeps stays the
    // current element's. Needs a child that has been closed since it was appended, with nothing
    // appended after it.
    void DropNewestChild(bool keepParentText = false);

    // Drops a child of the current element, which has ended, and keeps the others in their order.
    // Unless it is the newest, the children of the current element must have neither children
    // nor text, as the others are made anew.
    void DropChild(const Element& child);

private:
    static constexpr std::size_t kRoomKept = std::size_t{1} << 16U;

    // After the text has shrunk from `held` units.
    void TrimText(std::size_t held);

    // Where the newest child of an element begins: after `before`, at `begin` in `arena_`; and
    // where its first child begins.
    struct NewestChild {
        Element* before = nullptr;
        Arena::Mark begin{};
        Arena::Mark first{};
    };

    Arena rootArena_;  // apart, so that the children can go while the root stays
    Arena arena_;
    std::u16string text_;
    Element* root_ = nullptr;
    Element* current_ = nullptr;
    Element* lastChild_ = nullptr;  // of the current element
    // Of each open element, by its depth below the root.
    std::vector<NewestChild> newestChildren_;
    std::size_t openElements_ = 0;
    TextCondenser* condenser_ = nullptr;
    // Of SpillTextPast. Once spilling, the sink is the condenser.
    void Spill();
    TextCondenser* spill_ = nullptr;
    std::size_t spillPast_ = kAllText;
};

}  // namespace TextFilters::Import::DOM
