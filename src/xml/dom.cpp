/*
 * Builds a tree of elements from opening and closing calls, and lets go of children again.
 * AppendChild copies an element into an arena and makes it the current one; CloseElement makes its
 * parent current again. Text that is held stands in one string, in which each element has a begin
 * and an end. Storage goes back only from the end of the arena, so dropping a child relies on
 * marks taken when it was appended, with one entry for each depth.
 */
#include "xml/dom.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

#include "text/numbers.h"

namespace TextFilters::Import::DOM {

// Such a value is longer than every name and colour, so what stands for it must be too. Where it is
// a number, a short text of the same value does, with zeros after its sign; otherwise, the number
// at its front, as ReadLeadingNumber takes it, and then letters, which end every number.
std::u16string_view ValueForParsing(Platform::SaxHeldValue& value) {
    // The result is kept with the value, so a second call returns it without reading the pieces
    // again.
    std::optional<std::u16string>& forParsing = value.Condensed();
    if (forParsing) return *forParsing;
    constexpr std::size_t kLength = Platform::kLongestMatchedName + 1;
    NumberCondenser number;
    for (std::u16string_view piece = value.NextPiece(); !piece.empty() && number.Possible();
         piece = value.NextPiece()) {
        number.Add(piece);
    }
    std::u16string& text = forParsing.emplace();
    if (number.Possible()) {
        if (const std::optional<std::u16string> whole = number.Text()) {
            text = *whole;
            if (text.size() < kLength) {
                // Were kLength 6, "-5" would become "-00005".
                text.insert(text.starts_with(u'-') ? 1 : 0, kLength - text.size(), u'0');
            }
            return text;
        }
    } else {
        text = number.LeadingText().value_or(u"");
    }
    // At least one letter is added even where the text is long enough: were kLength 6, "12" would
    // get four, and a text of nine units one.
    text.append(kLength - std::min(text.size(), kLength - 1), u'x');
    return text;
}

// The three attribute lookups below share this walk, in which the first match wins, and differ
// only in which form of the value they return.
const Attribute* Element::Find(AttributeId id, Vocabulary vocabulary) const {
    for (const Attribute& attribute : attributes_) {
        if (attribute.IdIn(vocabulary) == id) return &attribute;
    }
    return nullptr;
}

std::optional<std::u16string_view> Element::FindAttribute(AttributeId id,
                                                          Vocabulary vocabulary) const {
    const Attribute* const attribute = Find(id, vocabulary);
    if (attribute == nullptr) return std::nullopt;
    return attribute->Whole();
}

std::optional<std::u16string_view> Element::FindAttributeForParsing(AttributeId id,
                                                                    Vocabulary vocabulary) const {
    const Attribute* const attribute = Find(id, vocabulary);
    if (attribute == nullptr) return std::nullopt;
    return attribute->ForParsing();
}

std::optional<std::u16string_view> Element::FindAttributeStart(AttributeId id,
                                                               Vocabulary vocabulary) const {
    const Attribute* const attribute = Find(id, vocabulary);
    if (attribute == nullptr) return std::nullopt;
    return attribute->value;
}

const Element* Element::FindChild(ElementId id) const {
    const ElementRange children = GetChildElementsById(id);
    return children == children.end() ? nullptr : &*children;
}

// A long text, such as a formula of millions of terms, leaves its room behind when it goes, so
// that room is given back rather than kept for texts that are short again.
void Fragment::TrimText(std::size_t held) {
    // `held` is the length before the text was cut, so callers read it first. Elements refer to
    // the text by offsets, so its units may move.
    if (held > kRoomKept && text_.size() < text_.capacity() / 4) text_.shrink_to_fit();
}

void Fragment::Clear() {
    rootArena_.Clear();
    arena_.Clear();
    const std::size_t held = text_.size();
    text_.clear();
    TrimText(held);
    root_ = current_ = lastChild_ = nullptr;
    // newestChildren_ may keep old entries, as the first child at a depth writes its entry anew.
    openElements_ = 0;
    condenser_ = nullptr;
    spill_ = nullptr;
    spillPast_ = kAllText;
}

void Fragment::Spill() {
    const std::size_t held = text_.size();
    // This takes the current element's text from its beginning, that of its children included, and
    // leaves what its ancestors had before it.
    spill_->Append(std::u16string_view(text_).substr(current_->textBegin_));
    text_.resize(current_->textBegin_);
    TrimText(held);
    condenser_ = spill_;
    spillPast_ = kAllText;
}

void Fragment::AppendChild(const Element& element, std::optional<std::size_t> keptText) {
    // The root has an arena of its own, so that DropChildren can clear the other one and leave the
    // root standing.
    Arena& arena = current_ != nullptr ? arena_ : rootArena_;
    if (current_ != nullptr) {
        if (newestChildren_.size() < openElements_) newestChildren_.resize(openElements_);
        NewestChild& newest = newestChildren_[openElements_ - 1];
        newest.before = lastChild_;
        // Marked before anything of the child is allocated, so that a rewind gives back its
        // attributes, their texts and all that is below it.
        newest.begin = arena_.GetMark();
        if (lastChild_ == nullptr) newest.first = newest.begin;
    }
    const std::span attributes(arena.Allocate<Attribute>(element.attributes_.size()),
                               element.attributes_.size());
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const Attribute& attribute = element.attributes_[i];
        attributes[i] = {attribute.id, attribute.namespaceId,
                         arena.CopyText(attribute.ForParsing())};
    }

