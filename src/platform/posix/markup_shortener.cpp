#include "platform/posix/markup_shortener.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <sys/mman.h>
#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace TextFilters::Platform {
namespace {

using Table = std::array<bool, 256>;

template <class Predicate>
constexpr Table MakeTable(Predicate predicate) {
    Table table{};
    for (unsigned c = 0; c < 256; ++c) table[c] = predicate(c);
    return table;
}

// Line ends and tabs in a comment, an instruction or a value read as any other character does.
constexpr bool IsPrintable(unsigned c) {
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
}

// What a run of a name may hold and stay valid however much of it goes.
constexpr Table kNameRun = MakeTable([](unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
});
// What else a name may hold; the reader judges it.
constexpr Table kNameByte =
    MakeTable([](unsigned c) { return kNameRun[c] || c == ':' || c >= 0x80; });
constexpr Table kTagStart = MakeTable([](unsigned c) { return kNameByte[c] || c == '/'; });
constexpr Table kSpace =
    MakeTable([](unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
constexpr Table kValuePlain = MakeTable(
    [](unsigned c) { return IsPrintable(c) && c != '"' && c != '\'' && c != '<' && c != '&'; });
constexpr Table kValueStop =
    MakeTable([](unsigned c) { return c == '"' || c == '\'' || c == '<' || c == '&'; });
constexpr Table kCommentPlain = MakeTable([](unsigned c) { return IsPrintable(c) && c != '-'; });
constexpr Table kInstructionPlain =
    MakeTable([](unsigned c) { return IsPrintable(c) && c != '?'; });

// Two polynomial hashes modulo 2^61 - 1 at points drawn once for each process: two different runs
// of n characters get the same hash with a chance below (n / 2^61)^2, which no document can steer.
constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

struct HashPoints {
    std::uint64_t point[2];
};

const HashPoints& Points() {
    static const HashPoints points = [] {
        std::random_device device;
        HashPoints drawn{};
        for (std::uint64_t& point : drawn.point) {
            point = ((std::uint64_t{device()} << 32 | device()) % (kPrime - 256)) + 256;
        }
        return drawn;
    }();
    return points;
}

__extension__ using Wide = unsigned __int128;

std::uint64_t HashStep(std::uint64_t hash, std::uint64_t point, unsigned char byte) {
    const Wide product = static_cast<Wide>(hash) * point;
    std::uint64_t folded = static_cast<std::uint64_t>(product & kPrime) +
                           static_cast<std::uint64_t>(product >> 61) + byte + 1;
    while (folded >= kPrime) folded -= kPrime;
    return folded;
}

constexpr std::string_view kCdataOpen = "CDATA[";

// Which of the 64 bytes at `bytes` are '<', and which are '!' or '?'.
struct Marks {
    std::uint64_t open = 0;
    std::uint64_t bangOrQuestion = 0;
};

Marks MarksOf(const unsigned char* bytes) {
    static_assert(MarkupShortener::kKeptRun == 64);
    Marks marks;
#ifdef __SSE2__
    const __m128i open = _mm_set1_epi8('<');
    const __m128i bang = _mm_set1_epi8('!');
    const __m128i question = _mm_set1_epi8('?');
    for (unsigned at = 0; at < 64; at += 16) {
        const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const auto opens = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(piece, open)));
        const auto others = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(piece, bang), _mm_cmpeq_epi8(piece, question))));
        marks.open |= std::uint64_t{opens} << at;
        marks.bangOrQuestion |= std::uint64_t{others} << at;
    }
#else
    for (unsigned at = 0; at < 64; ++at) {
        marks.open |= std::uint64_t{bytes[at] == '<'} << at;
        marks.bangOrQuestion |= std::uint64_t{bytes[at] == '!' || bytes[at] == '?'} << at;
    }
#endif
    return marks;
}

}  // namespace

MarkupShortener::MarkupShortener(SaxSource& source, const SaxHandler& handler)
    : source_(source), handler_(handler) {}

std::size_t MarkupShortener::Owed() const {
    std::size_t owed = heldCharacter_.Taken().size();
    if (InNamespace()) {
        owed = namespaceHeld_.size() + character_.Taken().size();
        if (namespacePart_ == NamespacePart::Hashed)
            owed += kNamePrefix - namespaceKept_ + kHashDigits;
    }
    if (state_ == State::CommentDash || state_ == State::InstructionEnd) return owed + 1;
    if (state_ == State::Reference) return owed + referenceSize_;
    return owed + (hashing_ ? kHashDigits : heldBackSize_);
}

// The bytes are read into the buffer past what is owed, and shortened where they are: what is
// written then never passes what is read.
std::size_t MarkupShortener::Read(std::span<std::byte> buffer) {
    if (ended_) return 0;
    auto* const data = reinterpret_cast<unsigned char*>(buffer.data());
    for (;;) {
        out_ = data_ = data;
        const bool resumed = std::exchange(takenBack_, false);
        if (!pending_.empty() && !FlushPending(data + buffer.size())) {
            passed_ += buffer.size();
            return buffer.size();
        }
        const auto start = static_cast<std::size_t>(out_ - data);
        std::size_t begin = start + Owed();
        if (buffer.size() <= begin + kHashDigits) {
            if (start == 0) throw std::length_error("A buffer too small");
            passed_ += start;
            return start;
        }
        // Where declarations are held, what is read goes into the second half of the buffer, so
        // that those written again find room before it.
        if (!declarations_.Empty()) begin = std::max(begin, start + (buffer.size() - start) / 2);
        std::size_t read = 0;
        if (carryAt_ < carry_.size()) {
            read = std::min(carry_.size() - carryAt_, buffer.size() - begin);
            std::memcpy(data + begin, carry_.data() + carryAt_, read);
            carryAt_ += read;
        } else {
            if (!carry_.empty()) carry_ = {};
            carryAt_ = 0;
            read = source_.Read(buffer.subspan(begin));
        }
        if (read == 0) {
            // The document ends within a name, which is an error that the name's end shows alike.
            EndName();
            if (state_ == State::CommentDash) Put('-');
            if (state_ == State::InstructionEnd) Put('?');
            if (InNamespace()) FlushNamespace();
            DropHeld();
            if (state_ == State::Reference) PassReference();
            ended_ = true;
            passed_ += static_cast<std::size_t>(out_ - data);
            return static_cast<std::size_t>(out_ - data);
        }
        if (resumed) ResumeDeclaration(data);
        const std::size_t written = Filter(data, begin, begin + read);
        passed_ += written;
        if (written != 0) return written;
    }
}

