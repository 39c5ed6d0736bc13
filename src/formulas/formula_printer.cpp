#include "formulas/formula_printer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <variant>

#include "formulas/literals.h"
#include "formulas/parser/constant_tokenizers.h"
#include "formulas/parser/operand_scanner.h"
#include "formulas/tree/cell_reference.h"
#include "platform/result_codes.h"
#include "text/a1_reference.h"
#include "text/numbers.h"
#include "text/syntax_error.h"

namespace TextFilters::ExcelFormulas {
namespace {

bool NeedsQuotes(const Qualifier& qualifier) {
    const auto& [workbook, sheet, lastSheet, longWorkbook, longNames] = qualifier;
    const std::u16string names = sheet + lastSheet;
    if (names.find(u'/') != std::u16string::npos) return false;  // Quotes could not be read back.
    const auto isSyntax = [](char16_t c) {
        return IsOperatorCharacter(c) || IsOneOf(c, u"(){}\"'!");
    };
    return !workbook.empty() || !StartsName(sheet.front()) ||
           std::ranges::any_of(names, isSyntax) ||
           (!lastSheet.empty() && !MayStartUnquotedSpan(sheet));
}

// The parser's first pass places calls, parentheses, strings and arrays; the scanner then reads
// the plain text between them.
bool IsPlacedByFirstPass(const Formula& operand) {
    return operand.kind == NodeKind::Function || operand.kind == NodeKind::Formula ||
           IsConstant(operand, ConstantType::String) || IsConstant(operand, ConstantType::Array);
}

bool IsLiveReference(const ParseTreeNode& operand) {
    const auto* reference = operand.As<CellReference>();
    return reference != nullptr && !reference->deleted();
}

// A blank is the intersection only in front of a reference or parentheses without signs.
bool MayFollowBlank(const Formula& operand) {
    return operand.PrefixOperators().empty() &&
           (operand.kind == NodeKind::Formula || IsLiveReference(operand));
}

// The index of the operand in front of a group's first comma; none without a comma.
std::size_t FindOperandBeforeComma(const Formula& group) {
    for (std::size_t i = 1; i < group.children.size(); i += 2) {
        if (IsOperator(*group.children[i], OperatorId::Union)) return i - 1;
    }
    return SIZE_MAX;
}

// As Formula::Validate checks a group, for its entries `first` to `end`, of which the one at
// `first` is the group's entry `entry`.
void ValidateEntries(const Formula& group, std::size_t first, std::size_t end, std::size_t entry) {
    std::size_t errorPosition = 0;
    for (std::size_t at = first; at < end; ++at, ++entry) {
        const ParseTreeNode& child = *group.children[at];
        const bool wantsOperator = group.kind == NodeKind::Formula && entry % 2 == 1;
        const bool isOperator = child.kind == NodeKind::Operator;
        if (isOperator != wantsOperator || (isOperator && at + 1 == group.children.size())) {
            throw FormulaError(FormulaServiceCode::InvalidFormula);
        }
        const bool holdsExpressions =
            child.kind == NodeKind::Formula || child.kind == NodeKind::Function;
        if (holdsExpressions && !AsOperand(child).Validate(errorPosition)) {
            throw FormulaError(FormulaServiceCode::InvalidFormula);
        }
    }
}

// Writes the parentheses and blanks that the parser needs to build the same tree again, and no
// others: a group stands in parentheses unless commas delimit it, and an operand gets parentheses
// or a blank only where the parser would otherwise read it as something else.
class FormulaPrinter {
public:
    // With an arena, each node goes as soon as its text is written, and gives its room back.
    FormulaPrinter(ChunkedText& out, const CellPosition& own, ReferenceNotation notation,
                   NodeArena* releasing = nullptr, const LongStrings* strings = nullptr)
        : out_(out), own_(own), notation_(notation), releasing_(releasing), strings_(strings) {}

