// Feeds arbitrary bytes through the document loader into the dynamics settings and the dynamics
// processor's options with its side chain and side-chain equalizer (first byte: level mapping,
// link and gain-only choices), builds a gate and compressor curve, sets the processor up at 48 kHz
// and runs a stereo noise block. Whatever loads
// must give finite output; a load may only fail with YException.

#include "core/YException.h"
#include "dsp/dynamics/YDynamicsCurve.h"
#include "eq/YDynamicsProcessor.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace corvale;

namespace
{

// Loads the settings and the processor from one document element, then fixes the values the test
// controls itself, so the document cannot change them. The order matters from there: the curve is
// built into the settings, Setup takes those settings, and the channel states are prepared after
// Setup and before the first block. Three blocks then run over the same channel states, with the
// output checked after each one.
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr int32_t kChannels = 2;

void FillNoise(float* samples, uint32_t seed)
{
    for (int32_t i = 0; i < kBlock; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        samples[i] = float(int32_t(seed) * (1.0 / 2147483648.0));
    }
}

void WriteSeeds(fuzz::SeedWriter& writer)
{
    // Modulo and bits spread the choices: 0x25 is 37, giving release time mode 1, attack mode 5
    // and release mode 4, while 0x1A is 26, giving 2, 2 and 0. As the target's first byte they
    // also select level mappings 0, 1 and 2.
    for (const uint8_t choice : {uint8_t(0), uint8_t(0x25), uint8_t(0x1A)})
    {
        YDynamicsSettings settings;
        settings.Reset();
        settings.attackSeconds = 0.005;
        // At 48 kHz this is 96 samples, and the 3 ms peak hold is 144, so both fit inside one
        // 256-sample block.
        settings.rmsLengthSeconds = 0.002;
        settings.peakHoldSeconds = 0.003;
        settings.releaseTimeMode = choice % 6;
        settings.attackMode = choice % 8;
        settings.releaseMode = (choice / 3) % 8;
        YDynamicsProcessor processor;
        // Must come before the sideChain pointer is dereferenced below.
        processor.InitSideChain(nullptr);
        processor.channelLink = 0.5;
        processor.lookAheadDelay = 16;
        YSideChain& sideChain = *processor.sideChain;
        sideChain.enabled = (choice & 1) != 0;
        sideChain.minimumFrequency = 80.0;
        sideChain.maximumFrequency = 8000.0;
        sideChain.psychoacousticPrefiltering = (choice & 2) != 0;
        sideChain.bs1770Prefiltering = (choice & 4) != 0;
        sideChain.threePhaseFiltering = (choice & 8) != 0;
        sideChain.equalizerEnabled = true;
        sideChain.highPassFrequency = 2.0;
        sideChain.equalizer.bands[2]->Y = 9.0;
        processor.sideChainPlay = (choice & 0x20) != 0;
        YXMLNode element("Dynamics");
        YStoreContext context(YStoreContext::kStoring, &element);
        settings.Store(context);
        processor.Store(context, true);
        writer.Add(fuzz::DocumentSeed(element, choice));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    YXMLNode root;
    if (!fuzz::LoadDocument(data + 1, size - 1, root))
        return 0;

    YDynamicsSettings settings;
    settings.Reset();
    YDynamicsProcessor processor;
    processor.InitSideChain(nullptr);
    YStoreContext loading(0, &root);
    try
    {
        settings.Store(loading);
        processor.Store(loading, true);
    }
    catch (const YException&)
    {
        // A failed load ends the run, so only settings and processor options that both loaded
        // completely reach the audio pass.
        return 0;
    }
    // Set after the load, so these three values replace whatever the document held for them.
    settings.sampleRate = kRate;
    settings.levelMapping = choice % 3;
    settings.invert = (choice & 0x40) != 0;
    YDynamicsStage stages[2];
    // Stage 0 acts below its threshold as the gate; stage 1 compresses from 0.3 at a ratio of 20.
    stages[0].threshold = 0.01;
    stages[0].ratio = 3.0;
    stages[0].above = false;
    stages[1].threshold = 0.3;
    stages[1].ratio = 20.0;
    BuildDynamicsCurve(stages, 2, nullptr, settings.firstCurve, 0.0, (choice & 0x08) != 0);
    // Matches the length given to Process, and is set before Setup along with the recording
    // switches.
    processor.maximumBlock = kBlock;
    processor.recordLevels = processor.recordGains = (choice & 0x10) != 0;
    processor.SetSideChainSampleRate(kRate);
    processor.Setup(settings);
    YDynamicsChannelArray channels;
    channels.SetCount(kChannels);
    for (YDynamicsChannel& channel : channels)
    {
        processor.ResetChannelState(channel);
        processor.InitChannelState(channel);
    }
    float left[kBlock];
    float right[kBlock];
    // The noise is written once, before the loop. Process reads and writes the same pointers, so
    // the second and third blocks take what the previous one left in the buffers.
    FillNoise(left, 99);
    FillNoise(right, 7);
    float* pointers[kChannels] = {left, right};
    const bool gainOnly = (choice & 0x20) != 0;
    for (int32_t block = 0; block < 3; ++block)
    {
        processor.Process(pointers, pointers, nullptr, kBlock, kChannels, channels.Data(), gainOnly);
        for (int32_t i = 0; i < kBlock; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                std::abort();
    }
    return 0;
}
