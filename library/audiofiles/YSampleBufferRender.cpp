#include "audiofiles/YSampleBuffer.h"

#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvale
{

namespace
{

// Outputs rendered per piece, so that every scratch block lives on the stack.
constexpr int32_t kRenderBlock = 1024;

// trunc(value x 2^32), saturated to the 64-bit range: the fixed-point form of read positions.
int64_t RenderFixedPoint(double value)
{
    const double scaled = value * 4294967296.0;
    if (!(scaled < 9223372036854775808.0))
        return INT64_MAX;
    if (scaled < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(scaled);
}

// The cubic resampling read of n outputs with the limit source length - 2: output i is
// interpolated while the position of output i + 1 does not pass the limit, and from the first
// output whose successor does, every output is 0.
void RenderResampleRead(float* out, int32_t n, const float* source, int32_t sourceLength, double position, double step)
{
    alignas(32) int64_t positions[kRenderBlock];
    int32_t readable = 0;
    const int64_t limit = (static_cast<int64_t>(sourceLength) - 2) * (int64_t{1} << 32);
    YVectorKernels::FixedPointPositionRamp(positions, n, RenderFixedPoint(position), RenderFixedPoint(step), limit,
                                           &readable);
    readable = std::clamp(readable, 0, n);
    if (readable > 0)
        YVectorKernels::ResampleReadCubic(out, readable, source, sourceLength, position, step);
    if (readable < n)
        platform::ZeroFloats(out + readable, n - readable);
}

} // namespace

void WriteScaled(float* destination, const float* source, int32_t count, float gain, bool add) noexcept
{
    if (add)
        YVectorKernels::AddScaled(destination, source, count, gain);
    else
        platform::MultiplyByConstant(source, gain, destination, count);
}

void WriteModulated(float* destination, const float* source, const float* gains, int32_t count, bool add) noexcept
{
    if (add)
        platform::AddProduct(source, gains, destination, count);
    else
        platform::Multiply(source, gains, destination, count);
}

double YSampleBuffer::RenderResampled(int32_t destinationOffset, int32_t count, const YSampleBuffer& source,
                                      double position, double step, float gain, float panorama, float width,
                                      YEnvelopeEvaluator* envelope, bool add)
{
    const int32_t channels = channelData.Count();
    const auto silence = [&](int32_t from, int32_t samples) {
        if (add || samples <= 0)
            return;
        for (int32_t c = 0; c < channels; ++c)
            platform::ZeroFloats(channelData[c] + from, samples);
    };
    if (count <= 0)
        return position;
    // A step that does not move forward reads nothing: silence, or nothing added.
    if (!(step > 0.0) || !std::isfinite(step))
    {
        silence(destinationOffset, count);
        return position;
    }
    while (count > kRenderBlock)
    {
        position = RenderResampled(destinationOffset, kRenderBlock, source, position, step, gain, panorama, width,
                                   envelope, add);
        destinationOffset += kRenderBlock;
        count -= kRenderBlock;
    }
    if (position < 0.0)
    {
        const int32_t lead = static_cast<int32_t>(std::min<double>(std::ceil(-position / step), count));
        silence(destinationOffset, lead);
        position += lead * step;
        if (lead >= count)
            return position;
        destinationOffset += lead;
        count -= lead;
        if (position < 0.0)
            position = 0.0;
    }
    const double outputs = std::trunc((static_cast<float>(source.length) - 1.0 - position) / step);
    int32_t n = outputs > 0.0 ? static_cast<int32_t>(std::min<double>(outputs, count)) : 0;
    const int32_t sourceChannels = source.channelData.Count();
    if (sourceChannels == 0)
        n = 0;
    if (n > 0 && channels > 0)
    {
        const bool panned =
            channels == 2 && (std::abs(panorama) >= 1e-10f || std::abs(width - 1.0f) >= 1e-10f);
        alignas(32) float gains[kRenderBlock];
        const float* modulation = nullptr;
        if (envelope != nullptr)
        {
            envelope->EvaluateRamp(gains, position, step, n);
            platform::MultiplyByConstantInPlace(gain, gains, n);
            gain = 1.0f;
            modulation = gains;
        }
        alignas(32) float a[kRenderBlock];
        alignas(32) float b[kRenderBlock];
        const auto read = [&](float* out, int32_t channel) {
            RenderResampleRead(out, n, source.channelData[channel], source.length, position, step);
        };
        const auto write = [&](int32_t channel, const float* from) {
            float* to = channelData[channel] + destinationOffset;
            if (modulation != nullptr)
                WriteModulated(to, from, modulation, n, add);
            else
                WriteScaled(to, from, n, gain, add);
        };
        float* left = channels >= 1 ? channelData[0] + destinationOffset : nullptr;
        float* right = channels >= 2 ? channelData[1] + destinationOffset : nullptr;
        if (panned)
        {
            read(a, 0);
            if (sourceChannels == 1)
                YVectorKernels::PanStereoWidth(left, right, a, a, n, gain, panorama, 0.0f, add, modulation);
            else
            {
                read(b, 1);
                YVectorKernels::PanStereoWidth(left, right, a, b, n, gain, panorama, width, add, modulation);
            }
        }
        else if (channels == 2 && sourceChannels == 1)
        {
            read(a, 0);
            if (modulation != nullptr)
            {
                if (add)
                    YVectorKernels::AddProductIntoTwo(left, right, a, modulation, n);
                else
                    YVectorKernels::MultiplyIntoTwo(left, right, a, modulation, n);
            }
            else if (add)
                YVectorKernels::AddScaledIntoTwo(left, right, a, n, gain);
            else
                YVectorKernels::ScaleIntoTwo(left, right, a, n, gain);
        }
        else
        {
            // One, two (from as many source channels) or more destination channels, each from
            // the source channel of its index, the source's channels repeating.
            const int32_t mapped = channels <= 2 ? std::min(channels, sourceChannels) : channels;
            for (int32_t c = 0; c < mapped; ++c)
            {
                read(a, c % sourceChannels);
                write(c, a);
            }
        }
    }
    silence(destinationOffset + n, count - n);
    return position + n * step;
}

} // namespace corvale
