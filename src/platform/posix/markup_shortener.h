// Shortens the markup that no reader reads before Expat sees it. Expat holds each token whole, a
// start tag with all its attributes, a comment or a processing instruction, and copies the values
// of attributes into a pool of its own: a file of a few KB could make it hold gigabytes.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/held_declarations.h"
#include "platform/posix/utf8.h"
#include "platform/sax_reader.h"

namespace TextFilters::Platform {

// Passes the bytes of a document on, shortened where that changes neither an event (but for the
// text of a value that the handler reads alike) nor whether the document is well-formed:
// - In a comment, a processing instruction, the blanks of a tag or of the XML declaration, and the
//   value of an attribute that the handler does not want, a run of plain characters that could
//   neither end the token nor make it wrong keeps its first kKeptRun characters; every other byte
//   is kept. A '-' of a comment or a '?' of an instruction before a plain character, and in such
//   a value a reference that stands for a character, count as plain.
// - A run of more than kLongestName letters, digits, '.', '_' and '-' in a name keeps its first
//   characters and ends in a hash of the rest, kLongestName + 1 characters in all, so that equal
//   names stay equal and different ones different.
// - Of the zeros that begin the number of a character reference in a value, one is kept.
// - In the value of an attribute that the handler reads as an index or a range, the blanks before
//   it, the colons around the cells of a range, the capitals of a reference, the zeros that begin
//   its digits, the digits after those, and what follows them, which no reading tells apart, each
//   keep their first kKeptDigits characters. A value that the handler compares with short names is
//   shortened as one that it does not want. Such a value reaches the handler shortened, and reads
//   as the whole would.
// - The name of a namespace that is longer than kLongestName, as Expat reads it (its references
//   read and its line ends made blanks), keeps its first characters and ends in a hash of all of
//   it, kLongestName + 1 bytes in all, so that equal names stay equal and different ones
//   different. Only in a document in UTF-8, where the shortener reads its characters as Expat does.
// - Past the first kFewDeclarations declarations of namespaces of a start tag, one whose prefix and
//   name are plain and well-formed is held back while no name of its scope uses its prefix, and
//   written again into the end of the first tag of that scope, the tag itself or one within it,
//   whose name or one of whose attributes does. So only in a document in UTF-8.
// - Of the value of an attribute that the handler keeps as text, the characters past its first
//   kHeldFrom bytes are taken out of the stream, read as Expat reads them (references read, line
//   ends and tabs made blanks), and held for the reader, which joins them to what Expat gives as
//   the value. A byte that makes the document wrong ends the holding, and it and the rest pass
//   unchanged; what was held goes, as the tag never reaches the handler. Only in UTF-8.
// A document in UTF-16 passes unchanged; so does the rest of a document from the first byte that
// makes it wrong or that starts a document type declaration.
class MarkupShortener final : public SaxSource {
public:
    static constexpr std::size_t kKeptRun = 64;
    static constexpr std::size_t kLongestName = 2048;
    // More than the ten digits of the largest integer of 32 bits, and than the capitals of the
    // last column, so that a number or column too large stays too large.
    static constexpr std::size_t kKeptDigits = 16;
    // Declarations of a tag given to the reader as they stand, before further ones are held.
    static constexpr std::size_t kFewDeclarations = 64;
    // A prefix or a name as the shortener writes it, a long one shortened.
    static constexpr std::size_t kLongestHeldPrefix = kLongestName + 1;
    static constexpr std::size_t kLongestHeldName = kLongestName + 1;

    // Of a value kept as text, what passes to Expat before the rest is held.
    static constexpr std::size_t kHeldFrom = 4096;

    MarkupShortener(SaxSource& source, const SaxHandler& handler);

    std::size_t Read(std::span<std::byte> buffer) override;

    // The rest of a value held back: of the attribute numbered `attribute` (from 0, counting
    // those that Expat reports, not the declarations of namespaces) of the start tag whose '<'
    // is the byte numbered `tag` of those passed on, in UTF-8 as Expat reads it, in pieces that
    // end where a character ends.
    // A piece of a held value, mapped apart, so that it goes back to the system as it goes.
    class HeldPiece {
    public:
        static constexpr std::size_t kSize = std::size_t{1} << 20;

