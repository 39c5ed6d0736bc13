// A text that is written from front to back. Up to a size it is one string; beyond that it grows
// in pieces, so that a long text is not copied each time it outgrows its room and, once joined,
// stands in memory about once and not three times. Its end can be read and changed in one piece.
// A writer of a long text may have the pieces that it no longer looks at deflated, so that the text
// stands in memory packed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/numbers.h"

namespace TextFilters {

class ChunkedText {
public:
    ChunkedText();
    ChunkedText(ChunkedText&&) noexcept;
    ChunkedText& operator=(ChunkedText&&) noexcept;
    ~ChunkedText();

    std::size_t size() const { return size_; }

    ChunkedText& operator+=(char16_t c) {
        Room().push_back(c);
        ++size_;
        return *this;
    }

    ChunkedText& operator+=(std::u16string_view text) {
        while (!text.empty()) {
            std::u16string& last = Room();
            const std::size_t count = std::min(text.size(), Free(last));
            last.append(text.substr(0, count));
            text.remove_prefix(count);
            size_ += count;
        }
        return *this;
    }

    ChunkedText& append(std::size_t count, char16_t c) {
        while (count > 0) {
            std::u16string& last = Room();
            const std::size_t part = std::min(count, Free(last));
            last.append(part, c);
            count -= part;
            size_ += part;
        }
        return *this;
    }

    // Appends `other`'s pieces as they stand, without copying them; a packed part stays packed.
    ChunkedText& Append(ChunkedText&& other) {
        if (other.packed_ != nullptr) AppendPacked(other);
        for (std::u16string& chunk : other.chunks_) {
            if (chunk.empty()) continue;
            size_ += chunk.size();
            chunks_.push_back(std::move(chunk));
        }
        other.chunks_.clear();
        other.size_ = 0;
        return *this;
    }

    // Deflates the pieces that end at or before `position`, which the writer no longer looks back
    // at. Throws std::bad_alloc where zlib lacks memory.
    void PackBefore(std::size_t position);
    bool packed() const { return packed_ != nullptr; }

    // The same, for a text that is not written on for a while: it gives back the room that its
    // packing and its last piece keep for more.
    void Rest(std::size_t position);

    // Hands the text to `take` in pieces, in order. A packed part is inflated a piece at a time.
    void ForEachPiece(const std::function<void(std::u16string_view)>& take);

    // The text's UTF-16 bytes as one raw deflate stream, for a packed text, which this releases.
    std::vector<unsigned char> TakeDeflated() &&;

    // The text from `position` on, in one piece: the pieces that hold it are joined first. What a
    // writer looks back at is short and not packed, so this copies little.
    std::u16string_view Tail(std::size_t position) {
        std::size_t start = size_ - (chunks_.empty() ? 0 : chunks_.back().size());
        if (position >= start) return chunks_.empty() ? std::u16string_view() : Last(position);
        std::size_t first = chunks_.size() - 1;
        while (start > position) start -= chunks_[--first].size();
        std::u16string joined = chunks_[first].substr(position - start);
        chunks_[first].resize(position - start);
        for (std::size_t i = first + 1; i < chunks_.size(); ++i) joined += chunks_[i];
        chunks_.resize(first + 1);
        chunks_.push_back(std::move(joined));
        return Last(position);
    }

    // Puts `c` in at `position`, which lies in the last piece, as it does after Tail(position).
    void Insert(std::size_t position, char16_t c) {
        std::u16string& last = chunks_.back();
        last.insert(last.size() - (size_ - position), 1, c);
        ++size_;
    }

    // The text in the pieces that it stands in, in order, for a text that is not packed.
    std::vector<std::u16string_view> Pieces() const { return {chunks_.begin(), chunks_.end()}; }

    // Copies the text to `out`, which has room for all of it, releasing each piece as soon as it
    // has been copied.
    void MoveTo(char16_t* out) && {
        if (packed_ != nullptr) {
            ForEachPiece(
                [&out](std::u16string_view piece) { out = std::ranges::copy(piece, out).out; });
            *this = {};
            return;
        }
        for (std::u16string& chunk : chunks_) {
            out = std::ranges::copy(std::exchange(chunk, {}), out).out;
        }
        chunks_.clear();
        size_ = 0;
    }

    // Releases each piece as soon as it has been copied.
    std::u16string Join() && {
        if (packed_ != nullptr) {
            std::u16string text;
            text.reserve(size_);
            ForEachPiece([&text](std::u16string_view piece) { text += piece; });
            *this = {};
            return text;
        }
        if (chunks_.size() == 1) return std::move(chunks_.front());
        std::u16string text;
        text.reserve(size_);
        for (std::u16string& chunk : chunks_) text += std::exchange(chunk, {});
        return text;
    }

private:
    static constexpr std::size_t kChunkSize = std::size_t{1} << 16;

    // The first piece grows as a string does, up to the size of a piece.
    static std::size_t Free(const std::u16string& chunk) {
        return chunk.size() < kChunkSize ? kChunkSize - chunk.size() : 0;
    }

    std::u16string_view Last(std::size_t position) const {
        const std::u16string& last = chunks_.back();
        return std::u16string_view(last).substr(last.size() - (size_ - position));
    }

    std::u16string& Room() {
        if (chunks_.empty() || Free(chunks_.back()) == 0) {
            chunks_.emplace_back();
            if (chunks_.size() > 1) chunks_.back().reserve(kChunkSize);
        }
        return chunks_.back();
    }

    struct Packed;

    // Deflates every piece and ends the stream's bytes where another stream's may follow.
    void Seal();
    void AppendPacked(ChunkedText& other);

    std::vector<std::u16string> chunks_;  // those that are not packed
    std::size_t size_ = 0;
    std::unique_ptr<Packed> packed_;  // the text in front of the pieces, once some is packed
};

inline void AppendInteger(ChunkedText& out, std::int64_t value) {
    std::u16string digits;
    AppendInteger(digits, value);
    out += digits;
}

}  // namespace TextFilters
