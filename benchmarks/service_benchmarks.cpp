/*
 * Times the services around the import: evaluating formulas, converting references to R1C1 and
 * rendering numbers. The formula benchmarks prepare their cell texts first and share one loop,
 * which evaluates, checks the code and frees the result. Random texts come from an engine with its
 * default seed, so runs can be compared.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numformat/number_format.h"
#include "support/host_calls.h"
#include "support/workbook_builder.h"

namespace Testing {
namespace {

constexpr std::uint32_t kCells = 1'000'000;

// Both benchmarks of a million cells read these texts, so strtod alone shows how much of the sum
// goes into parsing numbers.
std::vector<std::string> CellTexts() {
    std::mt19937 random;
    std::vector<std::string> texts(kCells);
    for (std::string& text : texts) {
        text = std::to_string(random() % 100'000) + "." + std::to_string(random() % 100);
    }
    return texts;
}

void EvaluateInLoop(benchmark::State& state, const char16_t* formula,
                    const std::u16string& values) {
    while (state.KeepRunning()) {
        BSTR result = nullptr;
        // The values hold zeros between the texts, so their length is passed along; a search for
        // the first zero would find just one text.
        if (GetFormulaResult(kCells + 1, formula, u"#,##0.00", 1, 0, values.data(),
                             static_cast<std::uint32_t>(values.size()), &result) != 0) {
            state.SkipWithError("the evaluation failed");
        }
        // Each evaluation may hand over a new string, which would pile up over the iterations.
        // SysFreeString accepts null, so a failed call needs no case of its own.
        SysFreeString(result);
    }
}

void MillionCellsStrtod(benchmark::State& state) {
    const std::vector<std::string> texts = CellTexts();
    while (state.KeepRunning()) {
        for (const std::string& text : texts) {
            // Without this the compiler could drop a conversion whose result nobody reads.
            benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
        }
    }
}
BENCHMARK(MillionCellsStrtod)->Unit(benchmark::kMillisecond);

void MillionCellsSum(benchmark::State& state) {
    std::u16string values;
    for (const std::string& text : CellTexts()) {
        // Each text ends with a zero, the last one too.
        values.append(text.begin(), text.end()).push_back(u'\0');
    }
    EvaluateInLoop(state, u"SUM(ABOVE)", values);
}
BENCHMARK(MillionCellsSum)->Unit(benchmark::kMillisecond);

void SmallFormulaResult(benchmark::State& state) {
    // The formula multiplies the two cells: 120 * 14.50 = 1740.
    EvaluateInLoop(state, u"R[-2]C*R[-1]C", JoinTexts({u"120", u"14.50"}));
}
BENCHMARK(SmallFormulaResult);

// A hundred calls of one function in a formula, each on the amount in a cell of its own: the
// column of prices that a table rounds to a step, or splits into wholes and rests. A call that
// reads its amount more than once reads it from as many cells.
void HundredCalls(benchmark::State& state, const char16_t* call, std::uint32_t wholes,
                  int readings = 1) {
    // Joins the calls with plus signs, as in INT(R[-1]C)+INT(R[-1]C), and lays out the texts in
    // the same order.
    std::mt19937 random;
    std::u16string formula;
    std::vector<std::u16string> texts;
    for (int i = 0; i < 100; ++i) {
        if (i > 0) formula += u'+';
        formula += call;
        const std::string amount =
            std::to_string(random() % wholes) + "." + std::to_string(random() % 100);
        // A call with two readings needs its amount twice in a row, since each reading takes a
        // cell of its own.
        for (int reading = 0; reading < readings; ++reading) {
            texts.emplace_back(amount.begin(), amount.end());
        }
    }
    EvaluateInLoop(state, formula.c_str(), JoinTexts(texts));
}
BENCHMARK_CAPTURE(HundredCalls, Floor, u"FLOOR(R[-1]C,0.05)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, Ceiling, u"CEILING(R[-1]C,0.05)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, IsoCeiling, u"ISO.CEILING(R[-1]C,0.05)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, EcmaCeiling, u"ECMA.CEILING(R[-1]C,0.05)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, MRound, u"MROUND(R[-1]C,0.05)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, Mod, u"MOD(R[-1]C,0.25)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, Quotient, u"QUOTIENT(R[-1]C,0.25)", 100'000);
// The limit of 40 keeps the factorials small: with 39 the largest is (39+2+3)! = 44!, about
// 2.7e54, while a double holds none beyond 170!.
BENCHMARK_CAPTURE(HundredCalls, Multinomial, u"MULTINOMIAL(R[-1]C,2,3)", 40);
BENCHMARK_CAPTURE(HundredCalls, Round, u"ROUND(R[-1]C,1)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, Int, u"INT(R[-1]C)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, Greater, u"(R[-1]C>50000.5)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, Equal, u"(R[-1]C=50000.5)", 100'000);
BENCHMARK_CAPTURE(HundredCalls, Difference, u"(R[-1]C-50000.5)", 100'000);
// Two sums of one amount that are a unit in the last place apart as often as not, which only
// their decimals tell apart.
BENCHMARK_CAPTURE(HundredCalls, NearlyEqual, u"(R[-1]C+0.2=R[-1]C+0.1+0.1)", 100'000, 2);
BENCHMARK_CAPTURE(HundredCalls, NearlyEqualDifference, u"(R[-1]C+0.2-(R[-1]C+0.1+0.1))", 100'000,
                  2);

void ConvertTerms(benchmark::State& state) {
    // The first term is F2, so a range of 2 gives F2*G2 and a range of n gives n terms.
    const std::u16string formula =
        u"F2" + Repeat(u"*G2", static_cast<std::size_t>(state.range() - 1));
    while (state.KeepRunning()) benchmark::DoNotOptimize(ToR1C1(formula));
    state.SetItemsProcessed(state.iterations() * state.range());
}
BENCHMARK(ConvertTerms)->Arg(2)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void Render(benchmark::State& state, const char16_t* code) {
    using namespace TextFilters::Import::Parsers;
    // The code is parsed once, ahead of the loop, so only the formatting is timed.
    const ParsedNumberFormat format = ParseOrPlain(code);
    while (state.KeepRunning()) benchmark::DoNotOptimize(FormatCellText(u"45123.678", format));
}
BENCHMARK_CAPTURE(Render, General, u"");
BENCHMARK_CAPTURE(Render, Grouped, u"#,##0.00");
BENCHMARK_CAPTURE(Render, Date, u"m/d/yy h:mm");

}  // namespace
}  // namespace Testing
