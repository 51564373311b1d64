#include "core/threads/YCriticalSection.h"
#include "core/YException.h"
#include "generators/YADSR.h"
#include "generators/YSignalGenerator.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace corvale
{
namespace
{

// What a modulator does: its audio thread updates a generator and runs an ADSR voice per block
// under the owner's lock (tried) while its GUI side loads settings into both under that lock; the
// generator renders in the block, or on a worker that the block asks and takes the table from.
void PlayWhileSettingsLoad(bool onWorker)
{
    YCriticalSection ownerLock;
    auto generator = std::make_unique<YSignalGenerator>();
    auto adsr = std::make_unique<YADSR>();
    generator->SetLock(&ownerLock);
    if (onWorker)
        generator->RenderOnWorker();
    adsr->SetLock(&ownerLock);
    adsr->SetSampleRate(48000.0);
    adsr->Update();

    // Two settings to alternate between: shape and harmonics generator; plain and tremolo ADSR.
    auto shapeDoc = std::make_unique<YXMLNode>("Generator");
    auto harmonicsDoc = std::make_unique<YXMLNode>("Generator");
    auto adsrDoc = std::make_unique<YXMLNode>("ADSR");
    {
        YSignalGenerator source;
        source.editedShape.position = 8.5;
        source.editedShape.smoothness = 0.6;
        source.editedShape.Skew = 0.3;
        YStoreContext shape(YStoreContext::kStoring, shapeDoc.get());
        source.Store(shape);
        source.mode = YSignalGenerator::kHarmonicsMode;
        source.HarmonicCount = 256;
        YStoreContext harmonics(YStoreContext::kStoring, harmonicsDoc.get());
        source.Store(harmonics);
        YADSR tremolo;
        tremolo.stored.Tremolo = 0.4;
        tremolo.TremoloInReleaseStage = true;
        YStoreContext adsrContext(YStoreContext::kStoring, adsrDoc.get());
        tremolo.Store(adsrContext);
    }

    YADSR::Voice voice;
    adsr->ResetVoice(voice);
    std::atomic<bool> loading{true};
    std::thread loader([&] {
        for (int32_t i = 0; i < 12; ++i)
        {
            YStoreContext generatorContext(0, (i & 1) != 0 ? harmonicsDoc.get() : shapeDoc.get());
            generator->Store(generatorContext);
            YStoreContext adsrContext(0, adsrDoc.get());
            adsr->Store(adsrContext);
        }
        loading = false;
    });

    int32_t blocks = 0;
    bool finite = true;
    {
        test::YRealtimeChecker checker;
        while (loading.load() || blocks < 1000)
        {
            const int32_t size = 1 + (blocks * 37) % 256;
            ++blocks;
            // As a plug-in's block: the owner's lock is only tried, and while a load holds it the
            // block passes.
            if (!ownerLock.Lock(false, false, false))
                continue;
            if (onWorker)
                generator->UpdateFromBlock(false);
            else if (generator->IsUpdatePending())
                generator->Update(true);
            const float* table = generator->GetTable();
            finite &= std::isfinite(table[(blocks * 131) & 8191]);
            adsr->SetTempo(120.0 + (blocks % 3));
            if (adsr->rebuildRequest.exchange(false))
            {
                if (!adsr->Update(true))
                    adsr->rebuildRequest.store(true);
            }
            if (blocks % 50 == 0)
                adsr->Trigger(voice, size / 2);
            if (blocks % 50 == 30)
                adsr->Release(voice, 0.0);
            finite &= std::isfinite(adsr->StepVoice(voice, size));
            ownerLock.Unlock(false);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    loader.join();
    EXPECT_TRUE(finite);
    // The last load (harmonics) reaches the table once the audio side updates.
    while (generator->IsUpdatePending() || generator->IsCommitUnrendered())
    {
        if (onWorker)
            generator->UpdateFromBlock(false);
        else
            generator->Update(true);
    }
    EXPECT_EQ(generator->mode, YSignalGenerator::kHarmonicsMode);
}

// A control's commit hands the edited settings to the rendering copy while the audio thread
// updates from that copy; the last commit is what the table ends with.
TEST(YGeneratorThreadTest, CommitsWhileTheAudioThreadUpdates)
{
    YCriticalSection ownerLock;
    YSignalGenerator generator;
    generator.SetLock(&ownerLock);
    std::atomic<bool> editing{true};
    std::thread gui([&] {
        for (int32_t i = 0; i < 200; ++i)
        {
            generator.editedShape.position = 1.0 + (i % 9);
            generator.editedShape.Skew = 0.1 * (i % 7);
            generator.CommitState();
        }
        editing = false;
    });
    int32_t blocks = 0;
    while (editing.load() || blocks < 100)
    {
        ++blocks;
        if (generator.IsUpdatePending())
            generator.Update(true);
    }
    gui.join();
    while (generator.IsUpdatePending())
        generator.Update(true);

    YSignalGenerator reference;
    reference.editedShape = generator.editedShape;
    reference.CommitState();
    reference.Update();
    for (int32_t k = 0; k < 8192; k += 97)
        ASSERT_EQ(generator.GetTable()[k], reference.GetTable()[k]) << k;
}

TEST(YGeneratorThreadTest, AudioThreadStaysRealtimeWhileSettingsLoad)
{
    PlayWhileSettingsLoad(false);
}

TEST(YGeneratorThreadTest, AudioThreadStaysRealtimeWhileSettingsLoadAndAWorkerRenders)
{
    PlayWhileSettingsLoad(true);
}

} // namespace
} // namespace corvale
