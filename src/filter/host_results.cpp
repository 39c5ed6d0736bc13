/*
 * Copies results into memory that passes to the host: fixed global blocks for lists, automation
 * strings for single texts. Blocks are released from their owner only once allocated, and a failed
 * allocation is thrown, so callers never see a null block.
 */
#include "filter/host_results.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/global_memory.h"
#include "platform/result_codes.h"

namespace TextFilters {
namespace {

// One unit more than the span is allocated for the closing 0, so an empty span still gives a valid
// list.
template <class Unit>
Unit* MakeZeroEndedBlock(std::span<const Unit> units) {
    auto* block = static_cast<Unit*>(
        Platform::AllocateFixedBlock(units.size_bytes() + sizeof(Unit)).release());
    *std::ranges::copy(units, block).out = 0;
    return block;
}

}  // namespace

Platform::GlobalBlock AllocateTextList(std::uint64_t units) {
    // The count has 64 bits, but size_t may have 32; without this test the cast or the doubling
    // could wrap to a small block.
    if (units > SIZE_MAX / sizeof(char16_t)) throw std::bad_alloc();
    return Platform::AllocateFixedBlock(static_cast<std::size_t>(units) * sizeof(char16_t));
}

char16_t* MakeTextList(std::span<const std::u16string_view> texts) {
    // Each text is a run of one. The span is walked twice, once to measure and once to write.
    return MakeTextListOfRuns([&](auto visit) {
        for (const std::u16string_view text : texts) visit(text, 1);
    });
}

std::uint32_t* MakeCellList(std::span<const std::uint32_t> cells) {
    return MakeZeroEndedBlock(cells);
}

BSTR MakeAutomationString(std::u16string_view text) {
    // Its length in bytes has 32 bits.
    BSTR string = text.size() <= INT32_MAX
                      ? SysAllocStringLen(nullptr, static_cast<unsigned>(text.size()))
                      : nullptr;
    // Covers both a text that is too long and a failed allocation. The longest allowed, 2147483647
    // units, takes 4294967294 bytes, which just fits.
    if (string == nullptr) throw FormulaError(FormulaServiceCode::InvalidArgument);
    // SysAllocStringLen has already set the closing NUL, so only the text is copied.
    std::ranges::copy(text, string);
    return string;
}

}  // namespace TextFilters
