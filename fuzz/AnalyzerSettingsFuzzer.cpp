// Feeds arbitrary bytes through the document loader into a spectrum analyzer's settings (first
// byte: its capability flags and block sizes) and a tuner's settings record, then sets both up at
// 48 and 192 kHz and feeds 100 noise blocks through every feed while rendering each statistic of
// both sources. A load may only fail with YException; nothing crashes or hangs, every rendered
// and processed curve and every tuner deviation is finite, and memory stays bounded.

#include "core/YException.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "dsp/analysis/YTunerAnalysis.h"
#include "io/streams/YMemoryStream.h"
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

constexpr int32_t kBlocks = 100;
constexpr int32_t kMaxBlock = 1500;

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
        tuner->Setup(rate);
        for (int32_t block = 0; block < kBlocks; ++block)
        {
            const int32_t n = 1 + int32_t((seed >> 8) % kMaxBlock);
            for (float* channel : channels)
                FillNoise(channel, n, seed);
            const float* pointers[3] = {channels[0], channels[1], channels[2]};
            const float* side[3] = {channels[2], channels[0], channels[1]};
            const int32_t count = 1 + (block + choice) % 3;
            analyzer->FeedInputOutput(pointers, side, n, count);
            analyzer->Feed(pointers, n, count);
            analyzer->FeedEditor(pointers, side, pointers, n, count);
            tuner->Feed(channels[0], n);
            if (block % 25 == 24)
            {
                for (int32_t source = 0; source < 2; ++source)
                {
                    for (int32_t kind = 0; kind < 4; ++kind)
                    {
                        analyzer->RenderCurve(analyzer->GetSource(source), curve.data(), kind, analyzer->Deharmonize);
                        CheckFinite(curve.data(), 1024);
                        analyzer->ApplyPrefilter(curve.data());
                        processing.Process(curve.data());
                        ConvertToDecibels(curve.data());
                    }
                }
            }
        }
        CheckFinite(analyzer->ComparisonCurve, 1024);
        for (int32_t slot = 0; slot < YTuner::kTargetCount; ++slot)
            if (!std::isfinite(tuner->tuner.deviation[slot].load()))
                std::abort();
    }
    return 0;
}
