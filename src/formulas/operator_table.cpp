/*
 * Translates between operator texts, ids and categories through one constant table, in which an
 * OperatorId is the index of its row.
 */
#include "formulas/operator_table.h"

#include "text/sorted_table.h"

namespace TextFilters::ExcelFormulas {
namespace {

using enum OperatorCategory;

struct OperatorTableEntry {
    std::u16string_view name;
    OperatorCategory category;
};

// Rows follow the order of OperatorId: "&" is row 2, as Concatenate is 2.
constexpr OperatorTableEntry kOperatorTable[] = {
    {u" ", Reference},  {u"%", Arithmetic}, {u"&", Text},        {u"*", Arithmetic},
    {u"+", Arithmetic}, {u",", Reference},  {u"-", Arithmetic},  {u"/", Arithmetic},
    {u":", Reference},  {u"<", Comparison}, {u"<=", Comparison}, {u"<>", Comparison},
    {u"=", Comparison}, {u">", Comparison}, {u">=", Comparison}, {u"^", Arithmetic},
};
// "^" is row 15 and Power is 15, so a row inserted before it without a matching id stops the
// build.
static_assert(IsSortedByName(kOperatorTable) &&
              PositionOf(kOperatorTable, u"^") == static_cast<int>(OperatorId::Power));

}  // namespace

std::optional<OperatorId> FindOperator(std::u16string_view text) {
    return FindIdByName<OperatorId>(kOperatorTable, text);
}

std::u16string_view OperatorIdToText(OperatorId id) {
    return kOperatorTable[static_cast<int>(id)].name;
}

OperatorCategory GetOperatorCategory(OperatorId id) {
    return kOperatorTable[static_cast<int>(id)].category;
}

}  // namespace TextFilters::ExcelFormulas
