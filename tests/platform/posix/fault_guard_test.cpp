#include "platform/fault_guard.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <thread>

#include "support/host_system.h"

namespace TextFilters::Platform {
namespace {

int* volatile nowhere = nullptr;

void Fault() {
    *nowhere = 1;
}

int Recurse(int depth) {
    volatile int frame[64] = {depth};
    return nowhere == nullptr ? Recurse(depth + 1) + frame[0] : 0;
}

thread_local sigjmp_buf hostResumePoint;

bool ReachesTheHostsHandler() {
    if (sigsetjmp(hostResumePoint, 1) != 0) return true;
    Fault();
    return false;
}

TEST(FaultGuard, LeavesOtherFaultsToTheHost) {
    const auto previous = std::signal(SIGSEGV, [](int) { siglongjmp(hostResumePoint, 1); });
    EXPECT_TRUE(
        RunUntilFault([] { std::thread([] { EXPECT_TRUE(ReachesTheHostsHandler()); }).join(); }));
    EXPECT_FALSE(RunUntilFault(Fault));
    EXPECT_THROW(RunUntilFault([] { throw 1; }), int);
    EXPECT_TRUE(ReachesTheHostsHandler());
    std::signal(SIGSEGV, previous);
}

TEST(FaultGuard, SurvivesAStackOverflow) {
    Testing::RunOnStackOf(1 << 20, [] {
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(RunUntilFault([] { Recurse(0); }));
    });
}

}  // namespace
}  // namespace TextFilters::Platform