std::size_t MarkupShortener::Filter(unsigned char* data, std::size_t begin, std::size_t end) {
    ++filters_;
    std::size_t read = begin;
    // A 0 beside the first character, or a byte order mark of UTF-16.
    for (; seen_ < 2 && read < end; ++seen_) {
        const unsigned char byte = data[read++];
        if (byte == 0 || (seen_ == 0 && (byte == 0xFE || byte == 0xFF))) {
            state_ = State::PassThrough;
        }
        Take(byte);
    }
    while (read < end) {
        if (state_ == State::Content || state_ == State::Cdata || state_ == State::PassThrough) {
            TakeContent(data, read, end);
            continue;
        }
        if (state_ == State::Value && holding_ && !heldCharacter_.Open()) {
            TakeHeldRun(data, read, end);
            continue;
        }
        if (state_ == State::Value && !holding_ &&
            (wanted_ == Wanted::Yes || wanted_ == Wanted::Kept)) {
            // A value that is read passes whole, up to its end or its next reference; one kept
            // as text up to where its holding begins.
            const std::size_t from = read;
            const std::size_t limit =
                wanted_ == Wanted::Yes
                    ? end
                    : std::min(end, read + (kHeldFrom - std::min(valueLength_, kHeldFrom)));
            while (read < limit && !kValueStop[data[read]]) ++read;
            if (out_ != data + from) std::memmove(out_, data + from, read - from);
            out_ += read - from;
            valueLength_ += read - from;
            if (read == end) break;
        }
        Take(data[read++]);
        if (!pending_.empty() && !FlushPending(data + read)) {
            Carry(data + read, data + end);
            break;
        }
    }
    TakeBackDeclaration();
    return static_cast<std::size_t>(out_ - data);
}

// Character data and whatever passes unchanged, up to the next byte that may end it.
void MarkupShortener::TakeContent(unsigned char* data, std::size_t& read, std::size_t end) {
    const unsigned char* const from = data + read;
    std::size_t length = end - read;
    if (state_ != State::PassThrough) {
        if (const void* next = std::memchr(from, state_ == State::Content ? '<' : ']', length)) {
            length = static_cast<std::size_t>(static_cast<const unsigned char*>(next) - from);
        }
    }
    // Where declarations are held, each tag is followed.
    if (state_ == State::Content && declarations_.Empty()) {
        length += ShortTags(from + length, data + end);
    }
    if (out_ != from) std::memmove(out_, from, length);
    out_ += length;
    read += length;
    if (read < end && state_ != State::PassThrough) Take(data[read++]);
}

// Nearly every tag and the text after it are short, from its '<' to the next: nothing in them is
// shortened, and after an end tag or a start tag the next '<' is where a tag starts again, or
// where the reader finds the document wrong. Those pass at once.
std::size_t MarkupShortener::ShortTags(const unsigned char* open, const unsigned char* end) {
    const unsigned char* const first = open;
    while (end - open > static_cast<std::ptrdiff_t>(kKeptRun) && kTagStart[open[1]]) {
        const Marks marks = MarksOf(open + 1);
        if (marks.open == 0) break;
        // Each '<' of the 64 bytes comes within 64 bytes of the one before. Where none but the
        // last is followed by '!' or '?', each starts a tag or makes the document wrong; what
        // follows the last is read next.
        if ((marks.open & marks.bangOrQuestion >> 1) == 0) {
            open += 64 - std::countl_zero(marks.open);
        } else {
            open += 1 + std::countr_zero(marks.open);
        }
    }
    return static_cast<std::size_t>(open - first);
}

void MarkupShortener::Refuse(unsigned char byte) {
    EndName();
    if (InNamespace()) FlushNamespace();
    DropHeld();
    state_ = State::PassThrough;
    Put(byte);
}

void MarkupShortener::BeginName(State next) {
    state_ = next;
    run_ = 0;
    name_.clear();
    keepName_ = next == State::AttributeName || next == State::Target || next == State::StartName;
    if (next == State::AttributeName) {
        nameStart_ = out_;
        nameFilter_ = filters_;
    }
}

void MarkupShortener::TakeNameByte(unsigned char byte) {
    if (!kNameRun[byte]) {
        EndName();
        Keep(byte);
        return;
    }
    if (run_ < kNamePrefix) {
        Keep(byte);
    } else if (run_ < kLongestName) {
        heldBack_[heldBackSize_++] = byte;
    } else if (!hashing_) {
        hashing_ = true;
        const HashPoints& points = Points();
        for (int k = 0; k < 2; ++k) {
            std::uint64_t hash = 0;
            for (std::size_t i = 0; i < heldBackSize_; ++i) {
                hash = HashStep(hash, points.point[k], heldBack_[i]);
            }
            hashes_[k] = HashStep(hash, points.point[k], byte);
        }
        heldBackSize_ = 0;
    } else {
        const HashPoints& points = Points();
        hashes_[0] = HashStep(hashes_[0], points.point[0], byte);
        hashes_[1] = HashStep(hashes_[1], points.point[1], byte);
    }
    ++run_;
}

// The end of a run in a name: what was held back, or the hash that stands for it.
void MarkupShortener::EndName() {
    if (hashing_) {
        constexpr unsigned char kDigits[] = "0123456789abcdef";
        for (const std::uint64_t hash : hashes_) {
            for (int shift = 60; shift >= 0; shift -= 4) Keep(kDigits[(hash >> shift) & 0xF]);
        }
        hashing_ = false;
    } else {
        for (std::size_t i = 0; i < heldBackSize_; ++i) Keep(heldBack_[i]);
    }
    heldBackSize_ = 0;
    run_ = 0;
}

void MarkupShortener::TakeSpace(unsigned char byte) {
    if (run_ < kKeptRun) Put(byte);
    ++run_;
}

void MarkupShortener::TakeRun(unsigned char byte, const bool* plain) {
    if (!plain[byte]) {
        run_ = 0;
        Put(byte);
    } else {
        TakePlain(byte);
    }
}

void MarkupShortener::TakePlain(unsigned char byte) {
    if (run_ < kKeptRun) {
        ++run_;
        Put(byte);
    }
}

