/*
 * Checks that RunUntilFault returns false for a fault in the function it runs, while faults of
 * other threads, or outside it, reach the host's own handler and exceptions pass through.
 */
#include "platform/fault_guard.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <thread>

namespace TextFilters::Platform {
namespace {

int* volatile nowhere = nullptr;

void Fault() { *nowhere = 1; }

// One for each thread, so that the handler jumps back into the thread that faulted.
thread_local sigjmp_buf hostResumePoint;

bool ReachesTheHostsHandler() {
    // Returns zero when the point is set and nonzero when the handler jumps back to it.
    if (sigsetjmp(hostResumePoint, 1) != 0) return true;
    Fault();
    return false;
}

TEST(FaultGuard, LeavesOtherFaultsToTheHost) {
    // The host's handler is in place before the guard is first used, and the former one is put
    // back at the end for later tests.
    const auto previous = std::signal(SIGSEGV, [](int) { siglongjmp(hostResumePoint, 1); });
    EXPECT_TRUE(
        RunUntilFault([] { std::thread([] { EXPECT_TRUE(ReachesTheHostsHandler()); }).join(); }));
    EXPECT_FALSE(RunUntilFault(Fault));
    EXPECT_THROW(RunUntilFault([] { throw 1; }), int);
    EXPECT_TRUE(ReachesTheHostsHandler());
    std::signal(SIGSEGV, previous);
}

}  // namespace
}  // namespace TextFilters::Platform
