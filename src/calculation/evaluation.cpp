/*
 * Spreads the host's texts over a formula's references, then computes the formula recursively and
 * renders the result as text. The two entry points are linked only through the bindings left on
 * the references, so binding comes before evaluation. Groups pass through a CalculationTree and
 * function calls through a kernel, and both return to EvaluateOperand for what they contain.
 * Spreadsheet errors travel upward as ordinary values and become a FormulaError only at the end,
 * while a malformed expression throws at once.
 */
#include "calculation/evaluation.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "calculation/calculation_tree.h"
#include "calculation/kernel_factory.h"
#include "calculation/operand_values.h"
#include "calculation/operators.h"
#include "numformat/number_format.h"
#include "platform/result_codes.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

[[noreturn]] void ThrowCalculationError() {
    throw FormulaError(FormulaServiceCode::CalculationError);
}

// Declared ahead because groups, calls and operands evaluate one another. Nested parentheses and
// calls therefore still use the call stack, unlike chains of operators.
CalculationResult EvaluateOperand(const Formula& operand, const CellPosition& own);

// The right side of an operator is evaluated before the left, and the first error is the value of
// the whole tree. A long chain is a deep tree, hence the explicit stack.
CalculationResult EvaluateTree(const CalculationTreeNode& root, const CellPosition& own) {
    struct PendingOperator {
        const CalculationTreeNode* node;
        // Empty while the right side is being evaluated; once set, the next finished value is the
        // left side.
        std::optional<CalculationResult> right;
    };
    std::vector<PendingOperator> pending;
    for (const CalculationTreeNode* node = &root;; node = pending.back().node->left) {
        for (; node->parseNode->kind == NodeKind::Operator; node = node->right) {
            if (node->left == nullptr || node->right == nullptr) ThrowCalculationError();
            pending.push_back({node, std::nullopt});
        }
        CalculationResult value = EvaluateOperand(AsOperand(*node->parseNode), own);
        // For 8-3-2 the outer operator holds 2 and the inner one 3 when 8 arrives; this loop then
        // computes 8-3=5 and 5-2=3.
        for (; !value.IsError() && !pending.empty() && pending.back().right; pending.pop_back()) {
            const auto& [binary, right] = pending.back();
            value = ApplyBinaryOperator(binary->parseNode->As<Operator>()->id, std::move(value),
                                        *right);
        }
        if (value.IsError() || pending.empty()) return value;
        pending.back().right = std::move(value);
    }
}

CalculationResult EvaluateFormulaNode(const Formula& group, const CellPosition& own) {
    const CalculationTree tree(group);
    if (tree.root() == nullptr) ThrowCalculationError();
    CalculationResult value = EvaluateTree(*tree.root(), own);
    // Signs before a group apply to its finished value, after all the operators inside it.
    ApplyUnaryOperators(group, value);
    return value;
}

// All arguments are evaluated, from the left, even those of IF. This stops at the first error.
std::optional<ErrorCode> EvaluateFunctionArguments(const Function& call, const CellPosition& own,
                                                   std::vector<CalculationResult>& arguments) {
    arguments.reserve(call.children.size());
    for (const auto& child : call.children) {
        const Formula& argument = AsOperand(*child);
        // An empty group has no tree, so EvaluateFormulaNode would throw for it; as an argument it
        // is None instead.
        const bool empty = argument.kind == NodeKind::Formula && argument.children.empty();
        arguments.push_back(empty ? CalculationResult() : EvaluateOperand(argument, own));
        if (arguments.back().IsError()) return arguments.back().GetErrorCode();
    }
    return std::nullopt;
}

CalculationResult EvaluateFunctionNode(const Function& call, const CellPosition& own) {
    const FunctionKernel* kernel =
        call.descriptor != nullptr ? CreateFunctionKernel(*call.descriptor) : nullptr;
    if (kernel == nullptr) throw FormulaError(FormulaServiceCode::NotSupported);

    std::vector<CalculationResult> arguments;
    // An error in an argument is the call's value: the kernel does not run, and the argument count
    // is not checked.
    if (const auto error = EvaluateFunctionArguments(call, own, arguments)) return *error;
    if (kernel->countCheck == CountCheck::ByTable &&
        !call.descriptor->AcceptsArgumentCount(arguments.size())) {
        throw FormulaError(FormulaServiceCode::InvalidArgument);
    }
    CalculationResult value = kernel->calculate({arguments, own});
    ApplyUnaryOperators(call, value);
    return value;
}

CalculationResult EvaluateOperand(const Formula& operand, const CellPosition& own) {
    if (const auto* reference = operand.As<CellReference>()) return ToCalculationResult(*reference);
    if (const auto* constant = operand.As<Constant>()) return ToCalculationResult(*constant);
    if (const auto* call = operand.As<Function>()) return EvaluateFunctionNode(*call, own);
    return EvaluateFormulaNode(operand, own);  // A defined name does not get past the binding.
}

CellRange RangeToBind(const CellReference& reference, const TableFrame& frame) {
    // A single cell takes its text wherever it lies.
    if (reference.IsSingle()) return {};
    try {
        return reference.GetRange(frame);
    } catch (const FormulaError& error) {
        // A missing row count keeps its own code, so that the caller can tell it from a range that
        // cannot be resolved.
        if (error.code() == FormulaServiceCode::RowCountRequired) throw;
        ThrowCalculationError();
    }
}

}  // namespace

void BindInputValues(Formula& formula, std::span<const std::u16string_view> texts,
                     const TableFrame& frame) {
    for (CellReference* reference : formula.CollectReferences()) {
        const CellRange range = RangeToBind(*reference, frame);
        const auto count = static_cast<std::size_t>(range.CellCount());
        // This has to precede first(), which is undefined for a count beyond the span's size.
        if (count > texts.size()) throw FormulaError(FormulaServiceCode::InvalidArgument);
        reference->binding = std::make_unique<CellReference::Binding>(CellReference::Binding{
            texts.first(count), static_cast<std::uint32_t>(range.Extent(Axis::Columns))});
        // Each reference starts where the one before it ended: after a range of 2 columns and 3
        // rows, the next begins at the seventh text.
        texts = texts.subspan(count);
    }
}

std::u16string EvaluateFormula(const Formula& formula, const CellPosition& own,
                               std::u16string_view numberFormat) {
    const CalculationResult value = EvaluateFormulaNode(formula, own);
    // Of the error values, only this one keeps a code of its own; the others fail as
    // CalculationError, just as arrays do.
    if (value.IsError() && value.GetErrorCode() == ErrorCode::InvalidReference) {
        throw FormulaError(FormulaServiceCode::InvalidReference);
    }
    if (value.IsError() || value.IsArray()) ThrowCalculationError();
    return value.ToString(Import::Parsers::ParseOrPlain(numberFormat));
}

}  // namespace TextFilters::ExcelFormulas::Calculation
