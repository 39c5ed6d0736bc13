// The declarations of namespaces in the open elements that the markup shortener follows, by
// prefix, the innermost first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TextFilters::Platform {

class HeldDeclarations final {
public:
    enum class Kind : std::uint8_t {
        Passed,     // given to the reader where it stands
        Held,       // not given to the reader
        Written,    // held, then given to the reader at the end of its own tag
        Queued,     // an outer held one, given to the reader at the end of this tag
        Cancelled,  // queued, then declared by the tag itself
    };
    static constexpr std::uint32_t kNone = UINT32_MAX;
    // Of a prefix, and of what follows it up to the value's closing quote.
    static constexpr std::size_t kLongestText = 0xFFFF;

    // Where the table stands, to come back to when the elements after it end.
    struct Mark {
        std::uint32_t declarations = 0;
        std::uint64_t text = 0;
    };

    Mark Here() const { return {Size(), text_}; }
    bool Empty() const { return declarations_.empty(); }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(declarations_.size()); }
    // Forgets the declarations added since `mark`.
    void Truncate(Mark mark);

    // The innermost declaration of the prefix, or kNone.
    std::uint32_t Find(std::string_view prefix) const;
    // A declaration of `prefix`, followed in its tag by `rest`: its '=', blanks and quoted value.
    void Add(std::string_view prefix, std::string_view rest, Kind kind);
    // A declaration that stands for `other` where it is written again.
    void AddCopy(std::uint32_t other, Kind kind);

    Kind KindOf(std::uint32_t at) const { return declarations_[at].kind; }
    void SetKind(std::uint32_t at, Kind kind) { declarations_[at].kind = kind; }
    // Appends the declaration as it stood in its tag, after a blank.
    void Write(std::uint32_t at, std::string& to) const;

private:
    // Offsets of 48 bits into the texts, so that a declaration takes 24 bytes.
    struct Declaration {
        std::uint32_t prefixLow;
        std::uint32_t restLow;
        std::uint16_t prefixHigh;
        std::uint16_t restHigh;
        std::uint16_t prefixLength;
        std::uint16_t restLength;
        std::uint32_t next;  // the one before it in its bucket
        Kind kind;
    };
    static constexpr std::size_t kBlock = 1 << 16;

    static std::uint64_t At(std::uint32_t low, std::uint16_t high) {
        return std::uint64_t{high} << 32 | low;
    }
    std::string_view TextAt(std::uint64_t at, std::size_t length) const {
        return {blocks_[at / kBlock].get() + at % kBlock, length};
    }
    std::string_view PrefixOf(const Declaration& declaration) const {
        return TextAt(At(declaration.prefixLow, declaration.prefixHigh), declaration.prefixLength);
    }
    std::uint64_t Store(std::string_view text);
    // Where an equal text of the last few is, or else where it is stored.
    std::uint64_t StoreOnce(std::string_view text);
    std::uint32_t BucketOf(std::string_view prefix) const;
    void Push(const Declaration& declaration);
    void Link(std::uint32_t at);

    std::deque<Declaration> declarations_;
    std::vector<std::uint32_t> buckets_;  // the last declaration of each, which comes first
    // The texts, in blocks that they do not cross, up to text_.
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::uint64_t text_ = 0;
    // The last few texts after prefixes: names of namespaces often repeat.
    struct Recent {
        std::uint64_t at = 0;
        std::size_t length = SIZE_MAX;
    };
    std::array<Recent, 8> recent_{};
    std::size_t nextRecent_ = 0;
};

}  // namespace TextFilters::Platform
