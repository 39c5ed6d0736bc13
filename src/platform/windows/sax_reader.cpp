/*
 * Reads XML through MSXML, reached over COM. ReadXml creates a reader and hands it a stream, from
 * which the parse pulls bytes; the events come back during that same call and are passed on to the
 * caller's handler. Stream and event handler share one HeldException: whatever either side throws
 * is kept there, the reader gets a failure code instead, and the exception is thrown again once
 * the parse has returned. COM must already be running on the thread, which is what SaxRuntime sees
 * to.
 */
#include "platform/sax_reader.h"

#include <windows.h>

#include <msxml2.h>
#include <ole2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/result_codes.h"
#include "platform/windows/tag_line_breaks.h"

namespace TextFilters::Platform {
namespace {

// MinGW declares these identifiers, but none of its libraries defines them.
constexpr IID kSaxReaderId = {
    0xA4F96ED0, 0xF829, 0x476E, {0x81, 0xC0, 0xCD, 0xC7, 0xBD, 0x2A, 0x08, 0x02}};
constexpr IID kContentHandlerId = {
    0x1545CDFA, 0x9E4E, 0x4497, {0xA8, 0xA4, 0x2B, 0xF7, 0xD0, 0x11, 0x2C, 0x44}};
constexpr IID kErrorHandlerId = {
    0xA60511C4, 0xCCF5, 0x479E, {0x98, 0xA3, 0xDC, 0x8D, 0xC5, 0x45, 0xB7, 0xD0}};
constexpr IID kMxAttributesId = {
    0xF10D27CC, 0x3EC0, 0x415C, {0x8E, 0xD8, 0x77, 0xAB, 0x1C, 0x5E, 0x72, 0x62}};

// One generation of MSXML: the class that is created to test for it, and the name under which its
// reader is looked up.
struct MsxmlVersion {
    CLSID saxAttributesClass;
    const wchar_t* saxReaderProgId;
};

// The order matters: ProbeMsxml takes the first entry that works.
constexpr MsxmlVersion kMsxmlVersions[] = {
    {{0x88D96A0E, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}},
     L"Msxml2.SAXXMLReader.6.0"},
    {{0x88D969CA, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}},
     L"Msxml2.SAXXMLReader.4.0"},
    {{0x3E784A01, 0xF3AE, 0x4DC0, {0x93, 0x54, 0x95, 0x26, 0xB9, 0x37, 0x0E, 0xBA}},
     L"Msxml2.SAXXMLReader.3.0"},
};

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};

template <class Interface>
using ComPointer = std::unique_ptr<Interface, Releaser>;

// Lack of memory keeps its own exception type; any other failure becomes GeneralFailure. Success
// codes other than S_OK pass.
void Check(HRESULT result) {
    if (result == E_OUTOFMEMORY) throw std::bad_alloc();
    if (FAILED(result)) throw FilterError(FilterResultCode::GeneralFailure);
}

// The newest generation whose attributes object can be made.
const MsxmlVersion& ProbeMsxml() {
    for (const MsxmlVersion& version : kMsxmlVersions) {
        void* probe = nullptr;
        if (SUCCEEDED(CoCreateInstance(version.saxAttributesClass, nullptr, CLSCTX_SERVER,
                                       kMxAttributesId, &probe))) {
            // Only the fact that it could be made counts, so the object is let go at once.
            static_cast<IUnknown*>(probe)->Release();
            return version;
        }
    }
    throw FilterError(FilterResultCode::GeneralFailure);
}

ComPointer<ISAXXMLReader> CreateReader(const MsxmlVersion& version) {
    CLSID readerClass{};
    Check(CLSIDFromProgID(version.saxReaderProgId, &readerClass));
    void* created = nullptr;
    Check(CoCreateInstance(readerClass, nullptr, CLSCTX_ALL, kSaxReaderId, &created));
    // Owned from here on, so that a failure of OleRun below still releases it.
    ComPointer<ISAXXMLReader> reader(static_cast<ISAXXMLReader*>(created));
    Check(OleRun(reader.get()));
    return reader;
}

// An object on the stack that outlives the reader, and so counts no references.
template <class Interface, const IID& InterfaceId>
class StackObject : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID id, void** object) override {
        // COM wants the result set to null for an unknown interface. No reference is added for a
        // known one, as none is counted.
        const bool known = id == IID_IUnknown || id == InterfaceId;
        *object = known ? static_cast<Interface*>(this) : nullptr;
        return known ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

// The reader pulls the document through this stream from the source, which spares a copy into a
// safe array (whose last byte Wine would drop). A read is filled whole unless the document ends,
// and start tags reach the reader with line breaks.
class SourceStream final : public StackObject<ISequentialStream, IID_ISequentialStream> {
public:
    SourceStream(SaxSource& source, HeldException& held) : source_(source), held_(held) {}

    STDMETHODIMP Read(void* buffer, ULONG capacity, ULONG* count) override {
        std::size_t size = 0;
        const bool read = held_.Run([&] {
            const std::span<std::byte> bytes(static_cast<std::byte*>(buffer), capacity);
            // A source may give less than it is asked for: pieces of 3000 and 1000 bytes fill a
            // read of 4000. Once it has answered 0 it is not asked again, and a capacity of 0
            // never reaches it, since it is promised a buffer that is not empty.
            while (!ended_ && size < bytes.size()) {
                const std::size_t piece = source_.Read(bytes.subspan(size));
                ended_ = piece == 0;
                size += piece;
            }
            // Each byte must pass through here exactly once and in order, as the state of a tag
            // carries over from one read to the next.
            lineBreaks_.Apply(bytes.first(size));
        });
        if (count != nullptr) *count = read ? static_cast<ULONG>(size) : 0;
        return read ? S_OK : E_FAIL;
    }
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

private:
    SaxSource& source_;
    HeldException& held_;
    TagLineBreaks lineBreaks_;
    bool ended_ = false;
};

// A wchar_t has 16 bits on Windows, so the text is viewed in place; the view lasts no longer than
// the reader's own text.
std::u16string_view View(const wchar_t* text, int length) {
    return {reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length)};
}

