// Numbers taken as whole numbers by the functions that need one: a count of digits, an index, a
// factorial's argument, a parity.
#pragma once

namespace TextFilters::ExcelFormulas::Calculation {

enum class WholeRounding { TowardZero, Down, Up, AwayFromZero };

// The whole number that x stands for (DecimalDigits::StandsFor), where that decimal is whole:
// 0.3 / 0.1 is 2.9999999999999996 and 4.35 * 100 is 434.99999999999994, but their cells show 3 and
// 435, and so they count. Any other x is rounded as asked, as a double: INT(2.99999999999999) is
// 2, for those digits are its own. Infinities and NaN come back as they are.
double ToWholeNumber(double x, WholeRounding rounding);

// Whether x stands for a whole number.
inline bool IsWholeNumber(double x) {
    return ToWholeNumber(x, WholeRounding::Down) == ToWholeNumber(x, WholeRounding::Up);
}

// pow(base, exponent), where a negative base takes the whole exponent that `exponent` stands for:
// (-8)^(0.3/0.1) is -512, where pow would find no power at 2.9999999999999996.
double PowerOf(double base, double exponent);

}  // namespace TextFilters::ExcelFormulas::Calculation