    Element& child = *std::construct_at(arena.Allocate<Element>(1), element.id_,
                                        element.namespaceId_, attributes);
    child.parent_ = current_;
    child.fragmentText_ = &text_;
    child.textBegin_ = text_.size();
    // With 100 units held, keeping 50 more ends at 150, while keeping kAllText ends at kAllText
    // instead of overflowing. Under a parent that keeps up to 200, the child's 150 then becomes
    // 200.
    const std::size_t own =
        keptText ? text_.size() + std::min(*keptText, kAllText - text_.size()) : 0;
    child.keptTextEnd_ = std::max(own, current_ != nullptr ? current_->keptTextEnd_ : 0);
    if (lastChild_ != nullptr) {
        lastChild_->nextSibling_ = &child;
    } else if (current_ != nullptr) {
        current_->firstChild_ = &child;
    } else {
        root_ = &child;
    }
    current_ = &child;
    lastChild_ = nullptr;
    ++openElements_;
}

const Element& Fragment::CloseElement() {
    current_->textEnd_ = text_.size();
    lastChild_ = current_;
    current_ = current_->parent_;
    --openElements_;
    return *lastChild_;
}

void Fragment::FinishCondensing() {
    // Text that spills goes on to its sink below the element that spills, until StopSpilling.
    if (condenser_ == nullptr || condenser_ == spill_) return;
    condenser_->Finish(text_);
    condenser_ = nullptr;
}

// Only the root may be open here, as a deeper current element would lie in the cleared arena.
void Fragment::DropChildren() {
    arena_.Clear();
    const std::size_t held = text_.size();
    text_.clear();
    TrimText(held);
    root_->firstChild_ = lastChild_ = nullptr;
}

void Fragment::DropNewestChild(bool keepParentText) {
    NewestChild& newest = newestChildren_[openElements_ - 1];
    const std::size_t kept = keepParentText ? current_->keptTextEnd_ : 0;
    const std::size_t held = text_.size();
    // Most children that go have no text, and leave a short text as it was.
    if (lastChild_->textBegin_ != held || held > kRoomKept) {
        // For a child's text from 100 to 180, a kept end of 120 cuts to 120, 0 cuts to 100, and
        // 500 leaves 180.
        text_.resize(std::clamp(kept, lastChild_->textBegin_, held));
        TrimText(held);
    }
    lastChild_ = std::exchange(newest.before, nullptr);
    if (lastChild_ != nullptr) {
        lastChild_->nextSibling_ = nullptr;
    } else {
        current_->firstChild_ = nullptr;
    }
    arena_.Rewind(newest.begin);
}

// A child before the newest goes by copying its siblings out, rewinding to before the first and
// appending them again, so earlier references to those siblings no longer hold.
void Fragment::DropChild(const Element& child) {
    if (&child == lastChild_) return DropNewestChild();
    // The others, apart from the storage that they go back to.
    struct Leaf {
        ElementId id;
        NamespaceId namespaceId;
        std::vector<Attribute> attributes;
        std::vector<std::u16string> values;
    };
    std::vector<Leaf> others;
    for (const Element* sibling = current_->firstChild_; sibling != nullptr;
         sibling = sibling->nextSibling_) {
        // Only ids and attributes are saved, so the siblings must have neither children nor text.
        assert(sibling->firstChild_ == nullptr && sibling->textBegin_ == sibling->textEnd_);
        if (sibling == &child) continue;
        Leaf& leaf = others.emplace_back(Leaf{sibling->id_, sibling->namespaceId_, {}, {}});
        for (const Attribute& attribute : sibling->attributes_) {
            leaf.attributes.push_back(attribute);
            leaf.values.emplace_back(attribute.value);
        }
    }
    arena_.Rewind(newestChildren_[openElements_ - 1].first);
    current_->firstChild_ = lastChild_ = nullptr;
    for (Leaf& leaf : others) {
        for (std::size_t i = 0; i < leaf.attributes.size(); ++i) {
            // The views are set only now that `values` has stopped growing, as a short string may
            // hold its units inside itself, and growth would move them.
            leaf.attributes[i].value = leaf.values[i];
        }
        AppendChild(Element(leaf.id, leaf.namespaceId, leaf.attributes));
        CloseElement();
    }
}

}  // namespace TextFilters::Import::DOM
