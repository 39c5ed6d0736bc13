// The input is a document, which the prolog scanner and Expat read in the same random pieces. Where
// Expat reaches the root element without a document type declaration, the scanner must let the
// document pass; where Expat meets a document type declaration, the scanner must refuse it. A
// document that Expat refuses before either may get any verdict, since every reader refuses it.
// Expat takes a UTF-16 lead surrogate together with whatever unit follows it, where the scanner
// refuses the half character, as a conforming reader does.
#include <expat.h>

#include <cstddef>
#include <memory>
#include <random>
#include <span>
#include <string>

#include "checks.h"
#include "xml/prolog_scanner.h"

namespace {

using TextFilters::Import::Parsers::PrologScanner;

enum class ExpatVerdict { Pending, Root, DocumentType };

// Expat as the library's reader makes it, stopped at the first element or document type.
class ExpatProlog {
public:
    ExpatProlog() {
        XML_SetUserData(parser_.get(), this);
        XML_SetStartElementHandler(parser_.get(), [](void* self, const char*, const char**) {
            auto& prolog = *static_cast<ExpatProlog*>(self);
            prolog.rootOffset_ =
                static_cast<std::size_t>(XML_GetCurrentByteIndex(prolog.parser_.get()));
            prolog.Stop(ExpatVerdict::Root);
        });
        XML_SetStartDoctypeDeclHandler(
            parser_.get(), [](void* self, const char*, const char*, const char*, int) {
                static_cast<ExpatProlog*>(self)->Stop(ExpatVerdict::DocumentType);
            });
    }

    // Pending when Expat refuses the document before it reaches either.
    ExpatVerdict verdict() const { return verdict_; }
    // Where the root element starts.
    std::size_t rootOffset() const { return rootOffset_; }

    void Parse(std::span<const char> piece, bool last) {
        if (verdict_ == ExpatVerdict::Pending && !failed_) {
            failed_ = XML_Parse(parser_.get(), piece.data(), static_cast<int>(piece.size()),
                                last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK;
        }
    }

private:
    void Stop(ExpatVerdict verdict) {
        verdict_ = verdict;
        XML_StopParser(parser_.get(), XML_FALSE);
    }

    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser_{
        XML_ParserCreateNS(nullptr, '\x01'), XML_ParserFree};
    ExpatVerdict verdict_ = ExpatVerdict::Pending;
    std::size_t rootOffset_ = 0;
    bool failed_ = false;
};

// Whether the bytes are UTF-16, as Expat finds it in their first two, with a surrogate that is not
// one half of a pair.
bool HasHalfCharacter(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) return false;
    const unsigned first = unsigned{bytes[0]} << 8U | bytes[1];
    const bool bigEndian = first == 0xFEFF || bytes[0] == 0;
    if (!bigEndian && first != 0xFFFE && bytes[1] != 0) return false;
    bool lead = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned high = bytes[i + (bigEndian ? 0 : 1)];
        const unsigned unit = high << 8U | bytes[i + (bigEndian ? 1 : 0)];
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        const bool trail = surrogate && unit >= 0xDC00;
        if (lead != trail) return true;
        lead = surrogate && !trail;
    }
    return lead;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Testing::Require;
    const std::span<const char> document(reinterpret_cast<const char*>(data), size);

    // The pieces are random, but the same for the same input.
    std::minstd_rand random(static_cast<std::uint32_t>(
        std::hash<std::string_view>()(std::string_view(document.data(), document.size()))));
    ExpatProlog expat;
    PrologScanner scanner;
    for (std::size_t begin = 0; begin < document.size();) {
        const std::size_t length =
            std::min<std::size_t>(document.size() - begin, 1 + random() % (random() % 2 ? 4 : 64));
        const std::span<const char> piece = document.subspan(begin, length);
        const PrologScanner::Verdict before = scanner.verdict();
        const PrologScanner::Verdict verdict = scanner.Scan(std::as_bytes(piece));
        Require(before == PrologScanner::Verdict::Pending || verdict == before,
                "a verdict that changes");
        expat.Parse(piece, false);
        begin += length;
    }
    expat.Parse({}, true);
    const PrologScanner::Verdict verdict = scanner.End();
    Require(verdict != PrologScanner::Verdict::Pending, "no verdict at the end");

    switch (expat.verdict()) {
        case ExpatVerdict::Root:
            Require(verdict == PrologScanner::Verdict::Plain ||
                        HasHalfCharacter(std::span(data, expat.rootOffset())),
                    "a sound prolog refused");
            break;
        case ExpatVerdict::DocumentType:
            Require(verdict == PrologScanner::Verdict::Refused, "a document type let pass");
            break;
        case ExpatVerdict::Pending: break;
    }
    return 0;
}
