#include "plugin/AutomationTestSupport.h"
#include "plugin/EditorTestSupport.h"
#include "plugin/ModularTestSupport.h"
#include "plugin/TestHost.h"

#include "platform/MonotonicClock.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"
#include "plugin/modular/YAudioPluginModularRouting.h"
#include "plugin/modular/YModularVoiceRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <cmath>
#include <thread>
#include <vector>

namespace corvale
{
namespace audio_plugin_modular_test
{
namespace
{

using test::HostDriver;
using test::TestModularProduct;
using Processor = YAudioPluginModular::Processor;

// A test product driven by the test host: stereo at 48 kHz, blocks of up to 512 samples, an
// input ramp on both channels (left positive, right negative).
struct ModularRig
{
    explicit ModularRig(int32_t maxBlock = 512) : product(new TestModularProduct()), driver(product)
    {
        driver.Configure(48000.0, 2, maxBlock);
    }

    Processor& Place(int32_t lane, int32_t row, const char* kind)
    {
        const YModuleType* type = product->FindModuleType(YString(kind));
        Processor* processor = product->CreateProcessorAt(lane, row, *type, true);
        EXPECT_NE(processor, nullptr);
        return *processor;
    }
    test::ModularTestKind& KindAt(int32_t lane, int32_t row)
    {
        return static_cast<test::ModularTestKind&>(*product->GetCell(lane, row)->GetPlugin());
    }
    // Runs blocks of n samples with the input value = sample index + 1 (the right channel
    // negated); answers the output of the last block.
    void Run(int32_t n, int32_t blocks = 1)
    {
        for (int32_t b = 0; b < blocks; ++b)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                driver.Input(0)[i] = float(position + i + 1);
                driver.Input(1)[i] = -float(position + i + 1);
            }
            driver.RunBlocks({n}, 1);
            position += n;
        }
    }
    // The input value of sample index t (0 before the first sample).
    static float In(int64_t t) { return t >= 0 ? float(t + 1) : 0.0f; }

