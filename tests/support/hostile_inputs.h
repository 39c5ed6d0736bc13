#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/zip_writer.h"

namespace Testing {

// Small inputs that ask for a great deal. Tests check their codes, and benchmarks show their cost.
// An input is built only when it is prepared, so that a list of them costs little until it is used,
// and building it is not counted in what the request costs.
struct HostileInput {
    using Request = std::function<int()>;
    std::string name;
    int code;
    std::function<Request()> prepare;
    // Where preparing it writes the size of its package, for those that tell it.
    std::shared_ptr<std::size_t> packageSize = nullptr;
};

std::vector<HostileInput> HostileInputs();

// Workbooks whose sheet is far larger than what an import keeps of it; the sheet comes first.
struct LargeInput {
    std::string name;
    int code;
    std::function<std::vector<ZipMember>()> parts;
};

// 1 GB of blanks and 512 MB of line feeds between two rows, and a cell text of 100,000,000
// characters, each divided by `scale`.
std::vector<LargeInput> LargeInputs(std::size_t scale = 1);

}  // namespace Testing
