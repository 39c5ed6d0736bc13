#include "platform/sax_reader.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/markup_shortener.h"
#include "platform/posix/utf8.h"
#include "platform/result_codes.h"

namespace TextFilters::Platform {
namespace {

// Expat joins a namespace and a local name with this character, which XML itself never holds.
constexpr char kSeparator = '\x01';

// Expat itself reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII. The reader on Windows also reads
// windows-1252, and US-ASCII by the name "ascii"; a part in either reads here as it reads there.
// windows-1252 is ISO-8859-1 but for the bytes from 0x80 to 0x9F. The five of them that it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same values, as
// they do on Windows.
constexpr char16_t kWindows1252From0x80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Encoding names are compared without regard to case (XML 1.0, section 4.3.3).
bool IsEncoding(std::string_view name, std::string_view known) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::ranges::equal(name, known, {}, lower);
}

// Fills Expat's table of what each byte stands for, -1 for a byte that no document may hold.
int ReadOtherEncoding(void* /*data*/, const XML_Char* name, XML_Encoding* encoding) {
    const bool ascii = IsEncoding(name, "ascii");
    if (!ascii && !IsEncoding(name, "windows-1252")) return XML_STATUS_ERROR;
    for (int byte = 0; byte < 256; ++byte) {
        encoding->map[byte] = byte < 0x80   ? byte
                              : ascii       ? -1
                              : byte < 0xA0 ? kWindows1252From0x80[byte - 0x80]
                                            : byte;
    }
    encoding->data = nullptr;
    encoding->convert = nullptr;
    encoding->release = nullptr;
    return XML_STATUS_OK;
}

// A value of which Expat gave the first part, and the shortener held the rest, whose pieces go as
// they are read.
class HeldText final : public SaxHeldValue {
public:
    HeldText(std::u16string_view first, MarkupShortener::HeldValue&& rest)
        : first_(first), rest_(std::move(rest)) {}

    std::u16string_view NextPiece() override {
        if (whole_) return std::exchange(wholeGiven_, true) ? std::u16string_view() : *whole_;
        if (!firstGiven_) {
            firstGiven_ = true;
            if (!first_.empty()) return first_;
        }
        while (bytes_.empty()) {
            bytes_ = rest_.NextPiece(scratch_);
            if (bytes_.empty()) return {};
        }
        // In steps that end where a character ends, as the pieces do.
        std::size_t size = std::min(bytes_.size(), kStep);
        while (size < bytes_.size() && (static_cast<unsigned char>(bytes_[size]) & 0xC0) == 0x80) {
            --size;
        }
        const char16_t* const end = DecodeUtf8(bytes_.substr(0, size), decoded_.data());
        bytes_.remove_prefix(size);
        return {decoded_.data(), end};
    }

    std::u16string_view Whole() override {
        if (whole_) return *whole_;
        std::u16string whole;
        // Not filled beforehand, so that the text takes only the pages that it needs.
        whole.reserve(first_.size() + rest_.size);
        for (std::u16string_view piece = NextPiece(); !piece.empty(); piece = NextPiece()) {
            whole.append(piece);
        }
        return whole_.emplace(std::move(whole));
    }

    std::optional<std::u16string>& Condensed() override { return condensed_; }

private:
    static constexpr std::size_t kStep = 8192;

    std::u16string_view first_;
    bool firstGiven_ = false;
    MarkupShortener::HeldValue rest_;
    std::optional<MarkupShortener::HeldPiece> scratch_;  // where a packed piece is inflated
    std::string_view bytes_;                             // of the piece being read
    std::array<char16_t, kStep> decoded_{};
    std::optional<std::u16string> whole_;
    bool wholeGiven_ = false;  // as a piece
    std::optional<std::u16string> condensed_;
};

// Decodes the texts of one event into storage that the next event uses again.
class Decoder {
public:
    // Gives back the room of a long text, which the next tag would not need.
    void ReleaseLongRoom() {
        if (spread_) [[unlikely]]
            Reset();
    }

    // Forgets the texts so far, and the room of a long one.
    void Reset() {
        if (spread_) [[unlikely]]
            Gather();
        next_ = storage_.get();
    }

    std::u16string_view Decode(std::string_view text) {
        if (static_cast<std::size_t>(end_ - next_) < text.size()) {
            MakeRoom(text.size());
        }
        char16_t* const begin = next_;
        next_ = DecodeUtf8(text, begin);
        return {begin, next_};
    }

    // A value of which Expat gave the first part, and the shortener held the rest. The first part
    // stays in this storage until Reset.
    SaxHeldValue& HoldApart(std::u16string_view first, MarkupShortener::HeldValue&& rest) {
        spread_ = true;
        return held_.emplace_back(first, std::move(rest));
    }

    // Where the next text goes, to come back to for a text that is not used after all.
    char16_t* Mark() const { return next_; }
    void Rewind(char16_t* mark) {
        // Not where the text went on in new storage.
        const std::less_equal<const char16_t*> before;
        if (before(storage_.get(), mark) && before(mark, next_)) next_ = mark;
    }