    // The operands of a group and the operators between them. Answers whether their text holds
    // what the first pass places.
    bool PrintChildren(const Formula& group) {
        GroupPrinting printing;
        const std::size_t first = Resume(group, printing);
        if (printing.beforeComma == SIZE_MAX) {
            // A comma among the entries written would have been found as they were written.
            const std::size_t before = FindOperandBeforeComma(group);
            if (before != SIZE_MAX) printing.beforeComma = printing.entries - first + before;
        }
        PrintEntries(group, first, group.children.size(), printing);
        return printing.placed;
    }

    // Moves the text of the entries of a group or an array that were written while it was read,
    // if any, behind what is written, and takes up their printing. Answers the index of the first
    // entry that is still to be written.
    std::size_t Resume(const Formula& group, GroupPrinting& printing) {
        if (group.children.empty()) return 0;
        const auto* written = group.children.front()->As<WrittenEntries>();
        if (written == nullptr) return 0;
        const std::size_t base = out_.size();
        out_.Append(std::move(written->text));
        printing = written->printing;
        printing.leftStart += base;
        Done(group.children.front());
        return 1;
    }

    // The entries `first` to `end` of a group whose earlier entries `printing` has written, so
    // that a group can be written while it grows. An entry is an operand, or an operator that is
    // written with the operand behind it.
    void PrintEntries(const Formula& group, std::size_t first, std::size_t end,
                      GroupPrinting& printing) {
        const auto& children = group.children;
        for (std::size_t at = first; at < end; ++at) {
            const std::size_t i = printing.entries++;
            if (i % 2 == 1) continue;  // an operator, written with its operand
            const Formula& operand = AsOperand(*children[at]);
            const std::size_t operatorStart = out_.size();
            std::optional<OperatorId> id;
            if (i > 0) {
                id = children[at - 1]->As<Operator>()->id;
                out_ += OperatorIdToText(*id);
            }
            if (id == OperatorId::Union) {
                // Only plain text behind a comma is read as the union's operand. What else
                // stands there can only be a deleted reference behind a blank, in parentheses.
                if (PrintBetweenCommas(operand)) {
                    throw FormulaError(FormulaServiceCode::InvalidReference);
                }
                Done(children[at]);
                printing.leftIsScanned = false;
                printing.leftIsReference = false;
                printing.leftStandIn.clear();
                continue;
            }
            // The parser reads plain text up to a comma as a group of its own.
            const bool parenthesise =
                (id == OperatorId::Intersection && !MayFollowBlank(operand)) ||
                (i > 0 && i == printing.beforeComma && !printing.placed &&
                 !IsPlacedByFirstPass(operand));
            const bool isScanned = !parenthesise && !IsPlacedByFirstPass(operand);
            const bool checksRange = id == OperatorId::Range && printing.leftIsScanned && isScanned;
            // The operator behind an operand stays in the group until the operand is written.
            const bool nextIsRange =
                at + 1 < children.size() && IsOperator(*children[at + 1], OperatorId::Range);
            std::u16string standIn;
            if (isScanned && (checksRange || nextIsRange) && HasLongBook(operand)) {
                standIn = StandInOf(operand);
            }
            std::size_t start = out_.size();
            if (checksRange && !standIn.empty()) {
                // A long book is packed as it is written, so the blank is settled before.
                std::u16string text = LeftOperandAndOperator(printing, operatorStart);
                const std::size_t colon = text.size() - (start - operatorStart);
                text += standIn;
                if (!ReadsAsWritten(text, colon, printing.leftIsReference)) {
                    out_.Insert(operatorStart, u' ');
                    ++start;
                }
                Print(operand, parenthesise);
            } else {
                Print(operand, parenthesise);
                if (checksRange && !ReadsAsWritten(printing, operatorStart)) {
                    out_.Insert(operatorStart, u' ');
                    ++start;
                }
            }
            printing.placed = printing.placed || !isScanned;
            printing.leftStart = start;
            printing.leftIsScanned = isScanned;
            printing.leftIsReference = IsLiveReference(operand);
            printing.leftStandIn = std::move(standIn);
            Done(children[at]);
        }
    }