    TestModularProduct* product;
    HostDriver driver;
    int64_t position = 0;
};

TEST(YAudioPluginModularTest, WithoutProcessorsTheInputPassesThrough)
{
    ModularRig rig;
    rig.Run(64);
    for (int32_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ(rig.driver.Output(0)[i], ModularRig::In(i));
        ASSERT_EQ(rig.driver.Output(1)[i], -ModularRig::In(i));
    }
}

TEST(YAudioPluginModularTest, SwitchedOffProcessorsPassTheInputAndUnheardOnesGiveSilence)
{
    ModularRig rig;
    Processor& processor = rig.Place(0, 0, test::kFixedLatencyId);
    processor.enabled.SetNormalizedValue(0.0);
    rig.product->RebuildRouting();
    EXPECT_EQ(rig.product->GetProcessorCount(), 0);
    EXPECT_EQ(rig.product->GetProcessingLatency(), 0);
    rig.Run(64);
    EXPECT_EQ(rig.driver.Output(0)[5], ModularRig::In(5 + 0));
    EXPECT_EQ(rig.driver.Output(1)[63], -ModularRig::In(63));

    // Switched on again, but no lane reaches the output: silence.
    processor.enabled.SetNormalizedValue(1.0);
    for (int32_t lane = 0; lane < rig.product->GetLaneCount(); ++lane)
        rig.product->SetLaneOutput(lane, false);
    rig.product->RebuildRouting();
    EXPECT_EQ(rig.product->GetProcessorCount(), 0);
    rig.Run(64);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(rig.driver.Output(0)[i], 0.0f);
}

TEST(YAudioPluginModularTest, ProcessorMetersAreFedOnlyWhileAnEditorShowsThem)
{
    ModularRig rig;
    rig.product->fxOptions |= YAudioPluginWithFX::kMetersEnabled;
    Processor& processor = rig.Place(0, 0, test::kPassThroughId);
    rig.product->RebuildRouting();
    test::EditorWindowLog log;
    test::TestEditorWindow editor(*rig.product, log);

    // No editor, or one the host does not show: nothing is measured.
    rig.Run(64);
    rig.product->SetSecondEditor(&editor);
    rig.Run(64);
    EXPECT_EQ(processor.inputDecibels.property.Get(), YSubPluginSlot::kMeterFloorDecibels);
    EXPECT_EQ(processor.outputDecibels.property.Get(), YSubPluginSlot::kMeterFloorDecibels);

    // Shown: the block's peak (the ramp reaches 192 at the third block) is read.
    rig.product->SetEditorVisible(true);
    rig.Run(64);
    EXPECT_EQ(processor.inputDecibels.property.Get(), 0.0);
    EXPECT_EQ(processor.outputDecibels.property.Get(), 0.0);

    // Hidden for 1 s of silence, then shown again: the first measured block lets the meters fall
    // over the hidden stretch as well (40 dB per second).
    rig.product->SetEditorVisible(false);
    std::fill(rig.driver.Input(0), rig.driver.Input(0) + 480, 0.0f);
    std::fill(rig.driver.Input(1), rig.driver.Input(1) + 480, 0.0f);
    for (int32_t b = 0; b < 100; ++b)
        rig.driver.RunBlocks({480}, 1);
    EXPECT_EQ(processor.inputDecibels.property.Get(), 0.0);
    rig.product->SetEditorVisible(true);
    rig.driver.RunBlocks({480}, 1);
    EXPECT_NEAR(processor.inputDecibels.property.Get(), -40.0 * 48480.0 / 48000.0, 1e-9);
    EXPECT_NEAR(processor.outputDecibels.property.Get(), -40.0 * 48480.0 / 48000.0, 1e-9);
    rig.product->SetEditorVisible(false);
    rig.product->SetSecondEditor(nullptr);
}

// A clock that counts how often it is read.
class CountingClock final : public platform::MonotonicClock
{
public:
    CountingClock() : previous(platform::SetMonotonicClockForTesting(this)) {}
    ~CountingClock() override { platform::SetMonotonicClockForTesting(previous); }
    int64_t NowMilliseconds() const noexcept override
    {
        ++reads;
        return 1000000;
    }
    mutable int32_t reads = 0;

private:
    platform::MonotonicClock* previous;
};

TEST(YAudioPluginModularTest, ProcessorsTakeTheBlockTimeOfTheHostsBlockInsteadOfReadingTheClock)
{
    ModularRig rig;
    CountingClock clock;
    rig.Run(64);
    const int32_t alone = clock.reads;
    EXPECT_GE(alone, 1);
    for (int32_t row = 0; row < 3; ++row)
        rig.Place(0, row, test::kPassThroughId);
    rig.product->RebuildRouting();
    rig.Run(64);
    clock.reads = 0;
    rig.Run(64);
    EXPECT_EQ(rig.driver.Output(0)[10], ModularRig::In(2 * 64 + 10));
    EXPECT_EQ(clock.reads, alone);
}

TEST(YAudioPluginModularTest, LatencyOfTheChainIsTheSumOfEachRowsSlowestProcessor)
{
    ModularRig rig;
    rig.Place(0, 0, test::kFixedLatencyId);
    rig.Place(1, 0, test::kFixedLatencyId);
    rig.Place(1, 3, test::kFixedLatencyId);
    rig.Place(2, 5, test::kPassThroughId);
    EXPECT_EQ(rig.product->GetProcessingLatency(), 2 * test::FixedLatencyKind::kLatency);
    EXPECT_EQ(rig.product->GetProcessorCount(), 4);
    EXPECT_EQ(rig.product->GetProcessor(0), rig.product->GetCell(0, 0));
    EXPECT_EQ(rig.product->GetProcessor(2), rig.product->GetCell(1, 3));
}

TEST(YAudioPluginModularTest, GridsSoundAsComputedByHandAsTheChannelCountChanges)
{
    constexpr int32_t d = test::FixedLatencyKind::kLatency;
    // Lane 0: delay; lane 1: delay, then delay again (on the lanes only); lane 3 untouched (not
    // mixed).
    ModularRig rig;
    rig.Place(0, 0, test::kFixedLatencyId);
    rig.Place(1, 0, test::kFixedLatencyId);
    rig.Place(1, 1, test::kFixedLatencyId);
    ASSERT_EQ(rig.product->GetProcessingLatency(), 2 * d);
    for (const int32_t channels : {2, 1, 2})
    {
        SCOPED_TRACE(channels);
        rig.driver.Configure(48000.0, channels, 512);
        rig.position = 0;
        for (int32_t block = 0; block < 6; ++block)
        {
            const int64_t start = rig.position;
            rig.Run(48);
            // Lane 0 is delayed by its processor and then by row 1's alignment; lane 1 by both
            // of its processors: each carries the input 2d samples late (after a set-up, from
            // the first sample that has this run's input behind it).
            for (int64_t t = std::max<int64_t>(start, 2 * d); t < start + 48; ++t)
            {
                const float expected = 2.0f * ModularRig::In(t - 2 * d);
                ASSERT_EQ(rig.driver.Output(0)[t - start], expected) << "sample " << t;
                if (channels == 2)
                {
                    ASSERT_EQ(rig.driver.Output(1)[t - start], -expected) << "sample " << t;
                }
            }
        }
    }
}

TEST(YAudioPluginModularTest, ProcessorsReadTheirLaneBuffersWithoutACopy)
{
    // Every processor's plug-in runs in a child's surround mode with all channels on: it reads
    // the lane buffers it is handed, which it leaves as they came.
    ModularRig rig;
    rig.Place(0, 0, test::kPassThroughId);
    rig.Place(0, 1, test::kPassThroughId);
    rig.Run(64);
    ASSERT_EQ(rig.product->GetRoutingNodeCount(), 2);
    const YAudioPluginModular::RoutingNode& second = rig.product->GetRoutingNode(1);
    EXPECT_EQ(rig.KindAt(0, 1).firstInputSeen, second.inputPointers[0]);
    for (int32_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ(second.inputPointers[0][i], ModularRig::In(i));
        ASSERT_EQ(rig.driver.Output(0)[i], ModularRig::In(i));
        ASSERT_EQ(rig.driver.Output(1)[i], -ModularRig::In(i));
    }
}

TEST(YAudioPluginModularTest, HostChannelsThatMoveBetweenBlocksAreFollowed)
{
    // The first processor reads the host's input, the second writes the host's output: each block
    // takes the host's channels anew, also after the host moved its buffers.
    ModularRig rig;
    rig.Place(0, 0, test::kPassThroughId);
    rig.Place(0, 1, test::kPassThroughId);
    rig.Run(64);
    const float* before = rig.driver.Output(0);
    rig.driver.capacity = 0;
    rig.driver.Allocate(1024);
    ASSERT_NE(rig.driver.Output(0), before);
    rig.Run(64);
    for (int32_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ(rig.driver.Output(0)[i], ModularRig::In(64 + i));
        ASSERT_EQ(rig.driver.Output(1)[i], -ModularRig::In(64 + i));
    }
}

TEST(YAudioPluginModularTest, TwoInputProcessorAddsItsSecondLaneAndMuteSilencesIt)
{
    ModularRig rig;
    rig.Place(1, 0, test::kPassThroughId);
    Processor& sum = rig.Place(0, 1, test::kTwoInputsId);
    sum.routing.inputIndexes[1] = 1;
    sum.routing.inputSteals[1] = 1;
    rig.product->RebuildRouting();
    rig.Run(32);
    // Lane 0 (the input) plus lane 1 (the input through the pass-through); lane 1 is stolen.
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(rig.driver.Output(0)[i], 2.0f * ModularRig::In(i));

    sum.mute = true;
    rig.Run(32);
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(rig.driver.Output(0)[i], 0.0f);
}

TEST(YAudioPluginModularTest, DisplayFeedHoldsTheFirstOutputTimesItsGain)
{
    ModularRig rig;
    Processor& processor = rig.Place(0, 0, test::kPassThroughId);
    processor.routing.feedIndex = 3;
    processor.routing.feedGain = 0.5;
    rig.product->RebuildRouting();
    rig.Run(40);
    const YHostSideTable* table = rig.product->GetSharedRecord().hostSide.get();
    ASSERT_NE(table, nullptr);
    const YDisplayFeed& feed = table->feeds[3];
    EXPECT_EQ(feed.collectedSamples, 40);
    EXPECT_EQ(feed.secondCount, 2);
    EXPECT_EQ(feed.channels[0][9], 0.5f * ModularRig::In(9));
    EXPECT_EQ(feed.channels[1][9], -0.5f * ModularRig::In(9));
    // Not consumed: a shorter block is added to its start.
    rig.Run(16);
    EXPECT_EQ(feed.collectedSamples, 40);
    EXPECT_EQ(feed.channels[0][0], 0.5f * (ModularRig::In(0) + ModularRig::In(40)));
}

TEST(YAudioPluginModularTest, BlocksOfEverySizeNeitherAllocateNorWait)
{
    ModularRig rig(512);
    rig.Place(0, 0, test::kFixedLatencyId);
    rig.Place(1, 0, test::kPassThroughId);
    rig.Place(1, 2, test::kNoInputsId);
    Processor& feed = rig.Place(0, 4, test::kPassThroughId);
    feed.routing.feedIndex = 1;
    rig.product->RebuildRouting();
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < 1200; ++i)
        sizes.push_back(i % 9 == 0 ? 512 : 1 + (i * 37) % 512);
    rig.driver.RunBlocks(sizes, 4);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    for (int32_t i = 0; i < 512; ++i)
        ASSERT_TRUE(std::isfinite(rig.driver.Output(0)[i]));
}

