/*
 * Carries blocks between the host rate and factor times that rate, with a low-pass on each trip.
 * Setup stores rate, factor and filter family and calls DesignFilters; ResetChannel must then lay
 * out a channel's states to suit before Upsample and Downsample process it. The filters are shared
 * by the channels, while states and buffers live in the YOversamplerChannel, with separate states
 * for the two directions. Below factor 2 the same calls still work as plain copies through the
 * channel's buffers, so the caller needs no second path.
 */
#include "dsp/filters/YOversampler.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace corvale
{

namespace
{

// The FIR length grows with the oversampled rate: about one tap per 187.5 Hz of it.
constexpr double kTapsPerHertz = 0.005333333333333333;
// The FIR cutoff relative to the host rate, just below the host's Nyquist frequency.
constexpr double kFIRCutoffRatio = 0.49;
// The IIR corner relative to the host rate: 20 kHz at 44.1 kHz.
constexpr double kIIRCornerRatio = 0.45351473922902497;
// Rates closer than this count as equal.
constexpr double kRateTolerance = 1e-10;

} // namespace

void YOversamplerChannel::Reserve(int32_t oversampledCount)
{
    if (oversampledInput.Count() < oversampledCount)
        oversampledInput.SetCount(oversampledCount);
    if (oversampledOutput.Count() < oversampledCount)
        oversampledOutput.SetCount(oversampledCount);
}

YOversampler::YOversampler()
{
    fir.GetWindow().SetKaiserAttenuation(kWindowAttenuationDb);
    // DesignFilters returns at once at factor 1, and its IIR branch indexes the sections before it
    // sets their count, so they must exist from here on.
    iir.SetCount(kIIRSections);
    DesignFilters();
}

// The poles lie evenly spaced on a half circle, one conjugate pair to a section. For 10 sections
// index 0 gives 1 / (2 sin(pi / 40)), about 6.37, and index 9 about 0.50; a single section gives
// the familiar 0.707.
double YOversampler::ButterworthQ(int32_t sectionCount, int32_t index) noexcept
{
    return 1.0 / (2.0 * std::sin((2 * index + 1) * std::numbers::pi / (4.0 * sectionCount)));
}

int32_t YOversampler::FIRLength(double rate, int32_t oversampling) noexcept
{
    const double taps = std::nearbyint(kTapsPerHertz * oversampling * rate);
    // The upper limit is 2^30, the largest power of two an int32_t can hold, so the rounding up
    // below stays in range.
    const int32_t c = taps < 1.0 ? 0 : (taps > 1073741824.0 ? 1073741824 : static_cast<int32_t>(taps));
    const int32_t a = c < 3 ? c : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(c)));
    // 44,100 Hz at factor 3 gives c = 706 and a = 1024, which is 318 away against 194 for 512, so
    // 512 is returned.
    return std::abs(a - c) < std::abs(a / 2 - c) ? a : a / 2;
}

bool YOversampler::Setup(double rate, int32_t newFactor, bool linearPhase)
{
    // Written as a negated comparison so that NaN fails as well; isfinite adds infinity.
    if (!(rate > 0.0) || !std::isfinite(rate))
        throw YException(YFormatter("Invalid sample rate {0}.").AddDouble(rate).GetResult(), kErrorInvalidArgument);
    if (newFactor > kMaxFactor)
        throw YException(YFormatter("Invalid oversampling factor {0}.").AddInteger(newFactor).GetResult(),
                         kErrorInvalidArgument);
    if (std::fabs(rate - sampleRate) < kRateTolerance && newFactor == factor && linearPhase == IsLinearPhase())
        return false;

    const double oldRate = sampleRate;
    const int32_t oldFactor = factor;
    const uint8_t oldFlags = flags;
    // DesignFilters reads these members, so they are stored before it runs and put back if it
    // throws.
    sampleRate = rate;
    factor = newFactor;
    flags = static_cast<uint8_t>(linearPhase ? flags | kFlagLinearPhase : flags & ~kFlagLinearPhase);
    try
    {
        DesignFilters();
    }
    catch (...)
    {
        sampleRate = oldRate;
        factor = oldFactor;
        flags = oldFlags;
        throw;
    }
    return true;
}

void YOversampler::DesignFilters()
{
    if (!IsActive())
        return;
    const double oversampledRate = factor * sampleRate;
    if (IsLinearPhase())
    {
        // Designed aside, so that a failure leaves the filter in use untouched.
        YFIRFilter designed;
        designed.GetWindow().SetKaiserAttenuation(kWindowAttenuationDb);
        designed.DesignLowPass(kFIRCutoffRatio * sampleRate, oversampledRate, FIRLength(sampleRate, factor), -1.0,
                               true);
        designed.PrepareConvolution();
        designed.PrepareResampling(factor);
        fir = std::move(designed);
        return;
    }
    for (int32_t i = 0; i < kIIRSections; ++i)
        iir[i].SetFilter(kBiquadLowPass, 0.0, sampleRate * kIIRCornerRatio, oversampledRate,
                         ButterworthQ(kIIRSections, i));
    iir.SetCount(kIIRSections);
    // The ten sections run as five fourth-order pairs in double precision.
    iir.SetPairable(true);
    iir.PreparePairs();
}

