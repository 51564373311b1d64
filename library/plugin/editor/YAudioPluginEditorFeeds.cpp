/*
 * Passes blocks of samples unchanged to the analyzer or tuner the caller names; neither method
 * takes a lock itself, and as both are noexcept, an exception escaping a feed would terminate the
 * program.
 */
#include "plugin/YAudioPlugin.h"

#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "dsp/analysis/YTunerAnalysis.h"

namespace corvale
{

void YAudioPlugin::FeedEditorAnalyzer(YSpectrumAnalyzer& analyzer, const float* const* input,
                                      const float* const* sidechain, const float* const* output, int32_t length,
                                      int32_t channels) noexcept
{
    analyzer.FeedEditor(input, sidechain, output, length, channels);
}

void YAudioPlugin::FeedPitchAnalyzers(YTunerAnalysis& tuner, const float* samples, int32_t count) noexcept
{
    tuner.Feed(samples, count);
}

} // namespace corvale
