#include "import/model/string_item.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "text/piece_packer.h"
#include "text/strings.h"
#include "text/text_groups.h"

namespace TextFilters::Import {
namespace {

// More text than any document block could hold.
bool ExceedsLimit(std::uint64_t length) { return length * sizeof(char16_t) > UINT32_MAX; }

// Answers the length that it wrote, or would write without `out`, which is at most that of the
// text.
template <bool kWrites>
std::uint32_t WriteHostText(std::u16string_view text, char16_t* out) {
    constexpr char16_t kLineBreak = 11;  // A line feed would end the cell's paragraph.
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            if constexpr (kWrites) {
                out[length] = c;
                out[length + 1] = text[i + 1];
            }
            length += 2;
            ++i;
        } else if (c > 1 && !IsHighSurrogate(c) && !IsLowSurrogate(c)) {
            if constexpr (kWrites) out[length] = c == u'\n' ? kLineBreak : c;
            ++length;
        }
    }
    return length;
}

constexpr std::uint32_t kMaxFirstRun = INT32_MAX;

static_assert(StringStore::kLongestPacked * sizeof(char16_t) <= PiecePacker::kLargestPiece);
static_assert(StringStore::kLongestGrouped == TextGroups::kLongest);

}  // namespace

// In the arena: a long text's group of its own, deflated. A shorter packed text is in the store's
// TextGroups, its place in the arena.
struct PackedGroup {
    const unsigned char* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t length = 0;
};

struct PackedPlace {
    const PackedGroup* group;
    std::uint32_t start;
};

struct StringStore::Packer {
    explicit Packer(std::size_t groupBytes) : groups(groupBytes) {}

    TextGroups groups;
    PiecePacker& pieces = groups.packer();
    // The long text read last.
    const PackedGroup* unpackedGroup = nullptr;
    std::u16string unpacked;
};

StringStore::StringStore(std::size_t plainLimit, std::size_t groupBytes)
    : plainLimit_(plainLimit), groupBytes_(groupBytes) {}
StringStore::StringStore(StringStore&&) noexcept = default;
StringStore& StringStore::operator=(StringStore&&) noexcept = default;
StringStore::~StringStore() = default;

// A packed text is long, a group of its own, exactly when its length is at least kLongestGrouped.
std::u16string_view StringStore::Unpack(const StringItem& item) const {
    if (IsCompact(item)) {
        const unsigned char* const bytes = static_cast<const unsigned char*>(item.data_) - 1;
        compactText_.assign(bytes, bytes + item.length_);
        return compactText_;
    }
    Packer& packer = *packer_;
    if (item.length_ < kLongestGrouped) {
        return packer.groups.Text(*static_cast<const TextGroups::Place*>(item.data_));
    }
    const auto& place = *static_cast<const PackedPlace*>(item.data_);
    const PackedGroup& group = *place.group;
    if (packer.unpackedGroup != &group) {
        packer.unpackedGroup = nullptr;
        packer.unpacked.resize(group.length);
        packer.pieces.Inflate(std::span(group.bytes, group.size),
                              std::as_writable_bytes(std::span(packer.unpacked)));
        packer.unpackedGroup = &group;
    }
    return std::u16string_view(packer.unpacked).substr(place.start, item.length_);
}

void StringStore::ForEachPiece(const StringItem& item,
                               const std::function<void(std::u16string_view)>& take) const {
    if (item.packed_ != 0 && item.length_ >= kLongestGrouped) {
        const auto& place = *static_cast<const PackedPlace*>(item.data_);
        const PackedGroup& group = *place.group;
        if (packer_->unpackedGroup != &group) {
            constexpr std::size_t kPiece = std::size_t{1} << 16;  // code units
            std::u16string room(kPiece, u'\0');
            packer_->pieces.Inflate(
                std::span(group.bytes, group.size), std::as_writable_bytes(std::span(room)),
                [&take](std::span<const std::byte> part) {
                    take(std::u16string_view(reinterpret_cast<const char16_t*>(part.data()),
                                             part.size() / sizeof(char16_t)));
                });
            return;
        }
    }
    take(Text(item));
}

bool StringStore::Packs(std::size_t length) const {
    return length >= kShortestPacked && length <= kLongestPacked &&
           plainLength_ + length > plainLimit_;
}

