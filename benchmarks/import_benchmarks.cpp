/*
 * Times QZ_Import on packages built in memory. Ledgers and large sheets are also set against a
 * floor, in which the same data is merely inflated, checksummed and parsed; their iteration times
 * are set by hand so that the floor's share stays out. Where peak memory is reported, one import
 * ahead of the timed loop supplies it. The macros register their benchmarks before main starts,
 * and main adds those whose inputs come from lists before it runs the selection.
 */
#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "ledger.h"
#include "peak_memory.h"
#include "support/host_calls.h"
#include "support/hostile_inputs.h"
#include "support/hostile_shapes.h"

namespace Testing {
namespace {

constexpr double kMegabyte = 1e6;

// Answers the size of the block.
std::size_t ImportAndFree(benchmark::State& state, const std::string& package) {
    FilterSettings settings{};
    // The length field has 32 bits, so a package must stay below 4 GiB.
    settings.InputLength = static_cast<std::uint32_t>(package.size());
    HGLOBAL result = nullptr;
    // SkipWithError does not leave this function. It marks the state, and the caller's loop ends
    // at its next KeepRunning.
    if (QZ_Import(nullptr, nullptr, BufferOf(package), &result, &settings) != 0) {
        state.SkipWithError("the import failed");
    }
    // The temporary owner lives until the end of the whole expression, so the size is read before
    // the block is freed.
    return GlobalSize(GlobalBlock(result, GlobalFree).get());
}

// The least that any reader must do: inflate, check and parse each part, in pieces. Expat resolves
// namespaces, is fed the pieces in its own buffer as the filter feeds it, and calls handlers that
// do nothing. The parts are deflated beforehand.
struct PackedPart {
    // Raw deflate data without a zlib header, as the negative window bits in ReadWithEmptyHandlers
    // expect.
    std::string deflated;
    // The size before deflating, against which the reader checks what it has inflated.
    std::size_t size;
};

std::vector<PackedPart> Pack(const std::vector<ZipMember>& parts) {
    std::vector<PackedPart> packed;
    for (const ZipMember& part : parts)
        packed.push_back({Deflate(part.content), part.content.size()});
    return packed;
}

void ReadWithEmptyHandlers(const std::vector<PackedPart>& parts) {
    constexpr int kPiece = 64 << 10;
    for (const PackedPart& part : parts) {
        z_stream stream{};
        // Negative window bits mean raw deflate, the form that zip members have. Such a stream
        // carries no checksum of its own, hence the crc32 below.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<const Bytef*>(part.deflated.data());
        stream.avail_in = static_cast<uInt>(part.deflated.size());
        // With the space as separator, expat reports a name as its namespace, a space and the
        // local name.
        XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
        XML_SetElementHandler(
            parser, [](void*, const char*, const char**) {}, [](void*, const char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const char*, int) {});
        uLong crc = 0;
        int result = Z_OK;
        // Inflate answers Z_OK while more is to come. A part of 150,000 bytes arrives as pieces of
        // 65,536, 65,536 and 18,928, the last of them with Z_STREAM_END. An error ends the loop as
        // well.
        while (result == Z_OK) {
            // XML_ParseBuffer uses up the buffer, so each piece asks for a new one. Inflating
            // straight into it saves a copy.
            auto* buffer = static_cast<Bytef*>(XML_GetBuffer(parser, kPiece));
            stream.next_out = buffer;
            stream.avail_out = kPiece;
            result = inflate(&stream, Z_NO_FLUSH);
            const uInt size = kPiece - stream.avail_out;
            crc = crc32(crc, buffer, size);
            // Whatever ended the inflating also marks this piece as the last, so expat can finish
            // the document.
            XML_ParseBuffer(parser, static_cast<int>(size), result != Z_OK);
        }
        XML_ParserFree(parser);
        inflateEnd(&stream);
        benchmark::DoNotOptimize(crc);
        // A stream that broke off early would make the floor look faster than it is, so the whole
        // run stops.
        if (stream.total_out != part.size) std::abort();
    }
}

// Like a host's first import, the work finds no memory that malloc has kept from earlier work.
template <class Work>
double SecondsOf(Work work) {
    // Trimming comes before the clock starts, so its own cost is not counted.
    malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor and the import take turns, so that both meet the same machine.
void Ledger(benchmark::State& state) {
    const std::vector<ZipMember> parts = MakeLedger(static_cast<int>(state.range())).Parts();
    const std::string package = Zip(parts);
    const std::vector<PackedPart> packed = Pack(parts);
    double block = 0;
    // This extra import runs outside the timed loop and also yields the size of the block.
    const double peak =
        MeasurePeakMemory([&] { block = static_cast<double>(ImportAndFree(state, package)); });

    double floor = 0;
    double import = 0;
    while (state.KeepRunning()) {
        floor += SecondsOf([&] { ReadWithEmptyHandlers(packed); });
        const double seconds = SecondsOf([&] { ImportAndFree(state, package); });
        // Only the import counts as the time of the iteration; the floor is summed separately.
        state.SetIterationTime(seconds);
        import += seconds;
    }
    state.counters["sheet_MB"] = static_cast<double>(parts.front().content.size()) / kMegabyte;
    // The counter divides the sum by the iterations: five floors of 0.2 s add up to 1 s, and 1000
    // / 5 shows 200 ms.
    state.counters["floor_ms"] = {floor * 1000, benchmark::Counter::kAvgIterations};
    // Both sums cover the same iterations, so their quotient needs no average.
    state.counters["x_floor"] = import / floor;
    state.counters["block_MB"] = block / kMegabyte;
    state.counters["peak_x_block"] = peak / block;
}
BENCHMARK(Ledger)->Arg(100'000)->Arg(400'000)->Iterations(5)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// The xml of one thing for each row, in which "#" stands for the row's number.
std::string ForEachRow(std::int64_t rows, const std::string& xml) {
    // With two rows, "<mergeCell ref='A#:B#'/>" becomes the ranges A1:B1 and A2:B2. An empty xml
    // gives an empty result.
    std::string all;
    for (std::int64_t row = 1; row <= rows; ++row) all += ReplaceAll(xml, "#", std::to_string(row));
    return all;
}

// The defaults let a benchmark leave out the parts that it does not use.
struct RowPattern {
    std::string cells;
    std::string merge = {};
    std::string hyperlink = {};
};

void Many(benchmark::State& state, const RowPattern& pattern) {
    const std::int64_t rows = state.range();
    Workbook workbook{.sheet = SheetData(ForEachRow(rows, Row(pattern.cells))) + "<mergeCells>" +
                               ForEachRow(rows, pattern.merge) + "</mergeCells><hyperlinks>" +
                               ForEachRow(rows, pattern.hyperlink) + "</hyperlinks>"};
    // The ids must match those in the pattern: the hyperlink of row 7 names link7, and so does its
    // relationship.
    if (!pattern.hyperlink.empty()) {
        workbook.sheetRelationships =
            ForEachRow(rows, Relationship("link#", "hyperlink", "https://example.com/#", true));
    }
    const std::string package = workbook.Package();
    while (state.KeepRunning()) ImportAndFree(state, package);
    // Reports the speed in rows per second, which can be compared between the two sizes.
    state.SetItemsProcessed(state.iterations() * rows);
}

// The sizes are four times apart: linear work takes about four times as long on the larger,
// quadratic work about sixteen times.
void TwoSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(25'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
}

// These strings must stand above the registrations that use them, as both are initialised in the
// order of the file.
const std::string kTwoNumbers = NumberCell("", "#") + NumberCell("", "#");
// In row 7 this is the master of group 7, with the range A7:B7 and the formula C7*7.
const std::string kMaster = "<c><f t='shared' si='#' ref='A#:B#'>C#*#</f></c>";

BENCHMARK_CAPTURE(Many, Merges, {kTwoNumbers, "<mergeCell ref='A#:B#'/>"})->Apply(TwoSizes);
BENCHMARK_CAPTURE(Many, Hyperlinks, {kTwoNumbers, "", "<hyperlink ref='A#' r:id='link#'/>"})
    ->Apply(TwoSizes);
BENCHMARK_CAPTURE(Many, SharedFormulas, {kMaster + "<c><f t='shared' si='#'/></c>"})
    ->Apply(TwoSizes);
// The second cell leaves out si and so names no group; only the range of the master covers it.
BENCHMARK_CAPTURE(Many, SharedByRange, {kMaster + "<c><f t='shared'/></c>"})->Apply(TwoSizes);
// Row 3 holds SUM($B$1:B3)*3, so no two rows share a formula text.
BENCHMARK_CAPTURE(Many, DistinctFormulas, {"<c><f>SUM($B$1:B#)*#</f></c>"})->Apply(TwoSizes);

// Memory, and time against the floor, of a sheet far larger than what the import keeps. The floor
// reads only the sheet.
void Large(benchmark::State& state, const LargeInput& input) {
    std::string package;
    std::vector<PackedPart> sheet;
    {
        // The parts in full size are gone at the end of this scope, before the memory is measured.
        std::vector<ZipMember> parts = input.parts();
        package = Zip(parts);
        sheet = Pack({parts.front()});
        state.counters["sheet_MB"] = static_cast<double>(parts.front().content.size()) / kMegabyte;
    }
    const auto import = [&] {
        FilterSettings settings{};
        settings.InputLength = static_cast<std::uint32_t>(package.size());
        HGLOBAL result = nullptr;
        // The code is handed on as a figure instead of ending the benchmark, so an import that is
        // refused is measured too.
        const int code = QZ_Import(nullptr, nullptr, BufferOf(package), &result, &settings);
        GlobalBlock(result, GlobalFree);
        return code;
    };
    int code = -1;
    state.counters["peak_MB"] = MeasurePeakMemory([&] { code = import(); }) / kMegabyte;
    state.counters["code"] = code;
    state.counters["package_MB"] = static_cast<double>(package.size()) / kMegabyte;
    double floor = 0;
    double seconds = 0;
    while (state.KeepRunning()) {
        floor += SecondsOf([&] { ReadWithEmptyHandlers(sheet); });
        const double once = SecondsOf(import);
        state.SetIterationTime(once);
        seconds += once;
    }
    state.counters["floor_ms"] = {floor * 1000, benchmark::Counter::kAvgIterations};
    state.counters["x_floor"] = seconds / floor;
}

void Hostile(benchmark::State& state, const HostileInput& input) {
    // The input is prepared here, outside both the measured and the timed calls.
    const HostileInput::Request request = input.prepare();
    state.counters["peak_MB"] = MeasurePeakMemory(request) / kMegabyte;
    if (input.packageSize)
        state.counters["package_KB"] = static_cast<double>(*input.packageSize) / 1024;
    while (state.KeepRunning()) state.counters["code"] = request();
}

}  // namespace
}  // namespace Testing

int main(int argc, char** argv) {
    // Registration must come before RunSpecifiedBenchmarks, which runs only what is registered by
    // then.
    for (const Testing::HostileInput& input : Testing::HostileInputs()) {
        benchmark::RegisterBenchmark(("Hostile/" + input.name).c_str(), Testing::Hostile, input)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    // Each shape at two sizes, four times apart, shows how what it keeps grows with the package.
    for (const std::size_t count : {1'000'000, 4'000'000}) {
        for (const Testing::HostileInput& input : Testing::HostileShapes(count)) {
            const std::string name = "HostileShape/" + input.name + "/" + std::to_string(count);
            benchmark::RegisterBenchmark(name.c_str(), Testing::Hostile, input)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const Testing::LargeInput& input : Testing::LargeInputs()) {
        benchmark::RegisterBenchmark(("Large/" + input.name).c_str(), Testing::Large, input)
            ->Iterations(2)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
