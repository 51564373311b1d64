// The random-matrix feedback delay network "fdn" with 4, 16, 64 and 256 lines: time per sample and
// channel in blocks of 1,024 samples, with its ratio to Eigen computing the same N x N by
// N x 1,024 matrix product (the multiply-add work of the feedback mix, without the lines). The
// network's lines are drawn long (at least a block) so that the chunks are whole blocks.
#include "KernelBenchSupport.h"

#include "reverb/parser/YAlgorithmParser.h"
#include "reverb/feedback/YFDNNode.h"
#include "reverb/nodes/YNodeValues.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace feedback_delay_network_bench
{

using namespace corvale;

namespace
{

constexpr int32_t kBlock = 1024;

uint64_t BenchClock()
{
    return 1;
}

void NetworkRow(benchmark::State& state, int32_t lines)
{
    YNodeSettings settings;
    settings.sampleRate = 48000.0;
    settings.decayTimeSeconds = 2.0;
    settings.seed = 3;
    settings.size = 1.0;
    settings.delayRangeStart = 0.2; // primes from about 11,000 samples up
    const std::string text = "fdn(" + std::to_string(lines) + ")";
    std::unique_ptr<YAlgorithmNode> root = ParseAlgorithm(YString(text.c_str()), 4);
    YNodeValues values(&BenchClock);
    YNodeValues::Refresh(values, root.get(), settings, 0, nullptr);
    root->AssignValues(0, values);

    std::mt19937 generator(5);
    std::vector<float> input(kBlock), output(kBlock);
    bench::FillNoise(generator, input.data(), input.size(), 0.1f);
    auto node = [&] { root->ProcessChannel(0, input.data(), output.data(), kBlock); };
    bench::Measure(state, kBlock, 8, node);

    Eigen::MatrixXf matrix = Eigen::MatrixXf::Random(lines, lines);
    Eigen::MatrixXf rows = Eigen::MatrixXf::Random(lines, kBlock);
    Eigen::MatrixXf mixed(lines, kBlock);
    auto eigen = [&] {
        mixed.noalias() = matrix * rows;
        benchmark::DoNotOptimize(mixed.data());
    };
    const double nodeTime = bench::NanosecondsPerSample(kBlock, node);
    const double eigenTime = bench::NanosecondsPerSample(kBlock, eigen);
    state.counters["eigen_ns/sample"] = eigenTime;
    state.counters["x_eigen"] = nodeTime / eigenTime;
    state.counters["chunk"] = dynamic_cast<YFDNNode&>(*root).GetBlockLength(0);
}

const bool registered = [] {
    for (int32_t lines : {4, 16, 64, 256})
    {
        const std::string name = "ReverbNode/fdn/" + std::to_string(lines);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [=](benchmark::State& state) { NetworkRow(state, lines); });
    }
    return true;
}();

} // namespace

} // namespace feedback_delay_network_bench
