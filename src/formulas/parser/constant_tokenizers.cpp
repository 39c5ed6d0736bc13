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

std::optional<Tokens::Constant> KeywordConstantTokenizer::Run() {
    for (const std::u16string_view keyword : {LogicalToText(false), LogicalToText(true)}) {
        if (Rest().starts_with(keyword)) return Accept(ConstantType::Logical, keyword);
    }
    if (PeekChar() != u'#') return std::nullopt;
    bool beginsLikeOne = false;
    for (const std::u16string_view keyword : kErrorNameTable) {
        if (Rest().starts_with(keyword)) return Accept(ConstantType::Error, keyword);
        beginsLikeOne = beginsLikeOne || PeekChar(1) == keyword[1];
    }
    if (!beginsLikeOne) Advance();
    return std::nullopt;
}

std::optional<Tokens::Constant> KeywordConstantTokenizer::Accept(ConstantType type,
                                                                 std::u16string_view keyword) {
    Advance(keyword.size());
    if (!EndsAtOperator()) return std::nullopt;
    return Tokens::Constant{type, std::u16string(keyword)};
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
