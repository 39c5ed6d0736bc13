#include "formulas/parser/source_text.h"

namespace TextFilters::ExcelFormulas {

char16_t SourceText::Load(std::size_t i) const {
    if (i >= size_) return u'\0';
    Cover(i, i + 1);
    return window_[i - start_];
}

// The window is whole pieces, from one behind the first that is asked for, or from the held
// token, up to the last that is asked for.
void SourceText::Cover(std::size_t first, std::size_t end) const {
    if (source_ == nullptr) return;
    const std::size_t length = source_->PieceLength();
    std::size_t from = first / length;
    if (from > 0) --from;
    if (held_ < first) from = std::min(from, held_ / length);
    const std::size_t last = (end - 1) / length;
    const std::size_t windowFirst = start_ / length;
    const std::size_t windowEnd =
        plain_.empty() ? windowFirst : windowFirst + (plain_.size() + length - 1) / length;
    if (!plain_.empty() && from >= windowFirst && from <= windowEnd && last >= windowEnd) {
        plain_.erase(0, (from - windowFirst) * length);
    } else {
        plain_.clear();
    }
    start_ = from * length;
    for (std::size_t piece = (start_ + plain_.size()) / length; piece <= last; ++piece) {
        plain_ += source_->Piece(piece);
    }
    window_ = plain_;
}

}  // namespace TextFilters::ExcelFormulas