// Expat reports no attribute that declares a namespace, and it reads its value.
auto MarkupShortener::WantedOfValue() const -> Wanted {
    if (name_.size() > kLongestLookedUpName || name_.starts_with("xmlns")) return Wanted::Yes;
    const std::size_t colon = name_.find(':');
    if (colon != std::string::npos && name_.find(':', colon + 1) != std::string::npos) {
        return Wanted::Yes;
    }
    const std::string_view local =
        std::string_view(name_).substr(colon == std::string::npos ? 0 : colon + 1);
    std::u16string wide;
    wide.reserve(local.size());
    for (const char c : local) {
        if (static_cast<unsigned char>(c) >= 0x80) return Wanted::Yes;
        wide.push_back(static_cast<char16_t>(c));
    }
    const SaxName name{{}, wide};
    if (!handler_.WantsAttribute(name)) return Wanted::No;
    switch (handler_.ReadingOf(name)) {
        case AttributeReading::Index: return Wanted::Index;
        case AttributeReading::Range: return Wanted::Range;
        case AttributeReading::Name: return Wanted::No;  // longer than any name, however cut
        case AttributeReading::Whole: break;
    }
    return utf8_ ? Wanted::Kept : Wanted::Yes;
}

void MarkupShortener::TakeValueByte(unsigned char byte) {
    if (wanted_ == Wanted::Namespace) return TakeNamespaceByte(byte);
    if (holding_) return TakeHeldByte(byte);
    if (++valueLength_ > kHeldFrom && BeginsHolding(byte)) return;
    if (byte == quote_) {
        state_ = State::AfterValue;
        Put(byte);
    } else if (byte == '&') {
        state_ = State::Reference;
        reference_[0] = byte;
        referenceSize_ = 1;
    } else if (byte == '<') {
        Refuse(byte);
    } else {
        // Expat reads a line end or a tab in a value as a blank, which an integer skips alike.
        const bool needless = TakeIndexCharacter(byte < 0x80 ? byte : 0x80);
        if (!kValuePlain[byte]) {
            run_ = 0;
            Put(byte);
        } else if (run_ < kKeptRun) {
            ++run_;
            Put(byte);
        } else if (Keeps(needless)) {
            Put(byte);
        }
    }
}

bool MarkupShortener::Keeps(bool needless) {
    if (wanted_ == Wanted::Unknown) wanted_ = WantedOfValue();
    return wanted_ == Wanted::Yes || wanted_ == Wanted::Kept ||
           ((wanted_ == Wanted::Index || wanted_ == Wanted::Range) && !needless);
}

bool MarkupShortener::TakeIndexCharacter(char32_t c) {
    const bool index = index_.IsNeedless(c);
    const bool range = range_.IsNeedless(c);
    return wanted_ == Wanted::Index ? index : wanted_ == Wanted::Range && range;
}

// TryParseInt reads blanks, a sign and digits, which stop at the first other character; and
// ParseCellReference capitals and digits, and nothing else. Either reads alike however many
// blanks, capitals, zeros before the first other digit, or digits from there there are past
// kKeptDigits, as a number or column so long is too large; and the first kKeptDigits characters
// of the rest keep a reference wrong. A range is one or two references among colons, of which one
// is as good as many, and a third reference or a wrong one makes it none, however it goes on; a
// reader of a hyperlink's range reads its first reference alone.
bool MarkupShortener::IndexReading::IsNeedless(char32_t c) {
    const bool digit = c >= '0' && c <= '9';
    const bool capital = c >= 'A' && c <= 'Z';
    const Part colon = range_ && c == ':' ? Part::Colons : Part::Rest;
    const Part digits = c == '0' ? Part::Zeros : digit ? Part::Digits : colon;
    Part part = Part::Rest;
    switch (part_) {
        case Part::Blanks:
            part = c == ' ' || (c >= '\t' && c <= '\r') ? Part::Blanks
                   : c == '+' || c == '-'               ? Part::Sign
                   : capital                            ? Part::Capitals
                                                        : digits;
            break;
        case Part::Colons:
            part = c == ':'      ? Part::Colons
                   : cells_ == 2 ? Part::Rest
                   : capital     ? Part::Capitals
                                 : digits;
            if (part != Part::Colons && part != Part::Rest) ++cells_;
            break;
        case Part::Capitals: part = capital ? Part::Capitals : digits; break;
        case Part::Sign:
        case Part::Zeros: part = digits; break;
        case Part::Digits: part = digit ? Part::Digits : colon; break;
        case Part::Rest: break;
    }
    run_ = part == part_ ? run_ + 1 : 1;
    part_ = part;
    return part != Part::Sign && run_ > kKeptDigits;
}

// A reference in a value is held until its end. One that stands for a character reads as a plain
// character does; the others are passed on as they are, and of one too long to hold only its
// beginning. Of the zeros that begin a number, one is enough.
void MarkupShortener::TakeReferenceByte(unsigned char byte) {
    if (referenceSize_ == 0) {  // too long for any entity or character: wrong however long
        if (byte == ';') state_ = State::Value;
        if (kNameRun[byte]) return;
        if (byte == ';' || kNameByte[byte] || byte == '#') return Put(byte);
        return Refuse(byte);
    }
    if (byte == ';') {
        if (wanted_ == Wanted::Namespace) return EndNamespaceReference();
        if (holding_) return EndHeldReference();
        state_ = State::Value;
        const char32_t character = CharacterOf();
        const bool plain = character != kNoCharacter;
        const bool needless = TakeIndexCharacter(plain ? character : 0x80);
        if (plain && run_ >= kKeptRun && !Keeps(needless)) {
            referenceSize_ = 0;
            return;
        }
        PassReference();
        run_ = plain ? run_ + 1 : 0;
        return Put(byte);
    }
    if (!kNameByte[byte] && byte != '#') {
        PassReference();
        return Refuse(byte);
    }
    const std::string_view held(reinterpret_cast<const char*>(reference_.data()), referenceSize_);
    if (byte == '0' && (held.ends_with("&#0") || held.ends_with("&#x0"))) return;
    if (referenceSize_ == reference_.size()) {
        PassReference();
        if (holding_) return Refuse(byte);  // no entity or character is so long
        return Put(byte);
    }
    reference_[referenceSize_++] = byte;
}

void MarkupShortener::PassReference() {
    if (InNamespace()) FlushNamespace();
    for (std::size_t i = 0; i < referenceSize_; ++i) Put(reference_[i]);
    referenceSize_ = 0;
}

