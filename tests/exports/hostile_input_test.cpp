#include <gtest/gtest.h>

#include "support/hostile_inputs.h"

namespace Testing {
namespace {

TEST(HostileInput, GetsItsCode) {
    for (const HostileInput& input : HostileInputs()) {
        EXPECT_EQ(input.request(), input.code) << input.name;
    }
}

}  // namespace
}  // namespace Testing
