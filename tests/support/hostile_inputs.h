#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Testing {

// Small inputs that ask for a great deal. Tests check their codes, and benchmarks show their cost.
struct HostileInput {
    std::string name;
    int code;
    std::function<int()> request;
};

std::vector<HostileInput> HostileInputs();

}  // namespace Testing