// One of the five entities, or a character of the document's.
char32_t MarkupShortener::CharacterOf() const {
    const std::string_view held(reinterpret_cast<const char*>(reference_.data()) + 1,
                                referenceSize_ - 1);
    if (held == "amp") return '&';
    if (held == "lt") return '<';
    if (held == "gt") return '>';
    if (held == "quot") return '"';
    if (held == "apos") return '\'';
    if (!held.starts_with('#')) return kNoCharacter;
    const bool hex = held.starts_with("#x");
    const std::string_view digits = held.substr(hex ? 2 : 1);
    if (digits.empty()) return kNoCharacter;
    std::uint32_t code = 0;
    for (const char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return kNoCharacter;
        }
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF) return kNoCharacter;
    }
    const bool isCharacter = code == 0x9 || code == 0xA || code == 0xD ||
                             (code >= 0x20 && code <= 0xD7FF) ||
                             (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
    return isCharacter ? code : kNoCharacter;
}

void MarkupShortener::Take(unsigned char byte) {
    switch (state_) {
        case State::Content:
            Put(byte);
            if (byte == '<') state_ = State::Open;
            return;
        case State::Open: return TakeOpen(byte);
        case State::StartName:
        case State::AttributeName:
        case State::EndName:
        case State::Target:
            if (kNameByte[byte]) return TakeNameByte(byte);
            return TakeNameEnd(byte);
        case State::AfterValue:
        case State::TagSpace: return TakeBetweenAttributes(byte);
        case State::BeforeEquals:
        case State::BeforeValue:
        case State::Value:
        case State::Reference:
        case State::EmptyEnd:
        case State::EndSpace: return TakeTagByte(byte);
        case State::Bang:
        case State::BangDash:
        case State::CdataOpen:
        case State::Cdata:
        case State::CdataBracket:
        case State::CdataBrackets: return TakePassedMarkup(byte);
        case State::Declaration:
        case State::DeclarationEnd: return TakeDeclaration(byte);
        case State::Comment:
        case State::CommentDash:
        case State::CommentDashes:
        case State::Instruction:
        case State::InstructionEnd: return TakeShortenedMarkup(byte);
        case State::PassThrough: return Put(byte);
    }
}

void MarkupShortener::TakeOpen(unsigned char byte) {
    if (kNameByte[byte]) {
        // The '<' that was written last.
        tagStart_ = passed_ + static_cast<std::size_t>(out_ - data_) - 1;
        tagAttributes_ = 0;
        BeginName(State::StartName);
        return TakeNameByte(byte);
    }
    Put(byte);
    if (byte == '/') {
        BeginName(State::EndName);
    } else if (byte == '!') {
        state_ = State::Bang;
    } else if (byte == '?') {
        BeginName(State::Target);
    } else {
        state_ = State::PassThrough;
    }
}

// The byte after a name, which is no part of it.
void MarkupShortener::TakeNameEnd(unsigned char byte) {
    EndName();
    keepName_ = false;
    switch (state_) {
        case State::Target:
            if (name_ == "xml") {
                state_ = byte == '?' ? State::DeclarationEnd : State::Declaration;
                return Put(byte);
            }
            if (byte == '?') {
                state_ = State::InstructionEnd;  // held, as within
                return;
            }
            state_ = State::Instruction;
            if (kSpace[byte]) return Put(byte);
            return Refuse(byte);
        case State::AttributeName:
            TakeAttributeName();
            if (byte == '=') {
                state_ = State::BeforeValue;
                return Put(byte);
            }
            state_ = State::BeforeEquals;
            if (kSpace[byte]) return TakeSpace(byte);
            return Refuse(byte);
        case State::EndName:
            if (byte == '>') {
                EndEndTag();
                state_ = State::Content;
                return Put(byte);
            }
            state_ = State::EndSpace;
            if (kSpace[byte]) return TakeSpace(byte);
            return Refuse(byte);
        default:
            TakeElementName();
            state_ = State::AfterValue;
            return TakeBetweenAttributes(byte);
    }
}

// After the element's name or an attribute's value, or in the blanks that follow.
void MarkupShortener::TakeBetweenAttributes(unsigned char byte) {
    if (declarationEnded_) SettleDeclaration(byte);
    if (kSpace[byte]) {
        if (state_ == State::AfterValue) {
            run_ = 0;
            blankStart_ = out_;
            blankFilter_ = filters_;
        }
        state_ = State::TagSpace;
        return TakeSpace(byte);
    }
    if (byte == '>' || byte == '/') {
        state_ = byte == '>' ? State::Content : State::EmptyEnd;
        if (EndStartTag(byte == '>')) return void(pending_.push_back(static_cast<char>(byte)));
        return Put(byte);
    }
    if (state_ == State::TagSpace && kNameByte[byte]) {
        BeginName(State::AttributeName);
        return TakeNameByte(byte);
    }
    Refuse(byte);
}

void MarkupShortener::TakeTagByte(unsigned char byte) {
    switch (state_) {
        case State::BeforeEquals:
            if (kSpace[byte]) return TakeSpace(byte);
            if (byte != '=') return Refuse(byte);
            state_ = State::BeforeValue;
            run_ = 0;
            return Put(byte);
        case State::BeforeValue:
            if (kSpace[byte]) return TakeSpace(byte);
            if (byte != '"' && byte != '\'') return Refuse(byte);
            state_ = State::Value;
            quote_ = byte;
            wanted_ = Wanted::Unknown;
            valueLength_ = 0;
            // Expat reports the attributes of a tag in order, but for those that declare
            // namespaces.
            if (name_ != "xmlns" && !name_.starts_with("xmlns:")) ++tagAttributes_;
            index_.Begin();
            range_.Begin();
            run_ = 0;
            if (utf8_ && (name_ == "xmlns" || name_.starts_with("xmlns:"))) BeginNamespace();
            return Put(byte);
        case State::Value: return TakeValueByte(byte);
        case State::Reference: return TakeReferenceByte(byte);
        case State::EmptyEnd:
        case State::EndSpace:
            if (state_ == State::EndSpace && kSpace[byte]) return TakeSpace(byte);
            if (byte != '>') return Refuse(byte);
            if (state_ == State::EndSpace) EndEndTag();
            state_ = State::Content;
            return Put(byte);
        default: return Refuse(byte);
    }
}

