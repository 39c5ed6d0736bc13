#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text/arena.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import {

// The position in the table of relationship types.
enum class RelationshipTypeId : int {};

bool IsOfficeDocument(RelationshipTypeId type);
bool IsTheme(RelationshipTypeId type);

enum class TargetMode { External, Internal };

struct Relationship {
    RelationshipTypeId type;
    std::u16string_view target;  // a part path when internal, as written when external
    TargetMode mode;
};

// Those of one part, which keep their texts. Where several fit, the first in the part is found.
class Relationships {
public:
    // A long text is kept as it comes, without a copy.
    void Add(std::u16string id, RelationshipTypeId type, std::u16string target, TargetMode mode);

    // Null when there is none.
    const Relationship* FindRelationshipById(std::u16string_view id) const;
    const Relationship* FindRelationshipByType(bool (*isType)(RelationshipTypeId)) const;

    // The target that the element's r:id names. None without that attribute; an id that names
    // nothing throws FilterError.
    std::optional<std::u16string_view> GetRelationshipTarget(const DOM::Element& element) const;

private:
    std::u16string_view Keep(std::u16string&& text);

    Arena texts_;
    std::deque<std::u16string> longTexts_;
    std::vector<Relationship> list_;
    std::map<std::u16string_view, std::size_t> positionById_;
    std::unordered_set<RelationshipTypeId> types_;  // of the list
};

namespace Parsers {

class RelationParser final : public DomFragmentParser {
public:
    // Internal targets are relative to `baseDirectory`.
    RelationParser(Relationships& relationships, std::u16string_view baseDirectory)
        : DomFragmentParser(kPackageRelationships),
          relationships_(relationships),
          baseDirectory_(baseDirectory) {}

private:
    bool IsFragmentRoot(ElementId id) const override { return id == ElementId::Relationships; }
    // An entry is read from its attributes alone, as it starts, so that no fragment holds a
    // long one; it is kept as it ends.
    Keeping KeepingOf(const DOM::Element& element) override;
    bool ProcessChild(const DOM::Element& root, const DOM::Element& child) override;
    void ReadRelationship(const DOM::Element& element);

    // The relationship that has started, until it ends.
    struct Started {
        std::u16string id;
        RelationshipTypeId type;
        std::u16string target;
        TargetMode mode;
    };
    std::optional<Started> started_;

    Relationships& relationships_;
    std::u16string_view baseDirectory_;
};

}  // namespace Parsers
}  // namespace TextFilters::Import
