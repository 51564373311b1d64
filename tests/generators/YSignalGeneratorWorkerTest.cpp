#include "audiofiles/YSampleBuffer.h"
#include "core/numbers/YRandomGenerator.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "generators/YSignalGenerator.h"
#include "module/YTaskScheduler.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace corvale
{
namespace signal_generator_worker_test
{
namespace
{

constexpr int32_t N = YSignalGenerator::kTableSize;
// A table with its guard samples.
constexpr int32_t kTableWithGuards = N + 3;
// Far more blocks than a render needs on a loaded machine: the bound a commit must land within.
constexpr int32_t kMaxBlocks = 4000;

std::vector<float> TableOf(const YSignalGenerator& generator)
{
    const float* table = generator.GetTable() - 1;
    return std::vector<float>(table, table + kTableWithGuards);
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

// The shapes the cases commit: the default, every shape operation with the three curves in use,
// a custom sample layer, harmonics regenerated, a random preset and the audio-file analysis.
struct Case
{
    const char* name;
    // The steps that end in the commit, which renders nothing; before them what may render.
    std::function<void(YSignalGenerator&)> edit;
    std::function<void(YSignalGenerator&)> before;
};

void EveryOperation(YSignalGenerator& g)
{
    YSignalGenerator::ShapeSettings& s = g.editedShape;
    s.position = 7.5;
    s.envelopeDepth = 0.3;
    s.stepDepth = 0.3;
    s.Phase = 0.2;
    s.Skew = 0.4;
    s.FullSkew = -0.3;
    s.Halve = 0.25;
    for (double& amount : s.harmonics)
        amount = 0.1;
    s.harmonicPhases[1] = 0.3;
    s.smoothness = 0.7;
    s.PostEnable = true;
    s.PostScale = 1.2;
    g.StepTypes[2] = 5;
    g.TransformEnable = true;
    g.AmplitudeTransformEnable = true;
    g.Fundamental = 0.8;
    g.customShape.AddPoint(new YEnvelopePoint(0.6, 0.2, 0.3));
    g.customShape.SortPoints();
    g.customShape.Update();
    g.transformCurve.AddPoint(new YEnvelopePoint(0.3, 0.6, 0.0));
    g.transformCurve.SortPoints();
    g.transformCurve.Update();
    g.amplitudeCurve.AddPoint(new YEnvelopePoint(0.1, 0.5, -0.4));
    g.amplitudeCurve.SortPoints();
    g.amplitudeCurve.Update();
    g.CommitState();
}

void CustomSample(YSignalGenerator& g)
{
    YSampleBuffer sample;
    sample.SetFormat(1, 48000.0, N, true);
    for (int32_t i = 0; i < N; ++i)
        sample.GetChannel(0)[i] = float(std::sin(2.0 * std::numbers::pi * 3.0 * i / N) * 0.7 + 0.1);
    g.SetCustomSample(sample);
    g.editedShape.sampleDepth = 0.6;
    g.editedShape.position = 12.25;
    g.CommitState();
}

void Harmonics(YSignalGenerator& g)
{
    g.mode = YSignalGenerator::kHarmonicsMode;
    g.HarmonicCount = 256;
    g.editedHarmonics.Noise = 0.3;
    g.editedHarmonics.Harmonize = 0.4;
    g.harmonicsDirty.store(true);
    g.CommitState();
}

// A random preset in harmonics mode: new generator settings drawn, the harmonics generated, a
// commit. The draws start from the same state for both generators of a case.
void RandomPreset(YSignalGenerator& g)
{
    g.mode = YSignalGenerator::kHarmonicsMode;
    YRandomGenerator::SetState(0x123456789ABCULL);
    g.PostProcessRandom();
}

// What the editor's audio-file analysis does: the sample analysed (which renders at once), then
// the harmonics generated from it with a share of its own and committed for the owner's block.
void AnalyseSample(YSignalGenerator& g)
{
    YSampleBuffer& sample = g.GetLoadedSample();
    sample.SetFormat(1, 48000.0, 48000, true);
    for (int32_t i = 0; i < 48000; ++i)
        sample.GetChannel(0)[i] = float(0.7 * std::sin(2.0 * std::numbers::pi * 220.0 * i / 48000.0) +
                                        0.3 * std::sin(2.0 * std::numbers::pi * 660.0 * i / 48000.0));
    g.AnalyzeSamplePitch();
    ASSERT_TRUE(g.SampleAvailable);
}

void AudioFileAnalysis(YSignalGenerator& g)
{
    g.editedHarmonics.SampleRatio = 0.6;
    g.GenerateHarmonics(g.editedHarmonics);
    g.harmonicsDirty.store(true);
    g.CommitState();
}

std::vector<Case> Cases()
{
    const auto nothing = [](YSignalGenerator&) {};
    return {{"default shape", [](YSignalGenerator& g) { g.CommitState(); }, nothing},
            {"every operation", EveryOperation, nothing},
            {"custom sample", CustomSample, nothing},
            {"harmonics", Harmonics, nothing},
            {"random preset", RandomPreset, nothing},
            {"audio-file analysis", AudioFileAnalysis, AnalyseSample}};
}

// Blocks until the commit has landed, each under the realtime checker, a block's time apart.
// Answers the number of blocks it took.
int32_t PlayUntilLanded(YSignalGenerator& generator)
{
    int32_t blocks = 0;
    test::YRealtimeChecker checker;
    while (blocks < kMaxBlocks)
    {
        generator.UpdateFromBlock(false);
        ++blocks;
        if (!generator.IsCommitUnrendered())
            break;
        test::YRealtimeChecker::YPause pause;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    EXPECT_REALTIME_CLEAN(checker);
    return blocks;
}

// The table a worker renders for a commit is the one Update renders for it, bit for bit with its
// guards: realtime it lands within a bounded number of blocks, the blocks before playing the
// previous table, none allocating or waiting; offline it is there in the block of the commit.
TEST(YSignalGeneratorWorkerTest, ACommitLandsAsUpdateRendersItRealtimeAndOffline)
{
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        YSignalGenerator reference;
        c.before(reference);
        c.edit(reference);
        ASSERT_TRUE(reference.Update());
        const std::vector<float> expected = TableOf(reference);

        for (const bool offline : {false, true})
        {
            SCOPED_TRACE(offline ? "offline" : "realtime");
            YSignalGenerator worked;
            worked.RenderOnWorker();
            // Something else first, so that the table before the commit differs.
            const double position = worked.editedShape.position;
            worked.editedShape.position = 1.0;
            worked.CommitState();
            ASSERT_TRUE(worked.Update());
            worked.editedShape.position = position;
            c.before(worked);
            const std::vector<float> before = TableOf(worked);
            c.edit(worked);
            EXPECT_TRUE(worked.IsCommitUnrendered());
            EXPECT_TRUE(SameBits(TableOf(worked), before)) << "nothing lands before a block asks";
            if (offline)
            {
                worked.UpdateFromBlock(true);
                EXPECT_FALSE(worked.IsCommitUnrendered());
            }
            else
            {
                EXPECT_LT(PlayUntilLanded(worked), kMaxBlocks);
            }
            EXPECT_TRUE(SameBits(TableOf(worked), expected));
            EXPECT_DOUBLE_EQ(worked.GetMorphFraction(), reference.GetMorphFraction());
        }
    }
}

// The editor's Update of a generator its owner's blocks play renders without the owner's lock:
// with a block holding it (the LFO's processing lock), the render still finishes, the block keeps
// the previous table, and the next block swaps the new one in; with the lock free it lands at
// once.
TEST(YSignalGeneratorWorkerTest, TheEditorsUpdateRendersWithoutTheOwnersLock)
{
    YSignalGenerator reference;
    EveryOperation(reference);
    ASSERT_TRUE(reference.Update());
    const std::vector<float> expected = TableOf(reference);

    YSharedExclusiveLock ownerLock;
    YSignalGenerator worked;
    worked.SetLock(&ownerLock);
    worked.RenderOnWorker();
    const std::vector<float> before = TableOf(worked);
    EveryOperation(worked);
    std::atomic<int32_t> stage{0};
    std::thread block([&] {
        ownerLock.Lock(true, true, false);
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        ownerLock.Unlock(true);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    std::atomic<bool> rendered{false};
    bool landed = true;
    std::thread editor([&] {
        landed = worked.Update();
        rendered.store(true);
    });
    // Far longer than the render takes; a render that waits for the lock never ends meanwhile.
    const auto start = std::chrono::steady_clock::now();
    while (!rendered.load() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(rendered.load()) << "the render waited for the owner's lock";
    const bool keptPrevious = SameBits(TableOf(worked), before);
    stage.store(2);
    block.join();
    editor.join();
    EXPECT_TRUE(keptPrevious);
    EXPECT_FALSE(landed);
    EXPECT_TRUE(worked.IsCommitUnrendered());
    {
        test::YRealtimeChecker checker;
        worked.UpdateFromBlock(false);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_FALSE(worked.IsCommitUnrendered());
    EXPECT_TRUE(SameBits(TableOf(worked), expected));
    EXPECT_DOUBLE_EQ(worked.GetMorphFraction(), reference.GetMorphFraction());

    // With the lock free the next commit lands in the Update.
    worked.editedShape.position = 2.0;
    reference.editedShape.position = 2.0;
    worked.CommitState();
    reference.CommitState();
    ASSERT_TRUE(reference.Update());
    EXPECT_TRUE(worked.Update());
    EXPECT_TRUE(SameBits(TableOf(worked), TableOf(reference)));
}

// Commits that come while a render runs end with the newest shape, whatever the worker had
// finished in between; an Update of the editor in the middle is not undone by an older render.
TEST(YSignalGeneratorWorkerTest, TheNewestCommitWinsOverRendersStillRunning)
{
    YSignalGenerator reference;
    EveryOperation(reference);
    reference.editedShape.position = 3.0;
    reference.editedShape.smoothness = 1.0;
    reference.CommitState();
    ASSERT_TRUE(reference.Update());
    const std::vector<float> expected = TableOf(reference);

    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    {
        YSignalGenerator worked;
        worked.RenderOnWorker(&scheduler);
        EveryOperation(worked);
        worked.UpdateFromBlock(false);
        // A commit while the render of the first (every operation: long) is queued or running.
        const auto start = std::chrono::steady_clock::now();
        while (!(worked.IsWorkerRenderBusy() && scheduler.GetQueuedCount() == 0) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
            std::this_thread::yield();
        worked.editedShape.position = 3.0;
        worked.editedShape.smoothness = 1.0;
        worked.CommitState();
        EXPECT_LT(PlayUntilLanded(worked), kMaxBlocks);
        worked.UpdateFromBlock(false);
        EXPECT_TRUE(SameBits(TableOf(worked), expected));

        // An Update renders the live settings at once; a render of an earlier commit still due
        // is dropped rather than played after it.
        worked.editedShape.position = 9.0;
        worked.CommitState();
        worked.UpdateFromBlock(false);
        worked.editedShape.position = 3.0;
        worked.CommitState();
        ASSERT_TRUE(worked.Update());
        EXPECT_FALSE(worked.IsCommitUnrendered());
        while (worked.IsWorkerRenderBusy())
            std::this_thread::yield();
        worked.UpdateFromBlock(false);
        EXPECT_TRUE(SameBits(TableOf(worked), expected));
    }
    scheduler.StopThreads();
}

} // namespace
} // namespace signal_generator_worker_test
} // namespace corvale