// What passes unchanged: the start of a comment or a character data section, its text, and the
// XML declaration.
void MarkupShortener::TakePassedMarkup(unsigned char byte) {
    Put(byte);
    switch (state_) {
        case State::Bang:
            if (byte == '-') {
                state_ = State::BangDash;
            } else if (byte == '[') {
                state_ = State::CdataOpen;
                cdataMatched_ = 0;
            } else {
                state_ = State::PassThrough;  // a document type declaration, or wrong
            }
            return;
        case State::BangDash:
            state_ = byte == '-' ? State::Comment : State::PassThrough;
            run_ = 0;
            return;
        case State::CdataOpen:
            if (byte != static_cast<unsigned char>(kCdataOpen[cdataMatched_])) {
                state_ = State::PassThrough;
            } else if (++cdataMatched_ == kCdataOpen.size()) {
                state_ = State::Cdata;
            }
            return;
        case State::Cdata:
        case State::CdataBracket:
        case State::CdataBrackets:
            if (byte == ']') {
                state_ = state_ == State::Cdata ? State::CdataBracket : State::CdataBrackets;
            } else {
                state_ =
                    state_ == State::CdataBrackets && byte == '>' ? State::Content : State::Cdata;
            }
            return;
        default: return;
    }
}

// The XML declaration, of which only the blanks are shortened.
void MarkupShortener::TakeDeclaration(unsigned char byte) {
    TakeDeclarationByte(byte);
    if (byte == '?') {
        state_ = State::DeclarationEnd;
    } else if (state_ == State::DeclarationEnd && byte == '>') {
        state_ = State::Content;
    } else {
        state_ = State::Declaration;
        if (kSpace[byte]) return TakeSpace(byte);
    }
    run_ = 0;
    Put(byte);
}

// Comments and processing instructions, whose plain runs are shortened. A '-' of a comment or a
// '?' of an instruction waits for the byte after it: with a plain one, it is as plain.
void MarkupShortener::TakeShortenedMarkup(unsigned char byte) {
    switch (state_) {
        case State::Comment:
            if (byte == '-') {
                state_ = State::CommentDash;
                return;
            }
            return TakeRun(byte, kCommentPlain.data());
        case State::CommentDash:
            if (byte == '-') {
                state_ = State::CommentDashes;
                Put('-');
                return Put(byte);
            }
            state_ = State::Comment;
            return TakePair('-', byte, kCommentPlain.data());
        case State::CommentDashes:
            Put(byte);
            state_ = byte == '>' ? State::Content : State::PassThrough;  // "--" within is wrong
            return;
        case State::Instruction:
            if (byte == '?') {
                state_ = State::InstructionEnd;
                return;
            }
            return TakeRun(byte, kInstructionPlain.data());
        default:
            if (byte == '>') {
                state_ = State::Content;
                Put('?');
                return Put(byte);
            }
            if (byte == '?') return TakePlain('?');  // the one held, as this one is now
            state_ = State::Instruction;
            return TakePair('?', byte, kInstructionPlain.data());
    }
}

void MarkupShortener::TakePair(unsigned char mark, unsigned char byte, const bool* plain) {
    if (!plain[byte]) {
        run_ = 0;
    } else if (run_ >= kKeptRun) {
        return;
    } else {
        run_ += 2;
    }
    Put(mark);
    Put(byte);
}

// The declaration is kept, its blanks as one, as far as it names the encoding: names of namespaces
// are read here only in UTF-8, the encoding of a document without a name for it.
void MarkupShortener::TakeDeclarationByte(unsigned char byte) {
    constexpr std::size_t kLongestDeclaration = 256;
    if (state_ != State::DeclarationEnd || byte != '>') {
        const char c = kSpace[byte] ? ' ' : static_cast<char>(byte);
        if (c == ' ' && declaration_.ends_with(' ')) return;
        if (declaration_.size() == kLongestDeclaration) utf8_ = false;
        if (declaration_.size() < kLongestDeclaration) declaration_.push_back(c);
        return;
    }
    const std::size_t at = declaration_.find("encoding");
    if (at == std::string::npos) return;
    std::string_view rest = std::string_view(declaration_).substr(at + 8);
    const auto skipBlank = [&] {
        if (rest.starts_with(' ')) rest.remove_prefix(1);
    };
    skipBlank();
    if (!rest.starts_with('=')) return void(utf8_ = false);
    rest.remove_prefix(1);
    skipBlank();
    if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return void(utf8_ = false);
    const std::size_t end = rest.find(rest[0], 1);
    if (end == std::string_view::npos) return void(utf8_ = false);
    const std::string_view name = rest.substr(1, end - 1);
    constexpr std::string_view kUtf8 = "utf-8";
    utf8_ = utf8_ && name.size() == kUtf8.size() &&
            std::equal(name.begin(), name.end(), kUtf8.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
            });
}

void MarkupShortener::BeginNamespace() {
    wanted_ = Wanted::Namespace;
    namespacePart_ = NamespacePart::Kept;
    namespaceLength_ = 0;
    namespaceKept_ = 0;
    namespaceHashes_[0] = namespaceHashes_[1] = 0;
    namespaceHeld_.clear();
    character_.Clear();
    afterCarriageReturn_ = false;
}

// A byte of a value within quotes, but its closing quote, that begins a reference or a character
// of several bytes, which the caller reads next; one that makes the document wrong; or a plain one.
auto MarkupShortener::StartValueByte(unsigned char byte, PendingCharacter& character) -> ValueByte {
    if (byte == '&') {
        state_ = State::Reference;
        reference_[0] = byte;
        referenceSize_ = 1;
        return ValueByte::Begun;
    }
    if (byte >= 0x80) return character.Begin(byte) ? ValueByte::Begun : ValueByte::Wrong;
    if (byte == '<' || (byte < 0x20 && !kSpace[byte])) return ValueByte::Wrong;
    return ValueByte::Plain;
}

// A byte of a namespace's name is read as Expat reads it, or else the document is wrong: a
// character of UTF-8 in its shortest form that XML allows, a reference, or a printable byte.
void MarkupShortener::TakeNamespaceByte(unsigned char byte) {
    if (character_.Open()) {
        std::string_view whole;
        if (!character_.Take(byte, whole)) return Refuse(byte);
        if (!whole.empty()) TakeNamespaceCharacter(whole, whole);
        return;
    }
    const bool afterCarriageReturn = std::exchange(afterCarriageReturn_, byte == '\r');
    if (byte == quote_) {
        EndNamespace();
        state_ = State::AfterValue;
        Put(byte);
        return EndDeclaration();
    }
    switch (StartValueByte(byte, character_)) {
        case ValueByte::Wrong: return Refuse(byte);
        case ValueByte::Plain: break;
        default: return;
    }
    const char written = static_cast<char>(byte);
    if (byte == '\n' && afterCarriageReturn) return TakeNamespaceCharacter({}, {&written, 1});
    const char read = kSpace[byte] ? ' ' : written;
    TakeNamespaceCharacter({&read, 1}, {&written, 1});
}

