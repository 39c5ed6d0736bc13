#include "text/arena.h"

#include <algorithm>

#include "platform/huge_pages.h"

namespace TextFilters {

void Arena::Clear() {
    if (chunks_.size() > 1) chunks_.erase(chunks_.begin(), chunks_.end() - 1);
    free_ = newest_;
}

// Chunks that came after the mark hold nothing older, so the newest is filled again from its start
// and those between go.
void Arena::RewindChunks(const Mark& mark) {
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(mark.chunks), chunks_.end() - 1);
    free_ = newest_;
}

void Arena::AddChunk(std::size_t leastSize) {
    constexpr std::size_t kFirstSize = 4 << 10;
    constexpr std::size_t kFullSize = 16 << 20;
    const std::size_t size =
        std::max(leastSize, std::clamp(2 * newest_.size(), kFirstSize, kFullSize));
    chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    free_ = newest_ = {chunks_.back().get(), size};
    Platform::PreferHugePages(free_.data(), size);
}

}  // namespace TextFilters
