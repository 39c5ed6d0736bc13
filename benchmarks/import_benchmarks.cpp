#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>

#include "ledger.h"
#include "package/zip_package.h"
#include "peak_memory.h"
#include "support/host_calls.h"
#include "support/hostile_inputs.h"

namespace Testing {
namespace {

constexpr double kMegabyte = 1e6;

// Answers the size of the block.
std::size_t ImportAndFree(benchmark::State& state, const std::string& package) {
    FilterSettings settings{};
    settings.InputLength = static_cast<std::uint32_t>(package.size());
    HGLOBAL result = nullptr;
    if (QZ_Import(nullptr, nullptr, BufferOf(package), &result, &settings) != 0) {
        state.SkipWithError("the import failed");
    }
    return GlobalSize(GlobalBlock(result, GlobalFree).get());
}

// The least that any reader must do: inflate, check and parse each part. Expat resolves namespaces,
// is fed in pieces as the filter feeds it, and calls handlers that do nothing.
void ReadWithEmptyHandlers(const std::string& package, const std::vector<ZipMember>& parts) {
    using namespace TextFilters::Packaging;
    const ZipPackage zip = ZipPackage::Open(std::as_bytes(std::span(package))).value();
    for (const ZipMember& part : parts) {
        ByteBuffer data;
        zip.FindPart(part.name)->GetData(data);
        XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
        XML_SetElementHandler(
            parser, [](void*, const char*, const char**) {}, [](void*, const char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const char*, int) {});
        for (std::span<std::byte> rest = data.bytes(); !rest.empty();) {
            const std::size_t size = std::min<std::size_t>(rest.size(), 64 << 10);
            XML_Parse(parser, reinterpret_cast<const char*>(rest.data()), static_cast<int>(size),
                      size == rest.size());
            rest = rest.subspan(size);
        }
        XML_ParserFree(parser);
    }
}

// Like a host's first import, the work finds no memory that malloc has kept from earlier work.
template <class Work>
double SecondsOf(Work work) {
    malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor and the import take turns, so that both meet the same machine.
void Ledger(benchmark::State& state) {
    const std::vector<ZipMember> parts = MakeLedger(static_cast<int>(state.range())).Parts();
    const std::string package = Zip(parts);
    double block = 0;
    const double peak =
        MeasurePeakMemory([&] { block = static_cast<double>(ImportAndFree(state, package)); });

    double floor = 0;
    double import = 0;
    while (state.KeepRunning()) {
        floor += SecondsOf([&] { ReadWithEmptyHandlers(package, parts); });
        const double seconds = SecondsOf([&] { ImportAndFree(state, package); });
        state.SetIterationTime(seconds);
        import += seconds;
    }
    state.counters["sheet_MB"] = static_cast<double>(parts.front().content.size()) / kMegabyte;
    state.counters["floor_ms"] = {floor * 1000, benchmark::Counter::kAvgIterations};
    state.counters["x_floor"] = import / floor;
    state.counters["block_MB"] = block / kMegabyte;
    state.counters["peak_x_block"] = peak / block;
}
BENCHMARK(Ledger)->Arg(100'000)->Arg(400'000)->Iterations(5)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// The xml of one thing for each row, in which "#" stands for the row's number.
std::string ForEachRow(std::int64_t rows, const std::string& xml) {
    std::string all;
    for (std::int64_t row = 1; row <= rows; ++row) all += ReplaceAll(xml, "#", std::to_string(row));
    return all;
}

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
    if (!pattern.hyperlink.empty()) {
        workbook.sheetRelationships =
            ForEachRow(rows, Relationship("link#", "hyperlink", "https://example.com/#", true));
    }
    const std::string package = workbook.Package();
    while (state.KeepRunning()) ImportAndFree(state, package);
    state.SetItemsProcessed(state.iterations() * rows);
}

void TwoSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(25'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
}

const std::string kTwoNumbers = NumberCell("", "#") + NumberCell("", "#");
const std::string kMaster = "<c><f t='shared' si='#' ref='A#:B#'>C#*#</f></c>";

BENCHMARK_CAPTURE(Many, Merges, {kTwoNumbers, "<mergeCell ref='A#:B#'/>"})->Apply(TwoSizes);
BENCHMARK_CAPTURE(Many, Hyperlinks, {kTwoNumbers, "", "<hyperlink ref='A#' r:id='link#'/>"})
    ->Apply(TwoSizes);
BENCHMARK_CAPTURE(Many, SharedFormulas, {kMaster + "<c><f t='shared' si='#'/></c>"})
    ->Apply(TwoSizes);
BENCHMARK_CAPTURE(Many, SharedByRange, {kMaster + "<c><f t='shared'/></c>"})->Apply(TwoSizes);
BENCHMARK_CAPTURE(Many, DistinctFormulas, {"<c><f>SUM($B$1:B#)*#</f></c>"})->Apply(TwoSizes);

void Hostile(benchmark::State& state, const HostileInput& input) {
    state.counters["peak_MB"] = MeasurePeakMemory(input.request) / kMegabyte;
    while (state.KeepRunning()) state.counters["code"] = input.request();
}

}  // namespace
}  // namespace Testing

int main(int argc, char** argv) {
    for (const Testing::HostileInput& input : Testing::HostileInputs()) {
        benchmark::RegisterBenchmark(("Hostile/" + input.name).c_str(), Testing::Hostile, input)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
