#include "platform/posix/held_declarations.h"

#include <algorithm>
#include <cstring>

namespace TextFilters::Platform {

std::uint32_t HeldDeclarations::BucketOf(std::string_view prefix) const {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char c : prefix) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3;
    return static_cast<std::uint32_t>((hash ^ hash >> 29) & (buckets_.size() - 1));
}

std::uint32_t HeldDeclarations::Find(std::string_view prefix) const {
    if (buckets_.empty()) return kNone;
    for (std::uint32_t at = buckets_[BucketOf(prefix)]; at != kNone; at = declarations_[at].next) {
        if (PrefixOf(declarations_[at]) == prefix) return at;
    }
    return kNone;
}

void HeldDeclarations::Link(std::uint32_t at) {
    std::uint32_t& bucket = buckets_[BucketOf(PrefixOf(declarations_[at]))];
    declarations_[at].next = bucket;
    bucket = at;
}

// Linking in the order of the declarations keeps the innermost first in each bucket.
void HeldDeclarations::Push(const Declaration& declaration) {
    declarations_.push_back(declaration);
    if (declarations_.size() <= buckets_.size()) return Link(Size() - 1);
    buckets_.assign(std::max<std::size_t>(64, buckets_.size() * 2), kNone);
    for (std::uint32_t at = 0; at < declarations_.size(); ++at) Link(at);
}

std::uint64_t HeldDeclarations::Store(std::string_view text) {
    if (text_ % kBlock + text.size() > kBlock) text_ += kBlock - text_ % kBlock;
    if (text_ / kBlock == blocks_.size()) blocks_.push_back(std::make_unique<char[]>(kBlock));
    const std::uint64_t at = text_;
    if (!text.empty())
        std::memcpy(blocks_[at / kBlock].get() + at % kBlock, text.data(), text.size());
    text_ += text.size();
    return at;
}

std::uint64_t HeldDeclarations::StoreOnce(std::string_view text) {
    for (const Recent& recent : recent_) {
        if (recent.length == text.size() && TextAt(recent.at, recent.length) == text)
            return recent.at;
    }
    const std::uint64_t at = Store(text);
    recent_[nextRecent_] = {at, text.size()};
    nextRecent_ = (nextRecent_ + 1) % recent_.size();
    return at;
}

void HeldDeclarations::Add(std::string_view prefix, std::string_view rest, Kind kind) {
    const std::uint64_t prefixAt = Store(prefix);
    const std::uint64_t restAt = rest.empty() ? 0 : StoreOnce(rest);
    Push({static_cast<std::uint32_t>(prefixAt), static_cast<std::uint32_t>(restAt),
          static_cast<std::uint16_t>(prefixAt >> 32), static_cast<std::uint16_t>(restAt >> 32),
          static_cast<std::uint16_t>(prefix.size()), static_cast<std::uint16_t>(rest.size()), kNone,
          kind});
}

void HeldDeclarations::AddCopy(std::uint32_t other, Kind kind) {
    Declaration copy = declarations_[other];
    copy.kind = kind;
    Push(copy);
}

void HeldDeclarations::Write(std::uint32_t at, std::string& to) const {
    const Declaration& declaration = declarations_[at];
    to += " xmlns:";
    to += PrefixOf(declaration);
    to += TextAt(At(declaration.restLow, declaration.restHigh), declaration.restLength);
}

// The last declaration of a bucket comes first in it: each goes as it came.
void HeldDeclarations::Truncate(Mark mark) {
    if (declarations_.size() == mark.declarations) return;
    while (declarations_.size() > mark.declarations) {
        const Declaration& last = declarations_.back();
        buckets_[BucketOf(PrefixOf(last))] = last.next;
        declarations_.pop_back();
    }
    text_ = mark.text;
    blocks_.resize(std::max<std::size_t>((text_ + kBlock - 1) / kBlock, 1));
    recent_.fill({});
    if (declarations_.empty() && buckets_.size() > 4096) {
        // A table that has held many gives its room back.
        declarations_ = {};
        buckets_ = {};
    }
}

}  // namespace TextFilters::Platform
