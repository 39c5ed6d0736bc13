#include "import/parsers/relation_parser.h"

#include <algorithm>
#include <utility>

#include "import/parsers/package_type_tables.h"
#include "import/parsers/part_path.h"
#include "platform/result_codes.h"
#include "text/sorted_table.h"

namespace TextFilters::Import {
namespace {

static_assert(IsSortedByName(kRelationshipTypeTable));

// The strict and the transitional name of a type end alike.
bool HasEnding(RelationshipTypeId type, std::u16string_view ending) {
    return kRelationshipTypeTable[static_cast<int>(type)].ends_with(ending);
}

std::optional<RelationshipTypeId> ParseRelationshipType(std::u16string_view text) {
    return FindIdByName<RelationshipTypeId>(kRelationshipTypeTable, text);
}

TargetMode ParseTargetMode(std::u16string_view text) {
    return text == u"External" ? TargetMode::External : TargetMode::Internal;
}

}  // namespace

RelationshipText RelationshipText::Read(const DOM::Element& element, AttributeId id,
                                        PiecePacker& packer) {
    RelationshipText text;
    element.ReadAttribute(id, kPackageRelationships, [&](std::u16string_view piece) {
        if (!text.isLong && text.plain.size() + piece.size() <= kLongText) {
            text.plain += piece;
            return;
        }
        if (!text.isLong) {
            text.isLong = true;
            text.hash = HashOf(text.plain);
            text.packed.Append(text.plain, packer);
            text.plain = {};
        }
        text.hash = HashOf(piece, text.hash);
        text.packed.Append(piece, packer);
    });
    if (text.isLong) text.packed.Finish(packer);
    return text;
}

// FNV-1a of the code units.
std::uint64_t RelationshipText::HashOf(std::u16string_view piece, std::uint64_t hash) {
    for (const char16_t c : piece) hash = (hash ^ c) * 1099511628211ULL;
    return hash;
}

bool IsOfficeDocument(RelationshipTypeId type) {
    return HasEnding(type, u"/relationships/officeDocument");
}

bool IsTheme(RelationshipTypeId type) { return HasEnding(type, u"/relationships/theme"); }

// One whose id and type both come earlier is found neither by its id nor by its type.
void Relationships::Add(RelationshipText id, RelationshipTypeId type, RelationshipText target,
                        TargetMode mode) {
    const bool newId = id.isLong ? !FindLongId(id) : !positionById_.contains(id.plain);
    if (!types_.insert(type).second && !newId) return;
    list_.push_back({type, Keep(std::move(target)), mode});
    if (!newId) return;
    if (id.isLong) {
        longIds_.push_back({id.hash, std::move(id.packed), list_.size() - 1});
    } else {
        positionById_.emplace(texts_.CopyText(id.plain), list_.size() - 1);
    }
}

BorrowedText Relationships::Keep(RelationshipText&& text) {
    if (!text.isLong) return {texts_.CopyText(text.plain)};
    return {{}, &longTexts_.emplace_back(std::move(text.packed))};
}

std::optional<std::size_t> Relationships::FindLongId(std::u16string_view id,
                                                     std::uint64_t hash) const {
    for (const LongId& longId : longIds_) {
        if (longId.hash == hash && longId.text.Equals(id, packer_)) return longId.position;
    }
    return std::nullopt;
}

std::optional<std::size_t> Relationships::FindLongId(const RelationshipText& id) const {
    for (const LongId& longId : longIds_) {
        if (longId.hash == id.hash && longId.text.Equals(id.packed, packer_)) {
            return longId.position;
        }
    }
    return std::nullopt;
}

const Relationship* Relationships::FindRelationshipById(std::u16string_view id) const {
    if (id.size() > RelationshipText::kLongText) {
        const auto found = FindLongId(id, RelationshipText::HashOf(id));
        return found ? &list_[*found] : nullptr;
    }
    const auto found = positionById_.find(id);
    return found != positionById_.end() ? &list_[found->second] : nullptr;
}

const Relationship* Relationships::FindRelationshipByType(
    bool (*isType)(RelationshipTypeId)) const {
    const auto found = std::ranges::find_if(list_, isType, &Relationship::type);
    return found != list_.end() ? &*found : nullptr;
}

std::optional<std::u16string_view> Relationships::GetRelationshipTarget(
    const DOM::Element& element) const {
    const auto id = element.FindAttribute(AttributeId::id, kDocumentRelationships);
    if (!id) return std::nullopt;
    const Relationship* relationship = FindRelationshipById(*id);
    if (relationship == nullptr) throw FilterError(FilterResultCode::GeneralFailure);
    return TargetOf(*relationship);
}

std::u16string_view Relationships::TargetOf(const Relationship& relationship) const {
    if (relationship.target.packed == nullptr) return relationship.target.plain;
    std::u16string& whole = inflated_.emplace_back();
    relationship.target.packed->Text(whole, packer_);
    return whole;
}

namespace Parsers {

// With only one kind of root, a list cannot end unread, so each relationship is kept as it ends.
auto RelationParser::KeepingOf(const DOM::Element& element) -> Keeping {
    if (OpenElements() != 1) return {Keeping::Kind::Dropped};
    started_.reset();
    if (element.id() == ElementId::Relationship) ReadRelationship(element);
    return {Keeping::Kind::KeptWithoutAttributes};
}

bool RelationParser::ProcessChild(const DOM::Element& /*root*/, const DOM::Element& child) {
    if (child.id() == ElementId::Relationship && started_) {
        relationships_.Add(std::move(started_->id), started_->type, std::move(started_->target),
                           started_->mode);
    }
    started_.reset();
    return true;
}

// The id, the type and the mode are compared with short texts, which a long value's beginning
// matches as little as the whole value.
void RelationParser::ReadRelationship(const DOM::Element& element) {
    const auto startOf = [&](AttributeId id) {
        return element.FindAttributeStart(id, kPackageRelationships).value_or(u"");
    };
    const auto type = ParseRelationshipType(startOf(AttributeId::Type));
    if (startOf(AttributeId::Id).empty() || !type) return;
    const TargetMode mode = ParseTargetMode(startOf(AttributeId::TargetMode));
    PiecePacker& packer = relationships_.packer();
    RelationshipText target;
    const std::u16string_view start = startOf(AttributeId::Target);
    if (start != u"NULL" && start != u"null") {
        if (mode == TargetMode::Internal) {
            // Resolved whole.
            target.plain = ResolvePartPath(
                baseDirectory_,
                element.FindAttribute(AttributeId::Target, kPackageRelationships).value_or(u""));
            if (target.plain.size() > RelationshipText::kLongText) {
                target.isLong = true;
                target.packed = PackedText(target.plain, packer);
                target.plain = {};
            }
        } else {
            target = RelationshipText::Read(element, AttributeId::Target, packer);
        }
    }
    started_.emplace(Started{RelationshipText::Read(element, AttributeId::Id, packer), *type,
                             std::move(target), mode});
}

}  // namespace Parsers
}  // namespace TextFilters::Import