TEST(YAudioPluginModularTest, ARebuildWhileBlocksRunNeverShowsAHalfBuiltRouting)
{
    // Also run under ThreadSanitizer: the block entry reads what the rebuild's set-up writes (wake
    // and sleep state, MIDI queue, channel counts) only under the processing lock or as atomics.
    ModularRig rig(256);
    rig.Place(0, 0, test::kPassThroughId);
    rig.Place(0, 1, test::kPassThroughId);
    Processor& toggled = rig.Place(1, 0, test::kTwoInputsId);
    for (int32_t i = 0; i < 256; ++i)
    {
        rig.driver.Input(0)[i] = 0.25f;
        rig.driver.Input(1)[i] = -0.25f;
    }
    std::atomic<bool> stop{false};
    std::thread rebuilder([&] {
        for (int32_t round = 0; round < 200 && !stop.load(); ++round)
        {
            toggled.enabled.SetNormalizedValue(round % 2 == 0 ? 0.0 : 1.0);
            rig.product->RebuildRouting();
        }
    });
    bool allExpected = true;
    std::vector<int32_t> sizes(400, 256);
    rig.driver.RunBlocks(sizes, 0, nullptr, [&](int32_t, HostDriver& driver) {
        // Lane 0 passes the input; lane 1 adds input + input when the two-input processor runs.
        // A block that meets the rebuild passes the input through.
        const float left = driver.Output(0)[100];
        if (left != 0.25f && left != 0.75f)
            allExpected = false;
    });
    stop = true;
    rebuilder.join();
    EXPECT_TRUE(allExpected);
}

