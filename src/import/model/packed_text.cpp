/*
 * Keeps short text as it is and longer text as pieces of kPiece characters, each deflated on its
 * own, which Text inflates one after another into the caller's buffer.
 */
#include "import/model/packed_text.h"

#include <algorithm>
#include <span>

namespace TextFilters::Import {

PackedText::PackedText(std::u16string_view text, PiecePacker& packer) : length_(text.size()) {
    if (text.size() <= kLongestPlain) {
        plain_ = text;
        return;
    }
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        const std::u16string_view piece = text.substr(at, kPiece);
        const std::span<const unsigned char> deflated =
            packer.Deflate(std::as_bytes(std::span(piece)));
        pieces_.emplace_back(deflated.begin(), deflated.end());
    }
    packer.Trim();
}

std::u16string_view PackedText::Text(std::u16string& scratch, PiecePacker& packer) const {
    // Plain text leaves `scratch` untouched; otherwise the view returned points into `scratch` and
    // is good only until that changes.
    if (pieces_.empty()) return plain_;
    scratch.resize(length_);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const std::size_t at = i * kPiece;
        // Only the last piece may be short, so it gets the characters that are left.
        const std::span<char16_t> out(scratch.data() + at, std::min(kPiece, length_ - at));
        packer.Inflate(pieces_[i], std::as_writable_bytes(out));
    }
    return scratch;
}

}  // namespace TextFilters::Import
