/*
 * Reads one number, fixed word or bare name from the start of a stretch of formula text. Each
 * Run() moves the position over what it accepts, and answers a token only where EndsAtOperator()
 * then holds. A rejection is an empty optional, and the position it leaves behind still matters:
 * the keyword tokenizers tell a misspelt word by it. Numbers and names that IsLongFrom() finds
 * long are answered as places in the text, not as copies of it.
 */
#include "formulas/parser/constant_tokenizers.h"

#include "formulas/literals.h"
#include "text/a1_reference.h"

namespace TextFilters::ExcelFormulas {

std::optional<Tokens::Constant> NumericalConstantTokenizer::Run() {
    // A short number in its place: what the scanner reads depends on the first digit and on the
    // parts that are there, never on their length.
    std::u16string shape;
    const char16_t first = PeekChar();
    const bool leadingPoint = SkipWhile(IsDigit) == 0;
    // Each run of digits shrinks to one: 120.50e-7 has the shape 1.1E-1, and 007 has 0.
    if (!leadingPoint) shape += first == u'0' ? u'0' : u'1';
    const bool point = Skip(u'.');
    if (leadingPoint && (!point || AtEnd())) return Reject();
    if (point) shape += u'.';
    if (SkipWhile(IsDigit) > 0) shape += u'1';
    if (Skip(u'E') || Skip(u'e')) {
        shape += u'E';
        if (Skip(u'+')) {
            shape += u'+';
        } else if (Skip(u'-')) {
            shape += u'-';
        }
        if (SkipWhile(IsDigit) == 0) return Reject();
        shape += u'1';
    }
    if (!EndsAtOperator()) return Reject();
    Tokens::Constant number{ConstantType::Numerical, leadingPoint ? u"0" : u""};
    // A long number carries its shape as text, so .25 with many more digits gives 0.1; the two
    // indexes tell where the real digits stand.
    if (IsLongFrom(start())) {
        number.text += shape;
        number.longFirst = start();
        number.longEnd = position();
        return number;
    }
    number.text += TextFrom(start());
    return number;
}

std::nullopt_t NumericalConstantTokenizer::Reject() {
    if (AtEnd()) Retreat();
    return std::nullopt;
}

std::optional<Tokens::Constant> KeywordTokenizer::ReadOneOf(
    ConstantType type, std::span<const std::u16string_view> keywords) {
    // The first match in table order wins, so a word that begins another would have to stand
    // behind it.
    const auto keyword =
        std::ranges::find_if(keywords, [this](auto word) { return RestStartsWith(word); });
    if (keyword == keywords.end()) return std::nullopt;
    Advance(keyword->size());
    if (!EndsAtOperator()) return std::nullopt;
    return Tokens::Constant{type, std::u16string(*keyword)};
}

std::optional<Tokens::Constant> LogicalConstantTokenizer::Run() {
    constexpr std::u16string_view kKeywords[] = {LogicalToText(false), LogicalToText(true)};
    return ReadOneOf(ConstantType::Logical, kKeywords);
}

std::optional<Tokens::Constant> ErrorConstantTokenizer::Run() {
    // The "#" is common to the names, so the character behind it decides; this needs names of at
    // least two characters.
    const auto beginsAlike = [this](std::u16string_view name) { return PeekChar(1) == name[1]; };
    if (std::ranges::any_of(kErrorNameTable, beginsAlike)) {
        return ReadOneOf(ConstantType::Error, kErrorNameTable);
    }
    // Moving off start() makes IsMisspelt() answer false, as this is not the beginning of an error
    // name.
    Advance();
    return std::nullopt;
}

std::optional<Tokens::NameToken> NameTokenizer::Run() {
    if (!StartsName(PeekChar())) return std::nullopt;
    const std::size_t length = SkipWhile(ContinuesName);
    if (!EndsAtOperator()) return std::nullopt;
    // The name stays empty here, and a length other than 0 marks it as long.
    if (IsLongFrom(start())) return Tokens::NameToken{{}, {}, start(), length};
    return Tokens::NameToken{TextFrom(start()), {}};
}

bool MayStartUnquotedSpan(std::u16string_view sheet) {
    return std::ranges::all_of(sheet, ContinuesName) && !ParseCellReference(sheet).IsComplete();
}

}  // namespace TextFilters::ExcelFormulas