// Counts its deferred set-ups and asks for the next one from each of them (work left for a later
// block) or from its audio operation.
class AskingAgainKind final : public test::ModularTestKind
{
public:
    explicit AskingAgainKind(const YPluginCreateInfo& record) : ModularTestKind(record, "AskingAgain") {}
    void DeferredSetup() override
    {
        ++deferredSetups;
        if (asksFromSetup)
            stateBitsB |= kDeferredSetupPending;
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        ModularTestKind::ProcessBasicPlugin(inputs, outputs, n);
        if (asksFromBlock)
            stateBitsB |= kDeferredSetupPending;
    }
    bool asksFromSetup = false;
    bool asksFromBlock = false;
};

TEST(YAudioPluginModularTest, ADeferredSetUpAskedForAgainRunsOnceABlock)
{
    // The host runs its processors' set-ups ahead of their blocks and each processor's block entry
    // asks again: a request raised by the run, or later in the block, is served by the next block,
    // from the first block after a set-up on. Every sub-block of the host (an event cuts the block
    // in two) is a block of its own.
    struct Case
    {
        const char* name;
        bool fromSetup;
        bool fromBlock;
        bool eventInside;
        int32_t firstBlock;
        int32_t perBlock;
    };
    const Case cases[] = {
        {"asked for by the set-up", true, false, false, 1, 1},
        {"asked for by the audio operation", false, true, false, 0, 1},
        {"asked for by the set-up, the host's block in two", true, false, true, 2, 2},
    };
    constexpr int32_t n = 64;
    constexpr int32_t blocks = 6;
    SetModuleFactory(YString("TestAskingAgain"), &test::CreateTestKind<AskingAgainKind>);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModularRig rig(n);
        rig.product->AddModuleType(new YModuleType(YString("TestAskingAgain"), YString("Asking again"), YString(),
                                                   YString("Test"), nullptr, 1, 1, false, true));
        rig.product->sleepOnSilence = false;
        auto& kind = static_cast<AskingAgainKind&>(*rig.Place(0, 0, "TestAskingAgain").GetPlugin());
        rig.product->RebuildRouting();
        kind.asksFromSetup = c.fromSetup;
        kind.asksFromBlock = c.fromBlock;
        // A set-up (at a new rate) with the requests on: what its own run leaves is the first
        // block's.
        rig.driver.Configure(44100.0, 2, n);
        int32_t runs[blocks] = {};
        int32_t before = kind.deferredSetups;
        rig.driver.RunBlocks(
            std::vector<int32_t>(blocks, n), 0,
            [&](int32_t, HostDriver& driver) {
                if (c.eventInside)
                    driver.SendMidi(n / 2, 0x90, 60, 100);
            },
            [&](int32_t b, HostDriver&) {
                runs[b] = kind.deferredSetups - before;
                before = kind.deferredSetups;
            });
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        EXPECT_EQ(runs[0], c.firstBlock);
        for (int32_t b = 1; b < blocks; ++b)
            EXPECT_EQ(runs[b], c.perBlock) << "block " << b;
    }
}