class ContentHandler final : public StackObject<ISAXContentHandler, kContentHandlerId> {
public:
    ContentHandler(SaxHandler& handler, HeldException& held) : handler_(handler), held_(held) {}

    STDMETHODIMP startElement(const wchar_t* uri, int uriLength, const wchar_t* localName,
                              int localLength, const wchar_t*, int, ISAXAttributes* list) override {
        return Forward([&] {
            // This runs inside Forward because Check may throw, and no exception may cross the
            // reader's frames.
            ReadAttributes(list);
            handler_.StartElement({View(uri, uriLength), View(localName, localLength)},
                                  attributes_);
        });
    }
    STDMETHODIMP endElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*,
                            int) override {
        return Forward([&] { handler_.EndElement(); });
    }
    STDMETHODIMP characters(const wchar_t* text, int length) override {
        // Unwanted text is still answered with success, or the parse would end.
        if (!handler_.WantsCharacters()) return S_OK;
        return Forward([&] { handler_.Characters(View(text, length)); });
    }

    STDMETHODIMP putDocumentLocator(ISAXLocator*) override { return S_OK; }
    STDMETHODIMP startDocument() override { return S_OK; }
    STDMETHODIMP endDocument() override { return S_OK; }
    STDMETHODIMP startPrefixMapping(const wchar_t*, int, const wchar_t*, int) override {
        return S_OK;
    }
    STDMETHODIMP endPrefixMapping(const wchar_t*, int) override { return S_OK; }
    STDMETHODIMP ignorableWhitespace(const wchar_t*, int) override { return S_OK; }
    STDMETHODIMP processingInstruction(const wchar_t*, int, const wchar_t*, int) override {
        return S_OK;
    }
    STDMETHODIMP skippedEntity(const wchar_t*, int) override { return S_OK; }

private:
    template <class Event>
    HRESULT Forward(Event event) {
        // The failure code asks the reader to stop; should it send further events all the same,
        // Run skips them.
        return held_.Run(event) ? S_OK : E_ABORT;
    }

    void ReadAttributes(ISAXAttributes* list) {
        // The views of the last event are no longer valid; the vector's memory is used again.
        attributes_.clear();
        int count = 0;
        if (list != nullptr) Check(list->getLength(&count));
        for (int i = 0; i < count; ++i) {
            // The three getters have the same signature, so one lambda serves for namespace, local
            // name and value.
            const auto read = [&](auto getter) {
                const wchar_t* text = nullptr;
                int length = 0;
                Check((list->*getter)(i, &text, &length));
                return View(text, length);
            };
            const SaxName name{read(&ISAXAttributes::getURI), read(&ISAXAttributes::getLocalName)};
            // Skipped before its value is fetched.
            if (name.localName.size() > kShortAttributeValue) continue;
            const std::u16string_view value = read(&ISAXAttributes::getValue);
            // The index counts attributes left out as well: number 63 is passed on unasked if its
            // value is short, while number 64 is the first to need WantsAttribute. A value of
            // exactly 1024 characters still counts as short.
            const bool many = static_cast<std::size_t>(i) >= kFewAttributes;
            if ((many || value.size() > kShortAttributeValue) && !handler_.WantsAttribute(name)) {
                continue;
            }
            // The value goes on whole, whatever its length, so `held` stays null.
            attributes_.push_back({name, value});
        }
    }

    SaxHandler& handler_;
    HeldException& held_;
    std::vector<SaxAttribute> attributes_;
};

// Errors are only acknowledged; the parse reports a fatal one in its own result.
class ErrorHandler final : public StackObject<ISAXErrorHandler, kErrorHandlerId> {
public:
    STDMETHODIMP error(ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }
    STDMETHODIMP fatalError(ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }
    STDMETHODIMP ignorableWarning(ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }
};

}  // namespace

// A thread that the host has put into another kind of apartment serves as well.
SaxRuntime::SaxRuntime()
    : mustUninitialize_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

SaxRuntime::~SaxRuntime() {
    // Each successful CoInitializeEx needs its own CoUninitialize, even where COM was already
    // running; a refused one must have none.
    if (mustUninitialize_) CoUninitialize();
}

void ReadXml(SaxSource& source, SaxHandler& handler) {
    // These four are declared before the reader and so are destroyed after it. That order is
    // required, as the reader's references do not keep them alive.
    HeldException held;
    ContentHandler contentHandler(handler, held);
    ErrorHandler errorHandler;
    SourceStream stream(source, held);
    const ComPointer<ISAXXMLReader> reader = CreateReader(ProbeMsxml());
    Check(reader->putContentHandler(&contentHandler));
    Check(reader->putErrorHandler(&errorHandler));
    // A second line of defence, for a reader that heeds it.
    reader->putFeature(L"prohibit-dtd", VARIANT_TRUE);

    VARIANT input{};
    V_VT(&input) = VT_UNKNOWN;
    // The variant only borrows the stream and is never cleared.
    V_UNKNOWN(&input) = &stream;
    const HRESULT result = reader->parse(input);
    // This must come before the check of the result: a failed source or handler also makes the
    // parse fail, and its own exception would be lost behind a GeneralFailure.
    held.Rethrow();
    Check(result);
}

// Not every reader knows the feature that prohibits a document type, or heeds it.
bool ReaderRefusesDocumentTypes() { return false; }

}  // namespace TextFilters::Platform
