#include "formulas/formula_printer.h"

#include <algorithm>

#include "formulas/literals.h"
#include "formulas/parser/constant_tokenizers.h"
#include "formulas/tree/cell_reference.h"
#include "platform/result_codes.h"
#include "text/a1_reference.h"
#include "text/numbers.h"

namespace TextFilters::ExcelFormulas {
namespace {

bool NeedsQuotes(const Qualifier& qualifier) {
    const auto& [workbook, sheet, lastSheet] = qualifier;
    const std::u16string names = sheet + lastSheet;
    if (names.find(u'/') != std::u16string::npos) return false;  // Quotes could not be read back.
    const auto isSyntax = [](char16_t c) {
        return IsOperatorCharacter(c) || IsOneOf(c, u"(){}\"'!");
    };
    return !workbook.empty() || !StartsName(sheet.front()) ||
           std::ranges::any_of(names, isSyntax) ||
           (!lastSheet.empty() && !MayStartUnquotedSpan(sheet));
}

// A space is the intersection operator only directly in front of a reference or a parenthesis.
bool MayFollowSpace(const Formula& operand) {
    const auto* reference = operand.As<CellReference>();
    return operand.prefixOperators.empty() &&
           (operand.kind == NodeKind::Formula || (reference != nullptr && !reference->deleted));
}

class FormulaPrinter {
public:
    FormulaPrinter(std::u16string& out, const CellPosition& own, ReferenceNotation notation)
        : out_(out), own_(own), notation_(notation) {}

    void PrintChildren(const Formula& group) {
        const auto& children = group.children;
        if (!children.empty()) Print(AsOperand(*children[0]));
        for (std::size_t i = 2; i < children.size(); i += 2) {
            PrintOperation(AsOperand(*children[i - 2]), children[i - 1]->As<Operator>()->id,
                           AsOperand(*children[i]));
        }
    }

private:
    void PrintOperation(const Formula& left, OperatorId id, const Formula& right) {
        if (id == OperatorId::Range && WouldFuseIntoRange(left, right)) out_ += u' ';
        out_ += OperatorIdToText(id);
        if (id == OperatorId::Union) return PrintBetweenCommas(right);
        const bool parenthesise = id == OperatorId::Intersection && !MayFollowSpace(right);
        if (parenthesise) out_ += u'(';
        Print(right);
        if (parenthesise) out_ += u')';
    }

    // Whether the tokenizers would take "left:" for the beginning of one range.
    bool WouldFuseIntoRange(const Formula& left, const Formula& right) const {
        if (left.percentCount != 0) return false;
        if (const auto* name = left.As<Name>()) {
            return right.kind == NodeKind::CellReference && LooksLikeAddress(name->name);
        }
        if (IsConstant(left, ConstantType::Numerical)) {
            return notation_ == ReferenceNotation::A1 && IsConstant(right, ConstantType::Numerical);
        }
        const auto* reference = left.As<CellReference>();
        return reference != nullptr && reference->IsSingle() && !reference->deleted &&
               right.kind != NodeKind::Function && right.kind != NodeKind::Formula;
    }

    // As a name from the other notation may.
    bool LooksLikeAddress(std::u16string_view name) const {
        return std::ranges::all_of(name, [this](char16_t c) {
            return IsDigit(c) ||
                   (notation_ == ReferenceNotation::A1 ? IsUpper(c) : IsOneOf(c, u"RC"));
        });
    }

    // The commas already delimit a group, unless it has a comma or signs of its own.
    void PrintBetweenCommas(const Formula& operand) {
        if (operand.kind == NodeKind::Formula && !operand.HasUnaryOperators() &&
            !operand.HasChildOperator(OperatorId::Union)) {
            PrintChildren(operand);
        } else {
            Print(operand);
        }
    }

