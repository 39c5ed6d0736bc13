// Parsing has three passes. The first, here, matches quotes, braces and parentheses and makes their
// tokens. The operand scanner fills the gaps between those tokens, and the tree builder turns each
// token into nodes as soon as it is found, so that a long formula never holds all of its tokens.
#include "formulas/parser/formula_parser.h"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "formulas/parser/array_tokenizer.h"
#include "formulas/parser/operand_scanner.h"
#include "formulas/parser/tree_builder.h"
#include "platform/result_codes.h"
#include "text/strings.h"

namespace TextFilters::ExcelFormulas {
namespace {

using Tokens::Expression;

constexpr std::size_t kNone = std::u16string_view::npos;

// The faults are reported as if each scope were read whole when it closes, and the tree built only
// once the whole text has been read: a character that no token covers is reported when its scope
// closes, and an operator that the tree builder refuses only when every character is covered.
class FormulaParser {
public:
    FormulaParser(const SourceText& text, ReferenceNotation notation, Formula& root,
                  DefinedNames names, ParseListener* listener)
        : text_(text),
          names_(names),
          listener_(listener),
          arena_(root.children.TreeArena()),
          scanner_(text, notation),
          topLevel_("Not all characters of this expresion were assigned to an expression", 0) {
        topLevel_.group = &root;
    }

    void Parse() && {
        for (std::size_t i = 0; i < text_.size(); ++i) i = ReadAt(i);
        if (!scopes_.empty()) {
            throw SyntaxError("More left parentheses than closing parentheses found",
                              scopes_.back().open);
        }
        Finish(topLevel_, text_.size());
        if (refused_) throw *refused_;
    }

private:
    // The top level, or a pair of parentheses, which may be a call.
    struct Scope {
        Scope(const char* uncoveredMessage, std::size_t start)
            : message(uncoveredMessage), covered(start) {}

        const char* message;  // for a character that no token covers
        std::size_t covered;  // the tokens so far cover the scope up to here
        std::optional<SyntaxError> uncovered;
        Formula* group = nullptr;  // that its tokens build; of a call, the current argument
        std::size_t open = kNone;
        NodeOwner<Formula> node;      // of the parentheses
        NodeOwner<Formula> argument;  // of a call, the one that its last tokens build
        std::size_t nameStart = 0;    // of a call, or where the error index points
        bool longName = false;        // of a call, whose node holds none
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
        while (close != kNone && text_.HasAt(close, u"\"\"")) {
            close = text_.find(u'"', close + 2);
        }
        if (close == kNone) return text_.size();
        // A long one is written from the text that holds it, so that it never stands whole.
        if (listener_ != nullptr && !text_.IsWhole() && close - open - 1 > kLongString) {
            Expression token(Tokens::Constant{ConstantType::String, {}}, text_, open, close + 1);
            listener_->LongStringRead(token.firstIndex, open + 1, close);
            Place(std::move(token));
            return close;
        }
        Place({Tokens::MakeStringConstant(text_.substr(open + 1, close - open - 1)), text_, open,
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
                ReadArrayElements(open, i);
                return i;
            }
        }
        return text_.size();
    }

    // The elements become the array's nodes as they are read.
    void ReadArrayElements(std::size_t open, std::size_t close) {
        NodeOwner<ArrayConstant> array = MakeNodeIn<ArrayConstant>(arena_, SIZE_MAX);
        std::size_t count = 0;
        Expression token = ArrayTokenizer(text_, lastPlainPair_)
                               .Run(open, close, [&](Expression& element, bool endsRow) {
                                   Settle(element);
                                   AddElement(element, *array, arena_);
                                   ++count;
                                   if (endsRow && array->columns == SIZE_MAX) {
                                       array->columns = count;
                                   }
                                   if (listener_ != nullptr && !refused_) {
                                       listener_->ElementAdded(*topLevel_.group, *array);
                                   }
                               });
        std::get<Tokens::ArrayConstant>(token.value).node = std::move(array);
        Place(std::move(token));
    }

