#include "xml/xml_parser.h"

#include <algorithm>
#include <iterator>

#include "platform/result_codes.h"
#include "xml/prolog_scanner.h"

namespace TextFilters::Import::Parsers {
namespace {

// Passes the bytes of a part on to a reader that does not refuse a document type declaration
// itself, and refuses the part before the reader sees one.
class DocumentTypeCheck final : public Platform::SaxSource {
public:
    explicit DocumentTypeCheck(Platform::SaxSource& part) : part_(part) {}

    std::size_t Read(std::span<std::byte> buffer) override {
        const std::size_t size = part_.Read(buffer);
        const PrologScanner::Verdict verdict =
            size != 0 ? prolog_.Scan(buffer.first(size)) : prolog_.End();
        if (verdict == PrologScanner::Verdict::Refused) {
            throw FilterError(FilterResultCode::GeneralFailure);
        }
        return size;
    }

private:
    Platform::SaxSource& part_;
    PrologScanner prolog_;
};

}  // namespace

void XMLParser::Parse(Platform::SaxSource& part) {
    if (Platform::ReaderRefusesDocumentTypes()) return Platform::ReadXml(part, *this);
    DocumentTypeCheck checked(part);
    Platform::ReadXml(checked, *this);
}

NamespaceId XMLParser::NamespaceMemo::FindOther(std::u16string_view uri) {
    uri_ = uri;
    id_ = FindNamespaceEntry(uri);
    return id_;
}

void XMLParser::StartElement(const Platform::SaxName& name, Platform::SAXAttrList attributes) {
    if (openElements_.size() == kMaxDepth) throw FilterError(FilterResultCode::GeneralFailure);

    const ElementId id = FindElementName(name.localName);
    NamespaceId namespaceId = NamespaceId::Unknown;
    attributes_.clear();
    if (id != ElementId::Unknown) {
        namespaceId = name.uriAsBefore && foundLastElement_ ? elementNamespaces_.Last()
                                                            : elementNamespaces_.Find(name.uri);
        for (const auto& attribute : attributes) AddAttribute(attribute, namespaceId);
    }
    foundLastElement_ = id != ElementId::Unknown;
    openElements_.push_back({id, namespaceId});
    receiver_.OnStartElement(DOM::Element(id, namespaceId, attributes_));
}

void XMLParser::EndElement() {
    const OpenElement element = openElements_.back();
    openElements_.pop_back();
    receiver_.OnEndElement(element.id, element.namespaceId);
}

// Only attributes of known names are read.
bool XMLParser::WantsAttribute(const Platform::SaxName& name) const {
    return FindAttributeName(name.localName) != AttributeId::Unknown;
}

// What every reader of an attribute of the name makes of its value, whatever the element. The
// indexes are read with TryParseInt, TryParseUInt or ParseCellReference alone, the ranges with
// ParseCellRange or as a hyperlink's cell, and the names with ParseOnOff or an enumeration's
// parser.
Platform::AttributeReading XMLParser::ReadingOf(const Platform::SaxName& name) const {
    constexpr AttributeId kIndexes[] = {
        AttributeId::borderId, AttributeId::builtinId, AttributeId::fillId, AttributeId::fontId,
        AttributeId::indent,   AttributeId::indexed,   AttributeId::max,    AttributeId::min,
        AttributeId::numFmtId, AttributeId::paperSize, AttributeId::r,      AttributeId::s,
        AttributeId::si,       AttributeId::theme,     AttributeId::xfId,
    };
    constexpr AttributeId kNames[] = {
        AttributeId::applyAlignment, AttributeId::applyBorder,  AttributeId::applyFill,
        AttributeId::applyFont,      AttributeId::customHeight, AttributeId::horizontal,
        AttributeId::orientation,    AttributeId::patternType,  AttributeId::t,
        AttributeId::vertical,
    };
    const AttributeId id = FindAttributeName(name.localName);
    if (id == AttributeId::Unknown) return Platform::AttributeReading::Whole;
    if (std::ranges::find(kIndexes, id) != std::end(kIndexes)) {
        return Platform::AttributeReading::Index;
    }
    if (std::ranges::find(kNames, id) != std::end(kNames)) return Platform::AttributeReading::Name;
    if (id == AttributeId::ref) return Platform::AttributeReading::Range;
    return Platform::AttributeReading::Whole;
}

void XMLParser::AddAttribute(const Platform::SaxAttribute& attribute,
                             NamespaceId elementNamespace) {
    const AttributeId id = FindAttributeName(attribute.name.localName);
    if (id == AttributeId::Unknown) return;
    const NamespaceId own = attribute.name.uri.empty()
                                ? NamespaceId::Unknown
                                : attributeNamespaces_.Find(attribute.name.uri);
    attributes_.push_back({id, own != NamespaceId::Unknown ? own : elementNamespace,
                           attribute.value, attribute.held});
}

}  // namespace TextFilters::Import::Parsers
