#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/sax_reader.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers {

// How the events of a part reach its parser. Nodes are valid only while they are being handled.
class XmlNodeReceiver {
public:
    virtual ~XmlNodeReceiver() = default;

    // An element of an unknown name has neither a namespace nor attributes.
    virtual void OnStartElement(const DOM::Element& /*element*/) {}
    virtual void OnEndElement(ElementId /*id*/, NamespaceId /*namespaceId*/) {}

    // The text between two tags may come in several pieces, one after the other. It comes only
    // while WantsText answers true, which is asked after each tag.
    virtual void OnText(DOM::TextNode /*text*/) {}
    virtual bool WantsText() const { return false; }
};

// Reads one part with the system's reader and turns the names of its events into ids.
class XMLParser final : private Platform::SaxHandler {
public:
    static constexpr std::size_t kMaxDepth = 256;

    explicit XMLParser(XmlNodeReceiver& receiver) : receiver_(receiver) {}

    // Needs a Platform::SaxRuntime. Throws FilterError for a part that does not parse, has a
    // document type declaration or is nested too deeply, after the events before that place.
    void Parse(Platform::SaxSource& part);

private:
    struct OpenElement {
        ElementId id;
        NamespaceId namespaceId;
    };

    // Neighbouring names nearly always share their namespace.
    class NamespaceMemo {
    public:
        NamespaceId Find(std::u16string_view uri) {
            // std::equal becomes memcmp, which the comparison of two UTF-16 strings does not.
            return std::equal(uri.begin(), uri.end(), uri_.begin(), uri_.end()) ? id_
                                                                                : FindOther(uri);
        }
        // That of the uri found last.
        NamespaceId Last() const { return id_; }

    private:
        NamespaceId FindOther(std::u16string_view uri);

        std::u16string uri_;
        NamespaceId id_ = NamespaceId::Unknown;
    };

    bool WantsAttribute(const Platform::SaxName& name) const override;
    Platform::AttributeReading ReadingOf(const Platform::SaxName& name) const override;
    void StartElement(const Platform::SaxName& name, Platform::SAXAttrList attributes) override;
    void EndElement() override;
    void Characters(std::u16string_view text) override { receiver_.OnText({text}); }
    bool WantsCharacters() const override { return receiver_.WantsText(); }

    void AddAttribute(const Platform::SaxAttribute& attribute, NamespaceId elementNamespace);

    XmlNodeReceiver& receiver_;
    std::vector<OpenElement> openElements_;
    std::vector<DOM::Attribute> attributes_;
    NamespaceMemo elementNamespaces_;
    // Whether elementNamespaces_ found the namespace of the element before.
    bool foundLastElement_ = false;
    NamespaceMemo attributeNamespaces_;
};

}  // namespace TextFilters::Import::Parsers