        HeldPiece();
        HeldPiece(HeldPiece&& other) noexcept
            : bytes_(std::exchange(other.bytes_, nullptr)), size_(other.size_) {}
        HeldPiece& operator=(HeldPiece&&) = delete;
        HeldPiece(const HeldPiece&) = delete;
        HeldPiece& operator=(const HeldPiece&) = delete;
        ~HeldPiece();

        std::string_view Bytes() const { return {bytes_, size_}; }
        std::size_t Room() const { return kSize - size_; }
        void Append(std::string_view bytes) {
            std::copy(bytes.begin(), bytes.end(), bytes_ + size_);
            size_ += bytes.size();
        }
        void Clear() { size_ = 0; }
        char* Data() { return bytes_; }
        void Resize(std::size_t size) { size_ = size; }

    private:
        char* bytes_;
        std::size_t size_ = 0;
    };
    // A full piece, deflated, so that a value of millions of characters that repeat costs little
    // of its length while its tag goes on.
    struct PackedPiece {
        std::vector<unsigned char> deflated;
        std::size_t size = 0;
    };
    class HeldValue {
    public:
        std::size_t tag = 0;
        std::size_t attribute = 0;
        std::size_t size = 0;

        // The next piece of the bytes, in order, in `scratch` where it was packed (made then),
        // and empty once all have been given. Each piece goes as it is given.
        std::string_view NextPiece(std::optional<HeldPiece>& scratch);

    private:
        friend class MarkupShortener;

        std::deque<PackedPiece> packed_;
        std::deque<HeldPiece> open_;  // the last piece, while it fills, and once it is given
        bool openGiven_ = false;
    };
    // Gives up the held rest of this attribute's value, where it has one; those of attributes
    // before it, which never reached the handler, go.
    bool TakeHeldValue(std::size_t tag, std::size_t attribute, HeldValue& value);
    bool HoldsValues() const { return !heldValues_.empty(); }

private:
    enum class State : std::uint8_t {
        Content,
        Open,
        StartName,
        TagSpace,
        AttributeName,
        BeforeEquals,
        BeforeValue,
        Value,
        Reference,
        AfterValue,
        EmptyEnd,
        EndName,
        EndSpace,
        Bang,
        BangDash,
        CdataOpen,
        Cdata,
        CdataBracket,
        CdataBrackets,
        Comment,
        CommentDash,
        CommentDashes,
        Target,
        Instruction,
        InstructionEnd,
        Declaration,
        DeclarationEnd,
        PassThrough
    };
    // Yes for what Expat must read whole, Kept for what the handler keeps as text.
    enum class Wanted : std::uint8_t { Unknown, Yes, Kept, No, Namespace, Index, Range };
    // Where a value stands as an index or a range is read from it, as far as that tells which of
    // its characters are needless.
    class IndexReading {
    public:
        explicit IndexReading(bool range) : range_(range) { Begin(); }
        void Begin() {
            part_ = range_ ? Part::Colons : Part::Blanks;
            run_ = 0;
            cells_ = 0;
        }
        bool IsNeedless(char32_t c);

    private:
        enum class Part : std::uint8_t { Blanks, Sign, Colons, Capitals, Zeros, Digits, Rest };
        Part part_ = Part::Blanks;
        bool range_;
        std::uint8_t cells_ = 0;  // of a range, begun so far
        std::size_t run_ = 0;     // characters in the part so far
    };
    enum class NamespacePart : std::uint8_t { Kept, HeldBack, Hashed };

    static constexpr std::size_t kHashDigits = 32;
    static constexpr std::size_t kNamePrefix = kLongestName + 1 - kHashDigits;
    // Past the first kNamePrefix characters of a long run, the next ones are held back until the
    // run is known to be short; then they are written, or else the hash in their place.
    static constexpr std::size_t kHeldBack = kLongestName - kNamePrefix;
    // Past this, a name is not looked up: it is taken as wanted.
    static constexpr std::size_t kLongestLookedUpName = 4096;