    // Writes the arguments of a call that the call does not yet hold written, and releases them,
    // for a printer that writes into the call's written arguments.
    void PrintNewArguments(Function& call, WrittenArguments& written) {
        for (const NodePointer& argument : call.children) {
            if (written.count++ > 0) out_ += u',';
            PrintBetweenCommas(AsOperand(*argument));
            Done(argument);
        }
        call.children.clear();
        // The next argument is written behind a comma of its own.
        out_.PackBefore(out_.size());
    }

    // The elements `first` to `end` of an array whose earlier elements `printing` has written.
    // Until its first row ends, the length of its rows is unknown, and no element asks for it.
    void PrintElements(const Constant& array, std::size_t first, std::size_t end,
                       GroupPrinting& printing) {
        for (std::size_t at = first; at < end; ++at) {
            const std::size_t i = printing.entries++;
            out_ += i == 0 ? u'{' : i % array.ArrayColumns() == 0 ? u';' : u',';
            Print(AsOperand(*array.children[at]));
            Done(array.children[at]);
        }
    }

private:
    // Releases a node once its text is written, where the printer releases them. Its own nodes
    // have gone before it.
    void Done(const NodePointer& child) {
        if (releasing_ == nullptr) return;
        // The tree was handed over whole, so that its nodes may go.
        auto& owner =
            const_cast<NodePointer&>(child);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
        const ParseTreeNode* const node = owner.get();
        const bool inArena = node->inArena;
        owner.reset();
        if (inArena) releasing_->GiveBack(reinterpret_cast<const std::byte*>(node));
    }

    // Whether the scanner reads the left operand, up to the colon of the range operator behind it,
    // as written, and does not go on across the colon into a range or a span of sheets. A
    // reference that it does not read as one has become a name.
    bool ReadsAsWritten(const GroupPrinting& printing, std::size_t colon) {
        if (!printing.leftStandIn.empty()) {
            std::u16string text = LeftOperandAndOperator(printing, colon);
            return ReadsAsWritten(text, printing.leftStandIn.size(), printing.leftIsReference);
        }
        return ReadsAsWritten(out_.Tail(printing.leftStart), colon - printing.leftStart,
                              printing.leftIsReference);
    }

    // The same for the text from the left operand on, with its colon at `colon`.
    bool ReadsAsWritten(std::u16string_view text, std::size_t colon, bool isReference) const {
        const std::optional<Tokens::Expression> token = ScanOperand(text);
        if (!token || token->endIndex != colon) return false;
        const bool readAsReference = std::holds_alternative<Tokens::CellReference>(token->value) ||
                                     std::holds_alternative<RangeDirection>(token->value);
        return readAsReference == isReference;
    }

    // The text that the scanner reads from the left operand to the end, where a short book stands
    // in the left operand for a long one.
    std::u16string LeftOperandAndOperator(const GroupPrinting& printing, std::size_t colon) {
        if (printing.leftStandIn.empty()) return std::u16string(out_.Tail(printing.leftStart));
        return printing.leftStandIn + std::u16string(out_.Tail(colon));
    }

    // Or is a long number, which is packed as it is written too.
    static bool HasLongBook(const Formula& operand) {
        if (IsConstant(operand, ConstantType::Numerical)) {
            return static_cast<const Constant&>(operand).Text().empty();
        }
        const auto* reference = operand.As<CellReference>();
        if (reference == nullptr || reference->deleted()) return false;
        const auto& qualifier = static_cast<const Qualifier&>(reference->qualifier);
        return qualifier.longWorkbook != nullptr || qualifier.longNames != nullptr;
    }

    // The operand's text with each long book's stand-in in its place.
    std::u16string StandInOf(const Formula& operand) const {
        ChunkedText text;
        FormulaPrinter printer(text, own_, notation_, nullptr, strings_);
        printer.standIns_ = true;
        printer.Print(operand);
        return std::move(text).Join();
    }

    // The first operand that the scanner reads in the text.
    std::optional<Tokens::Expression> ScanOperand(std::u16string_view written) const {
        const SourceText text(written);
        Tokens::TokenList tokens;
        try {
            OperandScanner(text, notation_).ScanExpressionTokens(tokens, 0, text.size(), "");
        } catch (const SyntaxError&) {
            return std::nullopt;
        }
        return std::move(tokens.front());
    }

