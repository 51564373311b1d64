// Speed of expression evaluation: a link-style formula over x and two references compiled once
// and evaluated per value, reported as ns per node, beside a hand-written lambda of the same
// formula ("xLambda" is the ratio of the tree's time to the lambda's).
#include "core/values/YExpression.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>

namespace corvale
{
namespace expression_bench
{
namespace
{

// 21 nodes: 5 variable reads, 6 constants (pi among them), 8 operators, sin and limit.
constexpr const char* kFormula = "limit(x*x + 0.5*sin(x*pi) - p1/3 + mp1*0.25, 0, 1)";
constexpr int32_t kNodes = 21;
constexpr int32_t kValues = 256;

double Lambda(double x, double p1, double mp1)
{
    double v = x * x + 0.5 * std::sin(x * 3.141592653589793) - p1 / 3 + mp1 * 0.25;
    v = v < 1.0 ? v : 1.0;
    return v > 0.0 ? v : 0.0;
}

double LambdaSecondsPerValue()
{
    double p1 = 0.3;
    double mp1 = 0.6;
    constexpr int64_t kRounds = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t round = 0; round < kRounds; ++round)
    {
        benchmark::DoNotOptimize(p1);
        benchmark::DoNotOptimize(mp1);
        double sum = 0.0;
        for (int32_t i = 0; i < kValues; ++i)
        {
            double x = i * (1.0 / kValues);
            benchmark::DoNotOptimize(x);
            sum += Lambda(x, p1, mp1);
        }
        benchmark::DoNotOptimize(sum);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (kRounds * kValues);
}

void BM_Expression_EvaluateLinkFormula(benchmark::State& state)
{
    YExpressionVariables variables;
    YExpressionCell& x = variables.Add(YString("x"), 0.0);
    double p1 = 0.3;
    double mp1 = 0.6;
    variables.AddReference(YString("p1"), &p1);
    variables.AddReference(YString("mp1"), &mp1);
    const auto root = YExpression::Compile(YString(kFormula), variables);
    const double lambdaSeconds = LambdaSecondsPerValue();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int32_t i = 0; i < kValues; ++i)
        {
            x.value = i * (1.0 / kValues);
            sum += YExpression::Evaluate(*root, variables);
        }
        benchmark::DoNotOptimize(sum);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perValue = seconds / double(state.iterations()) / kValues;
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["ns/node"] = perValue * 1e9 / kNodes;
    state.counters["xLambda"] = perValue / lambdaSeconds;
}
BENCHMARK(BM_Expression_EvaluateLinkFormula);

void BM_Expression_CompileLinkFormula(benchmark::State& state)
{
    YExpressionVariables variables;
    variables.Add(YString("x"), 0.0);
    double p1 = 0.3;
    double mp1 = 0.6;
    variables.AddReference(YString("p1"), &p1);
    variables.AddReference(YString("mp1"), &mp1);
    const YString formula(kFormula);
    for (auto _ : state)
        benchmark::DoNotOptimize(YExpression::Compile(formula, variables));
}
BENCHMARK(BM_Expression_CompileLinkFormula);

} // namespace
} // namespace expression_bench
} // namespace corvale
