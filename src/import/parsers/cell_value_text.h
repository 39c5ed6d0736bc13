#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/numbers.h"
#include "xml/dom.h"

namespace TextFilters::Import::Parsers {

// How a cell reads the text of its v element, which its type and format decide.
enum class ValueReading : std::uint8_t {
    Unused,    // an error or an inline string
    OnOff,     // a boolean: one of a few short words
    Shown,     // a string, or a date without a date format: as it stands
    Number,    // a number, or else shown as it stands
    Index,     // a shared string: the integer at its start
    DateTime,  // an ISO 8601 date or time, or else shown as it stands
};

// Keeps no more of a cell value than can decide what the cell shows. A value that is no longer
// than a text block holds is kept as it stands. A longer one fails when it is shown, so past that
// length only what can still make it a number, an index or a date is kept: a short text that
// reads the same as the whole.
class CellValueText final : public DOM::TextCondenser {
public:
    void Start(ValueReading reading);

    void Append(std::u16string_view piece) override;
    bool WantsText() const override;
    void Finish(std::u16string& text) override;

private:
    // The integer at the start of a text, as TryParseInt reads it: blanks, a sign, and digits.
    class Index {
    public:
        void Add(std::u16string_view piece);
        bool Done() const { return part_ == Part::Done; }
        std::u16string Text() const;

    private:
        enum class Part : std::uint8_t { Blanks, Digits, Done };

        // More significant digits than any 32-bit integer has.
        static constexpr std::size_t kKeptDigits = 11;

        Part part_ = Part::Blanks;
        char16_t sign_ = 0;
        bool anyDigit_ = false;
        std::u16string digits_;  // from the first that is not zero
    };

    std::size_t LengthKept() const;
    bool ReadsPastLengthKept() const;
    void Read(std::u16string_view piece);
    void ReadTime(std::u16string_view piece);
    std::u16string_view Result();

    ValueReading reading_ = ValueReading::Unused;
    std::u16string kept_;  // the value as it stands, as far as it is kept
    bool cut_ = false;     // whether more came
    // Past the cut:
    Index index_;
    NumberCondenser number_;     // a number, or the seconds of a time
    std::size_t secondsAt_ = 0;  // in kept_; 0 for a text that is no time
    bool zone_ = false;          // a Z after the seconds, which must end the text
    std::u16string result_;
};

}  // namespace TextFilters::Import::Parsers
