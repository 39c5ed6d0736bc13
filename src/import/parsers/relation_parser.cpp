/*
 * Reads the relationships of a package part and holds them so that they can be found by id or by
 * type. The parser takes an element's attributes when it starts, resolves an internal target
 * against the base directory, and adds the relationship when the element ends. Relationships lists
 * them in that order, with a hash table of ids beside the list. Ids and targets are each held
 * plain, grouped or packed, depending on their length, and the lookups compare across these forms.
 * In both hash tables a slot holds a number counted from 1, and 0 marks a free slot.
 */
#include "import/parsers/relation_parser.h"

#include <algorithm>
#include <utility>

#include "import/parsers/package_type_tables.h"
#include "import/parsers/part_path.h"
#include "platform/result_codes.h"
#include "text/sorted_table.h"

namespace TextFilters::Import {
namespace {

// A type's id is also its row in this table, as HasEnding uses it, so the enum and the table must
// change together.
static_assert(IsSortedByName(kRelationshipTypeTable));

// The strict and the transitional name of a type end alike.
bool HasEnding(RelationshipTypeId type, std::u16string_view ending) {
    return kRelationshipTypeTable[static_cast<int>(type)].ends_with(ending);
}

std::optional<RelationshipTypeId> ParseRelationshipType(std::u16string_view text) {
    return FindIdByName<RelationshipTypeId>(kRelationshipTypeTable, text);
}

// Only the exact text "External" counts: a missing mode, or one written "external", is Internal.
TargetMode ParseTargetMode(std::u16string_view text) {
    return text == u"External" ? TargetMode::External : TargetMode::Internal;
}

}  // namespace

// The target in the form that its resolved length calls for, which may differ from the one it came
// in: a short target behind a base can grow past the longest plain text and is then packed.
KeptText ResolveKeptPartPath(std::u16string_view base, KeptText target, PiecePacker& packer) {
    KeptText resolved;
    if (!target.isLong) {
        resolved.plain = ResolvePartPath(base, target.plain);
        if (resolved.plain.size() > PackedText::kLongestPlain) {
            // The text leaves `plain` before it is appended, so that Append starts from an empty
            // text and does not read what it writes to.
            resolved.Append(std::exchange(resolved.plain, {}), packer);
            resolved.Finish(packer);
        }
        return resolved;
    }
    std::u16string scratch;
    const PackedText& written = target.packed;
    // A long path from the root stays as written, just as ResolvePartPath leaves a short one.
    if (written.Piece(0, scratch, packer).starts_with(u'/')) return target;
    // The base is piece 0 and the target's pieces move up by one: a target of 3 pieces makes 4,
    // and i = 3 reads piece 2. One scratch serves them all, since a piece need only last until the
    // next is asked for. The target is read twice, so the result goes into a text of its own.
    NormalizePartPathInPieces(
        {written.PieceCount() + 1,
         [&](std::size_t i) { return i == 0 ? base : written.Piece(i - 1, scratch, packer); }},
        [&](std::u16string_view piece) { resolved.Append(piece, packer); }, packer);
    resolved.Finish(packer);
    return resolved;
}

KeptText ReadKeptText(const DOM::Element& element, AttributeId id, Vocabulary vocabulary,
                      PiecePacker& packer, std::size_t longestPlain) {
    KeptText text;
    element.ReadAttribute(id, vocabulary, [&](std::u16string_view piece) {
        text.Append(piece, packer, longestPlain);
    });
    text.Finish(packer);
    return text;
}

bool IsOfficeDocument(RelationshipTypeId type) {
    return HasEnding(type, u"/relationships/officeDocument");
}

bool IsTheme(RelationshipTypeId type) { return HasEnding(type, u"/relationships/theme"); }

// One whose id and type both come earlier is found neither by its id nor by its type.
void Relationships::Add(KeptText id, RelationshipTypeId type, KeptText target, TargetMode mode) {
    // Taken before the id may be packed or moved away below, and used for the lookup, the held
    // entry and the slot alike.
    const std::uint32_t hash = IdHash(id);
    const bool newId = !FindId(id, hash);
    // The type is noted even when the id is new. A second "rId1" with a new type is still listed,
    // but gets no entry among the ids, so that the id goes on finding the first.
    if (!types_.insert(type).second && !newId) return;
    // The entry must be in the list before Keep runs: KeepPlain notes the list's size as the
    // number of the entry that holds a new copy.
    list_.push_back({type, {}, mode});
    list_.back().target = Keep(std::move(target));
    if (!newId) return;
    // Keeps the table at most half full, so that a search always meets a free slot. It starts at
    // 32 slots and doubles when the 17th id comes; the size must stay a power of two for the mask
    // to work.
    if (2 * ids_.size() >= idSlots_.size()) {
        idSlots_.assign(std::max<std::size_t>(2 * idSlots_.size(), 32), 0);
        // The ids differ, so each takes the first free slot from its hash on.
        const std::size_t mask = idSlots_.size() - 1;
        // The hashes held with the ids are enough to place them again, with no text unpacked.
        for (std::uint32_t number = 1; number <= ids_.size(); ++number) {
            for (std::size_t i = ids_[number - 1].hash;; ++i) {
                if (std::uint32_t& slot = idSlots_[i & mask]; slot == 0) {
                    slot = number;
                    break;
                }
            }
        }
    }
    // The list is no longer than 32 bits count.
    HeldId held{.id = {}, .position = static_cast<std::uint32_t>(list_.size() - 1), .hash = hash};
    // `length` tells the form of a held id: kGroupedId and kPackedId are marks, with `block` then
    // an index into the matching vector, and any other value belongs to a plain text. IsId reads
    // it back the same way.
    if (keptIds_.Groups(id.size())) {
        std::u16string scratch;
        held.id = {.block = static_cast<std::uint32_t>(groupedIds_.size()), .length = kGroupedId};
        // Only the address is noted, so keptIds_ must not move a text once it is added.
        groupedIds_.push_back(&keptIds_.Add(id.Text(scratch, packer_)));
    } else if (id.isLong || id.plain.size() > PackedText::kLongestPlain) {
        // One read plain that the groups do not take is longer than the arena holds.
        if (!id.isLong) {
            KeptText packed;
            packed.Append(id.plain, packer_);
            packed.Finish(packer_);
            id = std::move(packed);
        }
        held.id = {.block = static_cast<std::uint32_t>(packedIds_.size()), .length = kPackedId};
        packedIds_.push_back(std::move(id));
    } else {
        held.id = plainIdTexts_.Add(id.plain);
    }
    ids_.push_back(held);
    // The id is known to be new, so the test turns down every held one and the search ends at a
    // free slot. The number is the size after the push: the first id gets 1.
    FindIdSlot(hash, [](const HeldId&) { return false; }) = static_cast<std::uint32_t>(ids_.size());
}

// The slot comes from the low bits of this result, which are the middle bits of the product, so
// that higher bits of the slot number also depend on lower bits of the text's hash.
std::uint32_t Relationships::IdHash(std::uint64_t textHash) {
    return static_cast<std::uint32_t>(textHash * 0x9E3779B97F4A7C15 >> 32);
}

// One id may be long in one place and plain in another, so the hash gathered over pieces must
// equal HashOf of the whole text; otherwise equal ids would miss each other.
std::uint32_t Relationships::IdHash(const KeptText& id) {
    return IdHash(id.isLong ? id.hash : KeptText::HashOf(id.plain));
}

bool Relationships::IsId(const HeldId& held, std::u16string_view id) const {
    switch (held.id.length) {
        case kPackedId: return packedIds_[held.id.block].Equals(id, packer_);
        case kGroupedId: return groupedIds_[held.id.block]->Text() == id;
        default: return plainIdTexts_.Text(held.id) == id;
    }
}

bool Relationships::IsId(const HeldId& held, const KeptText& id) const {
    if (!id.isLong) return IsId(held, id.plain);
    switch (held.id.length) {
        case kPackedId: return packedIds_[held.id.block].Equals(id, packer_);
        case kGroupedId: return id.Equals(groupedIds_[held.id.block]->Text(), packer_);
        default: return false;  // a plain one is short
    }
}

// Gives the slot of the id that `is` accepts, or the free slot where the search ends. The table
// must not be empty and must have a free slot, or the loop would not end. `i` runs on unmasked and
// wraps at use: with 32 slots, 63 is slot 31 and 64 is slot 0. Hashes are compared first, which
// spares most text comparisons.
template <class Is>
std::uint32_t& Relationships::FindIdSlot(std::uint32_t hash, Is is) {
    const std::size_t mask = idSlots_.size() - 1;
    for (std::size_t i = hash;; ++i) {
        std::uint32_t& slot = idSlots_[i & mask];
        if (slot == 0) return slot;
        const HeldId& held = ids_[slot - 1];
        if (held.hash == hash && is(held)) return slot;
    }
}

template <class Id>
std::optional<std::size_t> Relationships::FindId(const Id& id, std::uint32_t hash) const {
    // Before the first Add there are no slots, and the mask would be wrong.
    if (idSlots_.empty()) return std::nullopt;
    const std::uint32_t number = const_cast<Relationships&>(*this).FindIdSlot(
        hash, [&](const HeldId& held) { return IsId(held, id); });
    if (number == 0) return std::nullopt;
    // The number counts ids, the position counts relationships. After "rId1", a second "rId1" of
    // another type and "rId2", the last has number 2 but position 2 in the list, where number 2
    // alone would mean position 1.
    return ids_[number - 1].position;
}

// The result only borrows: its text stays in kept_, texts_ or longTexts_, which must keep it at
// the same address as long as the relationship is used.
BorrowedText Relationships::Keep(KeptText&& text) {
    if (kept_.Groups(text.size())) {
        std::u16string scratch;
        return {.plain = {}, .packed = nullptr, .grouped = &kept_.Add(text.Text(scratch, packer_))};
    }
    if (!text.isLong) return {.plain = KeepPlain(text.plain)};
    return {.plain = {}, .packed = &longTexts_.emplace_back(std::move(text.packed))};
}

// Equal plain targets share one copy: a part may hold many relationships to one other part.
std::u16string_view Relationships::KeepPlain(std::u16string_view target) {
    // The slots hold no text or hash of their own, so a listed target must not change once a slot
    // names it.
    const auto targetOf = [this](std::uint32_t slot) { return list_[slot - 1].target.plain; };
    // Counts the target about to come, so the table stays at most half full even with it: the 17th
    // different target takes it from 32 slots to 64.
    if (2 * (plainTargets_ + 1) > targetSlots_.size()) {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(2 * targetSlots_.size(), 32), 0);
        const std::size_t mask = slots.size() - 1;
        // The targets held differ, so each takes the first free slot from its hash on.
        for (const std::uint32_t number : targetSlots_) {
            if (number == 0) continue;
            for (std::size_t i = std::hash<std::u16string_view>()(targetOf(number));; ++i) {
                if (std::uint32_t& slot = slots[i & mask]; slot == 0) {
                    slot = number;
                    break;
                }
            }
        }
        targetSlots_ = std::move(slots);
    }
    const std::size_t mask = targetSlots_.size() - 1;
    for (std::size_t i = std::hash<std::u16string_view>()(target);; ++i) {
        std::uint32_t& slot = targetSlots_[i & mask];
        if (slot == 0) {
            const std::u16string_view copy = texts_.CopyText(target);
            slot = static_cast<std::uint32_t>(list_.size());  // the newest, which keeps it
            ++plainTargets_;
            return copy;
        }
        if (const std::u16string_view held = targetOf(slot); held == target) return held;
    }
}