void StringStore::WriteForHost(std::u16string_view text) {
    // One long text leaves no long buffer behind.
    if (hostText_.capacity() > 4 * kLongestGrouped && text.size() <= kLongestGrouped) {
        hostText_ = {};
    }
    hostText_.resize(text.size());
    hostText_.resize(WriteHostText<true>(text, hostText_.data()));
}

StringItem StringStore::Hold(std::u16string_view text) {
    StringItem item;
    item.length_ = static_cast<std::uint32_t>(text.size());
    if (Packs(text.size())) {
        item.data_ = Pack(text);
        item.packed_ = 1;
    } else {
        item.data_ = arena_.CopyText(text).data();
        plainLength_ += text.size();
    }
    return item;
}

const void* StringStore::Pack(std::u16string_view text) {
    if (!packer_) packer_ = std::make_unique<Packer>(groupBytes_);
    // A long text is a group of its own, deflated where it stands rather than copied.
    if (text.size() >= kLongestGrouped) {
        auto* const group = new (arena_.Allocate<PackedGroup>(1)) PackedGroup;
        group->length = static_cast<std::uint32_t>(text.size());
        PackGroup(*group, text);
        return new (arena_.Allocate<PackedPlace>(1)) PackedPlace{group, 0};
    }
    return new (arena_.Allocate<TextGroups::Place>(1)) TextGroups::Place(packer_->groups.Add(text));
}

void StringStore::PackGroup(PackedGroup& group, std::u16string_view text) {
    const std::span<const std::byte> bytes = std::as_bytes(std::span(text));
    PackGroup(group, std::span(&bytes, 1), nullptr);
}

void StringStore::PackGroup(PackedGroup& group, std::span<const std::span<const std::byte>> parts,
                            ChunkedText* released) {
    if (!packer_) packer_ = std::make_unique<Packer>(groupBytes_);
    const std::span<const unsigned char> deflated = packer_->pieces.Deflate(parts);
    // Its room serves the copy.
    if (released != nullptr) *released = {};
    auto* const bytes = arena_.Allocate<unsigned char>(deflated.size());
    std::memcpy(bytes, deflated.data(), deflated.size());
    group.bytes = bytes;
    group.size = static_cast<std::uint32_t>(deflated.size());
    packer_->pieces.Trim();
}

std::u16string StringStore::CopyOfText(const StringItem& item) const {
    const std::u16string_view text = Text(item);
    if (item.packed_ != 0 && item.length_ >= kLongestGrouped &&
        packer_->unpacked.size() == text.size() &&
        packer_->unpackedGroup == static_cast<const PackedPlace*>(item.data_)->group) {
        packer_->unpackedGroup = nullptr;
        return std::move(packer_->unpacked);
    }
    return std::u16string(text);
}

// A short text costs less than the record that would find it again. Once texts are packed, one
// that is held plain is still found.
StringItem StringStore::MakeStringItemOnce(std::u16string_view text) {
    constexpr std::size_t kShortestHeldOnce = 64;
    if (text.size() < kShortestHeldOnce) return MakeStringItemFromText(text);
    if (Packs(text.size())) {
        CountText(text.size());
        WriteForHost(text);
        if (const std::uint32_t number = plainTexts_.Find(HashedString(hostText_))) {
            StringItem item;
            item.data_ = plainTexts_[number].text.data();
            item.length_ = static_cast<std::uint32_t>(hostText_.size());
            return item;
        }
        return Hold(hostText_);
    }
    const Arena::Mark mark = arena_.GetMark();
    StringItem item = MakeStringItemFromText(text);
    const std::size_t before = plainTexts_.size();
    const std::uint32_t number = plainTexts_.FindOrAdd(HashedString(Text(item)));
    if (plainTexts_.size() == before) {
        arena_.Rewind(mark);
        plainLength_ -= item.length_;
        item.data_ = plainTexts_[number].text.data();
    }
    return item;
}

std::size_t StringStore::ShownLength(std::u16string_view text) {
    return WriteHostText<false>(text, nullptr);
}

StringItem StringStore::MakeStringItemFromText(std::u16string_view text) {
    if (Packs(text.size())) {
        CountText(text.size());
        WriteForHost(text);
        return Hold(hostText_);
    }
    char16_t* const out = AllocateText(text.size());
    StringItem item;
    item.data_ = out;
    item.length_ = WriteHostText<true>(text, out);
    plainLength_ += item.length_;
    return item;
}

