#pragma once

#include "support/workbook_builder.h"

namespace Testing {

// Each row has three shared strings out of 20,000, five numbers (two of them formatted), a date and
// a formula.
Workbook MakeLedger(int rows);

}  // namespace Testing
