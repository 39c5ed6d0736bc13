#include "xml/dom.h"

namespace TextFilters::Import::DOM {

std::optional<std::u16string_view> Element::FindAttribute(AttributeId id,
                                                          Vocabulary vocabulary) const {
    for (const Attribute& attribute : attributes_) {
        if (attribute.IdIn(vocabulary) == id) return attribute.value;
    }
    return std::nullopt;
}

const Element* Element::FindChild(ElementId id) const {
    const ElementRange children = GetChildElementsById(id);
    return children == children.end() ? nullptr : &*children;
}

void Fragment::Clear() {
    arena_.Clear();
    text_.clear();
    root_ = current_ = lastChild_ = nullptr;
}

void Fragment::AppendChild(const Element& element) {
    const std::span<Attribute> attributes = arena_.Copy(element.attributes_);
    for (Attribute& attribute : attributes) attribute.value = arena_.CopyText(attribute.value);

    Element& child = arena_.Add(Element(element.id_, element.namespaceId_, attributes));
    child.parent_ = current_;
    child.fragmentText_ = &text_;
    child.textBegin_ = text_.size();
    if (lastChild_ != nullptr) {
        lastChild_->nextSibling_ = &child;
    } else if (current_ != nullptr) {
        current_->firstChild_ = &child;
    } else {
        root_ = &child;
    }
    current_ = &child;
    lastChild_ = nullptr;
}

void Fragment::CloseElement() {
    current_->textEnd_ = text_.size();
    lastChild_ = current_;
    current_ = current_->parent_;
}

}  // namespace TextFilters::Import::DOM
