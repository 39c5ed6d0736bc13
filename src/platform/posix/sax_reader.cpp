#include "platform/sax_reader.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/posix/utf8.h"
#include "platform/result_codes.h"

namespace TextFilters::Platform {
namespace {

// Expat joins a namespace and a local name with this character, which XML itself never holds.
constexpr char kSeparator = '\x01';

// Decodes the texts of one event into storage that the next event uses again.
class Decoder {
public:
    // Forgets the texts so far, and makes room for `size` bytes of new ones.
    void Reset(std::size_t size) {
        if (storage_.size() < size) storage_.resize(size);
        next_ = storage_.data();
    }

    std::u16string_view Decode(std::string_view text) {
        char16_t* const begin = next_;
        next_ = DecodeUtf8(text, begin);
        return {begin, next_};
    }

    SaxName DecodeName(std::string_view name) {
        const std::size_t separator = name.rfind(kSeparator);
        if (separator == std::string_view::npos) return {{}, Decode(name)};
        return {Decode(name.substr(0, separator)), Decode(name.substr(separator + 1))};
    }

    // Nearly every element is in the namespace of the one before, whose long name is kept.
    SaxName DecodeElementName(std::string_view name) {
        if (name.starts_with(lastPrefix_)) {
            return {lastUri_, Decode(name.substr(lastPrefix_.size()))};
        }
        const SaxName decoded = DecodeName(name);
        if (!decoded.uri.empty()) {
            lastUri_ = decoded.uri;
            lastPrefix_ = name.substr(0, name.rfind(kSeparator) + 1);
        }
        return decoded;
    }

private:
    std::vector<char16_t> storage_;
    char16_t* next_ = nullptr;
    std::string lastPrefix_{kSeparator};  // a namespace with its separator
    std::u16string lastUri_;
};

class ExpatReader {
public:
    explicit ExpatReader(SaxHandler& handler) : handler_(handler) {
        if (!parser_) throw std::bad_alloc();
        XML_SetUserData(parser_.get(), this);
        XML_SetElementHandler(parser_.get(), Callback<&ExpatReader::OnStartElement>,
                              Callback<&ExpatReader::OnEndElement>);
        XML_SetStartDoctypeDeclHandler(parser_.get(), Callback<&ExpatReader::OnDocumentType>);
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
            fed += read;
            const XML_Status status =
                XML_ParseBuffer(parser_.get(), static_cast<int>(read), read == 0);
            held_.Rethrow();
            if (status != XML_STATUS_OK) ThrowParseError();
            if (read == 0) return;
        }
    }

private:
    template <auto Member, class... Arguments>
    static void Callback(void* user, Arguments... arguments) {
        auto& self = *static_cast<ExpatReader*>(user);
        if (!self.held_.Run([&] { (self.*Member)(arguments...); })) {
            XML_StopParser(self.parser_.get(), /*resumable=*/XML_FALSE);
        }
    }

    [[noreturn]] void ThrowParseError() const {
        if (XML_GetErrorCode(parser_.get()) == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
        throw FilterError(FilterResultCode::GeneralFailure);
    }

    void OnStartElement(const char* elementName, const char** namesAndValues) {
        const std::string_view name = elementName;
        std::size_t size = name.size();
        texts_.clear();
        for (; *namesAndValues != nullptr; ++namesAndValues) {
            size += texts_.emplace_back(*namesAndValues).size();
        }
        decoder_.Reset(size);
        attributes_.clear();
        for (std::size_t i = 0; i < texts_.size(); i += 2) {
            attributes_.push_back({decoder_.DecodeName(texts_[i]), decoder_.Decode(texts_[i + 1])});
        }
        handler_.StartElement(decoder_.DecodeElementName(name), attributes_);
        FollowHandler();
    }

    void OnEndElement(const char* /*name*/) {
        handler_.EndElement();
        FollowHandler();
    }

    // Without a handler of its own, Expat passes over character data at no cost.
    void FollowHandler() {
        const XML_CharacterDataHandler characters = Callback<&ExpatReader::OnCharacters>;
        XML_SetCharacterDataHandler(parser_.get(),
                                    handler_.WantsCharacters() ? characters : nullptr);
    }

    void OnCharacters(const char* text, int length) {
        const auto size = static_cast<std::size_t>(length);
        decoder_.Reset(size);
        handler_.Characters(decoder_.Decode({text, size}));
    }

    void OnDocumentType(const char* /*name*/, const char* /*systemId*/, const char* /*publicId*/,
                        int /*hasInternalSubset*/) {
        throw FilterError(FilterResultCode::GeneralFailure);
    }

    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser_{
        XML_ParserCreateNS(nullptr, kSeparator), XML_ParserFree};
    SaxHandler& handler_;
    HeldException held_;
    Decoder decoder_;
    std::vector<std::string_view> texts_;
    std::vector<SaxAttribute> attributes_;
};

}  // namespace

SaxRuntime::SaxRuntime() = default;
SaxRuntime::~SaxRuntime() = default;

void ReadXml(SaxSource& source, SaxHandler& handler) { ExpatReader(handler).Read(source); }

bool ReaderRefusesDocumentTypes() { return true; }

}  // namespace TextFilters::Platform
