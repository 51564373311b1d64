#include "gui/analyzer/YSonogram.h"

#include "dsp/YSpectrumAnalyzer.h"

namespace corvale
{

Sonogram::Sonogram() = default;
Sonogram::~Sonogram() = default;

void Sonogram::OnFrame(YSpectrumSource& source)
{
    (void)source;
}

void Sonogram::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    (void)owner;
    (void)drawer;
}

void Sonogram::UpdateMapping(YGraphEditor& owner)
{
    (void)owner;
}

void Sonogram::ProcessDisplay() {}

void Sonogram::Normalize() {}

void Sonogram::GetSpectrum(float* output)
{
    (void)output;
}

float Sonogram::Refresh()
{
    return 0.0f;
}

void Sonogram::Clear() {}

YAnalyzerSonogram::YAnalyzerSonogram(YSpectrumAnalyzer& analyzer, YSpectrumSource& source, int32_t kind)
    : SpectrumSource(&source), AccumulatorKind(kind)
{
    Analyzer = &analyzer;
}

void YAnalyzerSonogram::GetSpectrum(float* output)
{
    (void)output;
}

} // namespace corvale