const Relationship* Relationships::FindRelationshipById(std::u16string_view id) const {
    const auto found = FindId(id, IdHash(KeptText::HashOf(id)));
    return found ? &list_[*found] : nullptr;
}

// Walks the list from the front, so the earliest of several with a matching type is given.
const Relationship* Relationships::FindRelationshipByType(
    bool (*isType)(RelationshipTypeId)) const {
    const auto found = std::ranges::find_if(list_, isType, &Relationship::type);
    return found != list_.end() ? &*found : nullptr;
}

// Has three outcomes: nullopt when the element has no id attribute, nullptr when no relationship
// has that id, and otherwise the relationship.
std::optional<const Relationship*> Relationships::FindRelationshipOf(
    const DOM::Element& element) const {
    if (!element.FindAttributeStart(AttributeId::id, kDocumentRelationships)) return std::nullopt;
    // Read plain as far as an id may be grouped, which spares packing one only to compare it.
    const KeptText id = ReadKeptText(element, AttributeId::id, kDocumentRelationships, packer_,
                                     TextGroups::kLongest);
    const auto found = FindId(id, IdHash(id));
    return found ? &list_[*found] : nullptr;
}

// A missing attribute and an unknown id both throw here.
const Relationship& Relationships::RelationshipOf(const DOM::Element& element) const {
    const Relationship* relationship = FindRelationshipOf(element).value_or(nullptr);
    if (relationship == nullptr) throw FilterError(FilterResultCode::GeneralFailure);
    return *relationship;
}

