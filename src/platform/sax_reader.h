// The system's event-driven XML reader: MSXML on Windows, Expat elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace TextFilters::Platform {

struct SaxName {
    std::u16string_view uri;  // empty without a namespace
    std::u16string_view localName;
    // Of an element: whether the reader knows its namespace to be that of the element before.
    bool uriAsBefore = false;
};

// A long value that a reader holds apart: read once, in pieces or whole. Readers give one only
// for a long value, and only where they hold it apart; it is valid while the event is handled.
class SaxHeldValue {
public:
    // The next piece of the value, from its first character, valid until the next call; empty
    // once all has been read. After Whole, the one piece is the whole value.
    virtual std::u16string_view NextPiece() = 0;
    // The whole value, joined where no piece has been read; the same view when asked again.
    virtual std::u16string_view Whole() = 0;
    // Room for a short text that a reader makes of the value, which lasts as long as the value.
    virtual std::optional<std::u16string>& Condensed() = 0;

protected:
    ~SaxHeldValue() = default;
};

struct SaxAttribute {
    SaxName name;
    // Where `held` is not null, the value's first part, of some thousands of characters.
    std::u16string_view value;
    SaxHeldValue* held = nullptr;
};

using SAXAttrList = std::span<const SaxAttribute>;

enum class AttributeReading : std::uint8_t {
    Whole,  // as it stands, or in any way not named here
    // As TryParseInt or TryParseUInt reads an integer (blanks, a sign and digits, and nothing
    // after them), or as ParseCellReference reads a cell's reference (capitals and digits, and
    // nothing else).
    Index,
    // As ParseCellRange reads a range (its pieces between colons, of which it takes one or two),
    // or as a hyperlink reads its cell (the first of those pieces, as ParseCellReference reads it).
    Range,
    // Compared whole with names of at most kLongestMatchedName characters.
    Name,
};

inline constexpr std::size_t kLongestMatchedName = 63;

// The texts of an event are valid only while it is being handled.
class SaxHandler {
public:
    // Whether StartElement is to have an attribute of this name. It is asked only of a long value
    // and of the attributes of a tag past the first few, before the value is read, where what is
    // not wanted then costs nothing more. It may be asked before the namespace is known, with the
    // local name alone: the answer must not depend on the namespace.
    virtual bool WantsAttribute(const SaxName& name) const = 0;
    // How every reader of a wanted attribute of this name reads its value, whatever the element.
    // Where that is not AttributeReading::Whole, the value may reach StartElement shortened where
    // each such reader reads it alike. Asked as WantsAttribute is.
    virtual AttributeReading ReadingOf(const SaxName& name) const = 0;
    // A name of thousands of characters may be given shortened, the same way wherever it occurs.
    virtual void StartElement(const SaxName& name, SAXAttrList attributes) = 0;
    virtual void EndElement() = 0;
    // The character data of one run may come in several pieces. It is given only while
    // WantsCharacters answers true, which the reader asks after each tag; elsewhere it costs
    // nothing.
    virtual void Characters(std::u16string_view text) = 0;
    virtual bool WantsCharacters() const = 0;

protected:
    ~SaxHandler() = default;
};

// A start tag with no more attributes than this, none with a longer value, costs little enough to
// be given whole. An attribute with a longer name than that is left out: no handler reads one.
inline constexpr std::size_t kFewAttributes = 64;
inline constexpr std::size_t kShortAttributeValue = 1024;

// Prepares the calling thread for ReadXml, for as long as it lives.
class SaxRuntime {
public:
    SaxRuntime();
    ~SaxRuntime();  // NOLINT(performance-trivially-destructible): not on Windows
    SaxRuntime(const SaxRuntime&) = delete;
    SaxRuntime& operator=(const SaxRuntime&) = delete;

private:
    [[maybe_unused]] bool mustUninitialize_ = false;
};

// The bytes of a document, piece by piece, as the reader asks for them.
class SaxSource {
public:
    // Fills the front of `buffer`, which is never empty, and answers how many bytes; 0 at the end.
    // What it throws ends the reading.
    virtual std::size_t Read(std::span<std::byte> buffer) = 0;

protected:
    ~SaxSource() = default;
};

// Reads the whole document in pieces of some tens of KiB; no buffer holds all of it. Throws
// FilterError when there is no reader, when the document is not well-formed, and, where
// ReaderRefusesDocumentTypes, when it has a document type declaration. What the handler or the
// source throws ends the reading and is thrown from here.
void ReadXml(SaxSource& source, SaxHandler& handler);

// Whether the reader itself refuses every document type declaration. Where it does not, the caller
// must find one in the bytes before they reach the reader.
bool ReaderRefusesDocumentTypes();

// Keeps a handler's exception out of the reader's own frames, which are not made for one.
class HeldException {
public:
    // False once any event has thrown; later events are not run.
    template <class Event>
    bool Run(Event event) noexcept {
        if (exception_) return false;
        try {
            event();
            return true;
        } catch (...) {
            exception_ = std::current_exception();
            return false;
        }
    }

    void Rethrow() const {
        if (exception_) std::rethrow_exception(exception_);
    }

private:
    std::exception_ptr exception_;
};

}  // namespace TextFilters::Platform
