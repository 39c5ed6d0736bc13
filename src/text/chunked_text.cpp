#include "text/chunked_text.h"

#include <new>

#include "platform/raw_deflate.h"

namespace TextFilters {

// The packed part is one raw deflate stream. Another text's packed part is appended whole, so a
// stream that takes one first ends its bytes on a boundary and starts afresh behind it, and no
// distance reaches across: the bytes read as one stream.
// A text that rests has its bytes end on such a boundary and gives its streams back, to take new
// ones once it is written on or read.
struct ChunkedText::Packed {
    std::unique_ptr<Platform::RawDeflateStreams> streams;
    std::vector<unsigned char> bytes;
    std::size_t length = 0;  // of the text packed

    Platform::RawDeflateStreams& Streams() {
        // A long formula is written in pieces, so a small hash table finds enough of its repeats.
        if (streams == nullptr) streams = std::make_unique<Platform::RawDeflateStreams>(4);
        return *streams;
    }

    void Rest() {
        if (streams == nullptr) return;
        Deflate({}, Z_SYNC_FLUSH);
        streams.reset();
        bytes.shrink_to_fit();
    }

    void Deflate(std::u16string_view text, int flush) {
        // What rests already ends on a boundary.
        if (streams == nullptr && text.empty() && flush != Z_FINISH) return;
        z_stream& stream = Streams().deflater;
        stream.next_in = reinterpret_cast<const Bytef*>(text.data());
        stream.avail_in = static_cast<uInt>(text.size() * sizeof(char16_t));
        for (;;) {
            if (bytes.capacity() - bytes.size() < kRoom) bytes.reserve(2 * bytes.size() + kRoom);
            const std::size_t used = bytes.size();
            bytes.resize(bytes.capacity());
            stream.next_out = bytes.data() + used;
            stream.avail_out = static_cast<uInt>(bytes.size() - used);
            const int result = deflate(&stream, flush);
            bytes.resize(bytes.size() - stream.avail_out);
            if (result == Z_STREAM_ERROR) throw std::bad_alloc();
            if (stream.avail_in == 0 && stream.avail_out != 0) break;
        }
        length += text.size();
    }

    static constexpr std::size_t kRoom = std::size_t{1} << 12;
};

ChunkedText::ChunkedText() = default;
ChunkedText::ChunkedText(ChunkedText&&) noexcept = default;
ChunkedText& ChunkedText::operator=(ChunkedText&&) noexcept = default;
ChunkedText::~ChunkedText() = default;

void ChunkedText::PackBefore(std::size_t position) {
    const std::size_t packedLength = packed_ != nullptr ? packed_->length : 0;
    std::size_t end = packedLength;
    std::size_t count = 0;
    while (count < chunks_.size() && end + chunks_[count].size() <= position) {
        end += chunks_[count++].size();
    }
    if (count == 0) return;
    if (packed_ == nullptr) packed_ = std::make_unique<Packed>();
    for (std::size_t i = 0; i < count; ++i) packed_->Deflate(chunks_[i], Z_NO_FLUSH);
    chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(count));
}

void ChunkedText::Rest(std::size_t position) {
    PackBefore(position);
    if (packed_ != nullptr) packed_->Rest();
    for (std::u16string& chunk : chunks_) chunk.shrink_to_fit();
}

void ChunkedText::Seal() {
    PackBefore(size_);
    if (packed_ == nullptr) packed_ = std::make_unique<Packed>();
    packed_->Deflate({}, Z_SYNC_FLUSH);
}

void ChunkedText::AppendPacked(ChunkedText& other) {
    other.packed_->Deflate({}, Z_SYNC_FLUSH);
    Seal();
    Packed& packed = *packed_;
    if (deflateReset(&packed.Streams().deflater) != Z_OK) throw std::bad_alloc();
    packed.bytes.insert(packed.bytes.end(), other.packed_->bytes.begin(),
                        other.packed_->bytes.end());
    packed.length += other.packed_->length;
    size_ += other.packed_->length;
    other.size_ -= other.packed_->length;
    other.packed_.reset();
}

void ChunkedText::ForEachPiece(const std::function<void(std::u16string_view)>& take) {
    if (packed_ != nullptr) {
        Packed& packed = *packed_;
        packed.Deflate({}, Z_SYNC_FLUSH);
        z_stream& stream = packed.Streams().inflater;
        if (inflateReset(&stream) != Z_OK) throw std::bad_alloc();
        stream.next_in = packed.bytes.data();
        stream.avail_in = static_cast<uInt>(packed.bytes.size());
        std::u16string room(std::min(kChunkSize, packed.length), u'\0');
        for (std::size_t left = packed.length; left > 0;) {
            const std::size_t part = std::min(left, room.size());
            stream.next_out = reinterpret_cast<Bytef*>(room.data());
            stream.avail_out = static_cast<uInt>(part * sizeof(char16_t));
            const int result = inflate(&stream, Z_SYNC_FLUSH);
            // The stream was written here, so only a lack of memory can fail.
            if ((result != Z_OK && result != Z_STREAM_END) || stream.avail_out != 0) {
                throw std::bad_alloc();
            }
            take(std::u16string_view(room).substr(0, part));
            left -= part;
        }
    }
    for (const std::u16string& chunk : chunks_) take(chunk);
}

std::vector<unsigned char> ChunkedText::TakeDeflated() && {
    PackBefore(size_);
    if (packed_ == nullptr) packed_ = std::make_unique<Packed>();
    packed_->Deflate({}, Z_FINISH);
    std::vector<unsigned char> bytes = std::move(packed_->bytes);
    *this = {};
    return bytes;
}

}  // namespace TextFilters