    SaxName DecodeName(std::string_view name) {
        const std::size_t separator = name.rfind(kSeparator);
        if (separator == std::string_view::npos) return {{}, Decode(name)};
        return {Decode(name.substr(0, separator)), Decode(name.substr(separator + 1))};
    }

    // Nearly every element is in the namespace of the one before, whose long name is kept.
    SaxName DecodeElementName(std::string_view name) {
        if (name.starts_with(lastPrefix_)) {
            const bool asBefore = std::exchange(lastElementInUri_, true);
            return {lastUri_, Decode(name.substr(lastPrefix_.size())), asBefore};
        }
        const SaxName decoded = DecodeName(name);
        lastElementInUri_ = !decoded.uri.empty();
        if (lastElementInUri_) {
            lastUri_ = decoded.uri;
            lastPrefix_ = name.substr(0, name.rfind(kSeparator) + 1);
        }
        return decoded;
    }

private:
    // Room for the texts of nearly any event, which then need no more.
    static constexpr std::size_t kLeastRoom = 4096;
    // New storage grows with the old up to this size; beyond it, it has room for the text alone,
    // so that a short text after a long one does not take as much again.
    static constexpr std::size_t kLargestGrowth = 1 << 20;

    // Forgets what more than the present storage holds, and that storage where it is long. Kept
    // apart, so that Reset stays short.
    [[gnu::noinline]] void Gather() {
        filled_.clear();
        held_.clear();
        if (storageSize_ > kLargestGrowth) {
            storage_.reset();
            storageSize_ = 0;
            end_ = nullptr;
        }
        spread_ = false;
    }

    // Leaves the texts so far where they are, until Reset, and goes on in new storage with room
    // for `size` bytes at least. Kept apart, so that decoding stays short.
    // The room is not filled beforehand, so that a long text takes only the pages that it needs
    // as it is decoded.
    [[gnu::noinline]] void MakeRoom(std::size_t size) {
        filled_.push_back(std::move(storage_));
        const std::size_t grown = std::min(storageSize_, kLargestGrowth);
        storageSize_ = std::max({size, grown, kLeastRoom});
        storage_ = std::make_unique_for_overwrite<char16_t[]>(storageSize_);
        next_ = storage_.get();
        end_ = next_ + storageSize_;
        spread_ = true;
    }

    std::unique_ptr<char16_t[]> storage_;  // one code unit for each byte
    std::size_t storageSize_ = 0;
    char16_t* end_ = nullptr;  // of storage_
    std::vector<std::unique_ptr<char16_t[]>> filled_;
    std::deque<HeldText> held_;  // values held apart, until Reset
    // Whether filled_ or held_ holds anything, or storage_ is longer than kLargestGrowth.
    bool spread_ = false;
    char16_t* next_ = nullptr;
    std::string lastPrefix_{kSeparator};  // a namespace with its separator
    std::u16string lastUri_;
    bool lastElementInUri_ = false;  // whether the element before is in lastUri_
};

// Of a name as Expat gives it, the namespace and the local name apart.
bool IsLongLocalName(std::string_view name) {
    const std::size_t separator = name.rfind(kSeparator);
    const std::size_t local =
        separator == std::string_view::npos ? name.size() : name.size() - separator - 1;
    return local > kShortAttributeValue;
}

class ExpatReader {
public:
    // Where `shortener` holds back the rest of long values, it gives them.
    ExpatReader(SaxHandler& handler, MarkupShortener* shortener)
        : handler_(handler), shortener_(shortener) {
        if (!parser_) throw std::bad_alloc();
        XML_SetUserData(parser_.get(), this);
        XML_SetElementHandler(parser_.get(), Callback<&ExpatReader::OnStartElement>,
                              Callback<&ExpatReader::OnEndElement>);
        XML_SetStartDoctypeDeclHandler(parser_.get(), Callback<&ExpatReader::OnDocumentType>);
        XML_SetUnknownEncodingHandler(parser_.get(), ReadOtherEncoding, nullptr);
    }

    // The source fills Expat's own buffer, in pieces that stay in the cache. Expat scans an
    // unfinished token anew with each piece, so the pieces grow with such a token.
    void Read(SaxSource& source) {
        constexpr std::size_t kSmallestPiece = 64 << 10;
        constexpr std::size_t kLargestPiece = 512 << 20;
        FollowHandler();
        std::size_t fed = 0;
        for (;;) {
            const auto parsed = static_cast<std::size_t>(
                std::max<XML_Index>(XML_GetCurrentByteIndex(parser_.get()), 0));
            const std::size_t size = std::clamp(fed - parsed, kSmallestPiece, kLargestPiece);
            void* const buffer = XML_GetBuffer(parser_.get(), static_cast<int>(size));
            if (buffer == nullptr) ThrowParseError();
            const std::size_t read = source.Read({static_cast<std::byte*>(buffer), size});
            // The shortener holds values only as it reads.
            holdsValues_ = shortener_ != nullptr && shortener_->HoldsValues();
            fed += read;
            const XML_Status status =
                XML_ParseBuffer(parser_.get(), static_cast<int>(read), read == 0);
            heldException_.Rethrow();
            if (status != XML_STATUS_OK) ThrowParseError();
            if (read == 0) return;
        }
    }

private:
    template <auto Member, class... Arguments>
    static void Callback(void* user, Arguments... arguments) {
        auto& self = *static_cast<ExpatReader*>(user);
        if (!self.heldException_.Run([&] { (self.*Member)(arguments...); })) {
            XML_StopParser(self.parser_.get(), /*resumable=*/XML_FALSE);
        }
    }

