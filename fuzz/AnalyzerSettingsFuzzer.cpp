// Feeds arbitrary bytes through the document loader into a spectrum analyzer's settings (first
// byte: its capability flags and block sizes) and a tuner's settings record. The analyzer is set
// up at 48 and 192 kHz and blocks of noise go through its feeds in turn, a few frames' worth at
// each rate, before each statistic of one source is rendered (the first source's at 48 kHz, the
// second's at 192 kHz); the tuner is set up at 16 and then
// 8 kHz and fed three of its frames there. A load may only fail with YException; nothing crashes or
// hangs, every rendered and processed curve and every tuner deviation is finite, and memory stays
// bounded.

#include "core/YException.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "dsp/analysis/YTunerAnalysis.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace corvale;

namespace
{

constexpr int32_t kMaxBlock = 1500;
// Host samples through the analyzer's feeds at each rate: a few frames of its default size (4,096
// points, a quarter of it the hop); larger transforms may see none, which their set-up still
// exercises.
constexpr int32_t kAnalyzerSamples = 8192;
// The tuner is set up at 16 kHz, then at 8 kHz, where its chord analysis frames 2,048 points and
// three of its frames are fed (the pitch detector's frames are smaller still).
constexpr double kTunerFirstRate = 16000.0;
constexpr double kTunerRate = 8000.0;

void FillNoise(float* samples, int32_t count, uint32_t& seed)
{
    for (int32_t i = 0; i < count; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        samples[i] = float(int32_t(seed) * (1.0 / 2147483648.0));
    }
}

void CheckFinite(const float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            std::abort();
}

void WriteSeeds(fuzz::SeedWriter& writer)
{
    for (const uint8_t choice : {uint8_t(0x00), uint8_t(0x46), uint8_t(0x8A)})
    {
        auto analyzer = std::make_unique<YSpectrumAnalyzer>();
        analyzer->Capabilities = uint8_t(choice & 0x7E);
        analyzer->SuperResolution = (choice & 0x40) != 0;
        analyzer->AnalyzerChannelMode = choice % 4;
        analyzer->CurveEnabled[1] = analyzer->CurveEnabled[2] = analyzer->CurveEnabled[3] = true;
        analyzer->PeakDetection = 0.5;
        analyzer->Deharmonize = 0.3;
        analyzer->SonogramEnabled = true;
        analyzer->ComparisonEnable = true;
        analyzer->Prefiltering.Reset(6.0, -3.0);
        YXMLNode element("Analyzer");
        YStoreContext context(YStoreContext::kStoring, &element);
        analyzer->Store(context);
        YPitchDetectionSettings tuner;
        tuner.HarmonicCount = 3 + choice % 5;
        tuner.Store(context);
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

    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->Capabilities = uint8_t(choice & 0x7E);
    auto tuner = std::make_unique<YTunerAnalysis>();
    YStoreContext loading(0, &root);
    try
    {
        analyzer->Store(loading);
        tuner->settings.Store(loading);
    }
    catch (const YException&)
    {
        return 0;
    }
    static float channels[3][kMaxBlock];
    std::vector<float> curve(1024);
    YCurveProcessing processing = analyzer->MakeCurveProcessing(true);
    uint32_t seed = 12345u + choice;
    // A block of 1 to kMaxBlock samples, at most the samples left.
    const auto blockLength = [&](int32_t left)
    { return std::min(left, 1 + int32_t((seed >> 8) % kMaxBlock)); };
    for (const double rate : {48000.0, 192000.0})
    {
        try
        {
            analyzer->Setup(rate, true);
        }
        catch (const YException&)
        {
            return 0;
        }
        analyzer->ViewCount = 1;
        // Each block goes through one of the three feeds, with one to three channels.
        for (int32_t block = 0, left = kAnalyzerSamples; left > 0; ++block)
        {
            const int32_t n = blockLength(left);
            left -= n;
            for (float* channel : channels)
                FillNoise(channel, n, seed);
            const float* pointers[3] = {channels[0], channels[1], channels[2]};
            const float* side[3] = {channels[2], channels[0], channels[1]};
            const int32_t count = 1 + (block + choice) % 3;
            switch (block % 3)
            {
            case 0:
                analyzer->FeedInputOutput(pointers, side, n, count);
                break;
            case 1:
                analyzer->Feed(pointers, n, count);
                break;
            default:
                analyzer->FeedEditor(pointers, side, pointers, n, count);
                break;
            }
        }
        // Every statistic of one source: the first at 48 kHz, the second at 192 kHz.
        YSpectrumSource& source = analyzer->GetSource(rate > 48000.0 ? 1 : 0);
        for (int32_t kind = 0; kind < 4; ++kind)
        {
            analyzer->RenderCurve(source, curve.data(), kind, analyzer->Deharmonize);
            CheckFinite(curve.data(), 1024);
            analyzer->ApplyPrefilter(curve.data());
            processing.Process(curve.data());
            ConvertToDecibels(curve.data());
        }
        CheckFinite(analyzer->ComparisonCurve, 1024);
    }
    tuner->Setup(kTunerFirstRate);
    tuner->Setup(kTunerRate);
    for (int32_t left = tuner->tuner.GetSize() + 2 * tuner->tuner.GetHop(); left > 0;)
    {
        const int32_t n = blockLength(left);
        left -= n;
        FillNoise(channels[0], n, seed);
        tuner->Feed(channels[0], n);
    }
    for (int32_t slot = 0; slot < YTuner::kTargetCount; ++slot)
        if (!std::isfinite(tuner->tuner.deviation[slot].load()))
            std::abort();
    return 0;
}
