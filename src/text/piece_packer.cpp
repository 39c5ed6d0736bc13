#include "text/piece_packer.h"

#include <algorithm>
#include <new>

#include "platform/raw_deflate.h"

namespace TextFilters::Import {

// A small hash table is cleared quickly for each piece, and finds the repeats of one well enough.
struct PiecePacker::Streams : Platform::RawDeflateStreams {
    explicit Streams(int level) : RawDeflateStreams(4, level) {}
};

PiecePacker::PiecePacker(int level) : level_(level) {}
PiecePacker::PiecePacker(PiecePacker&&) noexcept = default;
PiecePacker& PiecePacker::operator=(PiecePacker&&) noexcept = default;
PiecePacker::~PiecePacker() = default;

// The bytes go into room that grows as they come, as a piece that packs well needs far less than
// zlib's bound.
std::span<const unsigned char> PiecePacker::Deflate(std::span<const std::byte> piece) {
    return Deflate(std::span(&piece, 1));
}

std::span<const unsigned char> PiecePacker::Deflate(
    std::span<const std::span<const std::byte>> parts) {
    if (!streams_) streams_ = std::make_unique<Streams>(level_);
    z_stream& stream = streams_->deflater;
    if (deflateReset(&stream) != Z_OK) throw std::bad_alloc();
    std::size_t total = 0;
    for (const std::span<const std::byte> part : parts) total += part.size();
    // Far below what zlib's sizes hold: see kLargestPiece.
    const auto size = static_cast<uLong>(total);
    constexpr std::size_t kFirstRoom = std::size_t{1} << 16;
    const std::size_t bound = deflateBound(&stream, size);
    deflated_.resize(std::min(bound, std::max(kFirstRoom, deflated_.capacity())));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        stream.next_in = reinterpret_cast<const Bytef*>(parts[i].data());
        stream.avail_in = static_cast<uInt>(parts[i].size());
        for (;;) {
            stream.next_out = deflated_.data() + stream.total_out;
            stream.avail_out = static_cast<uInt>(deflated_.size() - stream.total_out);
            const int result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (last ? result == Z_STREAM_END : stream.avail_in == 0) break;
            if ((result != Z_OK && result != Z_BUF_ERROR) || deflated_.size() >= bound) {
                throw std::bad_alloc();
            }
            deflated_.resize(std::min(bound, 2 * deflated_.size()));
        }
    }
    return std::span(deflated_).first(stream.total_out);
}

void PiecePacker::Trim() {
    constexpr std::size_t kKeptRoom = std::size_t{1} << 20;
    if (deflated_.capacity() > kKeptRoom) deflated_ = {};
}

void PiecePacker::Inflate(std::span<const unsigned char> deflated, std::span<std::byte> out) {
    if (!streams_) streams_ = std::make_unique<Streams>(level_);
    z_stream& stream = streams_->inflater;
    if (inflateReset(&stream) != Z_OK) throw std::bad_alloc();
    stream.next_in = deflated.data();
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // The import packed it, so only a lack of memory can fail.
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.avail_out != 0) {
        throw std::bad_alloc();
    }
}

void PiecePacker::Inflate(std::span<const unsigned char> deflated, std::span<std::byte> room,
                          const std::function<void(std::span<const std::byte>)>& take) {
    if (!streams_) streams_ = std::make_unique<Streams>(level_);
    z_stream& stream = streams_->inflater;
    if (inflateReset(&stream) != Z_OK) throw std::bad_alloc();
    stream.next_in = deflated.data();
    stream.avail_in = static_cast<uInt>(deflated.size());
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(room.data());
        stream.avail_out = static_cast<uInt>(room.size());
        // A stream may hold blocks without text, where its writer flushed it.
        const int result = inflate(&stream, Z_NO_FLUSH);
        // The import packed it, so only a lack of memory can fail.
        if (result != Z_OK && result != Z_STREAM_END) throw std::bad_alloc();
        const std::size_t filled = room.size() - stream.avail_out;
        if (filled > 0) take(room.first(filled));
        if (result == Z_STREAM_END) return;
    }
}

}  // namespace TextFilters::Import
