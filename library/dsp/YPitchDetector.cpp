/*
 * Picks a power-of-two frame length for a sample rate and sets the analyser up for it under the
 * lock, redoing the framer only when the length changes.
 */
#include "dsp/YPitchDetector.h"

#include <cmath>

namespace corvale
{

int32_t YPitchDetector::FrameSizeForRate(double rate, bool highResolution) noexcept
{
    const double base = highResolution ? kHighResolutionFrameAt48k : kFrameAt48k;
    // Rates far beyond any audio rate are clamped so the power of two stays in range.
    const double scaled = std::fmin(std::round(rate / 48000.0 * base), 1 << 24);
    const int32_t n = scaled < 1.0 ? 1 : static_cast<int32_t>(scaled);
    int32_t power = 1;
    while (power < n)
        power <<= 1;
    const int32_t half = power >> 1;
    // At 44.1 kHz and base 4096, n is 3763 and 4096 is nearer than 2048; at 32 kHz, n is 2731 and
    // 2048 wins, 683 away against 1365.
    return (power - n) <= (n - half) || half == 0 ? power : half;
}

void YPitchDetector::SetSampleRate(double rate)
{
    // Written as a negated test so that a NaN rate is turned away too.
    if (!(rate >= 1.0))
        return;
    std::lock_guard<std::mutex> guard(lock);
    const int32_t n = FrameSizeForRate(rate, highResolution);
    analyzer.SetSampleRate(rate);
    if (n != analyzer.GetSize())
    {
        analyzer.SetSize(n);
        analyzer.YFFTFrameBuffer::Setup();
    }
    analyzer.GetSpectrum().Setup(analyzer.GetOverlap(), rate, n);
    analyzer.Reset();
}

} // namespace corvale
