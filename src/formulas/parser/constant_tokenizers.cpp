#include "formulas/parser/constant_tokenizers.h"

#include "formulas/literals.h"
#include "text/a1_reference.h"

namespace TextFilters::ExcelFormulas {

std::optional<Tokens::Constant> NumericalConstantTokenizer::Run() {
    const bool leadingPoint = ReadWhile(IsDigit).empty();
    const bool point = Skip(u'.');
    if (leadingPoint && (!point || AtEnd())) return Reject();
    ReadWhile(IsDigit);
    if (Skip(u'E') || Skip(u'e')) {
        if (!Skip(u'+')) Skip(u'-');
        if (ReadWhile(IsDigit).empty()) return Reject();
    }
    if (!EndsAtOperator()) return Reject();
    Tokens::Constant number{ConstantType::Numerical, leadingPoint ? u"0" : u""};
    number.text += TextFrom(start());
    return number;
}

std::nullopt_t NumericalConstantTokenizer::Reject() {
    if (AtEnd()) Retreat();
    return std::nullopt;
}

std::optional<Tokens::Constant> KeywordTokenizer::ReadOneOf(
    ConstantType type, std::span<const std::u16string_view> keywords) {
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
    const auto beginsAlike = [this](std::u16string_view name) { return PeekChar(1) == name[1]; };
    if (std::ranges::any_of(kErrorNameTable, beginsAlike)) {
        return ReadOneOf(ConstantType::Error, kErrorNameTable);
    }
    Advance();
    return std::nullopt;
}

std::optional<Tokens::NameToken> NameTokenizer::Run() {
    if (!StartsName(PeekChar())) return std::nullopt;
    const std::u16string_view name = ReadWhile(ContinuesName);
    if (!EndsAtOperator()) return std::nullopt;
    return Tokens::NameToken{name, {}};
}

bool MayStartUnquotedSpan(std::u16string_view sheet) {
    return std::ranges::all_of(sheet, ContinuesName) && !ParseCellReference(sheet).IsComplete();
}

}  // namespace TextFilters::ExcelFormulas
