#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/model/fonts.h"
#include "import/model/host_records.h"
#include "import/model/record_table.h"
#include "import/model/run_list.h"
#include "text/arena.h"
#include "text/chunked_text.h"

namespace TextFilters::Import {

// The longest text that a text block holds, without its paragraph mark. The text of a cell that is
// shown must fit into one.
inline constexpr std::size_t kLongestBlockText = UINT16_MAX - 1;

// A text that a parser shows as it stands fails once it is longer than a text block holds, however
// much longer it is; so no more of it need be kept. (One unit more, for a surrogate pair cut in
// two, which the copy drops.)
inline constexpr std::size_t kShownTextToKeep = kLongestBlockText + 2;

struct PackedGroup;
struct PackedPlace;

// A text that is ready for the host, with its runs. Both live in a StringStore, so every cell that
// shows a shared string refers to the one copy; StringStore::Text gives the text.
class StringItem {
public:
    std::size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    bool hasRuns() const { return firstRun_ != 0; }
    // Whether its text is packed, and so read anew each time, lasting only until another is read.
    bool packed() const { return packed_ != 0; }

    // An item of a text that the caller keeps, such as a literal, and that no store counts.
    static StringItem Borrowed(std::u16string_view text) {
        StringItem item;
        item.data_ = text.data();
        item.length_ = static_cast<std::uint32_t>(text.size());
        return item;
    }

private:
    friend class StringStore;
    friend class CellStore;

    const void* data_ = nullptr;  // the text, or once packed its PackedPlace
    std::uint32_t length_ = 0;
    std::uint32_t firstRun_ : 31 = 0;  // from 1, in the store's runs; 0 for plain text
    std::uint32_t packed_ : 1 = 0;
};

// Throws std::bad_alloc once it holds more text than any document block could.
//
// A small file can hold many long texts that differ a little, each of which costs it a few bytes.
// Once the store holds `plainLimit` code units of plain text, it packs each further text that is
// not short: the texts go into groups of a few thousand units, each deflated apart, and a reader
// inflates only the group of the text that it reads.
class StringStore {
public:
    // More text than ordinary workbooks have.
    static constexpr std::size_t kTextHeldPlain = std::size_t{1} << 24;
    // A shorter text costs little more than its record would once packed.
    static constexpr std::size_t kShortestPacked = 32;
    // The longest text that MakeShortLived holds apart.
    static constexpr std::size_t kLongestShortLived = 255;
    // A group is deflated in one go, and so must stay within what zlib counts on any system.
    static constexpr std::size_t kLongestPacked = std::size_t{1} << 28;
    // A longer text packed is a group of its own.
    static constexpr std::size_t kLongestGrouped = std::size_t{1} << 16;
    // A text that its writer deflated, which is read whole only where its bytes fit zlib's
    // counts.
    static constexpr std::size_t kLongestDeflated = UINT32_MAX / sizeof(char16_t);
    // A group is packed once it holds about this many bytes, so a reader of one text inflates a
    // few thousand more at most, beside the text itself.
    static constexpr std::size_t kGroupBytes = 4096;

    // The groups that texts are packed in hold about `groupBytes` or more.
    explicit StringStore(std::size_t plainLimit = kTextHeldPlain,
                         std::size_t groupBytes = kGroupBytes);
    StringStore(StringStore&&) noexcept;
    StringStore& operator=(StringStore&&) noexcept;
    ~StringStore();

    // The item's text. That of a packed item stays valid until another is read or made; the group
    // read last is kept, so reading it again, or its neighbours, costs nothing more.
    std::u16string_view Text(const StringItem& item) const {
        return item.packed_ == 0
                   ? std::u16string_view(static_cast<const char16_t*>(item.data_), item.length_)
                   : Unpack(item);
    }

    // Hands the item's text to `take` in pieces, in order. A long packed text, a group of its own,
    // is inflated a piece at a time, and so never stands whole.
    void ForEachPiece(const StringItem& item,
                      const std::function<void(std::u16string_view)>& take) const;

    // The item's text as a string of its own. A long packed text read last is handed over, not
    // copied, and so is read again when it is next asked for.
    std::u16string CopyOfText(const StringItem& item) const;

