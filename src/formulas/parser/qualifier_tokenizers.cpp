#include "formulas/parser/qualifier_tokenizers.h"

#include <array>
#include <cstddef>
#include <memory>

#include "formulas/parser/constant_tokenizers.h"
#include "text/numbers.h"

namespace TextFilters::ExcelFormulas {

void QualifierNameTokenizer::Store(QualifierName& name) {
    const char16_t c = PeekChar();
    if (name.shape) {
        name.shape->Add(c);
    } else {
        name.text += c;
        if (name.text.size() > kLongToken && IsLongFrom(name.first)) {
            name.shape.emplace();
            // The shape must see the name from its first character, so what was held so far is
            // replayed into it; from then on the text no longer grows.
            for (const char16_t held : name.text) name.shape->Add(held);
        }
    }
    // The text of a long name lacks its end, so the last character is kept apart for the test on
    // spans in SheetNameTokenizer::Run.
    name.last = c;
    name.needsQuoting = name.needsQuoting || c == u'\'' || IsOperatorCharacter(c);
    name.opensLiteral = name.opensLiteral || OpensLiteral(c);
    Advance(c == u'\'' ? 2 : 1);
}

void QualifierNameShape::Add(char16_t c) {
    if (!begun_) {
        first_ = c;
        begun_ = true;
    } else if (c == u'/') {
        slash_ = true;
    } else if (IsOperatorCharacter(c) || IsOneOf(c, u"(){}\"'!")) {
        if (!syntax_) syntax_ = c;
    } else if (!ContinuesName(c) && !other_) {
        other_ = c;
    }
    if (mayBeCell_) {
        // AB12 gives column 1 * 26 + 2 = 28 and row 12; a letter behind a digit, as in A1B, rules
        // a cell out. Each bound is tested before the value grows, so the 64-bit numbers cannot
        // overflow.
        if (!inRow_ && IsUpper(c) && column_ <= INT32_MAX) {
            column_ = column_ * 26 + (c - u'A' + 1);
        } else if (IsDigit(c) && row_ <= INT32_MAX) {
            inRow_ = true;
            row_ = row_ * 10 + (c - u'0');
        } else {
            mayBeCell_ = false;
        }
    }
    // A name that begins with a blank and then -12x goes through Blanks, Sign and Digits to Read,
    // with magnitude 12 and negative_ set; what follows the digits no longer matters.
    switch (number_) {
        case Number::Blanks:
            if (c == u' ' || (c >= u'\t' && c <= u'\r')) return;
            if (c == u'+' || c == u'-') {
                negative_ = c == u'-';
                number_ = Number::Sign;
                return;
            }
            [[fallthrough]];
        case Number::Sign:
            number_ = IsDigit(c) ? Number::Digits : Number::None;
            magnitude_ = c - u'0';
            return;
        case Number::Digits:
            if (!IsDigit(c)) {
                number_ = Number::Read;
            } else if ((magnitude_ = magnitude_ * 10 + (c - u'0')) > UINT32_MAX) {
                number_ = Number::None;
            }
            return;
        case Number::Read:
        case Number::None: return;
    }
}

std::u16string QualifierNameShape::SheetStandIn() const {
    if (!slash_ && !syntax_ && !other_ && ContinuesName(first_)) {
        // Thousands of characters can still name a cell by zeros in front of the row: A, a run of
        // zeros and a 7 have column 1 and row 7.
        const bool isCell =
            mayBeCell_ && column_ >= 1 && column_ <= INT32_MAX && row_ >= 1 && row_ <= INT32_MAX;
        // The braces list two characters; parentheses would take first_ as a count.
        return isCell ? u"A1" : std::u16string{first_, u'_'};
    }
    std::u16string name(1, first_);
    if (slash_) name += u'/';
    if (syntax_) name += *syntax_;
    if (other_) name += *other_;
    return name;
}

std::u16string QualifierNameShape::BookStandIn() const {
    if (number_ != Number::Digits && number_ != Number::Read) return u"x";
    std::u16string name;
    AppendInteger(name, negative_ ? -magnitude_ : magnitude_);
    return name;
}

std::optional<QualifierName> WorkbookNameTokenizer::Run() {
    if (IsOneOf(PeekChar(), u"']")) return std::nullopt;
    QualifierName name;
    for (name.first = position(); !AtEnd() && !IsOneOf(PeekChar(), u"*:?["); Store(name)) {
        const char16_t c = PeekChar();
        // [a!b] ends at the "!", where the caller finds no "]" and fails; in [a b!c] the space
        // already asked for quotes, so the "!" is part of the name.
        if (c == u']' || (c == u'!' && name.begun() && !name.needsQuoting)) {
            name.end = position();
            return name;
        }
        if (c == u'\'' && !AtDoubledApostrophe()) break;
    }
    return std::nullopt;
}

namespace {

// The characters that change how the tokenizer goes on over a name that has begun: a book's name
// may be long, and most of its characters are none of these.
constexpr auto kMatterInName = [] {
    std::array<bool, 128> matters{};
    for (std::size_t i = 0; i < matters.size(); ++i) {
        const auto c = static_cast<char16_t>(i);
        matters[i] = IsOneOf(c, u"*:?[]!'\"{") || IsOperatorCharacter(c);
    }
    return matters;
}();

}  // namespace

// As WorkbookNameTokenizer::Run goes over the name, where each apostrophe is doubled.
void WorkbookNameReading::Add(std::u16string_view piece) {
    if (state_ != State::Whole) return;
    for (const char16_t c : piece) {
        // The first character is never skipped, since some rules hold for it alone. Units from 128
        // up must not index the table.
        if (!empty_ && (c >= kMatterInName.size() || !kMatterInName[c])) continue;
        if (state_ != State::Whole) return;
        if ((empty_ && IsOneOf(c, u"']")) || IsOneOf(c, u"*:?[") ||
            (c == u'!' && !empty_ && !needsQuoting_)) {
            state_ = State::Fails;  // a name that stops at its "!" has no "]" behind it
        } else if (c == u']') {
            state_ = State::EndsEarly;
        }
        if (state_ != State::Whole) return;
        needsQuoting_ = needsQuoting_ || c == u'\'' || IsOperatorCharacter(c);
        opensLiteral_ = opensLiteral_ || OpensLiteral(c);
        empty_ = false;
    }
}

std::u16string WorkbookNameReading::StandIn() const {
    if (state_ != State::Whole || empty_) return u"*";
    std::u16string name = u"a";
    // The "+" is an operator character and so brings the need of quotes: a b{c becomes a+".
    if (needsQuoting_) name += u'+';
    if (opensLiteral_) name += u'"';
    return name;
}

auto SheetNameTokenizer::Run() -> std::optional<Sheets> {
    Sheets sheets;
    if (!ReadName(sheets.first, sheets.slashSeen)) return std::nullopt;
    if (!Skip(u':')) return sheets;
    // slashSeen is shared by both names, so a "/" in the first still bars an operator character
    // behind the start of the second.
    if (sheets.first.last == u'\'' || !ReadName(sheets.last, sheets.slashSeen) ||
        (sheets.first.needsQuoting && !sheets.last.needsQuoting)) {
        return std::nullopt;
    }
    return sheets;
}

bool SheetNameTokenizer::ReadName(QualifierName& name, bool& slashSeen) {
    if (IsOneOf(PeekChar(), u"':")) return false;
    for (name.first = position(); !AtEnd() && !IsOneOf(PeekChar(), u"*?[\\]"); Store(name)) {
        const char16_t c = PeekChar();
        if (name.begun()) {
            if (IsOneOf(c, u"!:'") && !AtDoubledApostrophe()) {
                name.end = position();
                return true;
            }
            const bool wantsQuotes = c == u'\'' || IsOperatorCharacter(c);
            if (name.needsQuoting ? c == u'/' : slashSeen && wantsQuotes) return false;
        }
        slashSeen = slashSeen || c == u'/';
    }
    return false;
}

std::optional<Qualifier> WorkSheetPrefixTokenizer::Run() {
    const bool quoted = Skip(u'\'');
    // Without brackets the book is an empty name, not an absent one, so that the tests below can
    // read it.
    std::optional<QualifierName> workbook = QualifierName();
    if (Skip(u'[')) {
        workbook = RunInside<WorkbookNameTokenizer>();
        if (!workbook || !Skip(u']')) return std::nullopt;
    }
    std::optional<SheetNameTokenizer::Sheets> sheets = RunInside<SheetNameTokenizer>();
    if (!sheets) return std::nullopt;
    if (quoted) {
        if ((sheets->slashSeen && !sheets->first.needsQuoting) || !Skip(u'\'')) return std::nullopt;
    } else if (workbook->needsQuoting || sheets->first.needsQuoting || workbook->opensLiteral ||
               sheets->first.opensLiteral || sheets->last.opensLiteral) {
        // Outside quotes, a " or { would begin a string or an array; between them, as in 'a{b'!,
        // it is part of the name.
        return std::nullopt;
    }
    if (!Skip(u'!')) return std::nullopt;
    // Only the texts are moved out; the shapes, places and flags are still read below.
    Qualifier qualifier{std::move(workbook->text), std::move(sheets->first.text),
                        std::move(sheets->last.text)};
    if (workbook->shape || sheets->first.shape || sheets->last.shape) {
        // Long names stay in the text, and short ones that read as they do stand in for them.
        auto names = std::make_shared<LongQualifierNames>();
        if (workbook->shape) {
            qualifier.workbook = workbook->shape->BookStandIn();
            // The place covers the name as written, doubled apostrophes included, unlike the text.
            names->workbook = {workbook->first, workbook->end, workbook->needsQuoting};
        }
        if (sheets->first.shape) {
            qualifier.sheet = sheets->first.shape->SheetStandIn();
            names->sheet = {sheets->first.first, sheets->first.end, sheets->first.needsQuoting};
        }
        if (sheets->last.shape) {
            qualifier.lastSheet = sheets->last.shape->SheetStandIn();
            names->lastSheet = {sheets->last.first, sheets->last.end, sheets->last.needsQuoting};
        }
        qualifier.longNames = std::move(names);
    }
    return qualifier;
}

}  // namespace TextFilters::ExcelFormulas
