#pragma once

#include <cstddef>
#include <stdexcept>

namespace TextFilters {

// Of a formula or a number-format code.
class SyntaxError : public std::invalid_argument {
public:
    SyntaxError(const char* message, std::size_t position)
        : std::invalid_argument(message), position_(position) {}

    // The index of the offending code unit, which the host shows to its user.
    std::size_t position() const { return position_; }

private:
    std::size_t position_;
};

}  // namespace TextFilters
