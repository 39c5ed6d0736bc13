#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/parsers/package_type_tables.h"
#include "text/sorted_table.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import {

// The position in the table.
enum class ContentTypeId {
    SharedStrings = PositionOf(
        kContentTypeTable,
        u"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"),
    Styles = PositionOf(kContentTypeTable,
                        u"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"),
    Relationships =
        PositionOf(kContentTypeTable, u"application/vnd.openxmlformats-package.relationships+xml"),
};

struct ContentTypeEntry {
    std::u16string text;  // the extension of a Default, or the part name of an Override
    ContentTypeId id;
};

namespace Parsers {

// Reads "[Content_Types].xml".
class ContentTypeParser final : public DomFragmentParser {
public:
    explicit ContentTypeParser(std::vector<ContentTypeEntry>& entries)
        : DomFragmentParser(kContentTypes), entries_(entries) {}

private:
    bool IsFragmentRoot(ElementId id) const override { return id == ElementId::Types; }
    // An entry is read from its attributes alone, as it starts, so that no fragment holds a long
    // one; it is kept as it ends.
    Keeping KeepingOf(const DOM::Element& entry) override;
    bool ProcessChild(const DOM::Element& types, const DOM::Element& entry) override;

    std::vector<ContentTypeEntry>& entries_;
    std::optional<ContentTypeEntry> started_;
};

}  // namespace Parsers
}  // namespace TextFilters::Import