void MarkupShortener::EndNamespaceReference() {
    state_ = State::Value;
    const char32_t code = CharacterOf();
    if (code == kNoCharacter) {
        PassReference();
        Put(';');
        wanted_ = Wanted::Yes;  // Expat finds the document wrong here
        return;
    }
    std::array<char, 17> written{};
    std::memcpy(written.data(), reference_.data(), referenceSize_);
    written[referenceSize_] = ';';
    std::array<char, 4> read{};
    const std::size_t size = EncodeUtf8(code, read);
    const std::size_t writtenSize = referenceSize_ + 1;
    referenceSize_ = 0;
    TakeNamespaceCharacter({read.data(), size}, {written.data(), writtenSize});
}

// The characters pass as they are written up to kNamePrefix bytes of what Expat reads; those of
// the next kLongestName - kNamePrefix bytes wait until the name is known to be short, and the
// rest only go into the hash.
void MarkupShortener::TakeNamespaceCharacter(std::string_view read, std::string_view written) {
    const HashPoints& points = Points();
    for (const char c : read) {
        const auto byte = static_cast<unsigned char>(c);
        namespaceHashes_[0] = HashStep(namespaceHashes_[0], points.point[0], byte);
        namespaceHashes_[1] = HashStep(namespaceHashes_[1], points.point[1], byte);
    }
    if (namespacePart_ == NamespacePart::Kept && namespaceLength_ + read.size() > kNamePrefix) {
        namespacePart_ = NamespacePart::HeldBack;
        namespaceKept_ = namespaceLength_;
    }
    namespaceLength_ += read.size();
    switch (namespacePart_) {
        case NamespacePart::Kept:
            for (const char c : written) Put(static_cast<unsigned char>(c));
            return;
        case NamespacePart::HeldBack:
            if (namespaceLength_ <= kLongestName) {
                namespaceHeld_ += written;
                return;
            }
            namespacePart_ = NamespacePart::Hashed;
            namespaceHeld_.clear();
            return;
        case NamespacePart::Hashed: return;
    }
}

// A long name ends in the hash of all of it, after as many 'x' as make it kLongestName + 1 bytes.
void MarkupShortener::EndNamespace() {
    if (namespacePart_ == NamespacePart::Hashed) {
        for (std::size_t i = namespaceKept_; i < kNamePrefix; ++i) Put('x');
        constexpr unsigned char kDigits[] = "0123456789abcdef";
        for (const std::uint64_t hash : namespaceHashes_) {
            for (int shift = 60; shift >= 0; shift -= 4) Put(kDigits[(hash >> shift) & 0xF]);
        }
    } else {
        FlushNamespace();
    }
    wanted_ = Wanted::Unknown;
}

void MarkupShortener::FlushNamespace() {
    for (const char c : namespaceHeld_) Put(static_cast<unsigned char>(c));
    namespaceHeld_.clear();
    for (const char c : character_.Taken()) Put(static_cast<unsigned char>(c));
    character_.Clear();
}

// Declarations of namespaces held back. A declaration binds its prefix for the names of its tag
// and of the elements within; the reader reports none, and where no name uses the prefix, one as
// the reader alone finds it whole is as good as none. One is held where the reader would find it
// whole for certain: its prefix plain and not reserved, its name plain, neither empty nor one of
// the two that no other prefix may take, and no other declaration of the prefix in its tag. Where
// a name of its scope then uses the prefix, the declaration is written into the end of that tag,
// which binds the prefix as before for the tag and the elements within it.
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

bool IsPlainPrefix(std::string_view prefix) {
    if (prefix.empty() || prefix.starts_with("xml")) return false;
    const auto first = static_cast<unsigned char>(prefix[0]);
    if (!kNameRun[first] || first == '.' || first == '-' || (first >= '0' && first <= '9')) {
        return false;
    }
    return std::ranges::all_of(prefix,
                               [](char c) { return kNameRun[static_cast<unsigned char>(c)]; });
}

bool IsPlainNamespace(std::string_view name) {
    return !name.empty() && name.size() <= MarkupShortener::kLongestHeldName &&
           std::ranges::all_of(name,
                               [](char c) {
                                   return c >= 0x20 && c < 0x7F && c != '&' && c != '<' &&
                                          c != '"' && c != '\'';
                               }) &&
           name != kXmlNamespace && name != kXmlnsNamespace;
}

std::size_t UsedBit(std::string_view prefix) {
    std::size_t hash = prefix.size();
    for (const char c : prefix) hash = hash * 31 + static_cast<unsigned char>(c);
    return hash % 1024;
}

using Kind = HeldDeclarations::Kind;

}  // namespace

void MarkupShortener::TakeElementName() {
    tag_ = declarations_.Here();
    tagDeclarations_ = 0;
    tagHolds_ = false;
    declarationEnded_ = false;
    if (usedAny_) usedInTag_.reset();
    usedAny_ = false;
    const std::size_t colon = name_.find(':');
    if (colon != std::string::npos) UsePrefix(std::string_view(name_).substr(0, colon));
}

void MarkupShortener::TakeAttributeName() {
    if (name_ == "xmlns" || name_.starts_with("xmlns:")) {
        ++tagDeclarations_;
        return;
    }
    const std::size_t colon = name_.find(':');
    if (colon != std::string::npos) UsePrefix(std::string_view(name_).substr(0, colon));
}

void MarkupShortener::UsePrefix(std::string_view prefix) {
    usedInTag_.set(UsedBit(prefix));
    usedAny_ = true;
    if (declarations_.Empty()) return;
    const std::uint32_t at = declarations_.Find(prefix);
    if (at == HeldDeclarations::kNone || declarations_.KindOf(at) != Kind::Held) return;
    if (at >= tag_.declarations) {
        declarations_.SetKind(at, Kind::Written);
    } else {
        declarations_.AddCopy(at, Kind::Queued);
    }
}

