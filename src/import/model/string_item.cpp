#include "import/model/string_item.h"

#include <algorithm>
#include <cstring>
#include <new>

#define ZLIB_CONST
#include <zlib.h>

#include "text/strings.h"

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

constexpr std::size_t kRecordHeader = 2;  // units, of the size in bytes
constexpr std::uint32_t kMaxFirstRun = INT32_MAX;

}  // namespace

// Raw deflate streams, reset for each text so that each is inflated alone. A small hash table is
// cleared quickly for each, and finds the repeats of a text as well.
struct StringStore::Packer {
    Packer() {
        if (deflateInit2(&deflater, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 2, Z_DEFAULT_STRATEGY) !=
            Z_OK) {
            throw std::bad_alloc();
        }
        if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK) {
            deflateEnd(&deflater);
            throw std::bad_alloc();
        }
    }
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;
    ~Packer() {
        deflateEnd(&deflater);
        inflateEnd(&inflater);
    }

    z_stream deflater{};
    z_stream inflater{};
    std::vector<unsigned char> bytes;
    // The text read last, and the record that it came from.
    std::u16string unpacked;
    const char16_t* unpackedFrom = nullptr;
};

StringStore::StringStore(std::size_t plainLimit) : plainLimit_(plainLimit) {}
StringStore::StringStore(StringStore&&) noexcept = default;
StringStore& StringStore::operator=(StringStore&&) noexcept = default;
StringStore::~StringStore() = default;

std::u16string_view StringStore::Unpack(const StringItem& item) const {
    Packer& packer = *packer_;
    if (packer.unpackedFrom != item.text_) {
        const std::u16string_view record = RecordOf(item.text_);
        packer.unpackedFrom = nullptr;
        packer.unpacked.resize(item.length_);
        z_stream& stream = packer.inflater;
        if (inflateReset(&stream) != Z_OK) throw std::bad_alloc();
        stream.next_in = reinterpret_cast<const Bytef*>(record.data() + kRecordHeader);
        stream.avail_in = static_cast<uInt>((record.size() - kRecordHeader) * sizeof(char16_t));
        stream.next_out = reinterpret_cast<Bytef*>(packer.unpacked.data());
        stream.avail_out = static_cast<uInt>(item.length_ * sizeof(char16_t));
        // The store packed it, so only a lack of memory can fail.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.avail_out != 0) {
            throw std::bad_alloc();
        }
        packer.unpackedFrom = item.text_;
    }
    return packer.unpacked;
}

std::u16string_view StringStore::RecordOf(const char16_t* packed) {
    std::uint32_t size = 0;
    std::memcpy(&size, packed, sizeof size);
    return {packed, kRecordHeader + (size + 1) / 2};
}

bool StringStore::Packs(std::size_t length) const {
    return length >= kShortestPacked && plainLength_ + length > plainLimit_;
}

// Deflate gives one text the same bytes each time, so equal texts have equal records.
const char16_t* StringStore::Pack(std::u16string_view text) {
    if (!packer_) packer_ = std::make_unique<Packer>();
    z_stream& stream = packer_->deflater;
    if (deflateReset(&stream) != Z_OK) throw std::bad_alloc();
    const uLong size = text.size() * sizeof(char16_t);
    packer_->bytes.resize(deflateBound(&stream, size));
    stream.next_in = reinterpret_cast<const Bytef*>(text.data());
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = packer_->bytes.data();
    stream.avail_out = static_cast<uInt>(packer_->bytes.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::bad_alloc();
    const auto packedSize = static_cast<std::uint32_t>(stream.total_out);
    char16_t* const record = arena_.Allocate<char16_t>(kRecordHeader + (packedSize + 1) / 2);
    std::memcpy(record, &packedSize, sizeof packedSize);
    record[kRecordHeader + packedSize / 2] = 0;  // the odd byte's partner
    std::memcpy(record + kRecordHeader, packer_->bytes.data(), packedSize);
    return record;
}

// A short text costs less than the record that would find it again.
StringItem StringStore::MakeStringItemOnce(std::u16string_view text) {
    constexpr std::size_t kShortestHeldOnce = 64;
    if (text.size() < kShortestHeldOnce) return MakeStringItemFromText(text);
    const Arena::Mark mark = arena_.GetMark();
    StringItem item = MakeStringItemFromText(text);
    const bool packed = item.packed_ != 0;
    RecordTable<HashedString>& texts = packed ? packedTexts_ : plainTexts_;
    const std::u16string_view held = packed ? RecordOf(item.text_) : Text(item);
    const std::size_t before = texts.size();
    const std::uint32_t number = texts.FindOrAdd(HashedString(held));
    if (texts.size() == before) {
        arena_.Rewind(mark);
        if (!packed) plainLength_ -= item.length_;
        item.text_ = texts[number].text.data();
    }
    return item;
}

std::size_t StringStore::ShownLength(std::u16string_view text) {
    return WriteHostText<false>(text, nullptr);
}

StringItem StringStore::MakeStringItemFromText(std::u16string_view text) {
    if (Packs(text.size())) {
        CountText(text.size());
        hostText_.resize(text.size());
        StringItem item;
        item.length_ = WriteHostText<true>(text, hostText_.data());
        hostText_.resize(item.length_);
        if (Packs(hostText_.size())) {
            item.text_ = Pack(hostText_);
            item.packed_ = 1;
        } else {
            item.text_ = arena_.CopyText(hostText_).data();
            plainLength_ += item.length_;
        }
        return item;
    }
    char16_t* const out = AllocateText(text.size());
    StringItem item;
    item.text_ = out;
    item.length_ = WriteHostText<true>(text, out);
    plainLength_ += item.length_;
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
    StringItem item;
    item.length_ = static_cast<std::uint32_t>(pendingText_.size());
    if (Packs(pendingText_.size())) {
        item.text_ = Pack(pendingText_);
        item.packed_ = 1;
    } else {
        char16_t* const out = arena_.Allocate<char16_t>(pendingText_.size());
        std::ranges::copy(pendingText_, out);
        plainLength_ += pendingText_.size();
        item.text_ = out;
    }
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

std::u16string_view StringStore::Keep(std::u16string_view text) {
    char16_t* const copy = AllocateText(text.size());
    std::ranges::copy(text, copy);
    return {copy, text.size()};
}

// A long literal in a number format is stored for each cell, so a small file can ask for a lot.
char16_t* StringStore::AllocateText(std::size_t length) {
    CountText(length);
    return arena_.Allocate<char16_t>(length);
}

void StringStore::CountText(std::uint64_t length) {
    totalLength_ += length;
    if (ExceedsLimit(totalLength_)) throw std::bad_alloc();
}

}  // namespace TextFilters::Import
