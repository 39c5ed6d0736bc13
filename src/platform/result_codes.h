// Failures are exceptions inside the library and codes outside it. These two exceptions carry the
// code that the host will get; the exports have a code for every other exception as well.
#pragma once

#include <cstdint>
#include <exception>

namespace TextFilters {

enum class FilterResultCode : std::uint16_t {
    Ok = 0,
    InvalidDocument = 1,
    OutOfMemory = 3,
    ReadError = 4,
    WriteError = 5,
    GeneralFailure = 9,
    NotSupported = 10,
    InvalidNumberFormat = 11,
};

enum class FormulaServiceCode : std::uint16_t {
    Ok = 0,
    NotSupported = 8,
    InvalidArgument = 9,
    InvalidFormula = 11,
    InvalidReference = 18,
    CalculationError = 19,
    WrongArgumentCount = 20,
    RowCountRequired = 21,
};

template <class Code>
class CodedError : public std::exception {
public:
    explicit CodedError(Code code) : code_(code) {}

    Code code() const { return code_; }
    const char* what() const noexcept override { return "The request failed with a result code."; }

private:
    Code code_;
};

using FilterError = CodedError<FilterResultCode>;
using FormulaError = CodedError<FormulaServiceCode>;

}  // namespace TextFilters
