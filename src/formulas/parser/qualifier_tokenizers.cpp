#include "formulas/parser/qualifier_tokenizers.h"

#include <array>
#include <cstddef>

namespace TextFilters::ExcelFormulas {

void QualifierNameTokenizer::Store(QualifierName& name) {
    const char16_t c = PeekChar();
    name.text += c;
    name.needsQuoting = name.needsQuoting || c == u'\'' || IsOperatorCharacter(c);
    Advance(c == u'\'' ? 2 : 1);
}

std::optional<QualifierName> WorkbookNameTokenizer::Run() {
    if (IsOneOf(PeekChar(), u"']")) return std::nullopt;
    for (QualifierName name; !AtEnd() && !IsOneOf(PeekChar(), u"*:?["); Store(name)) {
        const char16_t c = PeekChar();
        if (c == u']' || (c == u'!' && !name.text.empty() && !name.needsQuoting)) return name;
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
    if (needsQuoting_) name += u'+';
    if (opensLiteral_) name += u'"';
    return name;
}

auto SheetNameTokenizer::Run() -> std::optional<Sheets> {
    Sheets sheets;
    if (!ReadName(sheets.first, sheets.slashSeen)) return std::nullopt;
    if (!Skip(u':')) return sheets;
    if (sheets.first.text.ends_with(u'\'') || !ReadName(sheets.last, sheets.slashSeen) ||
        (sheets.first.needsQuoting && !sheets.last.needsQuoting)) {
        return std::nullopt;
    }
    return sheets;
}

bool SheetNameTokenizer::ReadName(QualifierName& name, bool& slashSeen) {
    if (IsOneOf(PeekChar(), u"':")) return false;
    for (; !AtEnd() && !IsOneOf(PeekChar(), u"*?[\\]"); Store(name)) {
        const char16_t c = PeekChar();
        if (!name.text.empty()) {
            if (IsOneOf(c, u"!:'") && !AtDoubledApostrophe()) return true;
            const bool wantsQuotes = c == u'\'' || IsOperatorCharacter(c);
            if (name.needsQuoting ? c == u'/' : slashSeen && wantsQuotes) return false;
        }
        slashSeen = slashSeen || c == u'/';
    }
    return false;
}

std::optional<Qualifier> WorkSheetPrefixTokenizer::Run() {
    const bool quoted = Skip(u'\'');
    std::optional<QualifierName> workbook = QualifierName();
    if (Skip(u'[')) {
        workbook = RunInside<WorkbookNameTokenizer>();
        if (!workbook || !Skip(u']')) return std::nullopt;
    }
    std::optional<SheetNameTokenizer::Sheets> sheets = RunInside<SheetNameTokenizer>();
    if (!sheets) return std::nullopt;
    if (quoted) {
        if ((sheets->slashSeen && !sheets->first.needsQuoting) || !Skip(u'\'')) return std::nullopt;
    } else if (workbook->needsQuoting || sheets->first.needsQuoting ||
               std::ranges::any_of(TextFrom(start()), OpensLiteral)) {
        return std::nullopt;
    }
    if (!Skip(u'!')) return std::nullopt;
    return Qualifier{std::move(workbook->text), std::move(sheets->first.text),
                     std::move(sheets->last.text)};
}

}  // namespace TextFilters::ExcelFormulas
