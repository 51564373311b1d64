// Feeds arbitrary bytes through the document loader into the editor state of a reverb-like
// dynamic equalizer (5 bands with their dynamics, gain shapes and link grids, the graph areas and
// both pass filters; first byte: channel count, whether the pass-filter parameters exist and
// whether a side chain is fed), then sets it up at 48 kHz, rebuilds it, runs noise blocks through
// its block pass and stores the state again. Whatever loads must leave every pass-filter
// frequency finite and inside its range and every applied value equal to its target, must give
// finite output and must store again; a load may only fail with YException.

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "eq/YBandParameter.h"
#include "eq/YIntegratedEqualizer.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YParameterOwner.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace corvale;

namespace
{

// Builds a fresh Equalizer for each input, so no equalizer state carries over between runs.
// StoreEditorState both loads and stores, chosen by the flag given to YStoreContext, so the seeds,
// the load under test and the final store go through the same method. The parameter and band
// checks come before Setup and Process, so they see what the load alone left applied. A broken
// rule ends in abort, which the fuzzer reports as a crash.
constexpr double kRate = 48000.0;
constexpr int32_t kBands = 5;
constexpr int32_t kBlock = 256;
constexpr int32_t kMaxChannels = 2;

// Steps a linear congruential generator that wraps modulo 2^32, reads each state as signed and
// scales it by 2^-31, so samples lie within -1..1. Seed 1 first becomes 1015568748, which gives
// about 0.473.
void FillNoise(float* samples, uint32_t seed)
{
    for (int32_t i = 0; i < kBlock; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        samples[i] = float(int32_t(seed) * (1.0 / 2147483648.0));
    }
}

struct Equalizer
{
    explicit Equalizer(bool withPassFilters)
    {
        equalizer.bandCount = kBands;
        equalizer.bandParameters.DefineParameters(equalizer, YString::Literal("Equalizer"));
        equalizer.SetBandCount(false);
        if (withPassFilters)
        {
            equalizer.DefineHighPassParameters(&owner, YString::Literal("EQ"));
            equalizer.DefineLowPassParameters(&owner, YString::Literal("EQ"));
        }
    }

