// The system's event-driven XML reader: MSXML on Windows, Expat elsewhere.
#pragma once

#include <cstddef>
#include <exception>
#include <span>
#include <string_view>

namespace TextFilters::Platform {

struct SaxName {
    std::u16string_view uri;  // empty without a namespace
    std::u16string_view localName;
};

struct SaxAttribute {
    SaxName name;
    std::u16string_view value;
};

using SAXAttrList = std::span<const SaxAttribute>;

// The texts of an event are valid only while it is being handled.
class SaxHandler {
public:
    virtual void StartElement(const SaxName& name, SAXAttrList attributes) = 0;
    virtual void EndElement() = 0;
    virtual void Characters(std::u16string_view text) = 0;

protected:
    ~SaxHandler() = default;
};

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

// Throws FilterError when there is no reader, when the document is not well-formed, and when it has
// a document type declaration. What the handler throws ends the reading and is thrown from here.
void ReadXml(std::span<const std::byte> document, SaxHandler& handler);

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
