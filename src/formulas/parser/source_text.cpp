#include "formulas/parser/source_text.h"

#include <utility>

namespace TextFilters::ExcelFormulas {

char16_t SourceText::Load(std::size_t i) const {
    if (i >= size_) return u'\0';
    Cover(i, i + 1);
    return window_[i - start_];
}

// The window is whole pieces. Moving forward, it keeps the piece before the first one that is asked
// for, and all from the held token on, unless that began far behind; moving back or far ahead, it
// starts anew at the first.
void SourceText::Cover(std::size_t first, std::size_t end) const {
    if (source_ == nullptr) return;
    std::unique_ptr<std::u16string>& shown = pieces_->plain;
    std::u16string& plain = *shown;
    const std::size_t length = source_->PieceLength();
    std::size_t need = first / length;
    if (held_ < first && need - held_ / length <= kHeldPieces) need = held_ / length;
    const std::size_t last = (end - 1) / length;
    const std::size_t windowFirst = start_ / length;
    const std::size_t windowEnd = windowFirst + (plain.size() + length - 1) / length;
    const bool extends = !plain.empty() && need >= windowFirst && need <= windowEnd;
    const std::size_t keep = extends ? std::max(windowFirst, need > 0 ? need - 1 : 0) : need;
    const std::size_t dropped =
        std::min(extends ? (keep - windowFirst) * length : plain.size(), plain.size());
    if (viewed_) {
        // The held token's views of the window stay valid until it is taken.
        auto kept = std::make_unique<std::u16string>(plain.substr(dropped));
        pieces_->retired.push_back(std::exchange(shown, std::move(kept)));
        viewed_ = false;
    } else {
        plain.erase(0, dropped);
    }
    start_ = keep * length;
    std::u16string& window = *shown;
    for (std::size_t piece = (start_ + window.size()) / length; piece <= last; ++piece) {
        window += source_->Piece(piece);
    }
    window_ = window;
}

}  // namespace TextFilters::ExcelFormulas