// Only a missing attribute gives nullopt; an id that is present but unknown throws, through
// RelationshipOf.
std::optional<std::u16string_view> Relationships::GetRelationshipPartName(
    const DOM::Element& element) const {
    if (!element.FindAttributeStart(AttributeId::id, kDocumentRelationships)) return std::nullopt;
    return PartNameOf(RelationshipOf(element));
}

// A plain target is given whole, any other only up to kPartNameBeginning. That beginning is made
// once and kept under the address of the text, and the view given out points into partNames_.
std::u16string_view Relationships::PartNameOf(const Relationship& relationship) const {
    const PackedText* packed = relationship.target.packed;
    const GroupedText* grouped = relationship.target.grouped;
    if (packed == nullptr && grouped == nullptr) return relationship.target.plain;
    const auto [kept, isNew] =
        partNames_.try_emplace(grouped != nullptr ? static_cast<const void*>(grouped) : packed);
    if (isNew && grouped != nullptr) {
        kept->second = grouped->Text().substr(0, kPartNameBeginning);
    } else if (isNew) {
        std::u16string scratch;
        kept->second = packed->Piece(0, scratch, packer_).substr(0, kPartNameBeginning);
    }
    return kept->second;
}

std::u16string Relationships::ResolvedPartName(const Relationship& relationship,
                                               std::u16string_view base) const {
    if (const GroupedText* grouped = relationship.target.grouped) {
        // As a packed one is: a long path from the root was kept as it was written.
        const std::u16string_view target = grouped->Text();
        if (target.size() > PackedText::kLongestPlain && target.starts_with(u'/')) {
            return std::u16string(target);
        }
        return ResolvePartPath(base, target);
    }
    const PackedText* packed = relationship.target.packed;
    if (packed == nullptr) return ResolvePartPath(base, relationship.target.plain);
    std::u16string scratch;
    // A packed path from the root gives just its beginning, while a grouped one above is given
    // whole.
    if (packed->Piece(0, scratch, packer_).starts_with(u'/')) {
        return std::u16string(PartNameOf(relationship));
    }
    std::u16string name;
    NormalizePartPathInPieces(
        {packed->PieceCount() + 1,
         [&](std::size_t i) { return i == 0 ? base : packed->Piece(i - 1, scratch, packer_); }},
        [&](std::u16string_view piece) {
            // Adds only what still fits: with 3 units left, a piece of 10 gives 3, and later
            // pieces give none.
            name += piece.substr(0, kPartNameBeginning - std::min(name.size(), kPartNameBeginning));
        },
        packer_);
    return name;
}

