#include <gtest/gtest.h>

#include "support/host_calls.h"
#include "support/hostile_inputs.h"

namespace Testing {
namespace {

TEST(HostileInput, GetsItsCode) {
    for (const HostileInput& input : HostileInputs()) {
        EXPECT_EQ(input.request(), input.code) << input.name;
    }
}

// Smaller than the benchmark's, but each still far larger than a piece of a part.
TEST(HostileInput, LargeSheetsGetTheirCodes) {
    for (const LargeInput& input : LargeInputs(100)) {
        EXPECT_EQ(Import(Zip(input.parts())).code, input.code) << input.name;
    }
}

}  // namespace
}  // namespace Testing
