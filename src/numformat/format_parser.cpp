#include "numformat/format_parser.h"

#include <algorithm>
#include <utility>

#include "platform/user_locale.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

using Unit = TimeFormatFragment::Unit;
using MaybeFragment = std::optional<NumberFormatFragment>;

constexpr char kUnexpectedEnd[] = "Unexpected end of input.";

bool IsPlaceholder(char16_t c) { return IsOneOf(c, u"0#?"); }

MaybeFragment ParseCurrencyOrLocaleCode(std::u16string_view content) {
    if (content.size() < 4 || content[0] != u'$') return std::nullopt;
    const std::size_t dash = std::min(content.find(u'-'), content.size());
    std::u16string code(content.substr(std::min(dash + 1, content.size())));
    if (dash == 1) return LocaleCodeFragment{std::move(code)};
    return CurrencyFormatFragment{std::u16string(content.substr(1, dash - 1)), std::move(code)};
}

MaybeFragment ParseCondition(std::u16string_view content) {
    if (content.size() < 2) return std::nullopt;
    for (const std::size_t length : {2u, 1u}) {
        if (const auto id = ExcelFormulas::FindOperator(content.substr(0, length))) {
            return ConditionFragment{*id, std::u16string(content.substr(length))};
        }
    }
    return std::nullopt;
}

MaybeFragment ParseElapsedTime(std::u16string_view content) {
    if (content == u"h") return TimeFormatFragment{Unit::Hour, 1, true};
    if (content == u"mm") return TimeFormatFragment{Unit::Minute, 2, true};
    if (content == u"ss") return TimeFormatFragment{Unit::Second, 2, true};
    return std::nullopt;
}

std::optional<Unit> UnitOfLetter(char16_t letter) {
    switch (letter) {
        case u'y': return Unit::Year;
        case u'm': return Unit::Month;
        case u'd': return Unit::Day;
        case u'h': return Unit::Hour;
        case u's': return Unit::Second;
        case u'r': return Unit::R;
        case u'g': return Unit::Era;
        case u'e': return Unit::EraYear;
        default: return std::nullopt;
    }
}

// Each Read function starts at the first character of its element and stops behind the last.
class NumberFormatParser {
public:
    explicit NumberFormatParser(std::u16string_view code) : code_(code) {}

    ParsedNumberFormat Parse() && {
        do {
            ReadElement();
        } while (!AtEnd());
        StoreTextFragment();
        if (!section_.empty()) EndSection();
        return std::move(result_);
    }

private:
    bool AtEnd() const { return position_ == code_.size(); }

    char16_t PeekFormatChar() const {
        if (AtEnd()) throw SyntaxError(kUnexpectedEnd, position_);
        return code_[position_];
    }

    char16_t NextFormatChar() {
        const char16_t c = PeekFormatChar();
        ++position_;
        return c;
    }

    // Takes the text if it comes next. Too few characters left to tell is an error.
    bool TakeFormatChars(std::u16string_view text) {
        if (code_.size() - position_ < text.size()) {
            throw SyntaxError(kUnexpectedEnd, position_);
        }
        if (code_.substr(position_, text.size()) != text) return false;
        position_ += text.size();
        return true;
    }

    std::size_t TakeRunOf(char16_t c) {
        const std::size_t start = position_;
        while (!AtEnd() && code_[position_] == c) ++position_;
        return position_ - start;
    }

    template <class Fragment>
    void Add(Fragment fragment) {
        section_.emplace_back(std::move(fragment));
    }

    void StoreTextFragment() {
        if (!literalText_.empty()) Add(TextFragment{std::exchange(literalText_, {})});
    }

    void EndSection() { result_.sections.push_back(std::exchange(section_, {})); }