void MarkupShortener::EndDeclaration() {
    if (!name_.starts_with("xmlns:")) return;
    const std::string_view prefix = std::string_view(name_).substr(6);
    if (prefix.size() > kLongestHeldPrefix) return;  // the same as no held one
    declarationEnded_ = true;
    mayHold_ = false;
    if (tagDeclarations_ <= kFewDeclarations || nameFilter_ != filters_ ||
        blankFilter_ != filters_ || !IsPlainPrefix(prefix) || usedInTag_[UsedBit(prefix)]) {
        return;
    }
    // As written: its name, blanks and '=', and the value within its quotes.
    const std::string_view written(reinterpret_cast<const char*>(nameStart_),
                                   static_cast<std::size_t>(out_ - nameStart_));
    const std::size_t open = written.find(static_cast<char>(quote_));
    mayHold_ = IsPlainNamespace(written.substr(open + 1, written.size() - open - 2));
}

void MarkupShortener::SettleDeclaration(unsigned char next) {
    declarationEnded_ = false;
    const std::string_view prefix = std::string_view(name_).substr(6);
    // Another byte would make the document wrong, or join what comes before and after.
    const bool whole = kSpace[next] || next == '>' || next == '/';
    if (!mayHold_ || !whole || nameFilter_ != filters_ || blankFilter_ != filters_) {
        RecordDeclaration(prefix, prefix.size(), false);
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(nameStart_) + 6,
                                static_cast<std::size_t>(out_ - nameStart_) - 6);
    // The table holds the lengths of a prefix and of what follows it in 16 bits. Longer runs of
    // blanks are shortened, and so not held, before this could be reached.
    static_assert(kLongestHeldPrefix <= HeldDeclarations::kLongestText);
    const bool fits = text.size() - prefix.size() <= HeldDeclarations::kLongestText;
    if (RecordDeclaration(text, prefix.size(), fits)) out_ = blankStart_;
}

// A second declaration of a prefix in one tag makes the document wrong: the reader then sees both.
bool MarkupShortener::RecordDeclaration(std::string_view text, std::size_t prefixLength,
                                        bool held) {
    const std::uint32_t at = declarations_.Find(text.substr(0, prefixLength));
    if (at != HeldDeclarations::kNone && at >= tag_.declarations) {
        switch (declarations_.KindOf(at)) {
            case Kind::Queued: declarations_.SetKind(at, Kind::Cancelled); break;
            case Kind::Held:
                declarations_.SetKind(at, Kind::Written);
                held = false;
                break;
            default: held = false; break;
        }
    }
    declarations_.Add(text.substr(0, prefixLength), held ? text.substr(prefixLength) : "",
                      held ? Kind::Held : Kind::Passed);
    tagHolds_ = tagHolds_ || held;
    return held;
}

bool MarkupShortener::EndStartTag(bool open) {
    declarationEnded_ = false;
    bool written = false;
    for (std::uint32_t at = tag_.declarations; at < declarations_.Size(); ++at) {
        const Kind kind = declarations_.KindOf(at);
        if (kind != Kind::Written && kind != Kind::Queued) continue;
        declarations_.Write(at, pending_);
        written = true;
    }
    if (open && declarations_.Size() > tag_.declarations && (tagHolds_ || !scopes_.empty())) {
        scopes_.push_back({tag_, ++depth_});
    } else {
        declarations_.Truncate(tag_);
        if (open && !scopes_.empty()) ++depth_;
    }
    tagHolds_ = false;
    tagDeclarations_ = 0;
    return written;
}

void MarkupShortener::EndEndTag() {
    if (scopes_.empty()) return;
    if (scopes_.back().depth == depth_) {
        declarations_.Truncate(scopes_.back().begin);
        scopes_.pop_back();
    }
    if (depth_ > 0) --depth_;
}

// A declaration that spans two pieces is passed, as its beginning is. One that may yet be held
// goes back, from the blanks before it, into what is pending, with which the next piece begins;
// it is short, as a longer one is not held.
void MarkupShortener::TakeBackDeclaration() {
    constexpr std::size_t kLongestTakenBack = 2 * kLongestName + 4 * kKeptRun;
    if (!pending_.empty() || !utf8_ || tagDeclarations_ < kFewDeclarations ||
        blankFilter_ != filters_) {
        return;
    }
    constexpr std::string_view kDeclaring = "xmlns:";
    const bool named = nameFilter_ == filters_ && nameStart_ >= blankStart_;
    bool mayHold = false;
    switch (state_) {
        case State::TagSpace: mayHold = true; break;
        case State::AttributeName:
            mayHold = named && (name_.size() < kDeclaring.size() ? kDeclaring.starts_with(name_)
                                                                 : name_.starts_with(kDeclaring));
            break;
        case State::BeforeEquals:
        case State::BeforeValue: mayHold = named && name_.starts_with(kDeclaring); break;
        case State::Value:
        case State::Reference:
            mayHold = named && InNamespace() && name_.starts_with(kDeclaring);
            break;
        case State::AfterValue: mayHold = named && declarationEnded_ && mayHold_; break;
        default: break;
    }
    const auto size = static_cast<std::size_t>(out_ - blankStart_);
    if (!mayHold || size > kLongestTakenBack) return;
    pending_.assign(reinterpret_cast<const char*>(blankStart_), size);
    takenBack_ = true;
    takenBackName_ = named ? static_cast<std::size_t>(nameStart_ - blankStart_) : 0;
    out_ = blankStart_;
}

void MarkupShortener::ResumeDeclaration(unsigned char* data) {
    blankStart_ = data;
    nameStart_ = data + takenBackName_;
    blankFilter_ = nameFilter_ = filters_ + 1;
}

bool MarkupShortener::FlushPending(const unsigned char* limit) {
    const std::size_t size =
        std::min(pending_.size() - pendingAt_, static_cast<std::size_t>(limit - out_));
    std::memcpy(out_, pending_.data() + pendingAt_, size);
    out_ += size;
    pendingAt_ += size;
    if (pendingAt_ < pending_.size()) return false;
    pendingAt_ = 0;
    if (pending_.capacity() > (1 << 20)) {
        pending_ = {};
    } else {
        pending_.clear();
    }
    return true;
}

// What was read past declarations written again that did not fit is read again next time: from
// the carried bytes, where it came from them.
void MarkupShortener::Carry(const unsigned char* from, const unsigned char* end) {
    const auto size = static_cast<std::size_t>(end - from);
    if (!carry_.empty()) {
        carryAt_ -= size;
    } else {
        carry_.assign(reinterpret_cast<const char*>(from), size);
        carryAt_ = 0;
    }
}

}  // namespace TextFilters::Platform

