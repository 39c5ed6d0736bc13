#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/numbers.h"

namespace TextFilters::Import::Parsers {

// How a cell reads the text of its v element, which its type and format decide. All but a string
// and an unused value are read without the XML white space around them.
enum class ValueReading : std::uint8_t {
    Unused,    // an error or an inline string
    OnOff,     // a boolean: one of a few short words
    Shown,     // a string: as it stands
    Trimmed,   // a date without a date format: shown as it stands within its white space
    Number,    // a number, or else shown as it stands
    Index,     // a shared string: the integer at its start
    DateTime,  // an ISO 8601 date or time, or else shown as it stands
};

// Keeps no more of a cell value than can decide what the cell shows. A value that is no longer
// than a text block holds is kept as it stands, apart from the white space around it where that
// is not read. A longer one fails when it is shown, so past that length only what can still make
// it a number, an index or a date is kept: a short text that reads the same as the whole.
class CellValueText final {
public:
    void Start(ValueReading reading);

    void Append(std::u16string_view piece);
    // Every value that reads past the cut is trimmed, so before the cut a trimmed value wants all
    // of its text, and any other value as much as is kept.
    bool WantsText() const {
        if (!cut_) return Trims() || kept_.size() < LengthKept();
        return WantsTextPastCut();
    }

    // What stands for the text so far; valid until the next Start.
    std::u16string_view Result();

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
    bool WantsTextPastCut() const;
    bool Trims() const {
        return reading_ != ValueReading::Unused && reading_ != ValueReading::Shown;
    }
    void Keep(std::u16string_view piece);
    void HoldSpace(std::u16string_view space);
    void Read(std::u16string_view piece);
    void ReadTime(std::u16string_view piece);

    ValueReading reading_ = ValueReading::Unused;
    std::u16string kept_;  // the value as it stands, as far as it is kept
    bool cut_ = false;     // whether more came
    // White space after what was kept, which counts only if more follows it; no more of it than
    // would reach the cut.
    std::u16string space_;
    bool spaceHeld_ = false;
    // Past the cut:
    Index index_;
    NumberCondenser number_;     // a number, or the seconds of a time
    std::size_t secondsAt_ = 0;  // in kept_; 0 for a text that is no time
    bool zone_ = false;          // a Z after the seconds, which must end the text
    std::u16string result_;
};

}  // namespace TextFilters::Import::Parsers