TEST(YAudioPluginModularTest, ANestedRebuildFromTheSetUpItTriggersDoesNothing)
{
    ModularRig rig;
    rig.Place(0, 0, test::kPassThroughId);
    const int32_t generation = rig.product->GetLayoutGeneration();
    // RebuildRouting compiles once and runs the full set-up, whose own rebuild returns at the
    // guard: one generation further.
    rig.product->RebuildRouting();
    EXPECT_EQ(rig.product->GetLayoutGeneration(), generation + 1);
}


// A voice record of the host built in memory of the test's own.
struct VoiceMemory
{
    explicit VoiceMemory(YAudioPluginModular& host)
    {
        size = host.CreateVoiceRecord(nullptr);
        storage.resize(size_t(size) / sizeof(std::max_align_t) + 1);
        EXPECT_EQ(host.CreateVoiceRecord(storage.data()), size);
        record = std::launder(reinterpret_cast<YModularVoiceRecord*>(storage.data()));
    }
    ~VoiceMemory() { record->Destroy(false); }
    std::vector<std::max_align_t> storage;
    int32_t size = 0;
    YModularVoiceRecord* record = nullptr;
};

TEST(YAudioPluginModularTest, VoiceRecordsHoldOneSubRecordPerRoutingNode)
{
    ModularRig rig;
    rig.Place(0, 0, test::kPassThroughId);
    rig.Place(0, 1, test::kPassThroughId);
    rig.Place(1, 0, test::kFixedLatencyId);
    YAudioPluginModular& host = *rig.product;
    ASSERT_EQ(host.GetRoutingNodeCount(), 3);
    VoiceMemory voice(host);
    const YModularVoiceRecord& record = *voice.record;
    EXPECT_EQ(record.count, 3);
    EXPECT_EQ(record.generation, host.GetLayoutGeneration());
    EXPECT_EQ(record.owner, &host);
    // Header, table and three default sub-records, each part aligned for any sub-record type.
    const int32_t align = int32_t(alignof(std::max_align_t));
    auto aligned = [align](size_t bytes) { return int32_t((bytes + size_t(align) - 1) / size_t(align)) * align; };
    const int32_t table = aligned(3 * sizeof(int32_t));
    const int32_t sub = aligned(sizeof(YVoiceRecord));
    EXPECT_EQ(voice.size, aligned(sizeof(YModularVoiceRecord)) + table + 3 * sub);
    EXPECT_EQ(record.offsets[0], table);
    EXPECT_EQ(record.offsets[1], table + sub);
    EXPECT_EQ(record.offsets[2], table + 2 * sub);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(record.GetSubRecord(i)->owner, host.GetProcessor(i)->GetPlugin());
}

TEST(YAudioPluginModularTest, VoicesPassTheirInputsUntilStartedAndThenRunTheChain)
{
    constexpr int32_t d = test::FixedLatencyKind::kLatency;
    ModularRig rig;
    rig.Place(0, 0, test::kFixedLatencyId);
    rig.Place(0, 1, test::kPassThroughId);
    YAudioPluginModular& host = *rig.product;
    VoiceMemory voice(host);
    std::vector<float> left(64), right(64), outLeft(64), outRight(64);
    for (int32_t i = 0; i < 64; ++i)
    {
        left[size_t(i)] = float(i + 1);
        right[size_t(i)] = -float(i + 1);
    }
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    for (bool privateBuffers : {false, true})
    {
        SCOPED_TRACE(privateBuffers);
        // Not started: every processor passes its input through.
        voice.record->GetSubRecord(0)->active = 0;
        voice.record->GetSubRecord(1)->active = 0;
        EXPECT_EQ(host.ProcessVoice(0, *voice.record, inputs, outputs, 64, privateBuffers), 0);
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_EQ(outLeft[size_t(i)], float(i + 1));
        // Started: the delay runs (the chain's own alignment is the row delay after it).
        voice.record->GetSubRecord(0)->active = 1;
        voice.record->GetSubRecord(1)->active = 1;
        const int32_t calls = rig.KindAt(0, 0).processorCalls;
        EXPECT_EQ(host.ProcessVoice(0, *voice.record, inputs, outputs, 64, privateBuffers), 0);
        EXPECT_EQ(rig.KindAt(0, 0).processorCalls, calls + 1);
        EXPECT_EQ(outRight[size_t(d + 3)], -4.0f);
    }
    EXPECT_NE(voice.record->privateStore, nullptr);

    // A rebuild makes the record stale.
    host.RebuildRouting();
    EXPECT_EQ(host.ProcessVoice(0, *voice.record, inputs, outputs, 64, false), 3);
}

