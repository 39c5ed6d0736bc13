// The figures of the ledger and of the large sheets where Google Benchmark is not at hand: for the
// DLL under Wine. A process there cannot lower its mark of peak memory, so each figure is taken in
// a process of its own, from a package that an earlier run has written:
//
//     import_figures --write                 writes the packages here, and prints their names
//     import_figures PACKAGE [RUNS]          imports the first sheet through the library (2 runs)
//     import_figures --floor PACKAGE [RUNS]  reads that sheet with the system's XML reader alone
//
// Each prints one line: the milliseconds of each run, and by how much the first raised the peak
// memory of the process. The floor inflates and checks the sheet, and has the reader pull it
// through the stream of an import, with handlers that do nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "ledger.h"
#include "package/zip_package.h"
#include "peak_memory.h"
#include "platform/sax_reader.h"
#include "support/host_calls.h"
#include "support/hostile_inputs.h"

namespace Testing {
namespace {

using TextFilters::Packaging::PartReader;
using TextFilters::Packaging::ZipPackage;
using TextFilters::Packaging::ZipStatus;
namespace Platform = TextFilters::Platform;

constexpr double kMegabyte = 1e6;
constexpr char kSheet[] = "xl/worksheets/sheet1.xml";

struct Input {
    std::string name;  // of its package, too
    std::function<std::vector<ZipMember>()> parts;
};

std::vector<Input> Inputs() {
    std::vector<Input> inputs;
    for (const int rows : {100'000, 400'000}) {
        inputs.push_back(
            {"Ledger-" + std::to_string(rows), [=] { return MakeLedger(rows).Parts(); }});
    }
    for (const LargeInput& input : LargeInputs())
        inputs.push_back({"Large-" + input.name, input.parts});
    return inputs;
}

void Write() {
    for (const Input& input : Inputs()) {
        const std::string name = input.name + ".xlsx";
        std::ofstream(name, std::ios::binary) << Zip(input.parts());
        std::printf("%s\n", name.c_str());
    }
}

class PartSource final : public Platform::SaxSource {
public:
    explicit PartSource(PartReader& reader) : reader_(reader) {}

    std::size_t Read(std::span<std::byte> buffer) override {
        const std::size_t piece = reader_.Read(buffer);
        if (piece == 0 && reader_.status() != ZipStatus::Ok) throw std::runtime_error("bad member");
        size_ += piece;
        return piece;
    }

    std::size_t size() const { return size_; }

private:
    PartReader& reader_;
    std::size_t size_ = 0;
};

class EmptyHandler final : public Platform::SaxHandler {
public:
    bool WantsAttribute(const Platform::SaxName&) const override { return true; }
    Platform::AttributeReading ReadingOf(const Platform::SaxName&) const override {
        return Platform::AttributeReading::Whole;
    }
    void StartElement(const Platform::SaxName&, Platform::SAXAttrList) override {}
    void EndElement() override {}
    void Characters(std::u16string_view) override {}
    bool WantsCharacters() const override { return false; }
};

// The milliseconds of each run and the peak of the first.
std::string Measure(int runs, const std::function<void()>& work) {
    std::string line = "ms";
    double peak = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (run == 0) {
            peak = MeasurePeakMemory(work);
        } else {
            work();
        }
        const std::chrono::duration<double, std::milli> time =
            std::chrono::steady_clock::now() - start;
        line += ' ';
        line += std::to_string(static_cast<long long>(time.count()));
    }
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "  peak_MB %.1f", peak / kMegabyte);
    return line.append(megabytes);
}

void ImportPackage(const std::string& path, int runs) {
    const std::string package = ReadFile(path);
    int code = -1;
    std::size_t block = 0;
    const auto import = [&] {
        FilterSettings settings{};
        settings.InputLength = static_cast<std::uint32_t>(package.size());
        HGLOBAL result = nullptr;
        code = QZ_Import(nullptr, nullptr, BufferOf(package), &result, &settings);
        block = result == nullptr ? 0 : GlobalSize(GlobalBlock(result, GlobalFree).get());
    };
    const std::string figures = Measure(runs, import);
    std::printf("%s  code %d  block_MB %.1f  %s\n", path.c_str(), code,
                static_cast<double>(block) / kMegabyte, figures.c_str());
}

void ReadFloor(const std::string& path, int runs) {
    const std::string bytes = ReadFile(path);
    const std::optional<ZipPackage> package =
        ZipPackage::Open({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()});
    const TextFilters::Packaging::Part* sheet = package ? package->FindPart(kSheet) : nullptr;
    if (sheet == nullptr) throw std::runtime_error("no sheet");
    const Platform::SaxRuntime runtime;
    std::size_t size = 0;
    const std::string figures = Measure(runs, [&] {
        PartReader reader(*sheet);
        PartSource source(reader);
        EmptyHandler handler;
        Platform::ReadXml(source, handler);
        size = source.size();
    });
    std::printf("%s floor  sheet_MB %.1f  %s\n", path.c_str(),
                static_cast<double>(size) / kMegabyte, figures.c_str());
}

}  // namespace
}  // namespace Testing

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        if (arguments.size() == 1 && arguments[0] == "--write") {
            Testing::Write();
            return 0;
        }
        const bool floor = !arguments.empty() && arguments[0] == "--floor";
        const std::size_t first = floor ? 1 : 0;
        if (arguments.size() < first + 1 || arguments.size() > first + 2) {
            std::fprintf(stderr, "usage: import_figures --write | [--floor] PACKAGE [RUNS]\n");
            return 2;
        }
        const int runs = arguments.size() == first + 2
                             ? std::max(1, std::atoi(arguments[first + 1].c_str()))
                             : 2;
        if (floor) {
            Testing::ReadFloor(arguments[first], runs);
        } else {
            Testing::ImportPackage(arguments[first], runs);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