    // The commas already delimit a group, unless it has a comma or signs of its own.
    // Answers whether the text holds what the first pass places.
    bool PrintBetweenCommas(const Formula& operand) {
        if (operand.kind == NodeKind::Formula && !operand.HasUnaryOperators() &&
            !operand.HasChildOperator(OperatorId::Union)) {
            return PrintChildren(operand);
        }
        Print(operand);
        return IsPlacedByFirstPass(operand);
    }

    void Print(const Formula& operand, bool parenthesise = false) {
        if (parenthesise) out_ += u'(';
        for (const OperatorId sign : operand.PrefixOperators()) out_ += OperatorIdToText(sign);
        if (const auto* reference = operand.As<CellReference>()) {
            PrintBody(*reference);
        } else if (const auto* constant = operand.As<Constant>()) {
            PrintBody(*constant);
        } else if (const auto* function = operand.As<Function>()) {
            PrintBody(*function);
        } else if (const auto* name = operand.As<Name>()) {
            PrintBody(*name);
        } else {
            out_ += u'(';
            PrintChildren(operand);
            out_ += u')';
        }
        out_.append(operand.PercentCount(), u'%');
        if (parenthesise) out_ += u')';
    }

    // A name that this notation reads as a reference cannot be written in it.
    void PrintBody(const Name& name) {
        const std::size_t start = out_.size();
        if (!name.workbook.empty()) {
            out_ += name.workbook;
            out_ += u'!';
        }
        out_ += name.name;
        const std::optional<Tokens::Expression> token = ScanOperand(out_.Tail(start));
        if (!token || token->endIndex != out_.size() - start ||
            !std::holds_alternative<Tokens::NameToken>(token->value)) {
            throw FormulaError(FormulaServiceCode::NotSupported);
        }
    }

    void PrintBody(const Function& function) {
        if (!function.name.empty() || strings_ == nullptr ||
            !strings_->Write(function.position, out_)) {
            out_ += function.name;
        }
        out_ += u'(';
        const std::size_t start = out_.size();
        std::size_t count = 0;
        if (function.written != nullptr) {
            // Arguments that were written while the call was read.
            count = function.written->count;
            out_.Append(std::move(function.written->text));
        }
        for (const NodePointer& argument : function.children) {
            if (count++ > 0) out_ += u',';
            PrintBetweenCommas(AsOperand(*argument));
            Done(argument);
        }
        // One empty argument is not the same as none.
        if (out_.size() == start && count > 0) out_ += u"()";
        out_ += u')';
    }

    void PrintBody(const Constant& constant) {
        if (constant.type() == ConstantType::String) {
            out_ += u'"';
            if (strings_ == nullptr || !constant.Text().empty() ||
                !strings_->Write(constant.position, out_)) {
                AppendDoubling(constant.Text(), u'"');
            }
            out_ += u'"';
        } else if (constant.type() == ConstantType::Array) {
            GroupPrinting printing;
            const std::size_t first = Resume(constant, printing);
            PrintElements(constant, first, constant.children.size(), printing);
            out_ += u'}';
        } else if (strings_ == nullptr || !constant.Text().empty() ||
                   !strings_->Write(constant.position, out_, standIns_)) {
            out_ += constant.Text();
        }
    }

    void PrintBody(const CellReference& reference) {
        if (reference.deleted()) {
            out_ += ErrorToName(ErrorCode::InvalidReference);
            return;
        }
        if (!reference.qualifier.empty()) PrintQualifier(reference.qualifier);
        const RangeCellRef* range = AsRange(reference);
        if (range == nullptr) {
            PrintAddress(reference.FirstEnd());
        } else if (range->direction() != RangeDirection::None) {
            out_ += DirectionToKeyword(range->direction());
        } else {
            PrintAddress(range->ends[0]);
            out_ += u':';
            PrintAddress(range->ends[1]);
        }
    }

    using Stretch = LongQualifierNames::Stretch;