TEST(YAudioPluginModularTest, ARecordStoppedAtABusyProcessorIsStaleButDestroyable)
{
    ModularRig rig;
    rig.Place(0, 0, test::kPassThroughId);
    rig.Place(0, 1, test::kPassThroughId);
    rig.Place(0, 2, test::kPassThroughId);
    YAudioPluginModular& host = *rig.product;
    static_cast<test::ModularTestKind&>(*host.GetProcessor(1)->GetPlugin()).UseOwnLocks();
    test::LockHeldElsewhere busy(host.GetProcessor(1)->GetPlugin()->GetProcessingLock());
    VoiceMemory voice(host);
    EXPECT_NE(voice.record->generation, host.GetLayoutGeneration());
    ASSERT_EQ(voice.record->count, 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(voice.record->GetSubRecord(i)->owner, host.GetProcessor(i)->GetPlugin());
    std::vector<float> buffer(16);
    float* pointers[2] = {buffer.data(), buffer.data()};
    EXPECT_EQ(host.ProcessVoice(0, *voice.record, pointers, pointers, 16, true), 3);
}

// A one-pole smoother per channel whose output also marks every block its transport reports as
// jumped or with a changed play state: a block whose bookkeeping it missed shows in its sound.
class SmootherKind final : public test::ModularTestKind
{
public:
    explicit SmootherKind(const YPluginCreateInfo& record) : ModularTestKind(record, "Smoother") {}
    // As every processor's set-up, it starts from silence.
    void SetupProcessing() override
    {
        ModularTestKind::SetupProcessing();
        state[0] = state[1] = 0.0f;
        ++setups;
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        const uint8_t flags = GetTransport().flags;
        const float mark =
            (flags & (YTransportInfo::kPositionJumped | YTransportInfo::kPlayStateChanged)) != 0 ? 0.5f : 0.0f;
        for (int32_t c = 0; c < 2; ++c)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                state[c] += 0.25f * (inputs[c][i] - state[c]);
                outputs[c][i] = state[c] + mark;
            }
        }
    }
    float state[2] = {};
    int32_t setups = 0;
};