    void ReadElement() {
        const char16_t c = PeekFormatChar();
        if (c == u'\\' || IsLiteralFormatChar(c)) {
            if (c == u'\\') ++position_;
            literalText_ += NextFormatChar();
            return;
        }
        StoreTextFragment();
        if (IsOneOf(c, u"#%,.0?E") ||
            (c == u'e' && result_.category == NumberFormatCategory::Number)) {
            ReadNumberSymbol(c);
        } else if (c == u'A' || c == u'b' || UnitOfLetter(c)) {
            ReadDateTimeSymbol(c);
        } else {
            ReadOtherSymbol();
        }
    }

    void ReadOtherSymbol() {
        switch (NextFormatChar()) {
            case u'"': return ReadQuotedText();
            case u'[': return ReadSquareBracket();
            case u'_': return Add(NextCharWidthFragment{NextFormatChar()});
            case u'*': return Add(RepeatNextCharFragment{NextFormatChar()});
            case u'@': return Add(TextPlaceholderFragment{});
            case u';': return EndSection();
            default: throw SyntaxError("Unexpected token in generic state.", position_ - 1);
        }
    }

    void ReadNumberSymbol(char16_t c) {
        if (result_.category != NumberFormatCategory::DateTime) {
            result_.category = NumberFormatCategory::Number;
        } else if (c != u'.' && c != u'0') {  // These two also write fractions of a second.
            throw SyntaxError("Number formatting symbol encountered in date / time format.",
                              position_);
        }
        if (IsPlaceholder(c)) return ReadDigitPlaceholders();
        switch (NextFormatChar()) {
            case u'%': return Add(PercentFragment{});
            case u',': return Add(ThousandsSeparatorFragment{});
            case u'.': return Add(DecimalPointFragment{});
            default: return ReadExponent();
        }
    }

    // The category is not checked again here, so a date code may have "#" and "?" behind a "0".
    void ReadDigitPlaceholders() {
        while (!AtEnd() && IsPlaceholder(PeekFormatChar())) {
            const char16_t c = PeekFormatChar();
            Add(DigitPlaceholderFragment{DigitPlaceholderFragment::Placeholder{c}, TakeRunOf(c)});
        }
    }

    void ReadExponent() {
        const char16_t sign = NextFormatChar();
        if (!IsOneOf(sign, u"+-")) {
            throw SyntaxError("Unexpected token in exponent state.", position_ - 1);
        }
        const ExponentFragment exponent{sign == u'-', TakeRunOf(u'0')};
        if (!exponent.IsValid()) {
            throw SyntaxError("Missing zero(s) after scientific format placeholder.",
                              position_ - 2);
        }
        Add(exponent);
    }

    void ReadDateTimeSymbol(char16_t c) {
        if (result_.category == NumberFormatCategory::Number) {
            throw SyntaxError("Date / time formatting symbol encountered in number format.",
                              position_);
        }
        result_.category = NumberFormatCategory::DateTime;
        const std::optional<Unit> unit = UnitOfLetter(c);
        if (!unit) return c == u'A' ? ReadAmPm() : ReadJapaneseCalendarId();

        const TimeFormatFragment token{*unit, TakeRunOf(c)};
        if (!token.IsValid()) {
            // A "b" that ends the run is read before the run is judged, and shifts the position.
            if (!AtEnd() && PeekFormatChar() == u'b') ++position_;
            throw SyntaxError("Invalid date / time placeholder length.", position_ - token.count);
        }
        Add(token);
    }

    void ReadAmPm() {
        const bool shortForm = TakeFormatChars(u"A/P");
        if (!shortForm && !TakeFormatChars(u"AM/PM")) {
            throw SyntaxError("Unexpected tokens in AM/PM state.", position_);
        }
        Add(AMPMFragment{shortForm});
    }

    void ReadJapaneseCalendarId() {
        ++position_;
        if (AtEnd()) return;  // A last "b" is accepted and means nothing.
        const char16_t id = NextFormatChar();
        if (!IsOneOf(id, u"12")) {
            throw SyntaxError("Unexpected token in Japanese calendar ID state.", position_ - 1);
        }
        Add(TimeFormatFragment{id == u'1' ? Unit::CalendarB1 : Unit::CalendarB2});
    }

