// A text that waits, maybe long, in a form shorter than it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/piece_packer.h"
#include "text/text_groups.h"

namespace TextFilters::Import {

// Held plain up to kLongestPlain code units, and deflated in pieces beyond that, so that a text
// of millions of characters that may never be read costs a little of its length while it waits.
class PackedText {
public:
    static constexpr std::size_t kLongestPlain = 4096;
    static_assert(kLongestPlain == KeptTexts::kPlainAlone);
    // Of the code units of each piece but the last.
    static constexpr std::size_t kPieceLength = std::size_t{1} << 20;

    PackedText() = default;
    PackedText(std::u16string_view text, PiecePacker& packer);

    // Builds the text from pieces, in order, then Finish: each full piece is deflated as it fills.
    // A text of at most `longestPlain` code units, which its owner is about to pack otherwise,
    // stays plain.
    void Append(std::u16string_view piece, PiecePacker& packer);
    void Finish(PiecePacker& packer, std::size_t longestPlain = kLongestPlain);
    // Moves the text, of at most TextGroups::kLongest code units, into `groups`, which outlive
    // it, so that it deflates against the texts before it there.
    void Group(TextGroups& groups, PiecePacker& packer);
    bool grouped() const { return groups_ != nullptr; }

    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    // The text: the plain one, or else inflated into `scratch`.
    std::u16string_view Text(std::u16string& scratch, PiecePacker& packer) const;

    // Whether the texts are the same, compared a piece at a time.
    bool Equals(const PackedText& other, PiecePacker& packer) const;
    bool Equals(std::u16string_view text, PiecePacker& packer) const;

    // Gives the text to `take` in pieces, in order, each inflated into `scratch` where it is
    // packed, so that only a piece at a time is plain.
    template <class Take>
    void ForEachPiece(std::u16string& scratch, PiecePacker& packer, Take take) const {
        if (pieces_.empty()) {
            take(groups_ != nullptr ? Piece(0, scratch, packer) : std::u16string_view(plain_));
            return;
        }
        for (std::size_t i = 0; i < pieces_.size(); ++i) take(Piece(i, scratch, packer));
    }

    // The pieces as ForEachPiece gives them, by number, to be read in any order: one for a plain
    // text.
    std::size_t PieceCount() const { return pieces_.empty() ? 1 : pieces_.size(); }
    std::u16string_view Piece(std::size_t i, std::u16string& scratch, PiecePacker& packer) const;

private:
    friend class PackedTextReader;

    // Of the code units of a piece, so that a piece's bytes stay within what zlib takes at once,
    // and so that the text, built from pieces, waits plain only a piece at a time.
    static constexpr std::size_t kPiece = kPieceLength;

    void Deflate(std::u16string_view piece, PiecePacker& packer);

    std::u16string plain_;
    std::vector<std::vector<unsigned char>> pieces_;
    std::size_t length_ = 0;
    // Of a text in groups, in place of the plain text and the pieces.
    const TextGroups* groups_ = nullptr;
    TextGroups::Place place_;
};

// Reads a text a code unit at a time, with only about a piece of it plain at once.
class PackedTextReader {
public:
    // The text outlives the reader.
    PackedTextReader(const PackedText& text, PiecePacker& packer)
        : text_(text), packer_(packer), plain_(text.pieces_.empty() && !text.grouped()) {}

    std::size_t position() const { return position_; }
    bool AtEnd() const { return position_ == text_.size(); }
    std::size_t Left() const { return text_.size() - position_; }

    // The unit `ahead` places behind the next one, which is within the text.
    char16_t Peek(std::size_t ahead = 0) {
        const std::size_t at = position_ + ahead;
        if (plain_) return text_.plain_[at];
        while (at >= start_ + window_.size()) Load();
        return window_[at - start_];
    }
    char16_t Next() {
        const char16_t c = Peek();
        ++position_;
        return c;
    }
    // Goes on from `position`, which is within the text or at its end.
    void Seek(std::size_t position);

private:
    // Drops what was read and appends the next piece.
    void Load();

    const PackedText& text_;
    PiecePacker& packer_;
    bool plain_;
    std::size_t position_ = 0;
    std::u16string window_;  // from start_
    std::size_t start_ = 0;
    std::size_t nextPiece_ = 0;
    std::u16string scratch_;
};

// A text that a parser keeps as it reads it in pieces: plain up to PackedText::kLongestPlain code
// units, and packed with its hash beyond, so that a long one is never whole while it is kept.
struct KeptText {
    std::u16string plain;
    PackedText packed;
    std::uint64_t hash = 0;
    bool isLong = false;

    // A text of at most `longestPlain` code units stays plain, as for PackedText::Finish.
    void Append(std::u16string_view piece, PiecePacker& packer,
                std::size_t longestPlain = PackedText::kLongestPlain);
    void Finish(PiecePacker& packer);

    std::size_t size() const { return isLong ? packed.size() : plain.size(); }
    bool empty() const { return size() == 0; }
    bool Equals(std::u16string_view text, PiecePacker& packer) const;
    bool Equals(const KeptText& other, PiecePacker& packer) const;
    // The whole text: the plain one, or else inflated into `scratch`.
    std::u16string_view Text(std::u16string& scratch, PiecePacker& packer) const {
        return isLong ? packed.Text(scratch, packer) : plain;
    }

    // FNV-1a of the code units, as the pieces make it.
    static std::uint64_t HashOf(std::u16string_view piece, std::uint64_t hash = kHashStart);

private:
    static constexpr std::uint64_t kHashStart = 14695981039346656037ULL;
};

// A text borrowed from what keeps it: plain, packed and read a piece at a time, or in groups and
// read whole into its groups' room, where it lasts until another of them is read.
struct BorrowedText {
    std::u16string_view plain;
    const PackedText* packed = nullptr;
    const GroupedText* grouped = nullptr;

    std::size_t size() const {
        if (grouped != nullptr) return grouped->size();
        return packed != nullptr ? packed->size() : plain.size();
    }
    bool empty() const { return size() == 0; }

    template <class Take>
    void ForEachPiece(std::u16string& scratch, PiecePacker& packer, Take take) const {
        if (grouped != nullptr) {
            take(grouped->Text());
        } else if (packed == nullptr) {
            take(plain);
        } else {
            packed->ForEachPiece(scratch, packer, take);
        }
    }
};

}  // namespace TextFilters::Import
