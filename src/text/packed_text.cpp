/*
 * Stores a text in one of three forms: plain, as separately deflated pieces, or as a place in
 * shared groups. Reading looks at the groups first, then at the pieces, then at the plain text, so
 * a finished text must be in just one form. Appending leaves an unpacked tail, which is why Finish
 * has to come before any reading. Every piece but the last holds exactly kPiece code units, so a
 * position divided by kPiece gives its piece, and both the reader and the comparisons rely on
 * that.
 */
#include "text/packed_text.h"

#include <algorithm>
#include <span>

namespace TextFilters::Import {

PackedText::PackedText(std::u16string_view text, PiecePacker& packer) {
    Append(text, packer);
    Finish(packer);
}

void PackedText::Append(std::u16string_view piece, PiecePacker& packer) {
    length_ += piece.size();
    // Full pieces of what came before go first; those of this piece need no plain copy.
    if (!plain_.empty()) {
        // Between calls the tail is shorter than a piece. With 600,000 units waiting and 600,000
        // more coming, 448,576 complete the piece and 151,424 become the new tail.
        const std::size_t taken = std::min(piece.size(), kPiece - plain_.size());
        plain_ += piece.substr(0, taken);
        piece.remove_prefix(taken);
        if (plain_.size() < kPiece) return;
        Deflate(plain_, packer);
        plain_.clear();
    }
    for (; piece.size() >= kPiece; piece.remove_prefix(kPiece)) {
        Deflate(piece.substr(0, kPiece), packer);
    }
    plain_ += piece;
}

void PackedText::Finish(PiecePacker& packer, std::size_t longestPlain) {
    // Once a piece has been deflated, even a short tail must be too, because readers ignore the
    // plain text when there are pieces.
    if (pieces_.empty() && plain_.size() <= longestPlain) return;
    if (!plain_.empty()) Deflate(plain_, packer);
    // Swapping with an empty string gives the memory back, where clear could keep the capacity.
    std::u16string().swap(plain_);
    packer.Trim();
}

void PackedText::Group(TextGroups& groups, PiecePacker& packer) {
    if (groups_ != nullptr) return;
    std::u16string scratch;
    // The text is added before anything is released, as the view may point into plain_, and before
    // groups_ is set, as Text would then look for it in the groups.
    place_ = groups.Add(Text(scratch, packer));
    groups_ = &groups;
    std::u16string().swap(plain_);
    std::vector<std::vector<unsigned char>>().swap(pieces_);
}

void PackedText::Deflate(std::u16string_view piece, PiecePacker& packer) {
    const std::span<const unsigned char> deflated = packer.Deflate(std::as_bytes(std::span(piece)));
    pieces_.emplace_back(deflated.begin(), deflated.end());
}

std::u16string_view PackedText::Text(std::u16string& scratch, PiecePacker& packer) const {
    if (groups_ != nullptr) return Piece(0, scratch, packer);
    if (pieces_.empty()) return plain_;
    scratch.resize(length_);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const std::size_t at = i * kPiece;
        // The last piece takes what is left: of 2,500,000 units, the third starts at 2,097,152 and
        // has 402,848.
        const std::span<char16_t> out(scratch.data() + at, std::min(kPiece, length_ - at));
        packer.Inflate(pieces_[i], std::as_writable_bytes(out));
    }
    return scratch;
}

bool PackedText::Equals(const PackedText& other, PiecePacker& packer) const {
    if (length_ != other.length_) return false;
    if (groups_ != nullptr || other.groups_ != nullptr) {
        // A grouped text is copied into scratch here, so that reading the other from the same
        // groups cannot displace it.
        std::u16string scratch;
        const std::u16string_view text = Text(scratch, packer);
        return other.Equals(text, packer);
    }
    if (pieces_.empty()) return plain_ == other.plain_;
    // Of one length, both are packed in pieces of the same lengths.
    std::u16string scratch;
    std::u16string otherScratch;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        // Equal deflated bytes mean equal text, so pieces are inflated only where the bytes
        // differ, which alone proves nothing.
        if (pieces_[i] != other.pieces_[i] &&
            Piece(i, scratch, packer) != other.Piece(i, otherScratch, packer)) {
            return false;
        }
    }
    return true;
}

bool PackedText::Equals(std::u16string_view text, PiecePacker& packer) const {
    if (length_ != text.size()) return false;
    if (groups_ != nullptr) return groups_->Text(place_) == text;
    if (pieces_.empty()) return plain_ == text;
    std::u16string scratch;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (Piece(i, scratch, packer) != text.substr(i * kPiece, kPiece)) return false;
    }
    return true;
}

std::u16string_view PackedText::Piece(std::size_t i, std::u16string& scratch,
                                      PiecePacker& packer) const {
    // A grouped text lasts in its groups only until the next of them is read.
    if (groups_ != nullptr) return scratch.assign(groups_->Text(place_));
    if (pieces_.empty()) return plain_;
    scratch.resize(std::min(kPiece, length_ - i * kPiece));
    packer.Inflate(pieces_[i], std::as_writable_bytes(std::span(scratch)));
    return scratch;
}

void PackedTextReader::Load() {
    // After a Seek the position can lie beyond the empty window, hence the minimum. Units not yet
    // read stay in front of the new piece, so that Peek can look across the boundary.
    const std::size_t read = std::min(position_ - start_, window_.size());
    window_.erase(0, read);
    start_ += read;
    window_ += text_.Piece(nextPiece_++, scratch_, packer_);
}

void PackedTextReader::Seek(std::size_t position) {
    position_ = position;
    if (plain_) return;
    window_.clear();
    nextPiece_ = position / PackedText::kPiece;
    start_ = nextPiece_ * PackedText::kPiece;
}

void KeptText::Append(std::u16string_view piece, PiecePacker& packer, std::size_t longestPlain) {
    if (!isLong && plain.size() + piece.size() <= longestPlain) {
        plain += piece;
        return;
    }
    // The first append past the limit moves the plain text over and hashes it. The hash then runs
    // on from there, so it does not depend on how the text was cut into pieces.
    if (!isLong) {
        isLong = true;
        hash = HashOf(plain);
        packed.Append(plain, packer);
        std::u16string().swap(plain);
    }
    hash = HashOf(piece, hash);
    packed.Append(piece, packer);
}

void KeptText::Finish(PiecePacker& packer) {
    if (isLong) packed.Finish(packer);
}

bool KeptText::Equals(std::u16string_view text, PiecePacker& packer) const {
    if (!isLong) return plain == text;
    // Length and hash rule out most differing texts before any piece is inflated; the full
    // comparison settles the rest, since hashes can collide.
    return text.size() == packed.size() && HashOf(text) == hash && packed.Equals(text, packer);
}

bool KeptText::Equals(const KeptText& other, PiecePacker& packer) const {
    // Both texts need to have been built with the same longestPlain, as the form is compared
    // before the content.
    if (isLong != other.isLong) return false;
    if (!isLong) return plain == other.plain;
    return hash == other.hash && packed.Equals(other.packed, packer);
}

std::uint64_t KeptText::HashOf(std::u16string_view piece, std::uint64_t hash) {
    for (const char16_t c : piece) hash = (hash ^ c) * 1099511628211ULL;
    return hash;
}

}  // namespace TextFilters::Import
