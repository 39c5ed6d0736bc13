#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "text/arena.h"
#include "text/packed_text.h"
#include "text/text_arena.h"
#include "xml/dom_fragment_parser.h"

namespace TextFilters::Import {

// The position in the table of relationship types.
enum class RelationshipTypeId : int {};

bool IsOfficeDocument(RelationshipTypeId type);
bool IsTheme(RelationshipTypeId type);

enum class TargetMode { External, Internal };

struct Relationship {
    RelationshipTypeId type;
    // A part path when internal, as written when external; packed where long, or in groups once
    // the part's targets are many.
    BorrowedText target;
    TargetMode mode;
};

// A package's part names have at most 65,535 bytes, and so as many code units; a part name longer
// than this names no part, nor does its beginning of this length.
inline constexpr std::size_t kPartNameBeginning = std::size_t{1} << 17;

// The path that ResolvePartPath makes of `base` and `target`, kept as KeptText keeps a text; a long
// target is resolved a piece at a time.
KeptText ResolveKeptPartPath(std::u16string_view base, KeptText target, PiecePacker& packer);

// The attribute's value, read in pieces; an absent one is empty. One of at most `longestPlain`
// code units is plain.
KeptText ReadKeptText(const DOM::Element& element, AttributeId id, Vocabulary vocabulary,
                      PiecePacker& packer, std::size_t longestPlain = PackedText::kLongestPlain);

// Those of one part, which keep their texts. Where several fit, the first in the part is found.
class Relationships {
public:
    void Add(KeptText id, RelationshipTypeId type, KeptText target, TargetMode mode);

    // Null when there is none.
    const Relationship* FindRelationshipById(std::u16string_view id) const;
    // The one that the element's r:id names, read in pieces: none without that attribute, and
    // null where it names none. The attribute is not to be read again.
    std::optional<const Relationship*> FindRelationshipOf(const DOM::Element& element) const;
    const Relationship* FindRelationshipByType(bool (*isType)(RelationshipTypeId)) const;

    // Gives the relationship's target to `take` a piece at a time.
    template <class Take>
    void ForEachPieceOfTarget(const Relationship& relationship, Take take) const {
        std::u16string scratch;
        relationship.target.ForEachPiece(scratch, packer_, take);
    }
    // The same, where the target is taken as a part's name: see PartNameOf.
    std::optional<std::u16string_view> GetRelationshipPartName(const DOM::Element& element) const;

    // The target as a part's name: whole where it may name a part, and otherwise its beginning,
    // which names none either. A packed one is inflated, once, and kept so while this lives.
    std::u16string_view PartNameOf(const Relationship& relationship) const;
    // The part that the target names from `base`, as ResolvePartPath resolves it, whole or its
    // beginning as PartNameOf gives it.
    std::u16string ResolvedPartName(const Relationship& relationship,
                                    std::u16string_view base) const;

    PiecePacker& packer() { return packer_; }
    // The longest target that is read plain: once targets go into groups, any that they take.
    std::size_t LongestPlainTarget() const { return kept_.LongestPlain(); }
    // The same for ids.
    std::size_t LongestPlainId() const { return keptIds_.LongestPlain(); }

private:
    BorrowedText Keep(KeptText&& text);
    std::u16string_view KeepPlain(std::u16string_view target);
    const Relationship& RelationshipOf(const DOM::Element& element) const;
    // Every id, each with the position of its relationship and its hash, found through slots of
    // their numbers from 1 by open addressing; the count of slots is a power of two. An id is held
    // plain, packed where it is long, or, once they are many, in groups; one that is not plain is
    // read only where its hash is the one asked for.
    struct HeldId {
        TextArena::Place id;  // of one in groups or packed, its number in groupedIds_ or packedIds_
        std::uint32_t position;
        std::uint32_t hash;
    };
    static constexpr std::uint16_t kGroupedId = 0xFFFF;
    static constexpr std::uint16_t kPackedId = 0xFFFE;
    static_assert(PackedText::kLongestPlain < kPackedId);

    // Of the code units, as KeptText::HashOf makes it, so that a long id's is made in pieces.
    static std::uint32_t IdHash(std::uint64_t textHash);
    static std::uint32_t IdHash(const KeptText& id);
    // Whether the held id is `id`; a grouped one read lasts until the next id in groups is read.
    bool IsId(const HeldId& held, std::u16string_view id) const;
    bool IsId(const HeldId& held, const KeptText& id) const;
    // The slot that holds the number of the id of `hash` that `is` takes, or else the free one
    // where it would go.
    template <class Is>
    std::uint32_t& FindIdSlot(std::uint32_t hash, Is is);
    // The position of the relationship of the id, if one has it.
    template <class Id>
    std::optional<std::size_t> FindId(const Id& id, std::uint32_t hash) const;

    Arena texts_;
    std::deque<PackedText> longTexts_;
    // Deques, which grow without copying what they hold.
    std::deque<Relationship> list_;
    std::deque<HeldId> ids_;
    TextArena plainIdTexts_;
    KeptTexts keptIds_;
    std::deque<const GroupedText*> groupedIds_;
    std::deque<KeptText> packedIds_;
    std::vector<std::uint32_t> idSlots_;
    std::unordered_set<RelationshipTypeId> types_;  // of the list
    mutable PiecePacker packer_;
    KeptTexts kept_;  // of targets
    // The relationships of the plain targets, each held once, by their positions in the list from
    // 1, found by open addressing; the count of slots is a power of two.
    std::vector<std::uint32_t> targetSlots_;
    std::size_t plainTargets_ = 0;
    // Of long targets and those in groups, by their PackedText or GroupedText.
    mutable std::unordered_map<const void*, std::u16string> partNames_;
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
        KeptText id;
        RelationshipTypeId type;
        KeptText target;
        TargetMode mode;
    };
    std::optional<Started> started_;

    Relationships& relationships_;
    std::u16string_view baseDirectory_;
};

}  // namespace Parsers
}  // namespace TextFilters::Import
