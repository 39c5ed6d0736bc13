#pragma once

#include <optional>
#include <span>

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

// The base of the tokenizers of fixed words, which are upper case only.
class KeywordTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

    // After a rejection: whether the text began like a keyword and then was none.
    bool IsMisspelt() const { return position() == start(); }

protected:
    std::optional<Tokens::Constant> ReadOneOf(ConstantType type,
                                              std::span<const std::u16string_view> keywords);
};

class LogicalConstantTokenizer : public KeywordTokenizer {
public:
    using KeywordTokenizer::KeywordTokenizer;

    std::optional<Tokens::Constant> Run();
};

// Starts at a "#".
class ErrorConstantTokenizer : public KeywordTokenizer {
public:
    using KeywordTokenizer::KeywordTokenizer;

    std::optional<Tokens::Constant> Run();
};

constexpr bool StartsName(char16_t c) { return IsLetter(c) || c == u'_' || c == u'\\'; }
constexpr bool ContinuesName(char16_t c) { return StartsName(c) || IsDigit(c); }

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
