#include "xml/names.h"

#include <array>
#include <bit>

namespace TextFilters::Import {
namespace {

static_assert(IsSortedByName(kElementNameTable));
static_assert(IsSortedByName(kAttributeNameTable));
static_assert(IsSortedByName(kNamespaceTable));

// A hash index that the compiler builds over a name table. Every tag of a sheet is looked up, and
// this takes one comparison where bisection takes nine.
template <class Id, const auto& Table>
class NameIndex {
public:
    constexpr NameIndex() {
        slots_.fill(Id::Unknown);
        for (std::size_t i = 0; i < std::size(Table); ++i) {
            slots_[FindSlot(Table[i])] = static_cast<Id>(i);
        }
    }

    Id Find(std::u16string_view name) const { return slots_[FindSlot(name)]; }

private:
    static constexpr std::size_t kSlotCount = std::bit_ceil(std::size(Table)) * 4;

    // The slot that holds the name, or else the free one where it would go.
    constexpr std::size_t FindSlot(std::u16string_view name) const {
        std::size_t hash = 0;
        for (const char16_t c : name) hash = hash * 31 + c;
        for (;; ++hash) {
            const Id id = slots_[hash % kSlotCount];
            if (id == Id::Unknown || Table[static_cast<int>(id)] == name) return hash % kSlotCount;
        }
    }

    std::array<Id, kSlotCount> slots_{};
};

constexpr NameIndex<ElementId, kElementNameTable> kElementIndex;
constexpr NameIndex<AttributeId, kAttributeNameTable> kAttributeIndex;

}  // namespace

ElementId FindElementName(std::u16string_view localName) { return kElementIndex.Find(localName); }

AttributeId FindAttributeName(std::u16string_view localName) {
    return kAttributeIndex.Find(localName);
}

NamespaceId FindNamespaceEntry(std::u16string_view uri) {
    return FindIdByName<NamespaceId>(kNamespaceTable, uri).value_or(NamespaceId::Unknown);
}

}  // namespace TextFilters::Import