namespace Parsers {

// With only one kind of root, a list cannot end unread, so each relationship is kept as it ends.
auto RelationParser::KeepingOf(const DOM::Element& element) -> Keeping {
    // Elements nested deeper than the root's children are dropped, so they cannot disturb what was
    // read from the child that is still open.
    if (OpenElements() != 1) return {Keeping::Kind::Dropped};
    started_.reset();
    if (element.id() == ElementId::Relationship) ReadRelationship(element);
    // The attributes are gone by the time ProcessChild gets the element, which is why they are
    // read above.
    return {Keeping::Kind::KeptWithoutAttributes};
}

bool RelationParser::ProcessChild(const DOM::Element& /*root*/, const DOM::Element& child) {
    // started_ is empty when ReadRelationship refused the element, and nothing is added then.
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
    // Without an id or a known type, started_ stays empty and the relationship is left out.
    if (startOf(AttributeId::Id).empty() || !type) return;
    const TargetMode mode = ParseTargetMode(startOf(AttributeId::TargetMode));
    PiecePacker& packer = relationships_.packer();
    KeptText target;
    const std::u16string_view start = startOf(AttributeId::Target);
    // These two spellings leave the target empty; resolved as a path, they would become a part's
    // name behind the base.
    if (start != u"NULL" && start != u"null") {
        // An internal one is resolved as a part's path, a piece at a time where it is long.
        target = ReadKeptText(element, AttributeId::Target, kPackageRelationships, packer,
                              mode == TargetMode::External ? relationships_.LongestPlainTarget()
                                                           : PackedText::kLongestPlain);
        // An external target stays as written. With the base "/xl/", an internal
        // "../docProps/a.xml" becomes "/docProps/a.xml".
        if (mode == TargetMode::Internal) {
            target = ResolveKeptPartPath(baseDirectory_, std::move(target), packer);
        }
    }
    started_.emplace(Started{ReadKeptText(element, AttributeId::Id, kPackageRelationships, packer,
                                          relationships_.LongestPlainId()),
                             *type, std::move(target), mode});
}

}  // namespace Parsers
}  // namespace TextFilters::Import