    void PrintQualifier(const Qualifier& qualifier) {
        const LongQualifierNames* longNames = qualifier.longNames.get();
        const std::u16string_view quote = NeedsQuotes(qualifier) ? u"'" : u"";
        out_ += quote;
        if (qualifier.longWorkbook != nullptr) {
            out_ += u'[';
            PrintLongBook(*qualifier.longWorkbook, !quote.empty());
            out_ += u']';
        } else if (!qualifier.workbook.empty()) {
            out_ += u'[';
            PrintName(qualifier.workbook, longNames != nullptr ? longNames->workbook : Stretch());
            out_ += u']';
        }
        const bool quoted = !quote.empty();
        PrintName(qualifier.sheet, longNames != nullptr ? longNames->sheet : Stretch(), quoted);
        if (!qualifier.lastSheet.empty()) {
            out_ += u':';
            PrintName(qualifier.lastSheet, longNames != nullptr ? longNames->lastSheet : Stretch(),
                      quoted);
        }
        out_ += quote;
        out_ += u'!';
    }

    // A long name is written from the text, where its apostrophes stand doubled. Where it is read
    // again in quotes, a short sheet's name that needs quotes as it does reads as it does: it has
    // no "/" there, and the first of a span that the tokenizer read does not end with an
    // apostrophe. Without quotes the name itself is written there.
    void PrintName(const std::u16string& name, const Stretch& stretch, bool sheetInQuotes = false) {
        if (stretch.empty() || strings_ == nullptr) return AppendDoubling(name, u'\'');
        if (standIns_ && sheetInQuotes) {
            out_ += stretch.needsQuoting ? u"S+" : u"S";
            return;
        }
        strings_->WriteText(stretch.first, stretch.end, out_);
    }

    // Nothing looks back into a book's name, which is packed as it is written. Where it is read
    // again, its stand-in is written, or the name itself where only the name reads as it does.
    void PrintLongBook(const LongBookName& book, bool quoted) {
        if (standIns_ && (!book.endsEarly || quoted)) return AppendDoubling(book.standIn, u'\'');
        std::u16string scratch;
        Import::PiecePacker packer;
        book.text.ForEachPiece(scratch, packer, [&](std::u16string_view piece) {
            AppendDoubling(piece, u'\'');
            if (!standIns_) out_.PackBefore(out_.size());
        });
    }

    void PrintAddress(const CellAddress& address) {
        const std::optional<CellPosition> cell = address.ResolvePosition({own_});
        if (!cell) throw FormulaError(FormulaServiceCode::InvalidReference);
        if (notation_ == ReferenceNotation::R1C1) {
            PrintR1C1Part(u'R', address.row.absolute(), cell->row, own_.row);
            PrintR1C1Part(u'C', address.column.absolute(), cell->column, own_.column);
            return;
        }
        if (address.column.absolute()) out_ += u'$';
        out_ += ColumnNumberToLetters(static_cast<std::uint32_t>(cell->column));
        if (address.row.absolute()) out_ += u'$';
        AppendInteger(out_, cell->row + 1);
    }

    void PrintR1C1Part(char16_t letter, bool absolute, std::int64_t target, std::int64_t own) {
        out_ += letter;
        if (absolute) return AppendInteger(out_, target + 1);
        if (target - own < INT32_MIN) throw FormulaError(FormulaServiceCode::InvalidReference);
        out_ += u'[';
        AppendInteger(out_, target - own);
        out_ += u']';
    }

    void AppendDoubling(std::u16string_view text, char16_t quote) {
        for (const char16_t c : text) out_.append(c == quote ? 2 : 1, c);
    }

