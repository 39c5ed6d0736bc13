#pragma once

#include <optional>

#include "formulas/parser/tokenizer.h"
#include "formulas/parser/tokens.h"

namespace TextFilters::ExcelFormulas {

// 12, 1.5e-3, 1. or .5; the last gets a 0 in front.
class NumericalConstantTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

    std::optional<Tokens::Constant> Run();

private:
    // A number that the stretch cuts short is wrong at its last character.
    std::nullopt_t Reject();
};

// TRUE, FALSE and the error names, in upper case only.
class KeywordConstantTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

    std::optional<Tokens::Constant> Run();

    // After a rejection: whether the text began like a keyword and then was none.
    bool IsMisspelt() const { return position() == start(); }

private:
    std::optional<Tokens::Constant> Accept(ConstantType type, std::u16string_view keyword);
};

constexpr bool StartsName(char16_t c) {
    return IsLetter(c) || c == u'_' || c == u'\\';
}
constexpr bool ContinuesName(char16_t c) {
    return StartsName(c) || IsDigit(c);
}

// A defined name, without a qualifier.
class NameTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

    std::optional<Tokens::NameToken> Run();
};

// Whether Sheet1:Sheet3!A1 is read as a span of sheets when this name is the first. A name that
// looks like a cell begins a range instead.
bool MayStartUnquotedSpan(std::u16string_view sheet);

}  // namespace TextFilters::ExcelFormulas
