// The declarations of namespaces in the open elements that the markup shortener follows, by
// prefix, the innermost first.
#pragma once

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
        std::uint64_t passedText = 0;
    };

    HeldDeclarations();
    HeldDeclarations(const HeldDeclarations&) = delete;
    HeldDeclarations& operator=(const HeldDeclarations&) = delete;
    ~HeldDeclarations();

    Mark Here() const { return {Size(), text_, passedPrefixes_.size()}; }
    bool Empty() const { return declarations_.empty(); }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(declarations_.size()); }
    // Forgets the declarations added since `mark`.
    void Truncate(Mark mark);

    // The innermost declaration of the prefix, or kNone.
    std::uint32_t Find(std::string_view prefix) const;
    // A declaration of `prefix`, followed in its tag by `rest`: its '=', blanks and quoted value.
    // Of a declaration passed, only the prefix is kept, plain, as the reader keeps it too.
    void Add(std::string_view prefix, std::string_view rest, Kind kind);
    // A declaration that stands for `other` where it is written again.
    void AddCopy(std::uint32_t other, Kind kind);

    Kind KindOf(std::uint32_t at) const { return declarations_[at].kind; }
    void SetKind(std::uint32_t at, Kind kind) { declarations_[at].kind = kind; }
    // Appends the declaration as it stood in its tag, after a blank.
    void Write(std::uint32_t at, std::string& to) const;

private:
    // A prefix is looked up by a hash keyed for the process, which no document can steer, and
    // its text compared where the hash matches. The prefix and the rest of a held one lie in the
    // texts, and the prefix of a passed one among the passed prefixes, at an offset of 48 bits.
    struct Declaration {
        std::uint64_t prefixHash;
        std::uint32_t textLow;
        std::uint16_t textHigh;
        std::uint16_t prefixLength;
        std::uint16_t restLength;
        Kind kind;
        std::uint32_t next;  // the one before it in its bucket
    };
    // The texts lie in blocks that they do not cross. All but the last two are deflated, each
    // apart, where that packs them to less than 1 / kLeastPacking, and inflated only as far as a
    // declaration of one that is written again.
    static constexpr std::size_t kBlock = std::size_t{1} << 15;
    static constexpr std::size_t kLeastPacking = 8;
    struct Block {
        std::unique_ptr<char[]> plain;
        std::unique_ptr<unsigned char[]> deflated;
        std::uint32_t deflatedSize = 0;
        std::uint32_t size = 0;  // of the texts in it
    };
    struct Streams;

    static std::uint64_t HashOf(std::string_view prefix);
    static std::uint64_t TextOf(const Declaration& declaration) {
        return std::uint64_t{declaration.textHigh} << 32 | declaration.textLow;
    }
    std::string_view PrefixOf(const Declaration& declaration) const;
    std::uint32_t BucketOf(std::uint64_t hash) const;
    void Push(const Declaration& declaration);
    void Link(std::uint32_t at);
    std::uint64_t Store(std::string_view prefix, std::string_view rest);
    void Deflate(Block& block);
    void Inflate(const Block& block, char* to, std::size_t size) const;
    // The plain bytes of the block up to `end`, inflated into the last one read where it is
    // deflated.
    const char* PlainOf(std::size_t block, std::size_t end) const;

    std::deque<Declaration> declarations_;
    std::vector<std::uint32_t> buckets_;  // the last declaration of each, which comes first
    std::vector<Block> blocks_;
    std::uint64_t text_ = 0;  // where the next text goes
    std::string passedPrefixes_;
    std::unique_ptr<Streams> streams_;  // made when a block is first deflated
    // The deflated block last inflated, and its bytes.
    mutable std::size_t inflatedBlock_ = SIZE_MAX;
    mutable std::size_t inflatedSize_ = 0;
    mutable std::unique_ptr<char[]> inflated_;
};

}  // namespace TextFilters::Platform