    // The texts are copied without what the host cannot hold (the code units 0 and 1, and lone
    // surrogates), and with its own line break in place of each line feed.
    StringItem MakeStringItemFromText(std::u16string_view text);
    // As MakeStringItemFromText, for a text that is needed only until ForgetShortLived, such as
    // that of a cell's value, which its cell holds in place where it is short: a short one is held
    // apart until then.
    StringItem MakeShortLived(std::u16string_view text);
    void ForgetShortLived() { shortLived_.Clear(); }
    // As MakeStringItemFromText, for the plain text of a string: the copy of a long text that it
    // made this way before is held once, and counts as if it were kept again.
    StringItem MakeStringItemOnce(std::u16string_view text);
    // The length of such a copy.
    static std::size_t ShownLength(std::u16string_view text);

    // An item of runs, made as they come, so that a caller need hold only one: BeginRuns, AddRun
    // for each run in order, then EndRuns. One such item at a time. A run without a font
    // (kNoFont) takes the cell's own.
    void BeginRuns();
    void AddRun(std::u16string_view text, FontId font);
    StringItem EndRuns();

    // Calls `visit` with the length and the font of each run that is not empty.
    template <class Visit>
    void ForEachRun(const StringItem& item, Visit visit) const {
        if (item.firstRun_ == 0 && item.length_ != 0) return visit(item.length_, kNoFont);
        for (std::size_t i = item.firstRun_ - 1, length = 0; length < item.length_; ++i) {
            visit(runs_[i].length, runs_[i].font);
            length += runs_[i].length;
        }
    }

    // A copy of the text as it stands, held plain or packed as the other items are.
    StringItem Keep(std::u16string_view text);
    // As Keep, for a text that is only ever read as a packed one is: once the store holds
    // kPlainBeforeCompact units plain, or its plain limit where that is less, one that would be
    // held plain, and all of whose code units lie below 256, is held a byte a unit. Sheets of
    // millions of short formulas that differ hold their converted texts so. Such an item is not for
    // a cell.
    StringItem KeepCompact(std::u16string_view text);
    // Far more than the formulas of ordinary workbooks, whose texts are read quicker plain.
    static constexpr std::size_t kPlainBeforeCompact = std::size_t{1} << 20;
    // The same for a text in pieces, which it releases: a long one that is packed is not joined
    // first.
    StringItem Keep(ChunkedText&& text);

    // Whether a text of this length that is kept next would be packed.
    bool WouldPack(std::size_t length) const { return Packs(length); }
    // A copy of the text as it stands, which counts toward nothing: for a text that stands in for
    // one that was counted.
    StringItem KeepUncounted(std::u16string_view text) { return Hold(text); }

    // Counts text that is only looked at, or held once for many, as if it were kept as often as
    // it is read, so that the store throws where it would.
    void CountText(std::uint64_t length);

    // What the next item that is made can be taken back to.
    struct Mark {
        Arena::Mark arena;
        std::uint64_t plainLength = 0;
        std::size_t runs = 0;
        std::size_t heldOnce = 0;
    };
    Mark GetMark() const {
        return {arena_.GetMark(), plainLength_, runs_.size(), plainTexts_.size()};
    }
    // Takes back `item`, the last one made, made since `mark`, with its runs, which may have been
    // added before the mark; its text still counts. A packed text may have closed a group that
    // others share, and a text held once is found by later ones: such an item stays.
    void TakeBack(const StringItem& item, const Mark& mark);

    // Items are alike when both are plain or both have runs, and they have one text and the same
    // runs; a plain one and one of runs may show alike too, but they stay apart.
    bool Same(const StringItem& a, const StringItem& b) const;
    std::uint32_t HashOf(const StringItem& item) const;

private:
    struct Run {
        std::uint32_t length;
        FontId font;
    };
    struct Packer;