    void Print(const Formula& operand) {
        for (const OperatorId sign : operand.prefixOperators) out_ += OperatorIdToText(sign);
        if (const auto* reference = operand.As<CellReference>()) {
            PrintBody(*reference);
        } else if (const auto* constant = operand.As<Constant>()) {
            PrintBody(*constant);
        } else if (const auto* function = operand.As<Function>()) {
            PrintBody(*function);
        } else if (const auto* name = operand.As<Name>()) {
            if (!name->workbook.empty()) out_ += name->workbook + u'!';
            out_ += name->name;
        } else {
            out_ += u'(';
            PrintChildren(operand);
            out_ += u')';
        }
        out_.append(operand.percentCount, u'%');
    }

    void PrintBody(const Function& function) {
        out_ += function.name;
        out_ += u'(';
        const std::size_t start = out_.size();
        for (const auto& argument : function.children) {
            if (argument != function.children.front()) out_ += u',';
            PrintBetweenCommas(AsOperand(*argument));
        }
        // One empty argument is not the same as none.
        if (out_.size() == start && !function.children.empty()) out_ += u"()";
        out_ += u')';
    }

    void PrintBody(const Constant& constant) {
        if (constant.type == ConstantType::String) {
            out_ += u'"';
            AppendDoubling(constant.text, u'"');
            out_ += u'"';
        } else if (constant.type == ConstantType::Array) {
            for (std::size_t i = 0; i < constant.children.size(); ++i) {
                out_ += i == 0 ? u'{' : i % constant.arrayColumns == 0 ? u';' : u',';
                Print(AsOperand(*constant.children[i]));
            }
            out_ += u'}';
        } else {
            out_ += constant.text;
        }
    }

    void PrintBody(const CellReference& reference) {
        if (reference.deleted) {
            out_ += ErrorToName(ErrorCode::InvalidReference);
            return;
        }
        if (!reference.qualifier.empty()) PrintQualifier(reference.qualifier);
        const RangeCellRef* range = AsRange(reference);
        if (range == nullptr) {
            PrintAddress(reference.FirstEnd());
        } else if (range->direction != RangeDirection::None) {
            out_ += DirectionToKeyword(range->direction);
        } else {
            PrintAddress(range->ends[0]);
            out_ += u':';
            PrintAddress(range->ends[1]);
        }
    }

    void PrintQualifier(const Qualifier& qualifier) {
        std::u16string text;
        if (!qualifier.workbook.empty()) text = u'[' + qualifier.workbook + u']';
        text += qualifier.sheet;
        if (!qualifier.lastSheet.empty()) text += u':' + qualifier.lastSheet;

        const std::u16string_view quote = NeedsQuotes(qualifier) ? u"'" : u"";
        out_ += quote;
        AppendDoubling(text, u'\'');
        out_ += quote;
        out_ += u'!';
    }

    void PrintAddress(const CellAddress& address) {
        const std::optional<CellPosition> cell = address.ResolvePosition({own_});
        if (!cell) throw FormulaError(FormulaServiceCode::InvalidReference);
        if (notation_ == ReferenceNotation::R1C1) {
            PrintR1C1Part(u'R', address.row.absolute, cell->row, own_.row);
            PrintR1C1Part(u'C', address.column.absolute, cell->column, own_.column);
            return;
        }
        if (address.column.absolute) out_ += u'$';
        out_ += ColumnNumberToLetters(static_cast<std::uint32_t>(cell->column));
        if (address.row.absolute) out_ += u'$';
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

    std::u16string& out_;
    CellPosition own_;
    ReferenceNotation notation_;
};

}  // namespace

std::u16string ToString(const Formula& root, const CellPosition& own, ReferenceNotation notation) {
    std::size_t errorPosition = 0;
    if (!root.Validate(errorPosition)) throw FormulaError(FormulaServiceCode::InvalidFormula);
    std::u16string text;
    FormulaPrinter(text, own, notation).PrintChildren(root);
    return text;
}

}  // namespace TextFilters::ExcelFormulas
