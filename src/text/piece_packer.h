// Raw deflate for what the import packs of its own: each piece is deflated apart, so that a reader
// inflates only the piece that it reads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace TextFilters::Import {

class PiecePacker {
public:
    // A piece is deflated in one go, and so must stay within what zlib counts on any system, where
    // a length may have 32 bits.
    static constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

    // zlib's fastest level, which finds the near repeats of most texts.
    static constexpr int kFastest = 1;
    // zlib's default level, which finds more of them where a text is a few near copies of a long
    // one, as the fastest one keeps too few places to look back at.
    static constexpr int kThorough = 6;

    explicit PiecePacker(int level = kFastest);
    PiecePacker(PiecePacker&&) noexcept;
    PiecePacker& operator=(PiecePacker&&) noexcept;
    ~PiecePacker();

    // The deflated bytes of the piece, valid until the next call or Trim. Throws std::bad_alloc
    // where zlib lacks memory.
    std::span<const unsigned char> Deflate(std::span<const std::byte> piece);
    // The same for a piece that stands in parts, one after another.
    std::span<const unsigned char> Deflate(std::span<const std::span<const std::byte>> parts);
    // Gives back the room that a large piece's deflated bytes took.
    void Trim();
    // Fills `out`, which has the size of the piece, from what Deflate gave.
    void Inflate(std::span<const unsigned char> deflated, std::span<std::byte> out);
    // The same for a piece too long to stand whole: fills `room` again and again, and hands each
    // filling, the last perhaps shorter, to `take`.
    void Inflate(std::span<const unsigned char> deflated, std::span<std::byte> room,
                 const std::function<void(std::span<const std::byte>)>& take);

private:
    struct Streams;
    int level_;
    std::unique_ptr<Streams> streams_;  // made when first used
    std::vector<unsigned char> deflated_;
};

}  // namespace TextFilters::Import