TEST(YAudioPluginModularTest, ABypassedProcessorSoundsAsOnItsOwnAndStartsFromSilenceWhenItEnds)
{
    // The processor feeds a pass-through; the same kind on its own, handed the transport the
    // chain's processors got, runs every block through the full block entry. Bypass goes on and
    // off mid-stream (also inside a fade), bad samples arrive while bypassed, the transport
    // starts and jumps while bypassed, and a processor that sleeps with its parent falls asleep
    // bypassed and wakes again. Once it only passes its input through, the chain sets it up
    // again off the audio thread (the test waits for that worker after the block), so that its
    // old state is not heard when the bypass ends; the lone one is set up there too. What the
    // processor wrote into its lane, and so the host's output, equals what the lone one wrote,
    // bit for bit.
    struct Case
    {
        const char* name;
        bool smart;
        bool sleepsWithParent;
    };
    const Case cases[] = {{"plain bypass", false, false}, {"smart bypass", true, false},
                          {"smart bypass, sleeps with its parent", true, true}};
    constexpr int32_t n = 64;
    constexpr int32_t blocks = 2400;
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {std::nanf(""), inf, -inf, 1e30f, -1e30f, 1e-40f, -0.0f};
    SetModuleFactory(YString("TestSmoother"), &test::CreateTestKind<SmootherKind>);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModularRig rig(n);
        rig.product->AddModuleType(new YModuleType(YString("TestSmoother"), YString("Smoother"), YString(),
                                                   YString("Test"), nullptr, 1, 1, false, true));
        // The host itself stays awake: its processors run every block.
        rig.product->sleepOnSilence = false;
        auto& chained = static_cast<SmootherKind&>(*rig.Place(0, 0, "TestSmoother").GetPlugin());
        YAudioPlugin* inChain = &chained;
        rig.Place(0, 1, test::kPassThroughId);
        rig.product->RebuildRouting();
        ASSERT_EQ(rig.product->GetRoutingNodeCount(), 2);
        auto* alone = new SmootherKind(YPluginCreateInfo{nullptr, YString("Alone"), YString::Literal("Reverb")});
        HostDriver aloneDriver(alone);
        aloneDriver.Configure(48000.0, 2, n);
        for (YAudioPlugin* plugin : {inChain, static_cast<YAudioPlugin*>(alone)})
        {
            plugin->smartBypass = c.smart;
            if (c.sleepsWithParent)
                plugin->options.editorFlags[4] |= YAudioPlugin::kSleepWithParent;
        }
        // A plug-in without a parent sleeps on its own unless told not to.
        alone->sleepOnSilence = c.sleepsWithParent;

        // Both run on the rig's audio thread, under the realtime checker from the third block on;
        // the first block where they part is noted there and reported here.
        uint32_t noise = 1;
        int32_t slept = 0;
        int32_t refreshes = 0;
        int32_t parted = -1;
        const char* how = "";
        const auto before = [&](int32_t b, HostDriver& driver) {
            // On at 10, off at 100, on and off again inside the fade, on from 150 to 1,900.
            const bool bypassed = (b >= 10 && b < 100) || (b >= 130 && b < 135) || (b >= 150 && b < 1900);
            for (YAudioPlugin* plugin : {inChain, static_cast<YAudioPlugin*>(alone)})
                if (plugin->IsBypassed() != bypassed)
                    plugin->SetBypass(bypassed);
            if (b == 70)
                driver.transport.flags = YTransportInfo::kPlaying;
            if (b == 80)
            {
                driver.transport.musicalPosition = 64.0;
                driver.transport.tempo = 100.0;
            }
            else if (driver.transport.musicalPosition >= 0.0)
                driver.transport.musicalPosition += 100.0 * n / (48000.0 * 60.0);
            // Silence from 300 to 1,950 lets a processor that may sleep fall asleep.
            const bool silent = b >= 300 && b < 1950;
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                float* in = driver.Input(ch);
                for (int32_t i = 0; i < n; ++i)
                {
                    noise = noise * 1664525u + 1013904223u;
                    in[i] = silent ? 0.0f : float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
                }
                // Past the first sample, which the host interface tests for the whole block.
                if (b >= 60 && b < 63)
                    std::copy(std::begin(bad), std::end(bad), in + 1 + 3 * (b - 60));
                std::copy(in, in + n, aloneDriver.Input(ch));
            }
        };
        int32_t setupsSeen = chained.setups;
        const auto after = [&](int32_t b, HostDriver& driver) {
            aloneDriver.transport = rig.product->GetTransport();
            aloneDriver.RunBlockHere(n);
            {
                // Before anything of the chained one is read: the chain's worker, then the lone
                // one set up where the worker set the chained one up.
                const test::YRealtimeChecker::YPause pause;
                rig.product->WaitForAsideWork();
                if (chained.setups != setupsSeen)
                {
                    setupsSeen = chained.setups;
                    alone->Setup();
                    ++refreshes;
                }
            }
            slept += chained.IsSleeping() ? 1 : 0;
            if (parted >= 0)
                return;
            const YAudioPluginModular::RoutingNode& next = rig.product->GetRoutingNode(1);
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                if (std::memcmp(next.inputPointers[ch], aloneDriver.Output(ch), sizeof(float) * n) != 0)
                    how = "the processor's lane";
                else if (std::memcmp(driver.Output(ch), aloneDriver.Output(ch), sizeof(float) * n) != 0)
                    how = "the host's output";
            }
            if (chained.IsSleeping() != alone->IsSleeping())
                how = "sleep";
            const YTransportInfo& own = chained.GetTransport();
            const YTransportInfo& lone = alone->GetTransport();
            if (own.flags != lone.flags || own.musicalPosition != lone.musicalPosition ||
                own.samplePosition != lone.samplePosition || own.tempo != lone.tempo || own.barStart != lone.barStart)
                how = "transport";
            // The bad samples reach the next processor as 0 or inside the bound.
            for (int32_t i = 0; i < n; ++i)
            {
                const float x = next.inputPointers[0][i];
                if (!(std::fabs(x) <= YAudioPlugin::kOutputBound) ||
                    (x == 0.0f ? std::signbit(x) : std::fabs(x) < std::numeric_limits<float>::min()))
                    how = "bound";
            }
            if (*how != '\0')
                parted = b;
        };
        rig.driver.RunBlocks(std::vector<int32_t>(blocks, n), 2, before, after);
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        EXPECT_EQ(parted, -1) << how;
        EXPECT_EQ(slept > 0, c.sleepsWithParent);
        // Set up again after each bypass that passed its input: three with the plain one, two
        // with the smart one, whose bypass inside the fade never gets there.
        EXPECT_EQ(refreshes, c.smart ? 2 : 3);
    }
}

TEST(YAudioPluginModularTest, ForwardedValuesReachTheRoutedPlugIns)
{
    ModularRig rig;
    rig.Place(0, 0, test::kPassThroughId);
    rig.Place(1, 0, test::kPassThroughId).enabled.SetNormalizedValue(0.0);
    rig.product->RebuildRouting();
    rig.product->ForwardValue(7);
    EXPECT_EQ(rig.KindAt(0, 0).forwarded, 7);
    EXPECT_EQ(rig.KindAt(1, 0).forwarded, 0);
}

