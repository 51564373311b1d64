// Cost of MIDI controllers on the audio path: one control change decoded and passed through 32
// enabled controllers that all listen to it, each moving its own target parameter in the default
// range mode (set and applied at once), beside a plain loop that maps one value onto 32 floats the
// same way ("xPlain" is the ratio to it).
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace midi_controller_bench
{
namespace
{

// "P" and the index (appended rather than concatenated: GCC 12's -Wrestrict misreads the latter).
YString ParameterName(int32_t index)
{
    std::string text("P");
    text += std::to_string(index);
    return YString(text.c_str());
}

constexpr int32_t kControllers = 32;

class BenchPlugin final : public YAudioPlugin
{
public:
    BenchPlugin() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Bench"), YString::Literal("Reverb")})
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        options.midiControllerCount = kControllers;
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < kControllers; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            const YString name = ParameterName(i);
            parameter->Setup(this, name, name, YTinyString());
            parameters.push_back(std::move(parameter));
        }
    }

    std::vector<std::unique_ptr<YNumberParameter>> parameters;
};

// Every controller on the modulation wheel, each with a target of its own.
std::unique_ptr<BenchPlugin> MakePlugin()
{
    auto plugin = std::make_unique<BenchPlugin>();
    plugin->Initialize();
    plugin->controllersEnabled = true;
    for (int32_t i = 0; i < kControllers; ++i)
    {
        YMIDIController& controller = *plugin->GetMIDIController(i);
        controller.enabled.Write(true);
        controller.interpolated = false;
        controller.parameterName = ParameterName(i);
        controller.parameterIndex = plugin->FindParameter(controller.parameterName);
    }
    return plugin;
}

// The yardstick: the controller value mapped from "Value" to "MaxValue" into 32 floats.
void RunPlain(float* targets, const float* from, const float* to, int64_t step)
{
    const uint8_t data = uint8_t(step % 2 == 0 ? 127 : 0);
    const float u = float(std::max(int32_t(data), 1) - 1) / 126.0f;
    for (int32_t i = 0; i < kControllers; ++i)
        targets[i] = std::clamp(from[i] + (to[i] - from[i]) * u, 0.0f, 1.0f);
    benchmark::DoNotOptimize(targets);
}

double PlainSecondsPerChange()
{
    std::vector<float> targets(kControllers), from(kControllers, 0.0f), to(kControllers, 1.0f);
    constexpr int64_t kChanges = 200000;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t step = 0; step < kChanges; ++step)
        RunPlain(targets.data(), from.data(), to.data(), step);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kChanges;
}

void BM_MIDIControllers_ControlChangeThrough32(benchmark::State& state)
{
    auto plugin = MakePlugin();
    YMIDIProcessor& midi = plugin->GetMIDIProcessor();
    const double plainSeconds = PlainSecondsPerChange();
    int64_t step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const uint8_t message[4] = {0xB0, 1, uint8_t(step++ % 2 == 0 ? 127 : 0), 0};
        benchmark::DoNotOptimize(midi.ProcessMIDIEvent(0, message));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["xPlain"] = seconds / double(state.iterations()) / plainSeconds;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MIDIControllers_ControlChangeThrough32);

void BM_MIDIControllers_PlainLoopOver32Floats(benchmark::State& state)
{
    std::vector<float> targets(kControllers), from(kControllers, 0.0f), to(kControllers, 1.0f);
    int64_t step = 0;
    for (auto _ : state)
        RunPlain(targets.data(), from.data(), to.data(), step++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MIDIControllers_PlainLoopOver32Floats);

} // namespace
} // namespace midi_controller_bench
} // namespace corvale
