// Feeds arbitrary bytes through the document loader into the stores of a signal generator and of
// an ADSR envelope (loading), then renders the generator and runs an ADSR voice for 1,000 steps
// with a trigger and a release. A load may only fail with YException; nothing may crash or hang,
// and the table and every voice level must stay finite.

#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "generators/YADSR.h"
#include "generators/YSignalGenerator.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace corvale;

namespace
{

// Generators and envelopes are expensive to make; the fuzzer reuses one of each.
struct Objects
{
    YSignalGenerator generator;
    YADSR adsr;
    Objects() { adsr.SetSampleRate(48000.0); }
};

Objects& Shared()
{
    static Objects* objects = new Objects();
    return *objects;
}

// A shape-mode generator with every operation and a custom sample, a harmonics-mode one, and an
// ADSR with a tremolo, tempo sync and drawn shapes.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Objects& objects = Shared();
    YSignalGenerator& generator = objects.generator;
    generator.Reset(false);
    generator.editedShape.Phase = 0.2;
    generator.editedShape.Skew = 0.3;
    generator.editedShape.Halve = -0.4;
    generator.editedShape.harmonics[2] = 0.5;
    generator.editedShape.smoothness = 0.4;
    generator.editedShape.PostEnable = true;
    generator.TransformEnable = true;
    generator.StepCount = 12;
    generator.StepTypes[3] = 20;
    YSampleBuffer sample;
    sample.SetFormat(1, 48000.0, 8192, false);
    for (int32_t i = 0; i < 8192; ++i)
        sample.GetChannel(0)[i] = static_cast<float>(std::sin(0.01 * i));
    generator.SetCustomSample(sample);
    generator.editedShape.sampleDepth = 0.5;
    for (int32_t mode = 0; mode < 2; ++mode)
    {
        generator.mode = mode;
        YXMLNode root("Generator");
        YStoreContext context(YStoreContext::kStoring, &root);
        generator.Store(context);
        writer.Add(fuzz::DocumentSeed(root));
    }
    YADSR& adsr = objects.adsr;
    adsr.stored.Tremolo = 0.4;
    adsr.ADSRTempoSync = YADSR::kSyncTriplets8;
    adsr.TremoloTempoSync = 7;
    for (int32_t custom = 0; custom < 2; ++custom)
    {
        adsr.CustomShape = custom == 1;
        YXMLNode root("ADSR");
        YStoreContext context(YStoreContext::kStoring, &root);
        adsr.Store(context);
        writer.Add(fuzz::DocumentSeed(root));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    YXMLNode root("Settings");
    if (!fuzz::LoadDocument(data, size, root))
        return 0;
    Objects& objects = Shared();
    try
    {
        YStoreContext context(0, &root);
        objects.generator.Store(context);
    }
    catch (const YException&)
    {
    }
    try
    {
        YStoreContext context(0, &root);
        objects.adsr.Store(context);
    }
    catch (const YException&)
    {
    }
    objects.generator.Update();
    const float* table = objects.generator.GetTable();
    for (int32_t n = -1; n < YSignalGenerator::kTableSize + 2; ++n)
    {
        if (!std::isfinite(table[n]))
            std::abort();
    }
    YADSR& adsr = objects.adsr;
    adsr.SetTempo(static_cast<double>(size % 300));
    adsr.Update();
    YADSR::Voice voice;
    adsr.ResetVoice(voice);
    adsr.Trigger(voice, static_cast<double>(size % 17));
    for (int32_t i = 0; i < 1000; ++i)
    {
        if (i == 700)
            adsr.Release(voice, 3.0, (size & 1) != 0);
        const double level = adsr.StepVoice(voice, 1.0 + (i % 128));
        if (!std::isfinite(level))
            std::abort();
    }
    return 0;
}
