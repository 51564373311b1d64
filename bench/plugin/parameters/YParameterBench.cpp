// The parameter laws on buffers of modulated positions (square, quartic and logarithmic, float
// and double, at 64 and 1,024 values) beside a plain scalar loop with std::pow or std::exp, with
// the ratio law time / loop time; and a property parameter's set-and-apply beside a plain store.
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YPropertyParameter.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace corvale
{
namespace parameter_bench
{
namespace
{

// Both sizes are passed as Arg to every law row; an entry added here also needs its own Arg in
// RegisterLawRows.
constexpr int32_t kLawSizes[] = {64, 1024};

enum class Law
{
    Square,
    Quartic,
    Logarithmic,
};

// The default branch stands for Logarithmic, so a law added to the enum would be registered under
// that name until it gets a case.
const char* LawName(Law law)
{
    switch (law)
    {
    case Law::Square:
        return "Square";
    case Law::Quartic:
        return "Quartic";
    default:
        return "Logarithmic";
    }
}

// The property whose buffer law is measured, over a range that suits the law.
struct LawProperties
{
    LawProperties()
    {
        square.SetRange(0.001, 2.0);
        quartic.SetRange(0.001, 10.0);
        // The minimum has to stay above zero, because ReferenceLoop takes its logarithm.
        logarithmic.SetRange(20.0, 20000.0);
    }
    // The three laws are different types, so callers get the common base, as a reference into this
    // object.
    const YRangedProperty<double>& Get(Law law) const
    {
        if (law == Law::Square)
            return square;
        if (law == Law::Quartic)
            return quartic;
        return logarithmic;
    }

    YSquareTimeOffProperty square;
    YTimeProperty quartic;
    YLogNumberProperty logarithmic;
};

const LawProperties& Properties()
{
    // Built on the first call and kept until the program ends, so the references handed to the
    // benchmarks stay valid.
    static const LawProperties properties;
    return properties;
}

// The reference: the same mapping as a plain loop with the C library's functions.
template <typename T>
void ReferenceLoop(Law law, const YRangedProperty<double>& property, T* values, int32_t count)
{
    // The constants are converted to T up front so that the float loop uses the float overloads of
    // pow and exp. Position 0.5 gives 0.25 * 1.999 + 0.001 = 0.50075 for the square range, and
    // exp(ln 20 + 0.5 * ln 1000), about 632, for the logarithmic one.
    const T minimum = T(property.minimum);
    const T span = T(property.maximum - property.minimum);
    const T logMinimum = T(std::log(property.minimum));
    const T logSpan = T(std::log(property.maximum) - std::log(property.minimum));
    for (int32_t i = 0; i < count; ++i)
    {
        if (law == Law::Logarithmic)
            values[i] = std::exp(logMinimum + logSpan * values[i]);
        else
            values[i] = std::pow(values[i], law == Law::Square ? T(2) : T(4)) * span + minimum;
    }
}

template <typename T>
void RunLaw(const YRangedProperty<double>& property, T* values, int32_t count)
{
    // The branch has to be resolved at compile time: with a plain if, both calls would be compiled
    // for each T, and one would get a pointer of the wrong type.
    if constexpr (std::is_same_v<T, double>)
        property.NormalizedToValues(values, count);
    else
        property.NormalizedToValuesFloat(values, count);
}

template <typename T>
void FillPositions(std::vector<T>& positions)
{
    // Covers 0 up to but not including 1; with 64 values the last is 63/64 = 0.984.
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = T(double(i) / double(positions.size()));
}

// Nanoseconds per value of one way of mapping, measured outside the benchmark loop.
template <typename T, typename Map>
double NanosecondsPerValue(int32_t count, Map&& map)
{
    std::vector<T> positions(size_t(count), T(0));
    std::vector<T> work(size_t(count), T(0));
    FillPositions(positions);
    constexpr int32_t kRuns = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t run = 0; run < kRuns; ++run)
    {
        // The mapping works in place, so each run needs fresh positions; otherwise the next run
        // would take mapped values, up to 20,000, as positions. The sizes match, so the copy does
        // not allocate, but its time is counted.
        work = positions;
        map(work.data(), count);
        benchmark::DoNotOptimize(work.data());
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / (double(kRuns) * count);
}

template <typename T>
void BenchLaw(benchmark::State& state, Law law, bool reference)
{
    const int32_t count = int32_t(state.range(0));
    const YRangedProperty<double>& property = Properties().Get(law);
    std::vector<T> positions(size_t(count), T(0));
    FillPositions(positions);
    std::vector<T> work(positions);
    for (auto _ : state)
    {
        // The same reset as in NanosecondsPerValue, and part of the reported time for both kinds
        // of row.
        std::copy(positions.begin(), positions.end(), work.begin());
        if (reference)
            ReferenceLoop(law, property, work.data(), count);
        else
            RunLaw(property, work.data(), count);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    // The rate is count times iterations per second, and inverting it gives seconds per value: 64
    // values in 128 ns show as 2 ns.
    state.counters["time/value"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
    if (!reference)
    {
        // Both sides are timed here with the same copying and run count, so the ratio does not
        // depend on the separate PlainLoop row.
        const double lawTime = NanosecondsPerValue<T>(count, [&](T* values, int32_t n) { RunLaw(property, values, n); });
        const double loopTime =
            NanosecondsPerValue<T>(count, [&](T* values, int32_t n) { ReferenceLoop(law, property, values, n); });
        state.counters["law/loop"] = lawTime / loopTime;
    }
}

void RegisterLawRows()
{
    // Three laws, two kinds and two number types make 12 benchmarks, each run at two sizes.
    for (Law law : {Law::Square, Law::Quartic, Law::Logarithmic})
    {
        for (bool reference : {true, false})
        {
            const std::string kind = reference ? "/PlainLoop" : "/Law";
            // The lambda captures by value because it runs long after these loop variables are
            // gone.
            benchmark::RegisterBenchmark((std::string("ParameterLaw/") + LawName(law) + "/Double" + kind).c_str(),
                                         [law, reference](benchmark::State& state) { BenchLaw<double>(state, law, reference); })
                ->Arg(kLawSizes[0])
                ->Arg(kLawSizes[1]);
            benchmark::RegisterBenchmark((std::string("ParameterLaw/") + LawName(law) + "/Float" + kind).c_str(),
                                         [law, reference](benchmark::State& state) { BenchLaw<float>(state, law, reference); })
                ->Arg(kLawSizes[0])
                ->Arg(kLawSizes[1]);
        }
    }
}

// Initialising this constant runs the registration before main; the comma expression discards the
// void call and leaves 0.
const int registered = (RegisterLawRows(), 0);

// A host change reaching processing: set the normalised value, then apply it.
void ParameterSetAndApply(benchmark::State& state)
{
    YDecibelParameter parameter;
    parameter.property.SetRange(-60.0, 12.0);
    parameter.property.SetDefault(0.0);
    parameter.Setup(nullptr, "Level", "Level", "");
    double position = 0.0;
    for (auto _ : state)
    {
        // Moves on every iteration, so no two successive calls set the same position, and wraps to
        // 0 near the top to stay within 0..1.
        position = position < 0.999 ? position + 0.001 : 0.0;
        parameter.SetNormalizedValue(position);
        parameter.ApplyNormalizedValue(position);
        benchmark::DoNotOptimize(parameter.GetApplied());
    }
}
BENCHMARK(ParameterSetAndApply);

// The reference: the same change as a plain store of a double.
void PlainDoubleStore(benchmark::State& state)
{
    // volatile forces every store to be carried out, so the loop cannot be reduced to its last
    // value.
    volatile double target = 0.0;
    double position = 0.0;
    for (auto _ : state)
    {
        position = position < 0.999 ? position + 0.001 : 0.0;
        // The -60..12 range of the parameter above written out: position 0.5 gives -24.
        target = -60.0 + 72.0 * position;
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(PlainDoubleStore);

} // namespace
} // namespace parameter_bench
} // namespace corvale
