/*
 * Measures how quickly a signal's level moves by comparing successive values of a twice-smoothed
 * level. Samples pass through a first window, a square root and a second window, and the ratio of
 * the new mean to the previous one is scaled by the sample rate and capped to 0..1. Setup must
 * come first, and the windows carry their state from one block to the next.
 */
#include "dsp/dynamics/YTransientDetector.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

YTransientDetector::YTransientDetector()
{
    levelWindow.SetLength(1.0);
    meanWindow.SetLength(1.0);
}

double YTransientDetector::NormalizerFor(double w) noexcept
{
    // A polynomial of degree six in w: the odd powers are gathered in the first bracket, the even
    // ones in the rest.
    const double e = w * w;
    return w * (-0.354776623542 + e * (-139.423931897 - 4340.17949486 * e)) + 0.010402976880000026 +
           e * (9.19609538838 + e * (1110.73858786 + 6571.60321045 * e));
}

void YTransientDetector::Setup(double rate)
{
    Setup(rate, kWindowLengthSeconds);
    // The other Setup keeps the history of a window whose length stays, so it is cleared here.
    Reset();
}

void YTransientDetector::Setup(double rate, double windowSeconds)
{
    windowLengthSeconds = windowSeconds;
    sampleRate = rate;
    rateFactor = rate / kReferenceSampleRate;
    normalizer = NormalizerFor(windowLengthSeconds);
    // For 0.005 s at 48000 the level window gets 480 samples and the mean window 240.
    levelWindow.SetLength(std::max(windowLengthSeconds, 0.01) * rate);
    meanWindow.SetLength(windowLengthSeconds * rate);
}

void YTransientDetector::Reset() noexcept
{
    levelWindow.Reset();
    meanWindow.Reset();
    lastRms = 0.0f;
}

void YTransientDetector::ProcessBothWays(const float* x, float* out, int32_t count, bool weighted) noexcept
{
    Run<false>(x, out, count, weighted);
}

void YTransientDetector::ProcessAttacks(const float* x, float* out, int32_t count, bool weighted) noexcept
{
    Run<true>(x, out, count, weighted);
}

template <bool kAttacksOnly>
void YTransientDetector::Run(const float* x, float* out, int32_t count, bool weighted) noexcept
{
    if (count <= 0)
        return;
    // Before Setup there is no normaliser: the measure is 0 rather than 0 / 0.
    if (!(normalizer > 0.0) || !std::isfinite(rateFactor))
    {
        // The negated test also sends a normaliser that is not a number here.
        platform::ZeroFloats(out, count);
        return;
    }
    const double inverseLevelLength = 1.0 / std::max(levelWindow.GetLength(), 1);
    const double inverseMeanLength = 1.0 / std::max(meanWindow.GetLength(), 1);
    const double k = normalizer;
    for (int32_t i = 0; i < count; ++i)
    {
        // A non-finite input would stay in the running sums for good: it counts as silence.
        const float input = std::isfinite(x[i]) ? x[i] : 0.0f;
        const double levelSum = levelWindow.Push(input);
        const float rms = static_cast<float>(std::sqrt(std::max(levelSum * inverseLevelLength, 0.0)));
        // Must be read before Push changes the sum. The floor of 1e-8 keeps the quotient defined
        // and makes silence a ratio of 1, so a measure of 0.
        const double previousMean = std::max(meanWindow.GetSum() * inverseMeanLength, 1e-8);
        const double mean = std::max(meanWindow.Push(rms) * inverseMeanLength, 1e-8);
        const double q = mean / previousMean;
        double measure = 0.0;
        if constexpr (kAttacksOnly)
        {
            if (q > 1.0)
                measure = std::min((q - 1.0) * rateFactor, k) / k;
        }
        else
        {
            // A fall is inverted into the matching rise. At 44100 a ratio of 1.001 with a
            // normaliser of 0.0039149 gives about 0.255; a ratio of 0.5 becomes 2 and is capped to
            // 1.
            measure = std::min(((q > 1.0 ? q : 1.0 / q) - 1.0) * rateFactor, k) / k;
        }
        out[i] = static_cast<float>(weighted ? measure * input : measure);
        lastRms = rms;
    }
}

} // namespace corvale
