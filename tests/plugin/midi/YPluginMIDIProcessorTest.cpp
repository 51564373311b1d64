#include "plugin/midi/YPluginMIDIProcessor.h"

#include "core/threads/YCriticalSection.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

// Handlers that count what reaches them in fixed storage and hand every operation on to the MIDI
// part's own behaviour, as a plug-in's handlers do.
class PluginMIDICountingHandlers final : public YPluginMIDIHandlers
{
public:
    bool ProcessNote(YMIDIEvent& event) override
    {
        ++counts[0];
        return processor->BaseProcessNote(event);
    }
    bool ProcessNotePerform(YMIDIEvent& event, bool callNote) override
    {
        ++counts[1];
        return processor->BaseProcessNotePerform(event, callNote);
    }
    void ProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value) override
    {
        ++counts[2];
        processor->BaseProcessSustainPedal(offset, position, channel, down, value);
    }
    void ProcessAftertouch(YMIDIEvent& event) override
    {
        ++counts[3];
        processor->BaseProcessAftertouch(event);
    }
    void ProcessProgramChange(int32_t offset, double position, int32_t channel, int32_t program) override
    {
        ++counts[4];
        processor->BaseProcessProgramChange(offset, position, channel, program);
    }
    void ProcessPitchBend(int32_t offset, double position, int32_t channel, double value) override
    {
        ++counts[5];
        finiteValues = finiteValues && std::isfinite(value);
        processor->BaseProcessPitchBend(offset, position, channel, value);
    }
    bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number, double value) override
    {
        ++counts[6];
        finiteValues = finiteValues && std::isfinite(value);
        return processor->BaseProcessMIDIController(offset, position, channel, number, value);
    }

    YPluginMIDIProcessor* processor = nullptr;
    std::array<int32_t, 7> counts{};
    bool finiteValues = true;
};

// Every kind of message, on every channel, through the plug-in's MIDI part with its lock set (as a
// set-up sets it): the audio thread neither allocates nor waits, every operation reaches the
// handlers, and held notes are all released again.
TEST(YPluginMIDIProcessorTest, EveryMessageKindRunsOnTheAudioThread)
{
    PluginMIDICountingHandlers handlers;
    YPluginMIDIProcessor processor(handlers);
    handlers.processor = &processor;
    YCriticalSection lock;
    processor.lock = &lock;
    processor.sampleRate = 48000.0;
    processor.transport.tempo = 97.0;

    const uint8_t kinds[][3] = {
        {0x90, 60, 100}, {0x90, 64, 90}, {0xA0, 60, 40}, {0xD0, 50, 0},   {0xB0, 64, 127}, {0xB0, 1, 70},
        {0xB0, 33, 12},  {0xB0, 7, 100}, {0xB0, 10, 30}, {0xE0, 0, 0x7F}, {0xE0, 0x7F, 0}, {0xC0, 5, 0},
        {0xB0, 64, 0},   {0x80, 60, 0},  {0x90, 64, 0},  {0xB0, 123, 0},  {0xB0, 120, 0},  {0xB0, 121, 0},
    };
    constexpr int32_t kKinds = int32_t(std::size(kinds));
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(512);
    {
        test::YRealtimeChecker checker;
        int32_t call = 0;
        for (const int32_t n : sizes)
        {
            // One message per block, at an offset inside it.
            const uint8_t* kind = kinds[call % kKinds];
            const int32_t channel = (call / kKinds) % 16;
            const uint8_t message[4] = {uint8_t(kind[0] | channel), kind[1], kind[2], 0};
            processor.ProcessMIDIEvent(call % n, message);
            ++call;
        }
        processor.ResetAll();
        EXPECT_REALTIME_CLEAN(checker);
    }
    for (size_t i = 0; i < handlers.counts.size(); ++i)
        EXPECT_GT(handlers.counts[i], 0) << "operation " << i;
    EXPECT_TRUE(handlers.finiteValues);
    EXPECT_EQ(processor.GetTotalCount(), 0);
}

} // namespace
} // namespace corvale
