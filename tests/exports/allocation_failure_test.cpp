// Fails each allocation of a call in turn. This program replaces glibc's malloc, so that it reaches
// the allocations of Expat, zlib and global memory as well as those of C++.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "support/host_calls.h"
#include "support/host_system.h"
#include "support/workbook_builder.h"

namespace {

// While it is armed, the allocator counts, and fails the allocations from `firstFailure` on, up to
// `lastFailure`.
struct {
    bool armed = false;
    long attempts = 0;
    long firstFailure = 0;
    long lastFailure = 0;
    long live = 0;
} heap;

template <class Allocate>
void* Attempt(long newBlocks, Allocate allocate) {
    if (!heap.armed) return allocate();
    if (++heap.attempts >= heap.firstFailure && heap.attempts <= heap.lastFailure) {
        errno = ENOMEM;
        return nullptr;
    }
    heap.live += newBlocks;
    return allocate();
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

// NOLINTBEGIN(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) noexcept {
    return Attempt(1, [&] { return __libc_malloc(size); });
}

void* calloc(size_t count, size_t size) noexcept {
    return Attempt(1, [&] { return __libc_calloc(count, size); });
}

void* realloc(void* block, size_t size) noexcept {
    return Attempt(block == nullptr ? 1 : 0, [&] { return __libc_realloc(block, size); });
}

void free(void* block) noexcept {
    if (heap.armed && block != nullptr) --heap.live;
    __libc_free(block);
}
// NOLINTEND(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)
}
#pragma GCC visibility pop

namespace Testing {
namespace {

struct Outcome {
    int code;
    void* result;  // global memory or a string, which are one thing here
};

// `call` allocates nothing itself. If it succeeds despite a failure, its result must be whole.
template <class Call>
void FailEachAllocation(const std::set<int>& failureCodes, Call call) {
    const Outcome sound = call();
    ASSERT_EQ(sound.code, 0);
    const std::string expected = TakeBytes(sound.result);
    for (const long failures : {1, 1 << 30}) {
        long n = 0;
        do {
            ++n;
            heap = {.armed = true, .firstFailure = n, .lastFailure = n + failures - 1};
            const Outcome outcome = call();
            heap.armed = false;
            ASSERT_EQ(heap.live, outcome.result != nullptr ? 1 : 0) << "allocation " << n;
            ASSERT_TRUE(outcome.code == 0 || failureCodes.contains(outcome.code))
                << outcome.code << " at " << n;
            ASSERT_EQ(TakeBytes(outcome.result), outcome.code == 0 ? expected : "")
                << "allocation " << n;
        } while (heap.attempts >= n);
        EXPECT_GT(n, 1) << "nothing was made to fail";
    }
}

template <class Result, class Call>
Outcome WithResult(Call call) {
    Result result = nullptr;
    const int code = call(&result);
    return {code, result};
}

Outcome ListOutcome(void* list) { return {list != nullptr ? 0 : -1, list}; }

TEST(AllocationFailure, InTheFilter) {
    const std::string package = ReadFile(SAMPLE_WORKBOOK);
    const TemporaryFile file(package);
    for (const HANDLE handle : {HANDLE{}, file.handle()}) {
        // zlib's lack of memory is a read error.
        FailEachAllocation({3, 4, 9}, [&] {
            file.Seek(0);
            FilterSettings before{};
            before.InputLength = static_cast<std::uint32_t>(package.size());
            before.ReferenceDc = MeasuringContext();
            FilterSettings settings = before;
            const Outcome outcome = WithResult<HGLOBAL>([&](HGLOBAL* out) {
                return QZ_Import(nullptr, handle, BufferOf(package), out, &settings);
            });
            const bool changed = std::memcmp(&settings, &before, sizeof settings) != 0;
            return changed == (outcome.code == 0) ? outcome : Outcome{-1, outcome.result};
        });
    }
    FailEachAllocation({-1}, [&] {
        HGLOBAL source = GlobalAlloc(GMEM_FIXED, package.size());
        if (source != nullptr) std::memcpy(source, package.data(), package.size());
        return ListOutcome(GetDocumentPartNames(source, nullptr, nullptr, 0));
    });
}

TEST(AllocationFailure, InTheServices) {
    constexpr char16_t kFormula[] =
        u"IF(SUM(R1C1:R2C1,{1,2})>-R[-1]C,\"a rather long text\"&1.5,GCD(4,6))";
    constexpr char16_t kValues[] =
        u"1\0some long text\0"
        u"3";
    constexpr char16_t kFormat[] = u"#,##0.00 \"a rather long text\"";
    for (const char16_t* formula : {kFormula, static_cast<const char16_t*>(nullptr)}) {
        FailEachAllocation({9, 11, 19}, [&] {
            return WithResult<BSTR>([&](BSTR* out) {
                return GetFormulaResult(44, formula, kFormat, 10, 10, kValues, std::size(kValues),
                                        out);
            });
        });
    }
    FailEachAllocation({9, 11}, [&] {
        return WithResult<BSTR>([&](BSTR* out) {
            return ConvertFormula(kFormula, 44, 10, SHEETFILTER_R1C1_TO_A1, out);
        });
    });
    FailEachAllocation({9, 11}, [&] {
        return WithResult<BSTR>(
            [&](BSTR* out) { return UpdateCellReferences(kFormula, 44, 10, 11, 20, 1, out); });
    });
    FailEachAllocation({9, 11}, [&] {
        return WithResult<std::uint32_t*>(
            [&](std::uint32_t** out) { return GetFormulaInputCells(44, kFormula, 10, 0, out); });
    });
    std::uint32_t position = 0;
    FailEachAllocation({9, 11}, [&] {
        return Outcome{ValidateFormula(kFormula, &position, 1), nullptr};
    });
    FailEachAllocation({11}, [&] {
        return Outcome{ValidateNumberFormat(kFormat, &position), nullptr};
    });
    FailEachAllocation({-1}, [] { return ListOutcome(GetSupportedFormulaFunctions()); });
    FailEachAllocation({-1}, [] { return ListOutcome(GetSupportedNumberFormats()); });
}

}  // namespace
}  // namespace Testing