    std::size_t Filter(unsigned char* data, std::size_t begin, std::size_t end);
    void Take(unsigned char byte);
    void TakeOpen(unsigned char byte);
    void TakeNameEnd(unsigned char byte);
    void TakeBetweenAttributes(unsigned char byte);
    void TakeTagByte(unsigned char byte);
    void TakePassedMarkup(unsigned char byte);
    void TakeDeclaration(unsigned char byte);
    void TakeShortenedMarkup(unsigned char byte);
    void TakeContent(unsigned char* data, std::size_t& read, std::size_t end);
    std::size_t ShortTags(const unsigned char* open, const unsigned char* end);
    // A byte of a name, which goes on in `next` unless it ends there.
    void TakeNameByte(unsigned char byte);
    void EndName();
    void BeginName(State next);
    void TakeSpace(unsigned char byte);
    void TakeRun(unsigned char byte, const bool* plain);
    void TakePlain(unsigned char byte);
    void TakePair(unsigned char mark, unsigned char byte, const bool* plain);
    void TakeValueByte(unsigned char byte);
    Wanted WantedOfValue() const;
    // Declarations of namespaces held back, and the names that use their prefixes.
    void TakeElementName();
    void TakeAttributeName();
    void UsePrefix(std::string_view prefix);
    // At the closing quote of a declaration's value; and at the byte after it, which tells
    // whether the declaration is whole.
    void EndDeclaration();
    void SettleDeclaration(unsigned char next);
    // Whether it is held after all.
    bool RecordDeclaration(std::string_view text, std::size_t prefixLength, bool held);
    // At the end of a piece, a declaration that may yet be held is taken back from what is
    // passed on, and given again at the start of the next piece, where it goes on.
    void TakeBackDeclaration();
    void ResumeDeclaration(unsigned char* data);
    // Whether declarations are written before the end of the tag, whose byte then follows them.
    bool EndStartTag(bool open);
    void EndEndTag();
    bool FlushPending(const unsigned char* limit);
    void Carry(const unsigned char* from, const unsigned char* end);
    // Whether a plain character past the first kKeptRun of its run is kept, where `needless` tells
    // that an index reads alike without it.
    bool Keeps(bool needless);
    // Follows a character of a value as an index and a range are read, and answers whether it is
    // needless to the reading of the value, if it has one.
    bool TakeIndexCharacter(char32_t c);
    void TakeReferenceByte(unsigned char byte);
    void PassReference();
    // The character that the reference held stands for, without its ';'.
    char32_t CharacterOf() const;
    static constexpr char32_t kNoCharacter = 0xFFFFFFFF;
    void TakeDeclarationByte(unsigned char byte);
    bool InNamespace() const {
        return wanted_ == Wanted::Namespace &&
               (state_ == State::Value || state_ == State::Reference);
    }
    enum class ValueByte : std::uint8_t { Begun, Wrong, Plain };
    ValueByte StartValueByte(unsigned char byte, PendingCharacter& character);
    void BeginNamespace();
    void TakeNamespaceByte(unsigned char byte);
    void EndNamespaceReference();
    // A character of a namespace's name: its bytes as Expat reads them, and as they are written.
    void TakeNamespaceCharacter(std::string_view read, std::string_view written);
    void EndNamespace();
    // What is held of the name, where the document turns out wrong.
    void FlushNamespace();
    // A value kept as text: whether its holding begins at this byte, which it then holds; the
    // plain bytes from `read`; and any other byte.
    bool BeginsHolding(unsigned char byte);
    void TakeHeldRun(const unsigned char* data, std::size_t& read, std::size_t end);
    void TakeHeldByte(unsigned char byte);
    void EndHeldReference();
    void Hold(std::string_view bytes);
    // Deflates the last piece of the held value, which then takes bytes again.
    void PackHeldPiece();
    void EndHeldValue();
    // Gives up what is held, where the document turns out wrong.
    void DropHeld();
    void Refuse(unsigned char byte);
    void Put(unsigned char byte) { *out_++ = byte; }
    void Keep(unsigned char byte) {
        if (keepName_ && name_.size() < kLongestLookedUpName + 1)
            name_.push_back(static_cast<char>(byte));
        Put(byte);
    }
    std::size_t Owed() const;