void YOversampler::ResetChannel(YOversamplerChannel& channel) const
{
    if (!IsActive())
        return;
    if (IsLinearPhase())
    {
        // Upsample and Downsample ask CanResample again to pick their path, so the layout chosen
        // here must match theirs: a positive factor for the way up, a negative one for the way
        // down, 0 for plain convolution at the oversampled rate.
        const bool resampling = fir.CanResample(factor);
        fir.PrepareState(channel.inputFIR, resampling ? factor : 0);
        fir.PrepareState(channel.outputFIR, resampling ? -factor : 0);
        return;
    }
    for (YBiquadState& state : channel.iirStates)
        state = YBiquadState();
}

int32_t YOversampler::GetLatency() const noexcept
{
    if (!IsActive() || !IsLinearPhase())
        return 0;
    // Each pass delays by (kernel + FFT size) / 2 oversampled samples; at factors that do not
    // divide the sum (5 and 7) the delay in host samples is fractional, and the signal comes out
    // at its nearest whole sample: that is the latency.
    const int32_t oversampledDelay = (fir.GetKernelSize() + fir.GetFFTSize()) / 2 * 2;
    // Adding half the factor makes the integer division round to the nearest: a delay of 1536 at
    // factor 5 is 307.2 host samples, and (1536 + 2) / 5 gives 307.
    return (oversampledDelay + factor / 2) / factor;
}

int32_t YOversampler::GetTailSamples() const noexcept
{
    if (!IsActive())
        return 0;
    return IsLinearPhase() ? fir.GetKernelSize() / factor : kIIRTailSamples;
}

int32_t YOversampler::PrepareBuffers(YOversamplerChannel& channel, int32_t n)
{
    const int32_t m = n * (IsActive() ? factor : 1);
    channel.Reserve(m);
    return m;
}

void YOversampler::Upsample(YOversamplerChannel& channel, const float* input, int32_t n)
{
    if (n <= 0)
        return;
    // The buffer pointer is fetched only after this call, since growing the array may move its
    // data.
    const int32_t m = PrepareBuffers(channel, n);
    float* buffer = channel.GetInput();
    if (input == nullptr)
    {
        platform::ZeroFloats(buffer, m);
        platform::ZeroFloats(channel.GetOutput(), m);
        return;
    }
    if (!IsActive())
    {
        platform::CopyFloats(input, buffer, m);
        platform::ZeroFloats(channel.GetOutput(), m);
        return;
    }
    // Zero stuffing with a gain of the factor keeps the level after the low-pass.
    const float gain = static_cast<float>(factor);
    if (IsLinearPhase() && fir.CanResample(factor))
    {
        fir.ProcessUpsampling(channel.inputFIR, input, n, factor, gain, buffer);
        platform::ZeroFloats(channel.GetOutput(), m);
        return;
    }
    // This path builds the stuffed signal itself: at factor 4 the inputs a, b become 4a, 0, 0, 0,
    // 4b, 0, 0, 0, and the filter then runs over all m samples in place.
    platform::ZeroFloats(buffer, m);
    for (int32_t i = 0; i < n; ++i)
        buffer[i * factor] = input[i] * gain;
    if (IsLinearPhase())
        fir.Process(channel.inputFIR, buffer, buffer, m);
    else
        iir.Process(channel.iirStates, buffer, buffer, m);
    platform::ZeroFloats(channel.GetOutput(), m);
}

void YOversampler::PrepareOutput(YOversamplerChannel& channel, int32_t n)
{
    if (n <= 0)
        return;
    const int32_t m = PrepareBuffers(channel, n);
    platform::ZeroFloats(channel.GetOutput(), m);
}

void YOversampler::Downsample(YOversamplerChannel& channel, float* output, int32_t n, bool add)
{
    if (n <= 0)
        return;
    const int32_t m = PrepareBuffers(channel, n);
    float* buffer = channel.GetOutput();
    const int32_t stride = IsActive() ? factor : 1;
    if (IsActive())
    {
        if (IsLinearPhase() && fir.CanResample(factor))
        {
            // This call writes or adds to the output itself, so the strided copy at the end must
            // not run as well.
            fir.ProcessDownsampling(channel.outputFIR, buffer, n, factor, output, add);
            return;
        }
        // The low-pass has to run before samples are dropped, or content above half the host rate
        // would fold back below it. It overwrites the buffer and advances the state, so a block
        // may pass through here only once.
        if (IsLinearPhase())
            fir.Process(channel.outputFIR, buffer, buffer, m);
        else if ((flags & kFlagFilterDown) != 0)
            iir.Process(channel.iirStates + kIIRSections, buffer, buffer, m);
    }
    // At factor 4 and n = 3 this keeps every fourth of the 12 samples; when inactive, the stride
    // of 1 keeps them all.
    if (add)
        YVectorKernels::AccumulateStrided(output, buffer, n, stride);
    else
        YVectorKernels::GatherStrided(output, buffer, n, stride);
}

} // namespace corvale
