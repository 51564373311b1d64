// One block as a host's audio thread meets it after the rest of the machine ran through the
// caches: the shipped VST2 object and Debian's dragonfly-reverb-vst (Dragonfly Hall and Dragonfly
// Plate), each loaded from its file, default state, 48 kHz stereo noise, each started and run for
// a second first; then per iteration 32 MB are written (a byte of every cache line, more than the
// machine's caches hold, not timed) and one block of each plug-in is timed by the wall clock, the
// plug-ins in turn with an eviction before each. The row's time is the product's block; the
// counters "plate_us" and "hall_us" are the peers' blocks of the same iterations, "x_plate" and
// "x_hall" the product's over theirs. Goal at 64: at most 1.5x Dragonfly Hall's block (the peer with
// early reflections and a late hall, as the product has; Plate, a single plate network, is a
// reference); no goal at 256.
#include "HostWindowBenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace corvale
{
namespace vst2_evicted_block_bench
{
namespace
{

namespace vst2 = platform::vst2;
using Clock = std::chrono::steady_clock;

constexpr float kRate = 48000.0f;
constexpr size_t kEvictionBytes = size_t(32) << 20;
constexpr double kGoalOverHall64 = 1.5;

// One VST2 object loaded, its effect opened and started, with its channel buffers.
class LoadedEffect
{
public:
    LoadedEffect(const char* path, int32_t block) : block(block)
    {
        if (path[0] == '\0' || !std::filesystem::exists(path))
            return;
        const vst2::EntryProc entry = bench::LoadVst2Entry(path, library);
        effect = entry != nullptr ? entry(&bench::Vst2HostCallback) : nullptr;
        if (effect == nullptr || effect->numOutputs < 2 || effect->numInputs < 1)
        {
            Close();
            return;
        }
        Dispatch(vst2::kEffOpen);
        Dispatch(vst2::kEffSetSampleRate, 0, nullptr, kRate);
        Dispatch(vst2::kEffSetBlockSize, block);
        Dispatch(vst2::kEffMainsChanged, 1);
        for (std::vector<float>& channel : buffers)
            channel.assign(size_t(block), 0.0f);
        // As many channels as it has, up to two each way: a mono input reads the left one.
        for (int32_t c = 0; c < 2; ++c)
        {
            inputs[c] = buffers[size_t(c)].data();
            outputs[c] = buffers[size_t(2 + c)].data();
        }
    }
    ~LoadedEffect() { Close(); }
    LoadedEffect(const LoadedEffect&) = delete;
    LoadedEffect& operator=(const LoadedEffect&) = delete;

    bool Ok() const { return effect != nullptr; }
    // Writes noise into the inputs (untimed, as the host's own work) and processes one block:
    // seconds by the wall clock.
    double Block(std::mt19937& random)
    {
        std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
        for (int32_t c = 0; c < 2; ++c)
            for (float& sample : buffers[size_t(c)])
                sample = noise(random);
        const Clock::time_point start = Clock::now();
        effect->processReplacing(effect, inputs, outputs, block);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(buffers[2][0]);
        return seconds;
    }

private:
    intptr_t Dispatch(int32_t opcode, intptr_t value = 0, void* pointer = nullptr, float option = 0.0f)
    {
        return effect->dispatcher(effect, opcode, 0, value, pointer, option);
    }
    void Close()
    {
        if (effect != nullptr)
        {
            Dispatch(vst2::kEffMainsChanged, 0);
            Dispatch(vst2::kEffClose);
            effect = nullptr;
        }
        platform::UnloadSharedLibrary(library);
        library = nullptr;
    }

    int32_t block = 0;
    platform::SharedLibrary* library = nullptr;
    vst2::Effect* effect = nullptr;
    std::vector<float> buffers[4];
    float* inputs[2] = {};
    float* outputs[2] = {};
};

// Writes a byte of every cache line of the buffer.
void Evict(std::vector<uint8_t>& buffer)
{
    for (size_t at = 0; at < buffer.size(); at += 64)
        buffer[at] = uint8_t(buffer[at] + 1);
    benchmark::ClobberMemory();
}

void BM_VST2BlockAfterCacheEviction(benchmark::State& state)
{
    const int32_t block = int32_t(state.range(0));
    LoadedEffect product(bench::kProductVst2Path, block);
    LoadedEffect hall(bench::kDragonflyHallPath, block);
    LoadedEffect plate(bench::kDragonflyPlatePath, block);
    if (!product.Ok())
    {
        state.SkipWithError("the shipped VST2 object did not load");
        return;
    }
    std::mt19937 random(1);
    for (int32_t i = 0; i < int32_t(kRate) / block; ++i)
    {
        product.Block(random);
        if (hall.Ok())
            hall.Block(random);
        if (plate.Ok())
            plate.Block(random);
    }
    std::vector<uint8_t> eviction(kEvictionBytes, 0);
    double hallSeconds = 0.0;
    double plateSeconds = 0.0;
    double productSeconds = 0.0;
    for (auto _ : state)
    {
        Evict(eviction);
        const double seconds = product.Block(random);
        productSeconds += seconds;
        state.SetIterationTime(seconds);
        if (hall.Ok())
        {
            Evict(eviction);
            hallSeconds += hall.Block(random);
        }
        if (plate.Ok())
        {
            Evict(eviction);
            plateSeconds += plate.Block(random);
        }
    }
    const double iterations = double(state.iterations());
    if (iterations > 0.0)
    {
        state.counters["hall_us"] = 1e6 * hallSeconds / iterations;
        state.counters["plate_us"] = 1e6 * plateSeconds / iterations;
        if (hallSeconds > 0.0)
            state.counters["x_hall"] = productSeconds / hallSeconds;
        if (plateSeconds > 0.0)
            state.counters["x_plate"] = productSeconds / plateSeconds;
    }
    if (!hall.Ok())
        state.SetLabel("Dragonfly Hall is not installed (dragonfly-reverb-vst)");
    else if (block == 64)
    {
        char label[80];
        std::snprintf(label, sizeof(label), "goal: x_hall <= %.1fx (Dragonfly Hall's block, same eviction)",
                      kGoalOverHall64);
        state.SetLabel(label);
    }
    else
        state.SetLabel("no goal at this block (the goal is x_hall at 64)");
}
BENCHMARK(BM_VST2BlockAfterCacheEviction)
    ->Arg(64)
    ->Arg(256)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vst2_evicted_block_bench
} // namespace corvale