    void ReadQuotedText() {
        // Beyond this, a text that stands in the code as it is shown refers to the code.
        constexpr std::size_t kLongestCopied = 4096;
        const std::size_t end = code_.find(u'"', position_);
        if (end != std::u16string_view::npos && end - position_ > kLongestCopied &&
            code_.substr(position_, end - position_).find(u'\\') == std::u16string_view::npos) {
            Add(TextFragment{.text = {},
                             .quoted = true,
                             .dateSeparator = false,
                             .inCode = code_.substr(position_, end - position_)});
            position_ = end + 1;
            return;
        }
        TextFragment fragment{.text = {}, .quoted = true};
        for (char16_t c; (c = NextFormatChar()) != u'"';) {
            fragment.text += c == u'\\' ? NextFormatChar() : c;
        }
        Add(std::move(fragment));
    }

    void ReadSquareBracket() {
        const std::size_t start = position_;
        while (NextFormatChar() != u']') continue;
        if (auto fragment =
                ParseBracketContent(code_.substr(start, position_ - 1 - start), start)) {
            Add(std::move(*fragment));
        }
    }

    // Content of no known kind is dropped without an error.
    MaybeFragment ParseBracketContent(std::u16string_view content, std::size_t start) const {
        if (content.empty()) throw SyntaxError("Empty square bracket content.", start - 1);
        if (auto currency = ParseCurrencyOrLocaleCode(content)) return currency;
        if (const auto color = LookupColorName(content)) {
            if (section_.empty()) return ColorFragment{*color};
            throw SyntaxError("Color is not the first element in this section.", start);
        }
        if (auto condition = ParseCondition(content)) return condition;
        return ParseElapsedTime(content);
    }

    std::u16string_view code_;
    std::size_t position_ = 0;
    std::u16string literalText_;
    NumberFormatSection section_;
    ParsedNumberFormat result_;
};

// "m" and "mm" are minutes behind an hour or before a second, with nothing but text in between.
void ResolveMinuteTokens(std::vector<NumberFormatSection>& sections) {
    const auto resolve = [](TimeFormatFragment& token) {
        if (token.unit == Unit::Month && token.count <= 2) token.unit = Unit::Minute;
    };
    TimeFormatFragment* previous = nullptr;
    for (NumberFormatSection& section : sections) {
        for (NumberFormatFragment& fragment : section) {
            if (Is<TextFragment>(fragment)) continue;
            auto* token = std::get_if<TimeFormatFragment>(&fragment);
            if (token != nullptr && previous != nullptr) {
                if (previous->unit == Unit::Hour) resolve(*token);
                if (token->unit == Unit::Second) resolve(*previous);
            }
            previous = token;
        }
    }
}

void ApplyDateSeparator(std::vector<NumberFormatSection>& sections) {
    bool afterDateToken = false;
    for (NumberFormatSection& section : sections) {
        for (NumberFormatFragment& fragment : section) {
            auto* text = std::get_if<TextFragment>(&fragment);
            if (afterDateToken && text != nullptr && !text->quoted && text->text == u"/") {
                text->text[0] = GetDateSeparator();
                text->dateSeparator = true;
            }
            const auto* token = std::get_if<TimeFormatFragment>(&fragment);
            afterDateToken = token != nullptr && token->IsPartOfDate();
        }
    }
}

}  // namespace

ParsedNumberFormat ParseNumberFormat(std::u16string_view code) {
    ParsedNumberFormat format = NumberFormatParser(code).Parse();
    ResolveMinuteTokens(format.sections);
    ApplyDateSeparator(format.sections);
    return format;
}

char16_t GetDateSeparator() {
    const std::u16string& pattern = Platform::GetUserLocale().shortDatePattern;
    const std::size_t position = pattern.find_first_not_of(u"dMyg");
    return position != std::u16string::npos ? pattern[position] : u'/';
}

}  // namespace TextFilters::Import::Parsers