StringItem StringStore::MakeShortLived(std::u16string_view text) {
    if (text.size() > kLongestShortLived) return MakeStringItemFromText(text);
    CountText(text.size());
    char16_t* const out = shortLived_.Allocate<char16_t>(text.size());
    StringItem item;
    item.data_ = out;
    item.length_ = WriteHostText<true>(text, out);
    return item;
}

void StringStore::BeginRuns() {
    pendingText_.clear();
    pendingLength_ = 0;
    pendingFirstRun_ = runs_.size();
}

void StringStore::AddRun(std::u16string_view text, FontId font) {
    pendingLength_ += text.size();
    // Such an item fails when it ends, and until then no more of it need be held.
    if (ExceedsLimit(totalLength_ + pendingLength_)) return;
    const std::size_t end = pendingText_.size();
    pendingText_.resize(end + text.size());
    const std::uint32_t length = WriteHostText<true>(text, pendingText_.data() + end);
    pendingText_.resize(end + length);
    if (length == 0) return;
    // The block shows a run of the font of the one before as part of that one, as far as a run
    // of it can be long.
    if (runs_.size() > pendingFirstRun_ && runs_.back().font == font &&
        runs_.back().length + length <= UINT16_MAX) {
        runs_.back().length += length;
        return;
    }
    runs_.push_back({length, font});
}

StringItem StringStore::EndRuns() {
    CountText(pendingLength_);
    StringItem item = Hold(pendingText_);
    // Each run holds a unit of text at least, so there are fewer than 2^31.
    item.firstRun_ = static_cast<std::uint32_t>(pendingFirstRun_ + 1) & kMaxFirstRun;
    // One long item leaves no long buffer behind for the short ones.
    if (pendingText_.capacity() > kLongestBlockText) {
        pendingText_ = {};
    } else {
        pendingText_.clear();
    }
    return item;
}

StringItem StringStore::Keep(std::u16string_view text) {
    CountText(text.size());
    return Hold(text);
}

StringItem StringStore::KeepCompact(std::u16string_view text) {
    CountText(text.size());
    if (plainLength_ < std::min(kPlainBeforeCompact, plainLimit_) || text.empty() ||
        text.size() >= kLongestGrouped || Packs(text.size()) ||
        !std::ranges::all_of(text, [](char16_t c) { return c < 0x100; })) {
        return Hold(text);
    }
    // Its room starts at an even place, so that the item's place, one further, tells it apart.
    auto* const bytes =
        reinterpret_cast<unsigned char*>(arena_.Allocate<char16_t>((text.size() + 1) / 2));
    std::ranges::transform(text, bytes, [](char16_t c) { return static_cast<unsigned char>(c); });
    // It counts as plain text, so the texts after it are packed as they would be otherwise.
    plainLength_ += text.size();
    StringItem item;
    item.data_ = bytes + 1;
    item.length_ = static_cast<std::uint32_t>(text.size());
    item.packed_ = 1;
    return item;
}

StringItem StringStore::Keep(ChunkedText&& text) {
    const std::size_t length = text.size();
    // A text that its writer deflated is kept as that stream, which is read back a piece at a
    // time, however long it is.
    const bool keptDeflated = text.packed() && length >= kLongestGrouped &&
                              length <= kLongestDeflated && plainLength_ + length > plainLimit_;
    if (!keptDeflated && !Packs(length)) {
        // As Hold holds a text plain.
        CountText(length);
        char16_t* const room = arena_.Allocate<char16_t>(length);
        std::move(text).MoveTo(room);
        plainLength_ += length;
        StringItem item;
        item.length_ = static_cast<std::uint32_t>(length);
        item.data_ = room;
        return item;
    }
    if (length < kLongestGrouped) return Keep(std::move(text).Join());
    // As Hold packs a long text: a group of its own.
    CountText(length);
    auto* const group = new (arena_.Allocate<PackedGroup>(1)) PackedGroup;
    group->length = static_cast<std::uint32_t>(length);
    if (text.packed()) {
        // It was deflated as it was written, and so is never whole.
        if (!packer_) packer_ = std::make_unique<Packer>(groupBytes_);
        const std::vector<unsigned char> deflated = std::move(text).TakeDeflated();
        auto* const bytes = arena_.Allocate<unsigned char>(deflated.size());
        std::memcpy(bytes, deflated.data(), deflated.size());
        group->bytes = bytes;
        group->size = static_cast<std::uint32_t>(deflated.size());
    } else {
        std::vector<std::span<const std::byte>> parts;
        for (const std::u16string_view piece : text.Pieces()) {
            parts.push_back(std::as_bytes(std::span(piece)));
        }
        PackGroup(*group, parts, &text);
    }
    StringItem item;
    item.length_ = static_cast<std::uint32_t>(length);
    item.data_ = new (arena_.Allocate<PackedPlace>(1)) PackedPlace{group, 0};
    item.packed_ = 1;
    return item;
}

