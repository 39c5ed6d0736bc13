#include "platform/posix/held_declarations.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <random>

#include "platform/raw_deflate.h"

namespace TextFilters::Platform {
namespace {

// A polynomial hash modulo 2^61 - 1 at a point drawn once for each process: two different
// prefixes of n characters get the same hash with a chance below n / 2^61, which no document can
// steer, and then cost only the comparison of their texts.
constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

std::uint64_t Point() {
    static const std::uint64_t point = [] {
        std::random_device device;
        return ((std::uint64_t{device()} << 32 | device()) % (kPrime - 256)) + 256;
    }();
    return point;
}

__extension__ using Wide = unsigned __int128;

}  // namespace

// Texts of declarations pack well where their names differ a little. The room holds the most that
// a block deflates to.
struct HeldDeclarations::Streams : RawDeflateStreams {
    Streams() : RawDeflateStreams(8) { room.resize(deflateBound(&deflater, kBlock)); }

    std::vector<unsigned char> room;
};

HeldDeclarations::HeldDeclarations() = default;
HeldDeclarations::~HeldDeclarations() = default;

std::uint64_t HeldDeclarations::HashOf(std::string_view prefix) {
    const std::uint64_t point = Point();
    std::uint64_t hash = prefix.size();
    for (const char c : prefix) {
        const Wide product = static_cast<Wide>(hash) * point;
        hash = static_cast<std::uint64_t>(product & kPrime) +
               static_cast<std::uint64_t>(product >> 61) + static_cast<unsigned char>(c) + 1;
        while (hash >= kPrime) hash -= kPrime;
    }
    return hash;
}

std::uint32_t HeldDeclarations::BucketOf(std::uint64_t hash) const {
    return static_cast<std::uint32_t>((hash ^ hash >> 29) & (buckets_.size() - 1));
}

std::uint32_t HeldDeclarations::Find(std::string_view prefix) const {
    if (buckets_.empty()) return kNone;
    const std::uint64_t hash = HashOf(prefix);
    for (std::uint32_t at = buckets_[BucketOf(hash)]; at != kNone; at = declarations_[at].next) {
        const Declaration& declaration = declarations_[at];
        if (declaration.prefixHash == hash && PrefixOf(declaration) == prefix) return at;
    }
    return kNone;
}

std::string_view HeldDeclarations::PrefixOf(const Declaration& declaration) const {
    const std::uint64_t text = TextOf(declaration);
    if (declaration.kind == Kind::Passed) {
        return std::string_view(passedPrefixes_).substr(text, declaration.prefixLength);
    }
    return {PlainOf(text / kBlock, text % kBlock + declaration.prefixLength) + text % kBlock,
            declaration.prefixLength};
}

void HeldDeclarations::Link(std::uint32_t at) {
    std::uint32_t& bucket = buckets_[BucketOf(declarations_[at].prefixHash)];
    declarations_[at].next = bucket;
    bucket = at;
}

// Linking in the order of the declarations keeps the innermost first in each bucket.
void HeldDeclarations::Push(const Declaration& declaration) {
    declarations_.push_back(declaration);
    if (declarations_.size() <= buckets_.size()) return Link(Size() - 1);
    buckets_.assign(std::max<std::size_t>(64, buckets_.size() * 2), kNone);
    for (std::uint32_t at = 0; at < declarations_.size(); ++at) Link(at);
}

void HeldDeclarations::Deflate(Block& block) {
    if (!streams_) streams_ = std::make_unique<Streams>();
    z_stream& stream = streams_->deflater;
    if (deflateReset(&stream) != Z_OK) throw std::bad_alloc();
    stream.next_in = reinterpret_cast<const Bytef*>(block.plain.get());
    stream.avail_in = block.size;
    stream.next_out = streams_->room.data();
    stream.avail_out = static_cast<uInt>(streams_->room.size());
    // The room is zlib's bound for a block.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::bad_alloc();
    // A block that packs less well stays plain, which costs no more than a few times what the
    // document takes for it, and nothing to write again.
    if (stream.total_out * kLeastPacking > block.size) return;
    block.deflatedSize = static_cast<std::uint32_t>(stream.total_out);
    block.deflated = std::make_unique_for_overwrite<unsigned char[]>(block.deflatedSize);
    std::memcpy(block.deflated.get(), streams_->room.data(), block.deflatedSize);
    block.plain.reset();
}

// Up to `size` bytes.
void HeldDeclarations::Inflate(const Block& block, char* to, std::size_t size) const {
    z_stream& stream = streams_->inflater;
    if (inflateReset(&stream) != Z_OK) throw std::bad_alloc();
    stream.next_in = block.deflated.get();
    stream.avail_in = block.deflatedSize;
    stream.next_out = reinterpret_cast<Bytef*>(to);
    stream.avail_out = static_cast<uInt>(size);
    // Only a lack of memory can fail.
    const int result = inflate(&stream, Z_FINISH);
    if ((result != Z_STREAM_END && result != Z_BUF_ERROR && result != Z_OK) ||
        stream.avail_out != 0) {
        throw std::bad_alloc();
    }
}

const char* HeldDeclarations::PlainOf(std::size_t block, std::size_t end) const {
    if (blocks_[block].plain) return blocks_[block].plain.get();
    if (inflatedBlock_ != block || inflatedSize_ < end) {
        if (!inflated_) inflated_ = std::make_unique_for_overwrite<char[]>(kBlock);
        inflatedBlock_ = SIZE_MAX;
        Inflate(blocks_[block], inflated_.get(), end);
        inflatedBlock_ = block;
        inflatedSize_ = end;
    }
    return inflated_.get();
}

// A text goes into the last block, or else into a new one; the block before the last is then
// deflated, so that an element that begins a block and ends deflates and inflates nothing.
std::uint64_t HeldDeclarations::Store(std::string_view prefix, std::string_view rest) {
    const std::size_t size = prefix.size() + rest.size();
    if (text_ % kBlock + size > kBlock) text_ += kBlock - text_ % kBlock;
    if (text_ / kBlock == blocks_.size()) {
        if (blocks_.size() >= 2 && blocks_[blocks_.size() - 2].plain) {
            Deflate(blocks_[blocks_.size() - 2]);
        }
        blocks_.emplace_back().plain = std::make_unique_for_overwrite<char[]>(kBlock);
    }
    const std::uint64_t at = text_;
    Block& block = blocks_[at / kBlock];
    char* const to = block.plain.get() + at % kBlock;
    if (!prefix.empty()) std::memcpy(to, prefix.data(), prefix.size());
    if (!rest.empty()) std::memcpy(to + prefix.size(), rest.data(), rest.size());
    text_ += size;
    block.size = static_cast<std::uint32_t>(at % kBlock + size);
    return at;
}

void HeldDeclarations::Add(std::string_view prefix, std::string_view rest, Kind kind) {
    std::uint64_t at = passedPrefixes_.size();
    if (kind == Kind::Passed) {
        passedPrefixes_ += prefix;
    } else {
        at = Store(prefix, rest);
    }
    Push({HashOf(prefix), static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(at >> 32),
          static_cast<std::uint16_t>(prefix.size()), static_cast<std::uint16_t>(rest.size()), kind,
          kNone});
}

void HeldDeclarations::AddCopy(std::uint32_t other, Kind kind) {
    Declaration copy = declarations_[other];
    copy.kind = kind;
    Push(copy);
}

void HeldDeclarations::Write(std::uint32_t at, std::string& to) const {
    const Declaration& declaration = declarations_[at];
    const std::uint64_t text = TextOf(declaration);
    const std::size_t size = std::size_t{declaration.prefixLength} + declaration.restLength;
    to += " xmlns:";
    to.append(PlainOf(text / kBlock, text % kBlock + size) + text % kBlock, size);
}

// The last declaration of a bucket comes first in it: each goes as it came. The last two blocks
// that remain are plain again.
void HeldDeclarations::Truncate(Mark mark) {
    if (declarations_.size() == mark.declarations) return;
    while (declarations_.size() > mark.declarations) {
        const Declaration& last = declarations_.back();
        buckets_[BucketOf(last.prefixHash)] = last.next;
        declarations_.pop_back();
    }
    text_ = mark.text;
    passedPrefixes_.resize(mark.passedText);
    const std::size_t blocks = (text_ + kBlock - 1) / kBlock;
    if (blocks < blocks_.size()) {
        blocks_.resize(blocks);
        inflatedBlock_ = SIZE_MAX;
        for (std::size_t block = blocks < 2 ? 0 : blocks - 2; block < blocks; ++block) {
            if (blocks_[block].plain) continue;
            auto plain = std::make_unique_for_overwrite<char[]>(kBlock);
            Inflate(blocks_[block], plain.get(), blocks_[block].size);
            blocks_[block].plain = std::move(plain);
            blocks_[block].deflated.reset();
        }
    }
    if (!blocks_.empty()) {
        Block& last = blocks_.back();
        last.size =
            std::min(last.size, static_cast<std::uint32_t>(text_ - (blocks_.size() - 1) * kBlock));
    }
    if (declarations_.empty() && buckets_.size() > 4096) {
        // A table that has held many gives its room back.
        declarations_ = {};
        buckets_ = {};
        blocks_ = std::vector<Block>();
        passedPrefixes_ = std::string();
        inflated_.reset();
        inflatedBlock_ = SIZE_MAX;
    }
}

}  // namespace TextFilters::Platform
