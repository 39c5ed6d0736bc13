/*
 * Overflows a small stack twice and expects RunUntilFault to return false both times, so the guard
 * has to be ready again after its first recovery.
 */
#include "platform/fault_guard.h"

#include <gtest/gtest.h>

#include "support/host_system.h"

namespace TextFilters::Platform {
namespace {

volatile bool forever = true;

int Recurse(int depth) {
    volatile int frame[64] = {depth};
    // The volatile condition and the addition after the call keep this from becoming a loop that
    // uses no stack.
    return forever ? Recurse(depth + 1) + frame[0] : 0;
}

TEST(FaultGuard, SurvivesAStackOverflow) {
    Testing::RunOnStackOf(1 << 20, [] {
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(RunUntilFault([] { Recurse(0); }));
    });
}

}  // namespace
}  // namespace TextFilters::Platform