    [[noreturn]] void ThrowParseError() const {
        if (XML_GetErrorCode(parser_.get()) == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
        throw FilterError(FilterResultCode::GeneralFailure);
    }

    void OnStartElement(const char* elementName, const char** namesAndValues) {
        decoder_.Reset();
        attributes_.clear();
        if (holdsValues_) [[unlikely]] {
            // Where the tag begins, which tells the shortener's values apart.
            const auto tag = static_cast<std::size_t>(
                std::max<XML_Index>(XML_GetCurrentByteIndex(parser_.get()), 0));
            DecodeAttributes<true>(namesAndValues, tag);
            holdsValues_ = shortener_->HoldsValues();
        } else {
            DecodeAttributes<false>(namesAndValues, 0);
        }
        handler_.StartElement(decoder_.DecodeElementName(elementName), attributes_);
        // The texts are the handler's only while it handles them: a long one goes now.
        decoder_.ReleaseLongRoom();
        FollowHandler();
    }

    // Expat gives each name with its value; where `held`, the shortener may hold the rest of
    // some values of the tag that begins at `tag`.
    template <bool kHeld>
    void DecodeAttributes(const char** namesAndValues, std::size_t tag) {
        for (std::size_t count = 0; *namesAndValues != nullptr; namesAndValues += 2, ++count) {
            const bool held = kHeld && shortener_->TakeHeldValue(tag, count, held_);
            const std::string_view fullName = namesAndValues[0];
            if (fullName.size() > kShortAttributeValue && IsLongLocalName(fullName)) {
                if (held) held_ = {};
                continue;
            }
            char16_t* const mark = decoder_.Mark();
            const SaxName name = decoder_.DecodeName(fullName);
            const std::string_view value = namesAndValues[1];
            if ((count >= kFewAttributes || value.size() > kShortAttributeValue || held) &&
                !handler_.WantsAttribute(name)) {
                decoder_.Rewind(mark);
                if (held) held_ = {};
                continue;
            }
            if (held) {
                const std::u16string_view first = decoder_.Decode(value);
                SaxHeldValue& apart = decoder_.HoldApart(first, std::move(held_));
                attributes_.push_back({name, first, &apart});
            } else {
                attributes_.push_back({name, decoder_.Decode(value)});
            }
        }
    }

    void OnEndElement(const char* /*name*/) {
        handler_.EndElement();
        FollowHandler();
    }

    // Without a handler of its own, Expat passes over character data at no cost.
    void FollowHandler() {
        const bool wanted = handler_.WantsCharacters();
        if (wanted == charactersWanted_) return;
        charactersWanted_ = wanted;
        const XML_CharacterDataHandler characters = Callback<&ExpatReader::OnCharacters>;
        XML_SetCharacterDataHandler(parser_.get(), wanted ? characters : nullptr);
    }

    void OnCharacters(const char* text, int length) {
        decoder_.Reset();
        handler_.Characters(decoder_.Decode({text, static_cast<std::size_t>(length)}));
    }

    void OnDocumentType(const char* /*name*/, const char* /*systemId*/, const char* /*publicId*/,
                        int /*hasInternalSubset*/) {
        throw FilterError(FilterResultCode::GeneralFailure);
    }

    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser_{
        XML_ParserCreateNS(nullptr, kSeparator), XML_ParserFree};
    SaxHandler& handler_;
    MarkupShortener* shortener_;
    bool holdsValues_ = false;  // whether the shortener holds values of tags still to come
    MarkupShortener::HeldValue held_;
    HeldException heldException_;
    Decoder decoder_;
    std::vector<SaxAttribute> attributes_;
    bool charactersWanted_ = false;  // whether Expat has the handler of character data
};

}  // namespace

SaxRuntime::SaxRuntime() = default;
SaxRuntime::~SaxRuntime() = default;

void ReadXml(SaxSource& source, SaxHandler& handler) {
    MarkupShortener shortened(source, handler);
    ExpatReader(handler, &shortened).Read(shortened);
}

void ReadXmlAsIs(SaxSource& source, SaxHandler& handler) {
    ExpatReader(handler, nullptr).Read(source);
}

bool ReaderRefusesDocumentTypes() { return true; }

}  // namespace TextFilters::Platform
