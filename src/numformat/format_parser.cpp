/*
 * Parses a number format code into sections of fragments and tells whether it is a number or a
 * date and time. One parser template serves two sources and two sinks: a code at hand becomes
 * vectors of fragments, and a packed code is read in pieces and goes to a SectionPacker. The
 * parser takes one element at a time, gathers literal characters until another kind of element
 * comes, and throws a SyntaxError with a position when it cannot go on. For a code at hand, two
 * passes over the finished sections then settle what depends on neighbouring fragments.
 */
#include "numformat/format_parser.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/user_locale.h"
#include "text/strings.h"

namespace TextFilters::Import::Parsers {
namespace {

using Unit = TimeFormatFragment::Unit;
using MaybeFragment = std::optional<NumberFormatFragment>;

constexpr char kUnexpectedEnd[] = "Unexpected end of input.";

bool IsPlaceholder(char16_t c) { return IsOneOf(c, u"0#?"); }

// The first dash parts symbol and code: "$€-407" gives the symbol "€" and the code "407". With
// nothing before the dash, as in "$-409", it is a locale code, and without a dash the code is
// empty. Content under four characters gives none.
MaybeFragment ParseCurrencyOrLocaleCode(std::u16string_view content) {
    if (content.size() < 4 || content[0] != u'$') return std::nullopt;
    const std::size_t dash = std::min(content.find(u'-'), content.size());
    std::u16string code(content.substr(std::min(dash + 1, content.size())));
    if (dash == 1) return LocaleCodeFragment{std::move(code)};
    return CurrencyFormatFragment{std::u16string(content.substr(1, dash - 1)), std::move(code)};
}

MaybeFragment ParseCondition(std::u16string_view content) {
    if (content.size() < 2) return std::nullopt;
    // The longer operator is tried first, or ">=100" would be read as ">" with the operand "=100".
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

// An "m" is a month here; for a whole code, ResolveMinuteTokens turns it into minutes later, when
// the neighbours are known.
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

// The whole code at hand.
class WholeCode {
public:
    explicit WholeCode(std::u16string_view code) : code_(code) {}

    std::size_t position() const { return position_; }
    bool AtEnd() const { return position_ == code_.size(); }
    std::size_t Left() const { return code_.size() - position_; }
    // Peek, Next and Skip check no bounds, so the caller has to make sure that enough characters
    // are left.
    char16_t Peek(std::size_t ahead = 0) const { return code_[position_ + ahead]; }
    char16_t Next() { return code_[position_++]; }
    void Skip(std::size_t count) { position_ += count; }
    // An answer here also tells the parser that it may look at the code as a whole; the other
    // source answers none, and the parser then works in pieces.
    std::optional<std::u16string_view> Whole() const { return code_; }

private:
    std::u16string_view code_;
    std::size_t position_ = 0;
};

// A packed code, read a piece at a time.
class CodeInPieces {
public:
    CodeInPieces(const PackedText& code, PiecePacker& packer) : reader_(code, packer) {}

    std::size_t position() const { return reader_.position(); }
    bool AtEnd() const { return reader_.AtEnd(); }
    std::size_t Left() const { return reader_.Left(); }
    char16_t Peek(std::size_t ahead = 0) { return reader_.Peek(ahead); }
    char16_t Next() { return reader_.Next(); }
    void Skip(std::size_t count) {
        while (count-- > 0) reader_.Next();
    }
    static std::optional<std::u16string_view> Whole() { return std::nullopt; }

private:
    PackedTextReader reader_;
};

// The fragments of a whole code, as a vector of sections.
class SectionList {
public:
    template <class Fragment>
    void Add(Fragment fragment) {
        section_.emplace_back(std::move(fragment));
    }
    // A whole code's texts come whole.
    void AddText(std::u16string&& text, bool quoted, bool /*continues*/) {
        Add(TextFragment{.text = std::move(text), .quoted = quoted});
    }
    // The symbol already stands in the CurrencyFormatFragment that is added next.
    void AddCurrencySymbolPiece(std::u16string_view /*piece*/, bool /*continues*/) {}
    // Leaves section_ empty for the next section. An empty section in the middle counts too, so
    // "0;;0" has three.
    void EndSection() { sections_.push_back(std::exchange(section_, {})); }
    bool SectionEmpty() const { return section_.empty(); }
    // A last semicolon opens no section: "0;" has one.
    void Finish() {
        if (!section_.empty()) EndSection();
    }

    std::vector<NumberFormatSection> sections_;

private:
    NumberFormatSection section_;
};

// Each Read function starts at the first character of its element and stops behind the last.
template <class Source, class Sink>
class NumberFormatParser {
public:
    NumberFormatParser(Source& code, Sink& sink) : code_(code), sink_(sink) {}

    // Can be called just on a parser that is given up, so it runs once. The loop reads before it
    // asks for the end, so an empty code throws in PeekFormatChar instead of giving no sections.
    NumberFormatCategory Parse() && {
        do {
            ReadElement();
        } while (!AtEnd());
        StoreTextFragment(false);
        sink_.Finish();
        return category_;
    }

private:
    // A code in pieces gives a long text in pieces of this many units, so that none is whole.
    static constexpr std::size_t kTextPiece = 4096;

    bool AtEnd() const { return code_.AtEnd(); }

    char16_t PeekFormatChar() const {
        if (AtEnd()) throw SyntaxError(kUnexpectedEnd, code_.position());
        return code_.Peek();
    }

    char16_t NextFormatChar() {
        const char16_t c = PeekFormatChar();
        code_.Next();
        return c;
    }

    // Takes the text if it comes next. Too few characters left to tell is an error.
    bool TakeFormatChars(std::u16string_view text) {
        if (code_.Left() < text.size()) throw SyntaxError(kUnexpectedEnd, code_.position());
        // Nothing is taken until all characters match, so ReadAmPm can try "AM/PM" at the same
        // place after "A/P" has failed.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (code_.Peek(i) != text[i]) return false;
        }
        code_.Skip(text.size());
        return true;
    }

    std::size_t TakeRunOf(char16_t c) {
        std::size_t count = 0;
        for (; !AtEnd() && code_.Peek() == c; ++count) code_.Next();
        return count;
    }

    template <class Fragment>
    void Add(Fragment fragment) {
        sink_.Add(std::move(fragment));
    }

    void StoreTextFragment(bool continues) {
        if (!literalText_.empty()) sink_.AddText(std::exchange(literalText_, {}), false, continues);
    }

    void EndSection() { sink_.EndSection(); }

    void ReadElement() {
        const char16_t c = PeekFormatChar();
        if (c == u'\\' || IsLiteralFormatChar(c)) {
            // The character behind a backslash is literal whatever it is, so a quote or bracket
            // opens nothing there. A backslash at the very end throws.
            if (c == u'\\') code_.Next();
            literalText_ += NextFormatChar();
            if (!code_.Whole() && literalText_.size() == kTextPiece) StoreTextFragment(true);
            return;
        }
        // Text gathered so far goes out first, which keeps the order of the fragments and lets
        // SectionEmpty see it when a colour follows.
        StoreTextFragment(false);
        // Once the code is a number, a small "e" starts an exponent, as in "0e+0"; before that it
        // is a date unit.
        if (IsOneOf(c, u"#%,.0?E") || (c == u'e' && category_ == NumberFormatCategory::Number)) {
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
            // A "_" or "*" takes the character behind it, which is then not read as an element of
            // its own.
            case u'_': return Add(NextCharWidthFragment{NextFormatChar()});
            case u'*': return Add(RepeatNextCharFragment{NextFormatChar()});
            case u'@': return Add(TextPlaceholderFragment{});
            case u';': return EndSection();
            default: throw SyntaxError("Unexpected token in generic state.", code_.position() - 1);
        }
    }

    void ReadNumberSymbol(char16_t c) {
        // The first symbol that has a category fixes it for the whole code, over all sections:
        // "0;yy" throws at the first "y".
        if (category_ != NumberFormatCategory::DateTime) {
            category_ = NumberFormatCategory::Number;
        } else if (c != u'.' && c != u'0') {  // These two also write fractions of a second.
            throw SyntaxError("Number formatting symbol encountered in date / time format.",
                              code_.position());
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
            // Each run of one character becomes a fragment: "#00?" gives one "#", two "0" and one
            // "?".
            const char16_t c = PeekFormatChar();
            Add(DigitPlaceholderFragment{DigitPlaceholderFragment::Placeholder{c}, TakeRunOf(c)});
        }
    }

    void ReadExponent() {
        const char16_t sign = NextFormatChar();
        if (!IsOneOf(sign, u"+-")) {
            throw SyntaxError("Unexpected token in exponent state.", code_.position() - 1);
        }
        const ExponentFragment exponent{sign == u'-', TakeRunOf(u'0')};
        if (!exponent.IsValid()) {
            // With no zeros the position is just behind the sign, so going back two points at the
            // "E": in "0E+" that is 1.
            throw SyntaxError("Missing zero(s) after scientific format placeholder.",
                              code_.position() - 2);
        }
        Add(exponent);
    }

    void ReadDateTimeSymbol(char16_t c) {
        if (category_ == NumberFormatCategory::Number) {
            throw SyntaxError("Date / time formatting symbol encountered in number format.",
                              code_.position());
        }
        category_ = NumberFormatCategory::DateTime;
        const std::optional<Unit> unit = UnitOfLetter(c);
        // Neither "A" nor "b" is a unit, and neither has been taken yet; the functions called here
        // start at the letter itself.
        if (!unit) return c == u'A' ? ReadAmPm() : ReadJapaneseCalendarId();

        const TimeFormatFragment token{*unit, TakeRunOf(c)};
        if (!token.IsValid()) {
            // A "b" that ends the run is read before the run is judged, and shifts the position.
            std::size_t position = code_.position();
            if (!AtEnd() && PeekFormatChar() == u'b') ++position;
            throw SyntaxError("Invalid date / time placeholder length.", position - token.count);
        }
        Add(token);
    }

    void ReadAmPm() {
        const bool shortForm = TakeFormatChars(u"A/P");
        if (!shortForm && !TakeFormatChars(u"AM/PM")) {
            throw SyntaxError("Unexpected tokens in AM/PM state.", code_.position());
        }
        Add(AMPMFragment{shortForm});
    }

    void ReadJapaneseCalendarId() {
        code_.Next();
        if (AtEnd()) return;  // A last "b" is accepted and means nothing.
        const char16_t id = NextFormatChar();
        if (!IsOneOf(id, u"12")) {
            throw SyntaxError("Unexpected token in Japanese calendar ID state.",
                              code_.position() - 1);
        }
        Add(TimeFormatFragment{id == u'1' ? Unit::CalendarB1 : Unit::CalendarB2});
    }

    void ReadQuotedText() {
        if (const std::optional<std::u16string_view> whole = code_.Whole()) {
            // Beyond this, a text that stands in the code as it is shown refers to the code.
            constexpr std::size_t kLongestCopied = 4096;
            const std::size_t position = code_.position();
            const std::size_t end = whole->find(u'"', position);
            // A quote behind a backslash does not end the text, yet find stops at it. The
            // backslash then lies in the range and sends the text to the loop below, which reads
            // escapes. A code without a closing quote also goes there and throws at its end.
            if (end != std::u16string_view::npos && end - position > kLongestCopied &&
                whole->substr(position, end - position).find(u'\\') == std::u16string_view::npos) {
                // inCode is a view, so the code has to live as long as the parsed format.
                Add(TextFragment{.text = {},
                                 .quoted = true,
                                 .dateSeparator = false,
                                 .inCode = whole->substr(position, end - position)});
                code_.Skip(end + 1 - position);
                return;
            }
        }
        std::u16string text;
        for (char16_t c; (c = NextFormatChar()) != u'"';) {
            text += c == u'\\' ? NextFormatChar() : c;
            if (!code_.Whole() && text.size() == kTextPiece) {
                sink_.AddText(std::exchange(text, {}), true, true);
            }
        }
        // Sent even when empty: a pair of quotes with nothing inside is a fragment of its own, and
        // behind full pieces this call says that the text has ended.
        sink_.AddText(std::move(text), true, false);
    }

    void ReadSquareBracket() {
        // Behind the bracket, which ReadOtherSymbol has taken. In "[Red]" start is 1 and the
        // position after the closing bracket is 5, which leaves 3 characters of content.
        const std::size_t start = code_.position();
        std::u16string content;
        if (const std::optional<std::u16string_view> whole = code_.Whole()) {
            while (NextFormatChar() != u']') continue;
            content = whole->substr(start, code_.position() - 1 - start);
        } else {
            for (char16_t c; (c = NextFormatChar()) != u']';) {
                content += c;
                if (content.size() == kTextPiece) return ReadLongBracket(std::move(content));
            }
        }
        if (auto fragment = ParseBracketContent(content, start)) Add(std::move(*fragment));
    }

    // Of a code in pieces: content too long to be a colour or an elapsed time, read up to its
    // end without being held.
    void ReadLongBracket(std::u16string content) {
        // The content is the first 4096 units, so both indices are valid, and the code stands
        // right behind them. A dash at index 1 means a locale code, as in
        // ParseCurrencyOrLocaleCode.
        if (content[0] == u'$' && content[1] != u'-') {
            // A currency, whose symbol ends with the first dash.
            std::size_t dash = content.find(u'-');
            // With no dash so far, the symbol takes all 4095 units behind the "$" and grows on in
            // the loop. Once a dash is seen, the loop reads on to the bracket and keeps nothing.
            std::u16string symbol = content.substr(1, std::min(dash, content.size()) - 1);
            bool inSymbol = dash == std::u16string::npos;
            for (char16_t c; (c = NextFormatChar()) != u']';) {
                if (!inSymbol) continue;
                if (c == u'-') {
                    inSymbol = false;
                    continue;
                }
                symbol += c;
                if (symbol.size() == kTextPiece) {
                    sink_.AddCurrencySymbolPiece(symbol, true);
                    symbol.clear();
                }
            }
            // Closes the symbol even when the last piece is empty. The fragment added next is
            // empty, because the symbol has gone ahead in pieces.
            sink_.AddCurrencySymbolPiece(symbol, false);
            return Add(CurrencyFormatFragment{});
        }
        while (NextFormatChar() != u']') continue;
        // From here on the kind is kept but not the content: the locale code and the operand of
        // the condition stay empty. Content without an operator adds nothing.
        if (content[0] == u'$') return Add(LocaleCodeFragment{});
        for (const std::size_t length : {2u, 1u}) {
            if (const auto id = ExcelFormulas::FindOperator(content.substr(0, length))) {
                return Add(ConditionFragment{*id, {}});
            }
        }
    }

    // Content of no known kind is dropped without an error.
    MaybeFragment ParseBracketContent(std::u16string_view content, std::size_t start) const {
        if (content.empty()) throw SyntaxError("Empty square bracket content.", start - 1);
        if (auto currency = ParseCurrencyOrLocaleCode(content)) {
            if (const auto* symbol = std::get_if<CurrencyFormatFragment>(&*currency)) {
                sink_.AddCurrencySymbolPiece(symbol->symbol, false);
            }
            return currency;
        }
        if (const auto color = LookupColorName(content)) {
            // Any fragment before it counts, even text or another colour, so a section has at most
            // one colour and it stands first.
            if (sink_.SectionEmpty()) return ColorFragment{*color};
            throw SyntaxError("Color is not the first element in this section.", start);
        }
        if (auto condition = ParseCondition(content)) return condition;
        return ParseElapsedTime(content);
    }

    Source& code_;
    Sink& sink_;
    NumberFormatCategory category_ = NumberFormatCategory::Unknown;
    std::u16string literalText_;
};

// "m" and "mm" are minutes behind an hour or before a second, with nothing but text in between.
void ResolveMinuteTokens(std::vector<NumberFormatSection>& sections) {
    const auto resolve = [](TimeFormatFragment& token) {
        // Three letters and more stay a month name, even behind an hour.
        if (token.unit == Unit::Month && token.count <= 2) token.unit = Unit::Minute;
    };
    TimeFormatFragment* previous = nullptr;
    for (NumberFormatSection& section : sections) {
        for (NumberFormatFragment& fragment : section) {
            // Text leaves previous as it is, while a fragment of another kind clears it below.
            if (Is<TextFragment>(fragment)) continue;
            auto* token = std::get_if<TimeFormatFragment>(&fragment);
            if (token != nullptr && previous != nullptr) {
                // In "h:mm:ss" the hour settles "mm" at once; in "mm:ss" it is settled when the
                // seconds come, which is why previous can still be changed.
                if (previous->unit == Unit::Hour) resolve(*token);
                if (token->unit == Unit::Second) resolve(*previous);
            }
            previous = token;
        }
    }
}

// In "m/d/yy" both slashes become the user's separator. The slash has to be the whole text and
// stand directly behind a date unit; a quoted one stays.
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
    WholeCode source(code);
    SectionList sink;
    ParsedNumberFormat format;
    format.category = NumberFormatParser(source, sink).Parse();
    format.sections = std::move(sink.sections_);
    // Minutes have to be settled first, because ApplyDateSeparator asks whether the token before a
    // slash is part of a date.
    ResolveMinuteTokens(format.sections);
    ApplyDateSeparator(format.sections);
    return format;
}

ParsedNumberFormat ParsePackedNumberFormat(const PackedText& code, PiecePacker& packer,
                                           TextGroups* groups) {
    // An empty code gets the same error and position as from ParseNumberFormat, before any reader
    // is made.
    if (code.empty()) throw SyntaxError(kUnexpectedEnd, 0);
    CodeInPieces source(code, packer);
    SectionPacker sink(packer, groups);
    ParsedNumberFormat format;
    format.category = NumberFormatParser(source, sink).Parse();
    format.packed = std::make_shared<const PackedSection>(std::move(sink).Take());
    return format;
}

// The first character of the short date pattern that is no date letter: "dd.MM.yyyy" gives a full
// stop. A pattern of nothing but such letters, or an empty one, gives "/".
char16_t GetDateSeparator() {
    const std::u16string& pattern = Platform::GetUserLocale().shortDatePattern;
    const std::size_t position = pattern.find_first_not_of(u"dMyg");
    return position != std::u16string::npos ? pattern[position] : u'/';
}

}  // namespace TextFilters::Import::Parsers
