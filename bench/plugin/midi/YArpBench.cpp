#include "plugin/YAudioPlugin.h"
#include "plugin/midi/YArp.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace corvale
{
namespace arp_bench
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 64;

// Counts what the arpeggiator sends, so the output is not optimised away.
class CountingSink final : public YMIDIOutputSink
{
public:
    void SendMIDIEvent(int32_t sampleOffset, const uint8_t (&message)[4]) override
    {
        sum += uint32_t(sampleOffset) + message[1];
        ++count;
    }
    uint64_t sum = 0;
    int64_t count = 0;
};

// The densest pattern: every note row on every step, all five octaves, "1/64x T" at 3200 BPM,
// twelve held keys, note lengths up to eight steps; one 64-sample block per iteration. The
// counter is the share of real time at 48 kHz that one block takes.
void BM_Arp_DensePatternBlock(benchmark::State& state)
{
    YAudioPlugin plugin(YPluginCreateInfo{nullptr, YString::Literal("Bench"), YString::Literal("Reverb")});
    plugin.options.editorFlags[1] |= 0x20;
    plugin.Initialize();
    CountingSink sink;
    plugin.GetMIDIProcessor().outputSink = &sink;
    plugin.GetMIDIProcessor().sampleRate = kRate;
    YArp& arp = *plugin.GetArpeggiator();
    arp.enabledParameter.SetNormalizedValue(1.0);
    arp.tempoParameter.property.Write(3200.0);
    arp.rateParameter.property.Write(9);
    arp.octavesParameter.property.Write(5);
    arp.noteLength8 = true;
    YArpMatrices& bank = arp.GetBank(1);
    std::memset(bank.note, 1, sizeof(bank.note));
    std::memset(bank.octave, 1, sizeof(bank.octave));
    for (int32_t note = 36; note < 96; note += 5)
    {
        YMIDIEvent event;
        event.note = int8_t(note);
        event.kind = YMIDIEvent::kNoteOn;
        event.value = 0.8;
        arp.GetMIDIPart().ProcessNotePerformCore(event, true);
    }
    for (auto _ : state)
        arp.Process(kBlock);
    benchmark::DoNotOptimize(sink.sum);
    state.counters["realtime%"] =
        benchmark::Counter(kBlock / kRate / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["events/block"] = state.iterations() > 0 ? double(sink.count) / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_Arp_DensePatternBlock);

} // namespace
} // namespace arp_bench
} // namespace corvale
