// GCC has no structured exception handling, so a vectored handler resumes a saved context instead.
#include "platform/fault_guard.h"

#include <malloc.h>
#include <windows.h>

namespace TextFilters::Platform {
namespace {

bool IsMachineFault(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_STACK_OVERFLOW: return true;
        default: return code >= EXCEPTION_FLT_DENORMAL_OPERAND && code <= EXCEPTION_FLT_UNDERFLOW;
    }
}

class Guard {
public:
    Guard() : outer_(innermost_), handler_(AddVectoredExceptionHandler(/*First=*/1, OnException)) {}

    ~Guard() {
        innermost_ = outer_;
        if (handler_ != nullptr) RemoveVectoredExceptionHandler(handler_);
    }

    // The exception code of the fault, or 0. RtlCaptureContext returns a second time after a fault;
    // a frame of its own keeps the compiler from holding anything else across it.
    [[gnu::noinline]] DWORD Run(const std::function<void()>& work) {
        innermost_ = this;
        RtlCaptureContext(&resumePoint_);
        if (fault_ == 0) work();
        return fault_;
    }

private:
    static LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
        const DWORD code = exception->ExceptionRecord->ExceptionCode;
        if (!IsMachineFault(code) || innermost_ == nullptr) return EXCEPTION_CONTINUE_SEARCH;
        innermost_->fault_ = code;
        *exception->ContextRecord = innermost_->resumePoint_;
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    static inline thread_local Guard* innermost_ = nullptr;

    Guard* outer_;
    void* handler_;
    CONTEXT resumePoint_{};
    volatile DWORD fault_ = 0;
};

}  // namespace

bool RunUntilFault(const std::function<void()>& work) {
    const DWORD fault = Guard().Run(work);
    if (fault == EXCEPTION_STACK_OVERFLOW) _resetstkoflw();
    return fault == 0;
}

}  // namespace TextFilters::Platform
