/*
 * Generates seeded noise under a decay envelope, normalises it, sweeps filters over it and loads
 * it into a convolution bank. The base class calls Rebuild with a bank that is not being
 * processed, on a worker or on the calling thread, and ProcessBank later runs the filters and
 * states prepared there. Builds read the snapshot, not the public parameters, so set-up may change
 * those while a build is out.
 */
#include "reverb/convolution/YNoiseConvolver.h"

#include "core/containers/YArray.h"
#include "dsp/YBiquadSection.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "reverb/nodes/YNodeValues.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr double kLogOneThousandth = -6.907755278982137; // ln(0.001): -60 dB
constexpr double kLog20000 = 9.903487552536127;
constexpr double kLog20 = 2.995732273553991;
constexpr int32_t kSweepBlock = 256;

// Filters the response in blocks of 256 samples through one second-order section whose corner
// moves from start to end along t = (o / n)^exponent. The corner stays below half the rate: a design
// above it would mirror to a lower corner, so a 20 kHz start at 32 kHz would darken the whole head.
void Sweep(float* response, int32_t n, int32_t type, double logStart, double logEnd, double q, double curve,
           double rate)
{
    // The section is redesigned for each block, but its state carries over, so the filter's
    // history does not restart at block borders.
    YBiquadSection section;
    YBiquadState state;
    const double exponent = static_cast<float>(std::pow(10.0, curve));
    for (int32_t o = 0; o < n; o += kSweepBlock)
    {
        const int32_t count = std::min(kSweepBlock, n - o);
        // Equal steps of t are equal steps in pitch. With curve 0, a low-pass end of 2000 Hz and n
        // = 1024, t runs 0, 0.25, 0.5, 0.75: the third block sits at about 6325 Hz and the last at
        // about 3557 Hz, short of the end frequency.
        const double t = std::pow(static_cast<double>(o) / n, exponent);
        const double frequency = std::min(std::exp(logStart + t * (logEnd - logStart)), 0.49 * rate);
        section.SetFilter(type, 0.0, frequency, rate, q);
        YCascadeKernels::BiquadProcessFloat(section, state, response + o, response + o, count);
    }
}

} // namespace

void YNoiseConvolver::GenerateResponse(const YNoiseResponseSettings& settings, float* response)
{
    const int32_t n = settings.length;
    if (n < 1)
        return;
    response[0] = 0.0f;
    uint64_t state = settings.seed;
    // This is 4^shape. Halfway through the response, shape 0 (exponent 1) has fallen by 30 dB,
    // shape 0.5 (exponent 2) by only 15 dB.
    const double exponent = static_cast<float>(std::exp2(2.0 * settings.shape));
    if (exponent >= 1e-8)
    {
        for (int32_t i = 1; i < n; ++i)
        {
            const double u = NodeSignedUnitValue(state);
            response[i] = static_cast<float>(
                u * std::exp(kLogOneThousandth * std::pow(static_cast<double>(i) / n, exponent)));
        }
    }
    else
    {
        // Reached for shapes below about -13.3, which get the same plain exponential fall as shape
        // 0.
        const double base = std::exp(kLogOneThousandth / n);
        for (int32_t i = 1; i < n; ++i)
        {
            const double u = NodeSignedUnitValue(state);
            response[i] = static_cast<float>(u * std::pow(base, i));
        }
    }

    double peak = 0.0;
    double energy = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const double v = response[i];
        peak = std::max(peak, std::fabs(v));
        energy += v * v;
    }
    // With peak 0.5 and root energy 2 the ratio is 2 / 0.25 = 8 and the gain 1 / (8 * 0.5) = 0.25.
    // Ratios below 1 count as 1, so this branch never exceeds 1 / peak. The fixed 2.0 avoids
    // dividing by zero, as for a length of 1, whose single sample is 0.
    const double gain = peak >= 1e-10 ? 1.0 / (std::max(std::sqrt(energy) / (peak * peak), 1.0) * peak) : 2.0;
    for (int32_t i = 0; i < n; ++i)
        response[i] = static_cast<float>(response[i] * gain);

    // The sweeps follow the normalisation, so the level they take away is not made up.
    if (settings.lowPassFrequency < 19999.9999)
        Sweep(response, n, kBiquadLowPass, kLog20000, std::log(settings.lowPassFrequency), settings.lowPassQ,
              settings.lowPassCurve, settings.sampleRate);
    // This test also keeps the 0 that stands for no high-pass away from std::log.
    if (settings.highPassFrequency > 20.0001)
        Sweep(response, n, kBiquadHighPass, kLog20, std::log(settings.highPassFrequency), settings.highPassQ,
              settings.highPassCurve, settings.sampleRate);
}

void YNoiseConvolver::BuildImpulseResponse(YConvolutionBank& bank)
{
    built = snapshot;
    const int32_t n = snapshot.length;
    YArray<float, 0, YHeapKind::Aligned32> response;
    response.SetCount(std::max(0, n));
    GenerateResponse(snapshot, response.Data());
    bank.GetFilter(0).Initialize(response.Data(), n);
}

void YNoiseConvolver::Rebuild(YConvolutionBank& bank)
{
    // Filter 0 has to exist before BuildImpulseResponse fills it.
    bank.SetChannelCount(GetRebuildChannelCount());
    if (GetRebuildChannelCount() > 0)
        BuildImpulseResponse(bank);
    bank.SetChannelCount(GetRebuildChannelCount());
    for (int32_t c = 0; c < bank.GetChannelCount(); ++c)
        bank.GetFilter(c).InitializeState(bank.GetState(c));
}

void YNoiseConvolver::ProcessBank(YConvolutionBank& bank, const float* const* inputs, float* const* outputs,
                                  int32_t count, int32_t channels) noexcept
{
    // A bank keeps the channel count it was built for, which can differ from the running one; the
    // smaller count keeps the loop to filters and states that exist.
    const int32_t n = std::min(channels, bank.GetChannelCount());
    for (int32_t c = 0; c < n; ++c)
        bank.GetFilter(c).Process(bank.GetState(c), inputs[c], outputs[c], count);
}

} // namespace corvale
