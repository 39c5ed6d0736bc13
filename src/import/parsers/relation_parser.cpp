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

// An external target is taken as it stands.
std::u16string ResolveRelationshipTarget(const DOM::Element& element, TargetMode mode,
                                         std::u16string_view baseDirectory) {
    const std::u16string_view text =
        element.FindAttribute(AttributeId::Target, kPackageRelationships).value_or(u"");
    if (text == u"NULL" || text == u"null") return {};
    if (mode == TargetMode::Internal) return ResolvePartPath(baseDirectory, text);
    return element.TakeAttribute(AttributeId::Target, kPackageRelationships)
        .value_or(std::u16string());
}

}  // namespace

bool IsOfficeDocument(RelationshipTypeId type) {
    return HasEnding(type, u"/relationships/officeDocument");
}

bool IsTheme(RelationshipTypeId type) { return HasEnding(type, u"/relationships/theme"); }

// One whose id and type both come earlier is found neither by its id nor by its type.
void Relationships::Add(std::u16string id, RelationshipTypeId type, std::u16string target,
                        TargetMode mode) {
    const bool newId = !positionById_.contains(id);
    if (!types_.insert(type).second && !newId) return;
    list_.push_back({type, Keep(std::move(target)), mode});
    if (newId) positionById_.emplace(Keep(std::move(id)), list_.size() - 1);
}

std::u16string_view Relationships::Keep(std::u16string&& text) {
    // Beyond this, the string's own storage is kept rather than copied.
    constexpr std::size_t kLongText = 4096;
    if (text.size() <= kLongText) return texts_.CopyText(text);
    return longTexts_.emplace_back(std::move(text));
}

const Relationship* Relationships::FindRelationshipById(std::u16string_view id) const {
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
    return relationship->target;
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

void RelationParser::ReadRelationship(const DOM::Element& element) {
    const auto valueOf = [&](AttributeId id) {
        return element.FindAttribute(id, kPackageRelationships).value_or(u"");
    };
    const auto type = ParseRelationshipType(valueOf(AttributeId::Type));
    if (valueOf(AttributeId::Id).empty() || !type) return;
    const TargetMode mode = ParseTargetMode(valueOf(AttributeId::TargetMode));
    std::u16string target = ResolveRelationshipTarget(element, mode, baseDirectory_);
    started_.emplace(Started{*element.TakeAttribute(AttributeId::Id, kPackageRelationships), *type,
                             std::move(target), mode});
}

}  // namespace Parsers
}  // namespace TextFilters::Import