// Writes a run of samples no host may receive (and one it may) into every output.
class WildKind final : public test::ModularTestKind
{
public:
    explicit WildKind(const YPluginCreateInfo& record) : ModularTestKind(record, "Wild") {}
    void ProcessBasicPlugin(float**, float** outputs, int32_t n) override
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float wild[] = {std::nanf(""), inf, -inf, 1e30f, -1e30f, 1e-40f, -1e-40f, 0.5f};
        for (int32_t c = 0; c < GetChannelCount(); ++c)
            for (int32_t i = 0; i < n; ++i)
                outputs[c][i] = wild[size_t(i) % std::size(wild)];
    }
};

TEST(YAudioPluginModularTest, TheHostHearsOnlyBoundedSamplesWhateverTheLastProcessorLeaves)
{
    // The last processor bounds the host's channels itself, so the host's own bound is spared;
    // where it did not (skipped while bypassed, or another processor writes the host's channels
    // last), the host's bound must still run. Before each block the host's output buffers hold
    // samples no host may receive.
    struct Case
    {
        const char* name;
        bool skippedWhileBypassed;
    };
    const Case cases[] = {{"processed", false}, {"skipped while bypassed", true}};
    SetModuleFactory(YString("TestWild"), &test::CreateTestKind<WildKind>);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModularRig rig(64);
        rig.product->AddModuleType(new YModuleType(YString("TestWild"), YString("Wild"), YString(), YString("Test"),
                                                   nullptr, 1, 1, false, true));
        rig.product->sleepOnSilence = false;
        rig.Place(0, 0, test::kPassThroughId);
        Processor& last = rig.Place(0, 1, "TestWild");
        last.skipWhenBypassed = true;
        rig.product->RebuildRouting();
        ASSERT_EQ(rig.product->GetRoutingNodeCount(), 2);
        // Skipped from the fifth block on, after blocks that wrote the host's channels.
        const auto fill = [&](int32_t b, HostDriver& driver) {
            if (b == 4 && c.skippedWhileBypassed)
                last.GetPlugin()->SetBypass(true);
            const float inf = std::numeric_limits<float>::infinity();
            const float wild[] = {std::nanf(""), inf, -inf, 1e30f, 1e-40f};
            for (int32_t channel = 0; channel < 2; ++channel)
                for (int32_t i = 0; i < 64; ++i)
                    driver.outputData[size_t(channel)][size_t(i)] = wild[size_t(i) % std::size(wild)];
        };
        rig.driver.RunBlocks(std::vector<int32_t>(8, 64), 2, fill);
        EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            for (int32_t i = 0; i < 64; ++i)
            {
                const float x = rig.driver.Output(channel)[i];
                ASSERT_TRUE(x == 0.0f || (std::fabs(x) >= 0x1p-126f && std::fabs(x) <= YAudioPlugin::kOutputBound))
                    << "channel " << channel << " sample " << i << ": " << x;
            }
        }
        if (!c.skippedWhileBypassed)
        {
            EXPECT_EQ(rig.driver.Output(0)[1], YAudioPlugin::kOutputBound);
            EXPECT_EQ(rig.driver.Output(1)[7], 0.5f);
        }
    }
}

TEST(YAudioPluginModularTest, HostChannelsCountAsBoundedOnlyWhereTheWriterBoundedThoseBuffers)
{
    ModularRig rig;
    const YAudioPlugin& writer = *rig.Place(0, 0, test::kPassThroughId).GetPlugin();
    ASSERT_EQ(rig.product->GetBusStride(), 2);
    ASSERT_EQ(writer.GetBusStride(), 2);
    float a[4] = {};
    float b[4] = {};
    float other[4] = {};
    struct Case
    {
        const char* name;
        float* written[2];
        float* host[2];
        bool bounded;
    };
    const Case cases[] = {
        {"the same channels", {a, b}, {a, b}, true},
        {"the same channels crosswise", {b, a}, {a, b}, true},
        {"one channel the writer did not bound", {a, other}, {a, b}, false},
        {"a channel the host left out", {a, other}, {a, nullptr}, true},
        {"the writer's channel twice", {a, a}, {a, b}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.product->AreOutputsBoundedBy(writer, c.written, c.host), c.bounded);
    }
    float* host[2] = {a, b};
    EXPECT_FALSE(rig.product->AreOutputsBoundedBy(writer, nullptr, host));
}

} // namespace
} // namespace audio_plugin_modular_test
} // namespace corvale