namespace TextFilters::Platform {

bool MarkupShortener::TakeHeldValue(std::size_t tag, std::size_t attribute, HeldValue& value) {
    while (!heldValues_.empty() &&
           (heldValues_.front().tag < tag ||
            (heldValues_.front().tag == tag && heldValues_.front().attribute < attribute))) {
        heldValues_.pop_front();
    }
    if (heldValues_.empty()) return false;
    HeldValue& next = heldValues_.front();
    if (next.tag != tag || next.attribute != attribute) return false;
    value = std::move(next);
    heldValues_.pop_front();
    return true;
}

// Past kHeldFrom bytes, a value kept as text is held from the first byte that begins a character
// (not a line feed, which may end a line with the carriage return before it).
bool MarkupShortener::BeginsHolding(unsigned char byte) {
    if (byte == quote_ || byte == '<' || byte == '\n' || (byte >= 0x80 && byte < 0xC2)) {
        return false;
    }
    if (wanted_ == Wanted::Unknown) wanted_ = WantedOfValue();
    if (wanted_ != Wanted::Kept) return false;
    holding_ = true;
    held_ = {};
    held_.tag = tagStart_;
    held_.attribute = tagAttributes_ - 1;
    heldAfterCarriageReturn_ = false;
    TakeHeldByte(byte);
    return true;
}

namespace {

// What a value that is held may hold in a run: printable characters that neither end it nor stand
// for others.
constexpr Table kHeldPlain = MakeTable([](unsigned c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '<' && c != '&';
});

}  // namespace

void MarkupShortener::TakeHeldRun(const unsigned char* data, std::size_t& read, std::size_t end) {
    const std::size_t from = read;
    while (read < end && kHeldPlain[data[read]]) ++read;
    if (read != from) {
        Hold({reinterpret_cast<const char*>(data + from), read - from});
        heldAfterCarriageReturn_ = false;
    }
    if (read < end) Take(data[read++]);
}

// A byte of a held value is read as Expat reads it, or else the document is wrong: a character
// of UTF-8 in its shortest form that XML allows, a reference, or a printable byte. Line ends and
// tabs are blanks, a carriage return and a line feed one blank.
void MarkupShortener::TakeHeldByte(unsigned char byte) {
    if (heldCharacter_.Open()) {
        std::string_view whole;
        if (!heldCharacter_.Take(byte, whole)) return Refuse(byte);
        if (!whole.empty()) Hold(whole);
        return;
    }
    const bool afterCarriageReturn = std::exchange(heldAfterCarriageReturn_, byte == '\r');
    if (byte == quote_) {
        EndHeldValue();
        state_ = State::AfterValue;
        return Put(byte);
    }
    switch (StartValueByte(byte, heldCharacter_)) {
        case ValueByte::Wrong: return Refuse(byte);
        case ValueByte::Plain: break;
        default: return;
    }
    if (byte == '\n' && afterCarriageReturn) return;
    const char read = kSpace[byte] ? ' ' : static_cast<char>(byte);
    Hold({&read, 1});
}

// A reference in a held value stands for its character as it is, or makes the document wrong.
void MarkupShortener::EndHeldReference() {
    state_ = State::Value;
    const char32_t code = CharacterOf();
    if (code == kNoCharacter) {
        PassReference();
        return Refuse(';');
    }
    referenceSize_ = 0;
    std::array<char, 4> bytes{};
    Hold({bytes.data(), EncodeUtf8(code, bytes)});
}

MarkupShortener::HeldPiece::HeldPiece() {
    void* const bytes =
        mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    bytes_ = static_cast<char*>(bytes);
}

MarkupShortener::HeldPiece::~HeldPiece() {
    if (bytes_ != nullptr) munmap(bytes_, kSize);
}

// In pieces, so that the reader can give each back as it decodes the next. A run of plain bytes
// may be split; a character, of at most four bytes, is not.
void MarkupShortener::Hold(std::string_view bytes) {
    constexpr std::size_t kLongestCharacter = 4;
    held_.size += bytes.size();
    while (!bytes.empty()) {
        if (held_.open_.empty()) {
            held_.open_.emplace_back();
        } else if (held_.open_.back().Room() < std::min(bytes.size(), kLongestCharacter)) {
            PackHeldPiece();
        }
        const std::size_t size = std::min(bytes.size(), held_.open_.back().Room());
        held_.open_.back().Append(bytes.substr(0, size));
        bytes.remove_prefix(size);
    }
}

// Raw deflate at the fastest level: the piece is read back once, soon.
void MarkupShortener::PackHeldPiece() {
    HeldPiece& piece = held_.open_.back();
    const std::string_view bytes = piece.Bytes();
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    deflated_.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    // zlib's interface is not const-correct; it does not write the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = deflated_.data();
    stream.avail_out = static_cast<uInt>(deflated_.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::bad_alloc();
    held_.packed_.push_back(
        {{deflated_.begin(), deflated_.begin() + static_cast<std::ptrdiff_t>(size)}, bytes.size()});
    piece.Clear();
}

std::string_view MarkupShortener::HeldValue::NextPiece(std::optional<HeldPiece>& scratch) {
    if (!packed_.empty()) {
        if (!scratch) scratch.emplace();
        const PackedPiece& packed = packed_.front();
        z_stream stream{};
        if (inflateInit2(&stream, -15) != Z_OK) throw std::bad_alloc();
        stream.next_in = const_cast<unsigned char*>(packed.deflated.data());
        stream.avail_in = static_cast<uInt>(packed.deflated.size());
        stream.next_out = reinterpret_cast<Bytef*>(scratch->Data());
        stream.avail_out = static_cast<uInt>(HeldPiece::kSize);
        const int status = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        if (status != Z_STREAM_END || stream.total_out != packed.size) throw std::bad_alloc();
        scratch->Resize(packed.size);
        packed_.pop_front();
        return scratch->Bytes();
    }
    if (openGiven_) open_.clear();
    if (open_.empty()) return {};
    openGiven_ = true;
    return open_.front().Bytes();
}

void MarkupShortener::EndHeldValue() {
    heldValues_.push_back(std::move(held_));
    held_ = {};
    holding_ = false;
}

void MarkupShortener::DropHeld() {
    if (!holding_) return;
    for (const char c : heldCharacter_.Taken()) Put(static_cast<unsigned char>(c));
    heldCharacter_.Clear();
    held_ = {};
    holding_ = false;
}

}  // namespace TextFilters::Platform