    // Declared before the equalizer so that it is destroyed after it: the pass-filter parameters
    // are defined with a pointer to this owner.
    YParameterOwner owner;
    YIntegratedEqualizer equalizer{YEqualizerConfiguration::Dynamic};
};

void CheckPassFrequency(const YLogFrequencyParameter* parameter)
{
    // The pointer is null when the options left the pass filters out, and then there is nothing to
    // check.
    if (parameter == nullptr)
        return;
    const double value = parameter->property.Get();
    // NaN compares false against both limits, so the range tests alone would let it through.
    if (!std::isfinite(value) || value < parameter->property.minimum || value > parameter->property.maximum ||
        parameter->GetAppliedValue() != value)
        std::abort();
}

void WriteSeeds(fuzz::SeedWriter& writer)
{
    // Bit 1 is set in all three values because the seeds are stored with pass filters, and the
    // target defines those parameters only when that bit is set.
    for (const uint8_t options : {uint8_t(0x03), uint8_t(0x02), uint8_t(0x07)})
    {
        Equalizer e(true);
        YIntegratedEqualizer& equalizer = e.equalizer;
        equalizer.autoListenEnabled = (options & 1) != 0;
        for (int32_t i = 0; i < kBands; ++i)
        {
            YEqualizerBand& band = *equalizer.bands[i];
            band.Enabled = true;
            // Over the five bands Y runs 6, 3, 0, -3, -6 while the dynamics depth runs the
            // opposite way, so the middle band has zero for both.
            band.Y = 6.0 - 3.0 * i;
            band.type = i * 4 % GetBandTypeCount(YEqualizerConfiguration::Dynamic);
            band.Dynamics.Depth = -6.0 + 3.0 * i;
            band.Dynamics.Threshold = 0.1 * (i + 1);
            band.Dynamics.Attack = 0.001 * i;
            band.Dynamics.DetectorDelay = 0.002 * i;
            band.Dynamics.Transient = 0.2 * i;
            band.Dynamics.SideChain = i == 3;
            band.Dynamics.LinkGridEnabled = i == 1;
            band.Dynamics.SizeLinkGrid(2 + i);
            band.Dynamics.GainShapeEnabled = i == 2;
        }
        equalizer.highPassFrequency->property.Write(2.0);
        equalizer.lowPassType->property.Write(5);
        YXMLNode state("Eq");
        YXMLNode* areas = state.GetOrAddSubItem(u"Areas");
        areas->SetAttribute(YHashedName("RowHeight"), YVariant(int32_t(24)));
        YStoreContext storing(YStoreContext::kStoring, &state);
        equalizer.StoreEditorState(storing);
        writer.Add(fuzz::DocumentSeed(state, options));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    YXMLNode root;
    // Bytes that form no document end the run here; the size test above keeps size - 1 from
    // wrapping on empty input.
    if (!fuzz::LoadDocument(data + 1, size - 1, root))
        return 0;

    Equalizer e((options & 2) != 0);
    YIntegratedEqualizer& equalizer = e.equalizer;
    YStoreContext loading(0, &root);
    try
    {
        // A YException is swallowed without returning, so a load that stopped halfway must still
        // pass the checks below and process audio.
        equalizer.StoreEditorState(loading);
    }
    catch (const YException&)
    {
    }
    CheckPassFrequency(equalizer.highPassFrequency.get());
    CheckPassFrequency(equalizer.lowPassFrequency.get());
    if (equalizer.bands.Count() != kBands)
        std::abort();
    // The comparisons are exact, and since NaN differs from itself, a NaN in one of these values
    // aborts even when target and applied value both hold it.
    for (const YEqualizerBand* band : equalizer.bands.Bands)
        if (band->AppliedX != band->X || band->AppliedY != band->Y || band->AppliedWidth != band->Width ||
            band->AppliedDynamicsDepth != band->Dynamics.Depth)
            std::abort();

    const int32_t channels = (options & 1) != 0 ? 2 : 1;
    equalizer.Setup(channels, kRate);
    equalizer.Process();

    float buffers[kMaxChannels][kBlock];
    float keys[kMaxChannels][kBlock];
    float* outputs[kMaxChannels] = {buffers[0], buffers[1]};
    // Inputs and outputs share the same buffers, so processing is in place and the noise has to be
    // written again before each block.
    const float* inputs[kMaxChannels] = {buffers[0], buffers[1]};
    const float* sideChain[kMaxChannels] = {keys[0], keys[1]};
    const bool withSideChain = (options & 4) != 0;
    for (int32_t block = 0; block < 4; ++block)
    {
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            // Seeds depend only on block and channel, so a failing input replays identically;
            // block 2 uses 15 and 16 for the audio, 13 and 14 for the keys.
            FillNoise(buffers[channel], uint32_t(block * 7 + channel + 1));
            FillNoise(keys[channel], uint32_t(block * 5 + channel + 3));
        }
        // The flag is cleared before the rebuild, so a request raised during Process stays pending
        // for the next block.
        if (equalizer.needsUpdate.exchange(false))
            equalizer.Process();
        equalizer.ProcessBlock(inputs, withSideChain ? sideChain : nullptr, outputs, kBlock, channels);
        for (int32_t channel = 0; channel < channels; ++channel)
            for (int32_t i = 0; i < kBlock; ++i)
                if (!std::isfinite(buffers[channel][i]))
                    std::abort();
    }

    YXMLNode stored("Eq");
    YStoreContext storing(YStoreContext::kStoring, &stored);
    // No handler surrounds this store, so an exception here escapes and fails the run.
    equalizer.StoreEditorState(storing);
    return 0;
}
