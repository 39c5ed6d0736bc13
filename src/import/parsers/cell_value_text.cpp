#include "import/parsers/cell_value_text.h"

#include <utility>

#include "import/model/string_item.h"
#include "numformat/serial_date.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

// One more than the longest on/off text, "false".
constexpr std::size_t kOnOffToKeep = 6;

// Where the seconds start in a date and time that ParseIsoDateTime may read: the date, if any,
// has ten characters and stands before the first T, and the time starts with hh:mm:ss. Zero for
// any other text.
std::size_t SecondsStart(std::u16string_view text) {
    const std::size_t separator = text.find(u'T');
    std::size_t time = 0;
    if (separator != std::u16string_view::npos) {
        if (separator != 0 && separator != 10) return 0;
        time = separator + 1;
    }
    constexpr std::u16string_view kShape = u"99:99:99";
    if (text.size() < time + kShape.size()) return 0;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const char16_t c = text[time + i];
        if (kShape[i] == u'9' ? !IsDigit(c) : c != kShape[i]) return 0;
    }
    return time + 6;
}

}  // namespace

void CellValueText::Start(ValueReading reading) {
    reading_ = reading;
    kept_.clear();
    space_.clear();
    spaceHeld_ = false;
    // Only a long value used what reads past the cut.
    if (std::exchange(cut_, false)) {
        index_ = {};
        number_ = {};
        secondsAt_ = 0;
        zone_ = false;
    }
}

std::size_t CellValueText::LengthKept() const {
    switch (reading_) {
        case ValueReading::Unused: return 0;
        case ValueReading::OnOff: return kOnOffToKeep;
        default: return kShownTextToKeep;
    }
}

bool CellValueText::ReadsPastLengthKept() const {
    return reading_ == ValueReading::Number || reading_ == ValueReading::Index ||
           reading_ == ValueReading::DateTime;
}

// White space in front is dropped, and white space after the text is held back until more text
// follows it, so that neither counts towards the length kept.
void CellValueText::Append(std::u16string_view piece) {
    if (!Trims()) return Keep(piece);
    if (!spaceHeld_ && !piece.empty() && !IsXmlSpace(piece.front()) && !IsXmlSpace(piece.back())) {
        return Keep(piece);  // as nearly every value comes
    }
    if (kept_.empty() && !cut_) {
        while (!piece.empty() && IsXmlSpace(piece.front())) piece.remove_prefix(1);
    }
    std::size_t end = piece.size();
    while (end != 0 && IsXmlSpace(piece[end - 1])) --end;
    if (end != 0 && spaceHeld_) {
        Keep(space_);
        space_.clear();
        spaceHeld_ = false;
    }
    if (end != 0) Keep(piece.substr(0, end));
    if (end != piece.size()) HoldSpace(piece.substr(end));
}

void CellValueText::HoldSpace(std::u16string_view space) {
    spaceHeld_ = true;
    // Past the cut, one blank makes any value that follows no value.
    const std::size_t room = cut_ ? 1 : LengthKept() - kept_.size() + 1;
    if (space_.size() < room) space_ += space.substr(0, room - space_.size());
}

void CellValueText::Keep(std::u16string_view piece) {
    if (cut_) return Read(piece);
    const std::size_t room = LengthKept() - kept_.size();
    kept_ += piece.substr(0, room);
    if (piece.size() <= room) return;
    if (!ReadsPastLengthKept()) {
        // Even trimmed, the text is too long to read as anything but itself.
        cut_ = Trims();
        return;
    }

    // From here on the text is too long to be shown, and only what reads it as a value is kept.
    cut_ = true;
    if (reading_ == ValueReading::DateTime) {
        secondsAt_ = SecondsStart(kept_);
        if (secondsAt_ != 0) ReadTime(std::u16string_view(kept_).substr(secondsAt_));
    } else {
        Read(kept_);
    }
    Read(piece.substr(room));
}

void CellValueText::Read(std::u16string_view piece) {
    switch (reading_) {
        case ValueReading::Number: return number_.Add(piece);
        case ValueReading::Index: return index_.Add(piece);
        case ValueReading::DateTime: return ReadTime(piece);
        default: return;
    }
}

// The time ends with its seconds, or with a Z after them.
void CellValueText::ReadTime(std::u16string_view piece) {
    if (secondsAt_ == 0) return;
    for (std::size_t i = 0; i < piece.size() && number_.Possible(); ++i) {
        if (zone_) {
            number_.Add(u"Z");
            zone_ = false;
        }
        if (piece[i] == u'Z') {
            zone_ = true;
        } else {
            number_.Add(piece.substr(i, 1));
        }
    }
}

bool CellValueText::WantsTextPastCut() const {
    switch (reading_) {
        case ValueReading::Number: return number_.Possible();
        case ValueReading::Index: return !index_.Done();
        case ValueReading::DateTime: return secondsAt_ != 0 && number_.Possible();
        default: return false;
    }
}

std::u16string_view CellValueText::Result() {
    if (!cut_) return kept_;
    if (reading_ == ValueReading::Index) return result_ = index_.Text();
    if (const std::optional<std::u16string> number = number_.Text()) {
        if (reading_ == ValueReading::Number) {
            if (StringToDouble(*number)) return result_ = *number;
        } else if (secondsAt_ != 0) {
            // The zeros keep the shape of the seconds, whatever the first digit kept.
            result_ = kept_.substr(0, secondsAt_) + u"00" + *number + (zone_ ? u"Z" : u"");
            if (ParseIsoDateTime(result_)) return result_;
        }
    }
    // A text that is too long to be shown, and is no value, is shown cut, and fails as the whole
    // would. The mark makes sure that what was kept reads as no value either, trimmed or not.
    return result_ = kept_ + u'#';
}

void CellValueText::Index::Add(std::u16string_view piece) {
    for (const char16_t c : piece) {
        switch (part_) {
            case Part::Blanks:
                if (c == u' ' || (c >= u'\t' && c <= u'\r')) continue;
                part_ = Part::Digits;
                if (c == u'+' || c == u'-') {
                    sign_ = c;
                    continue;
                }
                [[fallthrough]];
            case Part::Digits:
                if (!IsDigit(c)) {
                    part_ = Part::Done;
                    return;
                }
                anyDigit_ = true;
                if (digits_.empty() && c == u'0') continue;
                digits_ += c;
                if (digits_.size() == kKeptDigits) part_ = Part::Done;
                continue;
            case Part::Done: return;
        }
    }
}

std::u16string CellValueText::Index::Text() const {
    if (!anyDigit_) return {};
    std::u16string text;
    if (sign_ != 0) text += sign_;
    return text + (digits_.empty() ? u"0" : digits_);
}

}  // namespace TextFilters::Import::Parsers