    ChunkedText& out_;
    CellPosition own_;
    ReferenceNotation notation_;
    NodeArena* releasing_;
    bool standIns_ = false;  // whether long books are written as their stand-ins
    const LongStrings* strings_;
};

}  // namespace

// As written, the text between the quotes has its quotes doubled, as the printer doubles them.
bool LongStrings::Write(std::size_t position, ChunkedText& out, bool shape) const {
    const auto from = spans_.begin() + static_cast<std::ptrdiff_t>(std::min(next_, spans_.size()));
    auto span = std::ranges::find(from, spans_.end(), position, &Span::position);
    if (span == spans_.end()) {
        span = std::ranges::find(spans_.begin(), from, position, &Span::position);
        if (span == from) return false;
    }
    next_ = static_cast<std::size_t>(span - spans_.begin()) + 1;
    if (shape) {
        out += span->shape;
        return true;
    }
    if (!span->shape.empty() && source_[span->first] == u'.') out += u'0';
    WriteText(span->first, span->end, out);
    return true;
}

void LongStrings::WriteText(std::size_t first, std::size_t end, ChunkedText& out) const {
    constexpr std::size_t kPart = std::size_t{1} << 16;
    for (std::size_t at = first; at < end; at += kPart) {
        out += source_.Passing(at, std::min(kPart, end - at));
        out.PackBefore(out.size());
    }
}

std::u16string ToString(const Formula& root, const CellPosition& own, ReferenceNotation notation) {
    return PrintFormula(root, own, notation).Join();
}

ChunkedText PrintFormula(const Formula& root, const CellPosition& own, ReferenceNotation notation) {
    std::size_t errorPosition = 0;
    if (!root.Validate(errorPosition)) throw FormulaError(FormulaServiceCode::InvalidFormula);
    ChunkedText text;
    FormulaPrinter(text, own, notation).PrintChildren(root);
    return text;
}

ChunkedText PrintAndRelease(Formula& root, const CellPosition& own, ReferenceNotation notation,
                            const LongStrings* strings) {
    std::size_t errorPosition = 0;
    if (!root.Validate(errorPosition)) throw FormulaError(FormulaServiceCode::InvalidFormula);
    ChunkedText text;
    try {
        FormulaPrinter(text, own, notation, &root.children.TreeArena(), strings)
            .PrintChildren(root);
    } catch (...) {
        root.children.clear();
        throw;
    }
    root.children.clear();
    return text;
}

WrittenEntries& WriteFront(Formula& group, std::size_t end, NodeArena& arena,
                           const CellPosition& own, ReferenceNotation notation,
                           const LongStrings* strings) {
    auto& children = group.children;
    NodeOwner<WrittenEntries> written;
    std::size_t first = 0;
    if (children.front()->kind == NodeKind::Written) {
        written.reset(static_cast<WrittenEntries*>(children.front().release()));
        first = 1;
    } else {
        written = MakeNode<WrittenEntries>();
    }
    GroupPrinting& printing = written->printing;
    FormulaPrinter printer(written->text, own, notation, &arena, strings);
    if (group.kind == NodeKind::Constant) {
        printer.PrintElements(static_cast<const Constant&>(group), first, end, printing);
        written->text.PackBefore(written->text.size());
    } else {
        // The operator at `end`, if any, tells whether the operand in front of it stands before a
        // comma.
        const std::size_t last = std::min(end, children.size() - 1);
        for (std::size_t at = first; printing.beforeComma == SIZE_MAX && at <= last; ++at) {
            if (IsOperator(*children[at], OperatorId::Union)) {
                printing.beforeComma = printing.entries + (at - first) - 1;
            }
        }
        ValidateEntries(group, first, end, printing.entries);
        printer.PrintEntries(group, first, end, printing);
        // The printer looks back no further than the last operand.
        written->text.PackBefore(printing.leftStart);
    }
    WrittenEntries& kept = *written;
    children[end - 1] = std::move(written);
    children.EraseFront(end - 1);
    return kept;
}

void WriteArguments(Function& call, NodeArena& arena, const CellPosition& own,
                    ReferenceNotation notation, const LongStrings* strings) {
    ValidateEntries(call, 0, call.children.size(), 0);
    if (call.written == nullptr) call.written = std::make_unique<WrittenArguments>();
    WrittenArguments& written = *call.written;
    FormulaPrinter(written.text, own, notation, &arena, strings).PrintNewArguments(call, written);
}

}  // namespace TextFilters::ExcelFormulas
