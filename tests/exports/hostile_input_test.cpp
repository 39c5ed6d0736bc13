#include <gtest/gtest.h>

#include "support/host_calls.h"
#include "support/hostile_inputs.h"
#include "support/hostile_shapes.h"

namespace Testing {
namespace {

// One test for each input, so that the runs can be shared out among processes.
class HostileRequest : public testing::TestWithParam<HostileInput> {};

TEST_P(HostileRequest, GetsItsCode) {
    const HostileInput& input = GetParam();
    EXPECT_EQ(input.prepare()(), input.code);
}

INSTANTIATE_TEST_SUITE_P(Each, HostileRequest, testing::ValuesIn(HostileInputs()),
                         [](const auto& input) { return input.param.name; });

// Past the widest row, but far smaller than the benchmark's sizes.
class HostileShape : public testing::TestWithParam<HostileInput> {};

TEST_P(HostileShape, GetsItsCode) {
    const HostileInput& input = GetParam();
    EXPECT_EQ(input.prepare()(), input.code);
}

INSTANTIATE_TEST_SUITE_P(Each, HostileShape, testing::ValuesIn(HostileShapes(100'000)),
                         [](const auto& input) { return input.param.name; });

// Smaller than the benchmark's, but each still far larger than a piece of a part.
class LargeSheet : public testing::TestWithParam<LargeInput> {};

TEST_P(LargeSheet, GetsItsCode) {
    EXPECT_EQ(Import(Zip(GetParam().parts())).code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Each, LargeSheet, testing::ValuesIn(LargeInputs(100)),
                         [](const auto& input) { return input.param.name; });

}  // namespace
}  // namespace Testing