// A long literal in a number format is stored for each cell, so a small file can ask for a lot.
char16_t* StringStore::AllocateText(std::size_t length) {
    CountText(length);
    return arena_.Allocate<char16_t>(length);
}

void StringStore::CountText(std::uint64_t length) {
    if (length > UINT64_MAX - totalLength_) throw std::bad_alloc();
    totalLength_ += length;
    if (ExceedsLimit(totalLength_)) throw std::bad_alloc();
}

void StringStore::TakeBack(const StringItem& item, const Mark& mark) {
    if (item.packed_ != 0 || plainTexts_.size() != mark.heldOnce) return;
    arena_.Rewind(mark.arena);
    plainLength_ = mark.plainLength;
    // The item's runs are the last, whether they came before the mark or after it.
    runs_.resize(item.firstRun_ != 0 ? item.firstRun_ - 1 : mark.runs);
}

bool StringStore::Same(const StringItem& a, const StringItem& b) const {
    if (a.length_ != b.length_ || (a.firstRun_ == 0) != (b.firstRun_ == 0)) return false;
    if (a.data_ != b.data_) {
        // The text of a packed item lasts only until another is read.
        if (a.packed_ != 0 && b.packed_ != 0) {
            if (const std::u16string first(Text(a)); first != Text(b)) return false;
        } else if (Text(a) != Text(b)) {
            return false;
        }
    }
    if (a.firstRun_ == 0 || a.firstRun_ == b.firstRun_) return true;
    for (std::size_t i = a.firstRun_ - 1, j = b.firstRun_ - 1, length = 0; length < a.length_;
         ++i, ++j) {
        if (runs_[i].length != runs_[j].length || runs_[i].font != runs_[j].font) return false;
        length += runs_[i].length;
    }
    return true;
}

std::uint32_t StringStore::HashOf(const StringItem& item) const {
    std::uint64_t hash = item.firstRun_ == 0 ? 0 : 1;
    for (const char16_t c : Text(item)) hash = hash * 31 + c;
    ForEachRun(item,
               [&](std::uint32_t length, FontId font) { hash = (hash * 31 + length) * 31 + font; });
    return static_cast<std::uint32_t>((hash * 0x9E3779B97F4A7C15) >> 32);
}

std::uint32_t DistinctItems::FindOrAdd(const StringItem& item, std::uint32_t hash,
                                       const StringStore& strings) {
    if (2 * items_.size() >= slots_.size()) Grow();
    const std::uint32_t number =
        SlotOf(hash, [&](const StringItem& held) { return strings.Same(held, item); });
    return number != 0 ? number : Add(item, hash);
}

std::uint32_t DistinctItems::Add(const StringItem& item, std::uint32_t hash) {
    if (2 * items_.size() >= slots_.size()) Grow();
    items_.push_back(item);
    hashes_.push_back(hash);
    return FreeSlot(hash) = static_cast<std::uint32_t>(items_.size());
}

std::uint32_t& DistinctItems::FreeSlot(std::uint32_t hash) {
    for (std::size_t i = hash;; ++i) {
        std::uint32_t& slot = slots_[i & (slots_.size() - 1)];
        if (slot == 0) return slot;
    }
}

// The items differ, so each takes the first free slot from its hash on.
void DistinctItems::Grow() {
    slots_.assign(std::max<std::size_t>(2 * slots_.size(), 32), 0);
    for (std::uint32_t number = 0; number < items_.size(); ++number) {
        FreeSlot(hashes_[number]) = number + 1;
    }
}

std::uint32_t DistinctItems::HoldOnce(const StringItem& item, StringStore& strings,
                                      const StringStore::Mark& mark) {
    const std::size_t before = items_.size();
    const std::uint32_t number = FindOrAdd(item, strings.HashOf(item), strings);
    if (items_.size() == before) strings.TakeBack(item, mark);
    return number;
}

void SharedStrings::push_back(const StringItem& item, StringStore& strings,
                              const StringStore::Mark& mark) {
    numbers_.push_back(distinct_.HoldOnce(item, strings, mark));
}

}  // namespace TextFilters::Import