    void OpenScope(std::size_t open) {
        if (scopes_.size() == kMaxParenthesisDepth) {
            throw SyntaxError("Parentheses are nested too deeply.", open);
        }
        Scope scope("Not all characters of the parenthesis scope were assigned to a expression",
                    open + 1);
        scope.open = open;
        // Without a name in front of them, the parentheses are a plain pair.
        const auto inName = [](char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'.'; };
        scope.nameStart = open;
        while (scope.nameStart > 0 && inName(text_[scope.nameStart - 1])) --scope.nameStart;
        if (IsLetter(text_[scope.nameStart])) {
            // A long name is written from the text, as a long string is, where a listener writes
            // the tree; no function has such a name.
            scope.longName =
                listener_ != nullptr && !text_.IsWhole() && open - scope.nameStart > kLongToken;
            scope.node = MakeNodeWithTextIn<Function>(
                arena_,
                scope.longName ? std::u16string_view()
                               : text_.substr(scope.nameStart, open - scope.nameStart),
                std::size_t{0});
        } else {
            scope.node = MakeNodeIn<Formula>(arena_);
            scope.group = scope.node.get();
        }
        scopes_.push_back(std::move(scope));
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
        Finish(scope, close);
        if (scope.node->kind == NodeKind::Function) {
            EndArgument(scope);
            Expression call(Tokens::FunctionExpression{NodeOwner<Function>(
                                static_cast<Function*>(scope.node.release()))},
                            text_, scope.nameStart, close + 1);
            if (scope.longName) {
                listener_->LongCallNameRead(call.firstIndex, scope.nameStart, scope.open);
            }
            Place(std::move(call));
        } else {
            lastPlainPair_ = scope.nameStart;
            Place({Tokens::ParenthesisPair{std::move(scope.node)}, text_, scope.open, close + 1});
        }
    }

    // A segment's tokens become the nodes of its own group, or of its call's argument.
    void AddSegment(std::size_t first, std::size_t end) {
        NodeOwner<Formula> group = NewGroup();
        Expression segment(Tokens::ExpressionConcatenation{}, text_, first, end);
        if (text_.find_first_not_of(u' ', first) == end) {
            // A blank segment covers only the one character before its end.
            segment.firstIndex = end - 1;
            segment.followsComma = false;
        } else {
            scanner_.ScanExpressionTokens({}, first, end, "Invalid argument.",
                                          [&](Expression& token) { Build(token, *group); });
        }
        Scope& scope = scopes_.back();
        if (scope.node->kind != NodeKind::Function) {
            std::get<Tokens::ExpressionConcatenation>(segment.value).group = std::move(group);
            Place(std::move(segment));
            return;
        }
        // The gap in front of the segment still belongs to the argument before it.
        Cover(scope, segment.firstIndex);
        EndArgument(scope);
        scope.argument = std::move(group);
        EndArgument(scope);
        scope.covered = segment.endIndex;
        segmentOpener_ = kNone;
    }

    // Places a token of the first pass, after the tokens in the gap in front of it.
    void Place(Expression token) {
        Scope& scope = scopes_.empty() ? topLevel_ : scopes_.back();
        Cover(scope, token.firstIndex);
        if (!scope.uncovered) Take(scope, token);
        scope.covered = token.endIndex;
        segmentOpener_ = kNone;
    }

    // Scans the gap from what the scope's tokens cover up to `end`. A character that no token
    // covers is kept, to be reported when the scope closes.
    void Cover(Scope& scope, std::size_t end) {
        if (scope.uncovered) return;
        try {
            scanner_.ScanExpressionTokens({}, scope.covered, end, scope.message,
                                          [&](Expression& token) { Take(scope, token); });
        } catch (const SyntaxError& error) {
            scope.uncovered = error;
        }
    }

    void Finish(Scope& scope, std::size_t end) {
        Cover(scope, end);
        if (scope.uncovered) throw *scope.uncovered;
    }

    // A call's argument is a segment, or the tokens from one comma to the next.
    void Take(Scope& scope, Expression& token) {
        if (scope.node != nullptr && scope.node->kind == NodeKind::Function &&
            (scope.argument == nullptr || token.followsComma)) {
            EndArgument(scope);
            scope.argument = NewGroup();
            scope.group = scope.argument.get();
        }
        Build(token, *scope.group);
    }

