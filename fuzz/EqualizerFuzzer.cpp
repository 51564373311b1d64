// Feeds arbitrary bytes through the document loader into an equalizer's band list (first byte:
// even the plain configuration with 6 bands, odd the dynamic one with 5), then sets the equalizer
// up at 48 kHz, rebuilds it and filters a noise block. Whatever loads must design finite
// coefficients and give finite output; a load may only fail with YException.

#include "core/YException.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "eq/YBandFilterDesign.h"
#include "eq/YIntegratedEqualizer.h"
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

constexpr double kRate = 48000.0;
// Sets both the length of every filtered run and the size of the stack buffers that hold it, so
// FillNoise and CheckFinite take a bare pointer and expect exactly this many samples behind it.
constexpr int32_t kBlock = 256;

bool IsFinite(const YBiquad& section)
{
    return std::isfinite(section.b0) && std::isfinite(section.b1) && std::isfinite(section.b2) &&
           std::isfinite(section.a1) && std::isfinite(section.a2);
}

// A linear congruential generator whose unsigned arithmetic wraps modulo 2^32. It restarts from 99
// on each call, so every filter gets the same block and a failing input repeats exactly. Reading
// the word as signed and dividing by 2^31 gives samples from -1 to 1: the first step yields
// 1178692198, about 0.549.
void FillNoise(float* samples)
{
    uint32_t noise = 99;
    for (int32_t i = 0; i < kBlock; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        samples[i] = float(int32_t(noise) * (1.0 / 2147483648.0));
    }
}

// Aborting turns a NaN or infinity, which would otherwise pass silently, into a crash the fuzzer
// records.
void CheckFinite(const float* samples)
{
    for (int32_t i = 0; i < kBlock; ++i)
        if (!std::isfinite(samples[i]))
            std::abort();
}

// Reads the sections the equalizer holds, so Setup and Process must have run before. Coefficients
// are checked ahead of the filtering, which separates a bad design from a filter that diverges.
void RunPlain(YIntegratedEqualizer& equalizer)
{
    for (int32_t i = 0; i < equalizer.sectionCount; ++i)
        if (!IsFinite(equalizer.GetSection(i)))
            std::abort();
    for (int32_t channel = 0; channel < 2; ++channel)
    {
        // Each channel starts from its own reset state, so nothing rings over from the channel
        // before.
        YEqualizerChannelState state;
        equalizer.ResetChannelState(state);
        float samples[kBlock];
        FillNoise(samples);
        equalizer.FilterBlock(state, channel, samples, kBlock);
        CheckFinite(samples);
    }
}

// Every band of the dynamic configuration through its design and both region forms.
void RunDesigns(YIntegratedEqualizer& equalizer)
{
    // One design object serves all bands and forms, so designing over an earlier result is
    // exercised too.
    YBandFilterDesign design;
    float samples[kBlock];
    for (YEqualizerBand* band : equalizer.bands.Bands)
    {
        const YBandInputs inputs =
            GetBandInputs(*band, kRate, equalizer.frequencyFactor, equalizer.gainCurve, equalizer.depth);
        const int32_t designType = BandTypeToDesignType(band->type);
        // Form 0 is the full design; forms 1 and 2 are the region filter with its last argument
        // false and true.
        for (int32_t form = 0; form < 3; ++form)
        {
            if (form == 0)
                design.Design(designType, inputs.gain, inputs.frequency, kRate, inputs.q, band->AppliedWidth,
                              band->Order);
            else
                design.DesignRegionFilter(designType, inputs.gain, inputs.frequency, kRate, inputs.q,
                                          band->AppliedWidth, band->Order, form == 2);
            // One zeroed state per section, fresh for each form. The count is checked against 64
            // before the cascade runs, because the kernel is handed the design's own count along
            // with this fixed array.
            YBiquadState states[64] = {};
            if (design.GetCount() > 64)
                std::abort();
            for (int32_t i = 0; i < design.GetCount(); ++i)
                if (!IsFinite(design.GetSection(i)))
                    std::abort();
            FillNoise(samples);
            YIIRCascade::ProcessFloat(design.GetSections(), states, design.GetCount(), samples, samples,
                                      kBlock, false);
            CheckFinite(samples);
        }
    }
}

void WriteSeeds(fuzz::SeedWriter& writer)
{
    // The byte is stored ahead of the document, where the fuzz entry point reads it back to choose
    // the same configuration and band count.
    for (const uint8_t configurationByte : {uint8_t(0), uint8_t(1)})
    {
        const auto configuration =
            configurationByte == 0 ? YEqualizerConfiguration::Plain : YEqualizerConfiguration::Dynamic;
        YIntegratedEqualizer equalizer(configuration);
        equalizer.bandCount = configurationByte == 0 ? 6 : 5;
        equalizer.SetBandCount(false);
        for (int32_t i = 0; i < equalizer.bandCount; ++i)
        {
            YEqualizerBand& band = *equalizer.bands[i];
            band.Y = 3.0 - i;
            // Steps through the types by threes and wraps at the configuration's type count, so
            // the index stays valid: with 7 types, bands 0 to 3 would get 0, 3, 6 and 2.
            band.type = i * 3 % GetBandTypeCount(configuration);
            band.Harmonics.Depth = 0.5;
            band.Order = i;
            band.HarmonicItems[i] = false;
        }
        YXMLNode graph("Graph");
        YStoreContext context(YStoreContext::kStoring, &graph);
        equalizer.bands.StoreFixed(context);
        writer.Add(fuzz::DocumentSeed(graph, configurationByte));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    if (size < 1)
        return 0;
    const bool dynamic = (data[0] & 1) != 0;
    YXMLNode root;
    if (!fuzz::LoadDocument(data + 1, size - 1, root))
        return 0;

    YIntegratedEqualizer equalizer(dynamic ? YEqualizerConfiguration::Dynamic
                                           : YEqualizerConfiguration::Plain);
    equalizer.bandCount = dynamic ? 5 : 6;
    equalizer.SetBandCount(true);
    YStoreContext loading(0, &root);
    // A YException is an accepted outcome and does not end the run: the equalizer is still set up
    // and checked with whatever the bands hold by then. An exception of another type escapes and
    // stops the fuzzer.
    try
    {
        equalizer.bands.StoreFixed(loading);
    }
    catch (const YException&)
    {
    }
    equalizer.Setup(1, kRate);
    equalizer.Process();
    if (dynamic)
        RunDesigns(equalizer);
    else
        RunPlain(equalizer);

    // The rebuild form takes its bands from the document.
    YEqualizerBandList rebuilt(equalizer.GetConfiguration());
    // Reads the same document again through the same context. The resulting list is not inspected;
    // this step only shows that loading ends normally or with YException.
    try
    {
        rebuilt.Store(loading);
    }
    catch (const YException&)
    {
    }
    return 0;
}
