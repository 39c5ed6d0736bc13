/*
 * Reads the qualifier in front of a reference, such as '[Book]Sheet1'!, in one pass: an optional
 * quote, an optional bracketed book, one sheet or a span, the closing quote and the "!". The
 * readers gather the names and their need of quotes in members, and Run weighs these against the
 * quotes only once the names are read. The members are never reset, so an object serves one Run.
 */
#include "formulas/parser/qualifier_tokenizer.h"

namespace TextFilters::ExcelFormulas {

std::optional<Qualifier> WorkSheetPrefixTokenizer::Run() {
    const bool quoted = Skip(u'\'');
    if (Skip(u'[') && !(ReadWorkbookName() && Skip(u']'))) return std::nullopt;
    if (!ReadSheetNames()) return std::nullopt;
    const bool wellQuoted = quoted ? (sheet_.needsQuoting || !slashSeen_) && Skip(u'\'')
                                   : !workbook_.needsQuoting && !sheet_.needsQuoting;
    if (!wellQuoted || !Skip(u'!')) return std::nullopt;
    return Qualifier{std::move(workbook_.text), std::move(sheet_.text), std::move(lastSheet_.text)};
}

void WorkSheetPrefixTokenizer::Store(Word& name) {
    const char16_t c = PeekChar();
    name.text += c;
    name.needsQuoting = name.needsQuoting || c == u'\'' || IsOperatorCharacter(c);
    // Callers let an apostrophe through only where it is doubled, so skipping two units stores the
    // pair as one.
    Advance(c == u'\'' ? 2 : 1);
}

bool WorkSheetPrefixTokenizer::ReadWorkbookName() {
    for (; !AtEnd() && !IsOneOf(PeekChar(), u"*:?["); Store(workbook_)) {
        const char16_t c = PeekChar();
        const bool first = workbook_.text.empty();
        if (c == u']') return !first;
        if (c == u'\'' && (first || !AtDoubledApostrophe())) return false;
        if (c == u'!' && !first && !workbook_.needsQuoting) return false;
    }
    return false;
}

bool WorkSheetPrefixTokenizer::ReadSheetNames() {
    if (!ReadSheetName(sheet_)) return false;
    if (!Skip(u':')) return true;
    // 'My Sheet:Sheet3'! fails here, as a first name that needs quotes demands a last one that
    // does too.
    return !sheet_.text.ends_with(u'\'') && ReadSheetName(lastSheet_) &&
           (lastSheet_.needsQuoting || !sheet_.needsQuoting);
}

bool WorkSheetPrefixTokenizer::ReadSheetName(Word& name) {
    for (; !AtEnd() && !IsOneOf(PeekChar(), u"*?[\\]"); Store(name)) {
        const char16_t c = PeekChar();
        if (name.text.empty()) {
            if (c == u'\'' || c == u':') return false;
        } else if (IsOneOf(c, u"!:'") && !AtDoubledApostrophe()) {
            return true;
        } else if (name.needsQuoting ? c == u'/'
                                     : slashSeen_ && (c == u'\'' || IsOperatorCharacter(c))) {
            // slashSeen_ carries over from the first name of a span, so a/b:c d fails at the space
            // just as a/b c does.
            return false;
        }
        slashSeen_ = slashSeen_ || c == u'/';
    }
    return false;
}

}  // namespace TextFilters::ExcelFormulas