    SaxSource& source_;
    const SaxHandler& handler_;
    unsigned char* out_ = nullptr;
    State state_ = State::Content;
    std::size_t seen_ = 0;  // of the first two bytes, which tell UTF-16
    std::size_t run_ = 0;   // plain characters in a row
    std::size_t cdataMatched_ = 0;
    unsigned char quote_ = 0;
    Wanted wanted_ = Wanted::Unknown;
    IndexReading index_{false};
    IndexReading range_{true};
    bool ended_ = false;
    // A reference in a value, from its '&'.
    std::array<unsigned char, 16> reference_{};
    std::size_t referenceSize_ = 0;
    // The name being read, for the attribute's value or the instruction's target.
    std::string name_;
    bool keepName_ = false;
    // A long run in a name.
    std::array<unsigned char, kHeldBack> heldBack_{};
    std::size_t heldBackSize_ = 0;
    bool hashing_ = false;
    std::uint64_t hashes_[2] = {};
    // The XML declaration, as far as it tells the encoding; and whether that is UTF-8.
    std::string declaration_;
    bool utf8_ = true;
    // The name of a namespace being read: how many bytes of it are read and kept, its hashes, what
    // is held back past the kept characters, a character of several bytes until its last, and
    // whether a carriage return came last, which makes a line feed after it nothing.
    NamespacePart namespacePart_ = NamespacePart::Kept;
    std::size_t namespaceLength_ = 0;
    std::size_t namespaceKept_ = 0;
    std::uint64_t namespaceHashes_[2] = {};
    std::string namespaceHeld_;
    PendingCharacter character_;
    bool afterCarriageReturn_ = false;
    // The declarations of the tag and of the open elements, where they hold one back. An element
    // opens a scope where it holds a declaration or it declares what an outer scope holds; depth_
    // counts the open elements since the outermost scope began.
    struct Scope {
        HeldDeclarations::Mark begin;
        std::size_t depth;
    };
    HeldDeclarations declarations_;
    std::vector<Scope> scopes_;
    std::size_t depth_ = 0;
    HeldDeclarations::Mark tag_;
    std::size_t tagDeclarations_ = 0;
    bool tagHolds_ = false;
    // The prefixes used so far in the tag, by hash: a declaration of one of them is not held.
    std::bitset<1024> usedInTag_;
    bool usedAny_ = false;
    // Where the blanks before the attribute and its name began, in which call of Filter.
    std::uint64_t filters_ = 0;
    unsigned char* blankStart_ = nullptr;
    std::uint64_t blankFilter_ = 0;
    unsigned char* nameStart_ = nullptr;
    std::uint64_t nameFilter_ = 0;
    bool declarationEnded_ = false;
    bool mayHold_ = false;
    bool takenBack_ = false;
    std::size_t takenBackName_ = 0;  // where the name began, from the blanks
    // Declarations written again that did not fit, and what was read after them.
    std::string pending_;
    std::size_t pendingAt_ = 0;
    std::string carry_;
    std::size_t carryAt_ = 0;
    // Bytes passed on before the present piece, and where it begins; where the present start
    // tag begins among those passed on, and the attributes of it that Expat reports; the bytes of
    // the present value; what is held of it; a character of several bytes until its last; and
    // whether a carriage return came last.
    std::size_t passed_ = 0;
    unsigned char* data_ = nullptr;
    std::size_t tagStart_ = 0;
    std::size_t tagAttributes_ = 0;
    std::size_t valueLength_ = 0;
    bool holding_ = false;
    HeldValue held_;
    std::deque<HeldValue> heldValues_;
    std::vector<unsigned char> deflated_;  // of the piece being packed
    PendingCharacter heldCharacter_;
    bool heldAfterCarriageReturn_ = false;
};

// Reads the bytes as they are, without shortening: what ReadXml must answer alike.
void ReadXmlAsIs(SaxSource& source, SaxHandler& handler);

}  // namespace TextFilters::Platform
