// Many texts deflated together, for a small file that asks to keep more text than is sensible to
// hold plain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/arena.h"
#include "text/piece_packer.h"

namespace TextFilters::Import {

// Texts one after another in groups, each deflated apart once it holds about `groupBytes`, or
// kTextsOfAGroup texts where they are longer, so that texts that differ a little deflate against
// their neighbours, as they did in the file, and a reader inflates only the group of the text that
// it reads, a few times its length at most beside it. Deflate finds a text again only within 32
// KiB behind it: so a text whose code units are mostly narrow is held one to three bytes a unit, as
// UTF-8 writes them, so that neighbours stand no farther apart than in the file's own XML.
class TextGroups {
public:
    // A longer text is better packed alone.
    static constexpr std::size_t kLongest = std::size_t{1} << 16;
    static constexpr std::size_t kTextsOfAGroup = 4;

    struct Place {
        std::uint32_t group = 0;
        std::uint32_t start = 0;  // of bytes
        std::uint32_t length : 31 = 0;
        std::uint32_t narrow : 1 = 0;
    };
    static_assert(sizeof(Place) == 12);

    // Zlib's memory level for its packer: a table large enough to find a neighbour 32 KB back
    // among letters that seem random.
    static constexpr int kTable = 8;

    explicit TextGroups(std::size_t groupBytes) : groupBytes_(groupBytes), packer_(kTable) {}

    // `text` has at most kLongest code units.
    Place Add(std::u16string_view text);

    // The text, valid until the next is read. The group read last is kept, so reading it again,
    // or its neighbours, inflates nothing.
    std::u16string_view Text(const Place& place) const;

    // For the caller's other texts that it packs.
    PiecePacker& packer() const { return packer_; }

private:
    struct Group {
        const unsigned char* bytes = nullptr;
        std::uint32_t size = 0;    // deflated
        std::uint32_t length = 0;  // inflated
    };

    static constexpr std::uint32_t kLengthMask = INT32_MAX;
    static_assert(kLongest <= kLengthMask);

    void Close();

    std::size_t groupBytes_;
    std::vector<Group> groups_;
    Arena deflated_;
    std::vector<unsigned char> open_;  // the group that takes texts, numbered groups_.size()
    std::size_t shortest_ = 0;         // of the bytes of its texts
    mutable PiecePacker packer_;
    mutable std::uint32_t readGroup_ = UINT32_MAX;
    mutable std::vector<unsigned char> read_;  // the inflated bytes of readGroup_
    mutable std::u16string text_;
};

// A text in groups, as a reader finds it.
struct GroupedText {
    const TextGroups* groups;
    TextGroups::Place place;

    std::size_t size() const { return place.length; }
    // Valid until the next text of its groups is read.
    std::u16string_view Text() const { return groups->Text(place); }
};

// The texts of one kind that an import keeps to its end. They are held plain, as their owner holds
// them, until they pass a length that ordinary workbooks never reach; from then on, those that are
// neither short nor long go into groups, so that many texts that differ a little cost what they
// cost in the file.
class KeptTexts {
public:
    // Of code units, plain or packed.
    static constexpr std::uint64_t kHeldPlain = std::uint64_t{1} << 22;
    // A shorter text costs little more than its place would.
    static constexpr std::size_t kShortestGrouped = 32;
    static constexpr std::size_t kGroupBytes = std::size_t{1} << 16;

    // That of PackedText, which this cannot see.
    static constexpr std::size_t kPlainAlone = 4096;

    explicit KeptTexts(std::uint64_t heldPlain = kHeldPlain) : heldPlain_(heldPlain) {}

    // Counts a text of `length` that is to be kept, and answers whether it goes into the groups.
    bool Groups(std::size_t length) {
        counted_ += length;
        return counted_ > heldPlain_ && length >= kShortestGrouped &&
               length <= TextGroups::kLongest;
    }
    // The longest text that need not be packed alone before it is kept, as Groups would take it.
    std::size_t LongestPlain() const {
        return counted_ > heldPlain_ ? TextGroups::kLongest : kPlainAlone;
    }

    // A copy of `text`, which Groups took, that lasts as long as this.
    const GroupedText& Add(std::u16string_view text) {
        if (!groups_) groups_ = std::make_unique<TextGroups>(kGroupBytes);
        return texts_.emplace_back(GroupedText{groups_.get(), groups_->Add(text)});
    }

private:
    std::uint64_t heldPlain_;
    std::uint64_t counted_ = 0;
    std::unique_ptr<TextGroups> groups_;  // made with the first text grouped
    std::deque<GroupedText> texts_;       // a deque grows without moving them
};

}  // namespace TextFilters::Import
