/*
 * Runs the work with a jump point set for its thread, to which a signal handler jumps back when
 * the work faults. The outermost guard of a thread brings an alternate signal stack and a share in
 * the process-wide handlers, while nested ones only swap the jump point. The first share installs
 * the handlers and the last puts the host's back, counted under a mutex. A signal that is no
 * fault, or that comes to a thread without a guard, goes by the host's action.
 */
#include "platform/fault_guard.h"

#include <array>
#include <csetjmp>
#include <csignal>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

namespace TextFilters::Platform {
namespace {

constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The initial-exec model lets a signal handler read this without allocating.
[[gnu::tls_model("initial-exec")]] thread_local sigjmp_buf* resumePoint = nullptr;

// Signal handlers belong to the whole process, so ours stay while any thread has a guard.
class FaultHandlers {
public:
    FaultHandlers() {
        const std::lock_guard lock(mutex_);
        if (users_++ != 0) return;
        struct sigaction action {};
        action.sa_sigaction = OnSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        for (const int signal : kFaultSignals) sigaction(signal, &action, &hostActions_[signal]);
    }

    ~FaultHandlers() {
        const std::lock_guard lock(mutex_);
        if (--users_ != 0) return;
        for (const int signal : kFaultSignals) sigaction(signal, &hostActions_[signal], nullptr);
    }

private:
    static void OnSignal(int signal, siginfo_t* info, void* context) {
        const bool isFault = info->si_code > 0;  // Otherwise somebody sent the signal.
        if (isFault && resumePoint != nullptr) siglongjmp(*resumePoint, 1);

        const struct sigaction& host = hostActions_[signal];
        if (host.sa_handler == SIG_IGN && !isFault) return;
        if (host.sa_handler == SIG_DFL || host.sa_handler == SIG_IGN) {
            // The signal is blocked while its handler runs, so the raised one takes its default
            // action once this returns. A real fault that the host ignores ends here too, since
            // returning alone would repeat the faulting instruction.
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        } else if ((host.sa_flags & SA_SIGINFO) != 0) {
            host.sa_sigaction(signal, info, context);
        } else {
            host.sa_handler(signal);
        }
    }

    static inline std::mutex mutex_;
    static inline int users_ = 0;
    static inline struct sigaction hostActions_[NSIG];
};

// Gives the handler room to run when the fault is an overflow of the thread's own stack.
class SignalStack {
public:
    SignalStack() {
        const stack_t stack{.ss_sp = memory_.get(), .ss_flags = 0, .ss_size = kSize};
        installed_ = memory_ && sigaltstack(&stack, &hostStack_) == 0;
    }

    ~SignalStack() {
        // Members are destroyed after this body, so the host's stack is back before the memory of
        // this one is freed.
        if (installed_) sigaltstack(&hostStack_, nullptr);
    }

private:
    static constexpr std::size_t kSize = 64 << 10;

    std::unique_ptr<std::byte[]> memory_{new (std::nothrow) std::byte[kSize]};
    stack_t hostStack_{};
    bool installed_;
};

class Guard {
public:
    Guard() {
        if (outer_ != nullptr) return;
        stack_.emplace();
        handlers_.emplace();
    }

    ~Guard() { resumePoint = outer_; }

private:
    sigjmp_buf* outer_ = resumePoint;
    std::optional<SignalStack> stack_;
    std::optional<FaultHandlers> handlers_;
};

}  // namespace

bool RunUntilFault(const std::function<void()>& work) {
    const Guard guard;
    sigjmp_buf here;
    // The handler leaves by a jump and not by returning, so the saved mask is what unblocks the
    // signal for a later fault.
    if (sigsetjmp(here, /*savemask=*/1) != 0) return false;
    resumePoint = &here;
    work();
    return true;
}

}  // namespace TextFilters::Platform
