/*
 * Times a MIDI processor's handling of a fixed message stream against a bare switch over the same
 * bytes. Both benchmarks generate the stream from the same seed before timing starts, and one
 * iteration replays it whole, so their items per second compare message for message. The processor
 * and the switch's counters are created once and carry their state from one replay to the next.
 */
#include "plugin/midi/YMIDIProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace corvale
{
namespace midi_decoder_bench
{
namespace
{

// A stream of channel messages as a keyboard with pedal and wheels sends them: note on and off
// pairs over several channels, controllers, pitch bend and channel pressure.
std::vector<YMIDIMessage> MakeStream()
{
    std::vector<YMIDIMessage> stream;
    uint32_t state = 2024;
    // The low bits of such a generator repeat with short periods, so they are shifted out before
    // the modulo picks below.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int32_t i = 0; i < 4096; ++i)
    {
        const uint8_t channel = uint8_t(next() % 4);
        const uint8_t note = uint8_t(36 + next() % 48);
        // Five of the eight outcomes push a note on and its note off, so 4096 rounds give about
        // 6,656 messages.
        switch (next() % 8)
        {
        case 0:
            stream.push_back({uint8_t(0xB0 | channel), uint8_t(next() % 2 ? 64 : 1), uint8_t(next() % 128), 0});
            break;
        case 1:
            stream.push_back({uint8_t(0xE0 | channel), uint8_t(next() % 128), uint8_t(next() % 128), 0});
            break;
        case 2:
            stream.push_back({uint8_t(0xD0 | channel), uint8_t(next() % 128), 0, 0});
            break;
        default:
            // Velocity runs from 1 to 127; a note on with velocity 0 would mean note off.
            stream.push_back({uint8_t(0x90 | channel), note, uint8_t(1 + next() % 127), 0});
            stream.push_back({uint8_t(0x80 | channel), note, 0, 0});
            break;
        }
    }
    return stream;
}

void BM_MIDIDecoder_ProcessMIDIEvent(benchmark::State& state)
{
    const std::vector<YMIDIMessage> stream = MakeStream();
    YMIDIProcessor midi;
    for (auto _ : state)
    {
        // Offsets wrap at 512: counting from zero, message 511 gets 511 and message 512 gets 0
        // again.
        int32_t offset = 0;
        for (const YMIDIMessage& message : stream)
            benchmark::DoNotOptimize(midi.ProcessMIDIEvent(offset++ & 511, message));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(stream.size()));
}
BENCHMARK(BM_MIDIDecoder_ProcessMIDIEvent);

// The yardstick: a plain switch on the status byte that scales the data bytes and keeps a held
// count per note, without locks, guards, pedals or children.
void BM_MIDIDecoder_PlainSwitch(benchmark::State& state)
{
    const std::vector<YMIDIMessage> stream = MakeStream();
    int32_t held[16][128] = {};
    double pitch = 0.0;
    double controller = 0.0;
    double pressure = 0.0;
    for (auto _ : state)
    {
        for (const YMIDIMessage& message : stream)
        {
            const int32_t channel = message.status & 0x0F;
            const int32_t data1 = message.data1 & 0x7F;
            const int32_t data2 = message.data2 & 0x7F;
            switch (message.status & 0xF0)
            {
            case 0x90:
                if (data2 != 0)
                {
                    ++held[channel][data1];
                    break;
                }
                [[fallthrough]];
            case 0x80:
                // Keeps an unmatched note off from taking the count below zero.
                if (held[channel][data1] > 0)
                    --held[channel][data1];
                break;
            case 0xB0:
                // 0 and 1 both give 0, 64 gives 63 / 126 = 0.5 and 127 gives 1.
                controller = (data2 > 1 ? data2 - 1 : 0) / 126.0;
                break;
            case 0xD0:
                pressure = data1 / 127.0;
                break;
            case 0xE0:
                // data1 holds the low seven bits: 0 and 64 make 8192, which is 0.0; the extremes
                // are -1.0 and 8191 / 8192.
                pitch = ((data1 | (data2 << 7)) - 8192) / 8192.0;
                break;
            default:
                break;
            }
            benchmark::DoNotOptimize(held);
        }
    }
    benchmark::DoNotOptimize(pitch + controller + pressure);
    state.SetItemsProcessed(state.iterations() * int64_t(stream.size()));
}
BENCHMARK(BM_MIDIDecoder_PlainSwitch);

} // namespace
} // namespace midi_decoder_bench
} // namespace corvale