    void EndArgument(Scope& scope) {
        if (scope.argument == nullptr) return;
        auto& call = static_cast<Function&>(*scope.node);
        NodeOwner<Formula> left = AddArgument(std::move(scope.argument), call);
        if (spareGroup_ == nullptr) spareGroup_ = std::move(left);
        scope.group = nullptr;
        if (listener_ != nullptr && !refused_) listener_->ArgumentAdded(*topLevel_.group, call);
    }

    // Most arguments are one operand, which takes the place of the group that it was read into,
    // so that group serves the next argument. It stands apart from the tree's arena.
    NodeOwner<Formula> NewGroup() {
        if (spareGroup_ != nullptr) return std::move(spareGroup_);
        return MakeNode<Formula>();
    }

    // Of the operators that the tree builder refuses, the first in the text is reported.
    void Build(Expression& token, Formula& group) {
        if (names_ == DefinedNames::Refuse &&
            std::holds_alternative<Tokens::NameToken>(token.value)) {
            throw FormulaError(FormulaServiceCode::NotSupported);
        }
        Settle(token);
        try {
            BuildParseTreeNext(token, group, arena_);
        } catch (const SyntaxError& error) {
            if (!refused_ || error.position() < refused_->position()) refused_ = error;
            return;
        }
        if (listener_ != nullptr && !refused_) listener_->GroupGrew(*topLevel_.group, group);
    }

    // Only a text given in pieces has long tokens.
    void Settle(Expression& token) const {
        if (!text_.IsWhole()) SettleLong(token);
    }

    // A long number is written from the text, where a listener writes the tree; a long name that
    // is kept gets its text, which the token being read still holds.
    void SettleLong(Expression& token) const {
        if (auto* number = std::get_if<Tokens::Constant>(&token.value)) {
            if (!number->IsLong()) return;
            const std::size_t first = number->longFirst;
            if (listener_ != nullptr) {
                listener_->LongNumberRead(token.firstIndex, first, number->longEnd,
                                          std::move(number->text));
                number->text.clear();
            } else {
                std::u16string written(text_[first] == u'.' ? 1 : 0, u'0');
                written += text_.substr(first, number->longEnd - first);
                number->text = std::move(written);
            }
        } else if (auto* name = std::get_if<Tokens::NameToken>(&token.value)) {
            if (name->longLength != 0) name->name = text_.substr(name->longFirst, name->longLength);
        } else if (auto* reference = std::get_if<Tokens::CellReference>(&token.value)) {
            // The printer writes long sheets from the text, where a listener writes the tree.
            const auto& qualifier = static_cast<const Qualifier&>(reference->qualifier);
            if (qualifier.longNames == nullptr || listener_ != nullptr) return;
            Qualifier* names = reference->qualifier.names();
            const LongQualifierNames& stretches = *names->longNames;
            Undouble(stretches.workbook, names->workbook);
            Undouble(stretches.sheet, names->sheet);
            Undouble(stretches.lastSheet, names->lastSheet);
            names->longNames.reset();
        }
    }

    // A long name of a qualifier as it is read, with each doubled apostrophe as one.
    void Undouble(const LongQualifierNames::Stretch& stretch, std::u16string& name) const {
        if (stretch.empty()) return;
        name.clear();
        for (std::size_t i = stretch.first; i < stretch.end; ++i) {
            const char16_t c = text_[i];
            name += c;
            if (c == u'\'') ++i;
        }
    }

    const SourceText& text_;
    DefinedNames names_;
    ParseListener* listener_;
    NodeArena& arena_;  // of the root's tree
    OperandScanner scanner_;
    Scope topLevel_;
    std::vector<Scope> scopes_;
    std::size_t segmentOpener_ = kNone;  // the last "(" or ",", if only plain text has followed it
    std::optional<std::size_t> lastPlainPair_;  // the last parentheses that were no call
    std::optional<SyntaxError> refused_;
    NodeOwner<Formula> spareGroup_;
};

}  // namespace

void ParseFormula(const SourceText& text, ReferenceNotation notation, Formula& root,
                  DefinedNames names, ParseListener* listener) {
    FormulaParser(text, notation, root, names, listener).Parse();
}

void ParseFormula(std::u16string_view text, ReferenceNotation notation, Formula& root,
                  DefinedNames names, ParseListener* listener) {
    const SourceText source(text);
    ParseFormula(source, notation, root, names, listener);
}

}  // namespace TextFilters::ExcelFormulas
