// Parsing has three passes. The first, here, matches quotes, braces and parentheses and makes their
// tokens. As each scope closes, the operand scanner fills the gaps between those tokens. The tree
// builder then turns the tokens into nodes.
#include "formulas/parser/formula_parser.h"

#include <optional>
#include <vector>

#include "formulas/parser/array_tokenizer.h"
#include "formulas/parser/operand_scanner.h"
#include "formulas/parser/tree_builder.h"
#include "text/strings.h"

namespace TextFilters::ExcelFormulas {
namespace {

using Tokens::Expression;

constexpr std::size_t kNone = std::u16string_view::npos;

class FormulaParser {
public:
    FormulaParser(std::u16string_view text, ReferenceNotation notation)
        : text_(text), scanner_(text, notation) {}

    // The tokens of the top level become nodes as soon as they are found, so that a long formula
    // does not hold all of its tokens and all of its nodes at once. An operator that the tree
    // builder refuses is reported only when the rest of the text has been read, as a character
    // that no token covers is the fault to report first.
    void Parse(Formula& root) && {
        for (std::size_t i = 0; i < text_.size(); ++i) i = ReadAt(i);
        if (!scopes_.empty()) {
            throw SyntaxError("More left parentheses than closing parentheses found",
                              scopes_.back().open);
        }
        std::optional<SyntaxError> refused;
        scanner_.ScanExpressionTokens(
            std::move(topLevel_), 0, text_.size(),
            "Not all characters of this expresion were assigned to an expression",
            [&](Expression& token) {
                if (refused) return;
                try {
                    BuildParseTreeNext(token, root);
                } catch (const SyntaxError& error) {
                    refused = error;
                }
            });
        if (refused) throw *refused;
    }

private:
    struct Scope {
        std::size_t open;
        Tokens::TokenList tokens;
    };

    // Each Read function answers the last index that it took. A string, array or quoted name that
    // stays open takes all the rest, and so leaves it to the scanner, which cannot cover it.
    std::size_t ReadAt(std::size_t i) {
        switch (text_[i]) {
            case u'"': return ReadString(i);
            case u'\'': return SkipQuotedName(i);
            case u'{': return ReadArray(i);
            case u'}': throw SyntaxError("Missing open brace", i);
            case u'(': OpenScope(i); return i;
            case u',': ReadComma(i); return i;
            case u')': CloseScope(i); return i;
            default: return i;
        }
    }

    std::size_t SkipQuotedName(std::size_t open) const {
        return std::min(text_.find(u'\'', open + 1), text_.size());
    }

    std::size_t ReadString(std::size_t open) {
        std::size_t close = text_.find(u'"', open + 1);
        while (close != kNone && text_.substr(close).starts_with(u"\"\"")) {
            close = text_.find(u'"', close + 2);
        }
        if (close == kNone) return text_.size();
        Add({Tokens::MakeStringConstant(text_.substr(open + 1, close - open - 1)), text_, open,
             close + 1});
        return close;
    }

    std::size_t ReadArray(std::size_t open) {
        for (std::size_t i = open + 1; i < text_.size(); ++i) {
            if (text_[i] == u'\'') {
                i = SkipQuotedName(i);
            } else if (text_[i] == u'{') {
                throw SyntaxError("No array in array allowed.", i);
            } else if (text_[i] == u'}') {
                Add(ArrayTokenizer(text_, lastPlainPair_).Run(open, i));
                return i;
            }
        }
        return text_.size();
    }

    void OpenScope(std::size_t open) {
        if (scopes_.size() == kMaxParenthesisDepth) {
            throw SyntaxError("Parentheses are nested too deeply.", open);
        }
        scopes_.push_back({open, {}});
        segmentOpener_ = open;
    }

    void ReadComma(std::size_t comma) {
        if (segmentOpener_ != kNone) {
            if (scopes_.empty()) {
                throw SyntaxError(
                    "Comma operators are only valid inside formula parenthesis pairs. But there "
                    "was no opening parenthesis found.",
                    comma);
            }
            AddSegment(segmentOpener_ + 1, comma);
        }
        segmentOpener_ = comma;
    }

    void CloseScope(std::size_t close) {
        if (scopes_.empty()) {
            throw SyntaxError("No left parenthesis found for closing parenthesis.", close);
        }
        if (segmentOpener_ != kNone && text_[segmentOpener_] == u',') {
            AddSegment(segmentOpener_ + 1, close);
        }
        Scope scope = std::move(scopes_.back());
        scopes_.pop_back();
        scanner_.ScanExpressionTokens(
            scope.tokens, scope.open + 1, close,
            "Not all characters of the parenthesis scope were assigned to a expression");
        Expression token = MakeFunctionExpression(scope.open, close);
        token.children = std::move(scope.tokens);
        Add(std::move(token));
    }

    // Without a name in front of them, the parentheses are a plain pair.
    Expression MakeFunctionExpression(std::size_t open, std::size_t close) {
        const auto inName = [](char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'.'; };
        std::size_t start = open;
        while (start > 0 && inName(text_[start - 1])) --start;
        if (IsLetter(text_[start])) {
            return {Tokens::FunctionExpression{text_.substr(start, open - start)}, text_, start,
                    close + 1};
        }
        lastPlainPair_ = start;
        return {Tokens::ParenthesisPair{}, text_, open, close + 1};
    }

    void AddSegment(std::size_t first, std::size_t end) {
        Expression segment(Tokens::ExpressionConcatenation{}, text_, first, end);
        if (text_.find_first_not_of(u' ', first) == end) {
            // A blank segment covers only the one character before its end.
            segment.firstIndex = end - 1;
            segment.followsComma = false;
        } else {
            scanner_.ScanExpressionTokens(segment.children, first, end, "Invalid argument.");
        }
        Add(std::move(segment));
    }

    void Add(Expression token) {
        (scopes_.empty() ? topLevel_ : scopes_.back().tokens).push_back(std::move(token));
        segmentOpener_ = kNone;
    }

    std::u16string_view text_;
    OperandScanner scanner_;
    Tokens::TokenList topLevel_;
    std::vector<Scope> scopes_;
    std::size_t segmentOpener_ = kNone;  // the last "(" or ",", if only plain text has followed it
    std::optional<std::size_t> lastPlainPair_;  // the last parentheses that were no call
};

}  // namespace

void ParseFormula(std::u16string_view text, ReferenceNotation notation, Formula& root) {
    FormulaParser(text, notation).Parse(root);
    SimplifyParseTree(root);
}

}  // namespace TextFilters::ExcelFormulas