    char16_t* AllocateText(std::size_t length);
    bool Packs(std::size_t length) const;
    // Of texts already counted: writes one for the host into `hostText_`.
    void WriteForHost(std::u16string_view text);
    // Holds a text already counted and written for the host, plain or packed.
    StringItem Hold(std::u16string_view text);
    // Adds a short text to the open group, which is packed once it is long enough; a long one is a
    // group of its own.
    const void* Pack(std::u16string_view text);
    void PackGroup(PackedGroup& group, std::u16string_view text);
    // Releases `released`, which `parts` are of, once they are read.
    void PackGroup(PackedGroup& group, std::span<const std::span<const std::byte>> parts,
                   ChunkedText* released);
    std::u16string_view Unpack(const StringItem& item) const;
    // A compact item is packed, and its place is odd: one past the even start of its bytes.
    static bool IsCompact(const StringItem& item) {
        return (reinterpret_cast<std::uintptr_t>(item.data_) & 1) != 0;
    }

    Arena arena_;
    Arena shortLived_;
    std::uint64_t totalLength_ = 0;
    std::uint64_t plainLength_ = 0;  // of text held plain
    std::size_t plainLimit_;
    std::size_t groupBytes_;
    std::vector<Run> runs_;
    RecordTable<HashedString> plainTexts_;  // of MakeStringItemOnce, held plain
    std::u16string hostText_;
    std::unique_ptr<Packer> packer_;      // made with the first text packed
    mutable std::u16string compactText_;  // the compact one read last

    // The item being made of runs: its text so far, the length that its runs gave before they were
    // copied, and where its runs begin.
    std::u16string pendingText_;
    std::uint64_t pendingLength_ = 0;
    std::size_t pendingFirstRun_ = 0;
};

// Items that differ, numbered from 1 in the order that they came. One alike a held one is found by
// its hash and a comparison, which reads a packed text as the store gives it.
class DistinctItems {
public:
    std::size_t size() const { return items_.size(); }
    const StringItem& operator[](std::uint32_t number) const { return items_[number - 1]; }

    // The number of the held item of this hash for which `same` answers true, or 0.
    template <class Same>
    std::uint32_t Find(std::uint32_t hash, Same same) const {
        return slots_.empty() ? 0 : SlotOf(hash, same);
    }
    // As Find, where `same` is asked of the items' numbers.
    template <class Same>
    std::uint32_t FindNumber(std::uint32_t hash, Same same) const {
        return Find(hash, [&](const StringItem& held) {
            return same(static_cast<std::uint32_t>(&held - items_.data()) + 1);
        });
    }
    // The number of the item alike `item`, which is added where there is none.
    std::uint32_t FindOrAdd(const StringItem& item, std::uint32_t hash, const StringStore& strings);
    // An item that Find did not find.
    std::uint32_t Add(const StringItem& item, std::uint32_t hash);
    // As FindOrAdd, for `item`, the last that `strings` made, made since `mark`: when it is alike
    // one held, the store takes it back.
    std::uint32_t HoldOnce(const StringItem& item, StringStore& strings,
                           const StringStore::Mark& mark);

private:
    // The slot that holds the number of the item for which `same` answers true, or else the free
    // one where it would go.
    template <class Same>
    std::uint32_t SlotOf(std::uint32_t hash, Same same) const {
        for (std::size_t i = hash;; ++i) {
            const std::uint32_t slot = slots_[i & (slots_.size() - 1)];
            if (slot == 0 || (hashes_[slot - 1] == hash && same(items_[slot - 1]))) return slot;
        }
    }
    std::uint32_t& FreeSlot(std::uint32_t hash);
    void Grow();

    std::vector<StringItem> items_;
    std::vector<std::uint32_t> hashes_;  // of items_
    std::vector<std::uint32_t> slots_;   // 1 + a number in items_, or 0; a power of two of them
};

// The shared strings, by their indexes. Alike items are held once, and their indexes share it;
// alike neighbours are one run, so that a list of many alike costs no more than one.
class SharedStrings {
public:
    using value_type = StringItem;

    // `item` is the last that `strings` made, made since `mark`: when it is alike one held, the
    // store takes it back.
    void push_back(const StringItem& item, StringStore& strings, const StringStore::Mark& mark);

    std::size_t size() const { return numbers_.size(); }
    const StringItem& operator[](std::size_t index) const { return distinct_[numbers_[index]]; }

private:
    DistinctItems distinct_;
    NumberList numbers_;  // in distinct_, by index
};

}  // namespace TextFilters::Import
