// What the fuzz targets demand besides the silence of the sanitizers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <string>

#include "support/host_calls.h"

namespace Testing {

inline void Require(bool condition, const std::string& what) {
    if (condition) return;
    std::cerr << "failed: " << what << '\n';
    std::abort();
}

inline void RequireCode(int code, std::initializer_list<int> allowed) {
    Require(std::ranges::count(allowed, code) == 1, "code " + std::to_string(code));
}

// The library has printed this formula, so it must parse.
inline void RequireReadable(const std::u16string& formula, bool r1c1) {
    std::uint32_t position = 0;
    Require(ValidateFormula(formula.c_str(), &position, r1c1 ? 1 : 0) !=
                SHEETFILTER_FORMULA_INVALID_FORMULA,
            Narrow(formula));
}

// The import ends with one of its codes, and gives a well-formed block exactly when it succeeds.
inline void CheckImport(const std::string& package) {
    const Imported imported = Import(package);
    RequireCode(imported.code, {0, 1, 3, 4, 9});
    Require(imported.block.empty() == (imported.code != 0), "a block only on success");
    if (imported.code != 0) return;
    for (const auto& row : imported.Read().rows) {
        for (const Host::Cell& cell : row) {
            // The target of an external link may hold characters that no formula can.
            if (cell.formula.find(u"'[") == std::u16string::npos) {
                RequireReadable(cell.formula, true);
            }
        }
    }
}

}  // namespace Testing
