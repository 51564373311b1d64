/*
 * Runs four delay lines per channel whose delayed signals are summed into the output, then mixed
 * by a 4 x 4 matrix, joined by the input and written back. AssignLines draws delays and gains and
 * sets the channel's chunk limit; ProcessChannel then repeats ReadAndMix and WriteLines on chunks
 * within that limit. A limit of zero, as Reset leaves it, sends the channel to the base class
 * instead, until values are assigned again. Lines and gains lie in flat arrays, with line k of
 * channel c at 4c + k.
 */
#include "reverb/feedback/YFDN4Node.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YAlgorithmBudget.h"

#include <cmath>

namespace corvale
{

void YFDN4Node::Prepare(const YNodeSettings&, YNodeCounters& counters)
{
    counters.aValues += 4;
    counters.bValues += 4;
    counters.delays += 4;
}

void YFDN4Node::Reset()
{
    for (YSplitDelayLine& line : lines)
        line.Clear();
    for (int32_t& limit : chunkLimits)
        limit = 0;
}

int32_t YFDN4Node::GetLatency(int32_t channel)
{
    if (channel >= chunkLimits.Count())
        return 0;
    // The latency is the mean line length, rounded down: 100, 101, 103 and 105 give 409 / 4 = 102.
    // The 64-bit sum cannot overflow on four 32-bit lengths.
    int64_t sum = 0;
    for (int32_t k = 0; k < 4; ++k)
        sum += lines[4 * channel + k].GetLength();
    return static_cast<int32_t>(sum / 4);
}

void YFDN4Node::AssignValues(int32_t channel, YNodeValues& values)
{
    AssignLines(channel, values, nullptr);
}

void YFDN4Node::AssignLines(int32_t channel, YNodeValues& values, const double* extraDelays)
{
    GrowForChannel(chunkLimits, channel);
    const int32_t slots = 4 * (channel + 1);
    if (lines.Count() < slots)
        lines.SetCount(slots);
    if (inputGains.Count() < slots)
    {
        inputGains.SetCount(slots);
        outputGains.SetCount(slots);
        feedbackGains.SetCount(slots);
    }
    // These pointers are taken after the arrays have grown, as growing may move the storage.
    float* in = inputGains.Data() + 4 * channel;
    float* out = outputGains.Data() + 4 * channel;
    float* feedback = feedbackGains.Data() + 4 * channel;
    int32_t limit = kNodeBlockSamples;
    // Saved before the loop takes its four delays, so that the charge below is given the position
    // of the first.
    const int32_t firstDelay = values.delayCursor;
    float sumA = 0.0f;
    float sumB = 0.0f;
    for (int32_t k = 0; k < 4; ++k)
    {
        YSplitDelayLine& line = lines[4 * channel + k];
        const int32_t delay = values.TakeDelay();
        // An extra delay counts towards the loop's decay only; the line itself keeps the drawn
        // delay.
        const float g = LineFeedbackGain(delay + (extraDelays ? extraDelays[k] : 0.0), values.decayCoefficient);
        feedback[k] = g * matrixScale;
        line.SetLength(delay);
        limit = line.GetLength() < limit ? line.GetLength() : limit;
        const float a = values.TakeA();
        in[k] = a;
        const float b = values.TakeB();
        // The compensation uses g without matrixScale, which enters only the stored feedback gain.
        out[k] = static_cast<float>(b * LoopCompensation(g, linear));
        sumA += a * a;
        sumB += b * b;
    }
    // Scales the input gains to unit energy: four values of 1 give sumA = 4 and gains of 0.5.
    // Near-zero sums are left alone, which avoids a division by zero.
    if (sumA > 1e-5f)
    {
        const float scale = 1.0f / std::sqrt(sumA);
        for (int32_t k = 0; k < 4; ++k)
            in[k] *= scale;
    }
    // sumB holds the drawn values before compensation, so their squares are brought to a sum of 4
    // while each line's compensation survives the scaling.
    if (sumB > 1e-5f)
    {
        const float scale = 2.0f / std::sqrt(sumB);
        for (int32_t k = 0; k < 4; ++k)
            out[k] *= scale;
    }
    chunkLimits[channel] = limit;
    // Four lines and their matrix per chunk, the chunks as short as the shortest line.
    ChargeAlgorithmMatrix(channel, firstDelay, 4, limit);
}

// Multiplies in place, so repeated calls compound until AssignLines draws the gains again.
void YFDN4Node::ScaleInputGains(int32_t channel, float factor) noexcept
{
    for (int32_t k = 0; k < 4; ++k)
        inputGains[4 * channel + k] *= factor;
}

namespace
{

// The matrix step over four line blocks in place: a = f w per line, then the lines take
// matrix(a) plus the input times their input gains.
template <typename Matrix>
void MixFourLines(const float* f, const float* in, const float* x, float* w0, float* w1, float* w2, float* w3,
                  int32_t count, Matrix matrix) noexcept
{
    const float f0 = f[0], f1 = f[1], f2 = f[2], f3 = f[3];
    const float i0 = in[0], i1 = in[1], i2 = in[2], i3 = in[3];
    for (int32_t t = 0; t < count; ++t)
    {
        // The new samples depend on other lines' old ones at t, so the results wait in v until all
        // four have been read.
        float v[4];
        matrix(f0 * w0[t], f1 * w1[t], f2 * w2[t], f3 * w3[t], v);
        const float xt = x[t];
        w0[t] = v[0] + i0 * xt;
        w1[t] = v[1] + i1 * xt;
        w2[t] = v[2] + i2 * xt;
        w3[t] = v[3] + i3 * xt;
    }
}

} // namespace

void YFDN4Node::MixLines(int32_t channel, const float* x, float* w0, float* w1, float* w2, float* w3,
                         int32_t count) noexcept
{
    MixFourLines(feedbackGains.Data() + 4 * channel, inputGains.Data() + 4 * channel, x, w0, w1, w2, w3, count,
                 [](float a0, float a1, float a2, float a3, float* v) {
                     // The rows are orthogonal, each with squares summing to 2, so the step
                     // doubles the energy of its inputs, which already carry matrixScale: (1, 0,
                     // 0, 0) gives (0, -1, 1, 0).
                     v[0] = a1 + a2;
                     v[1] = -a3 - a0;
                     v[2] = -a3 + a0;
                     v[3] = a1 - a2;
                 });
}

void YFDN4DNode::MixLines(int32_t channel, const float* x, float* w0, float* w1, float* w2, float* w3,
                          int32_t count) noexcept
{
    MixFourLines(feedbackGains.Data() + 4 * channel, inputGains.Data() + 4 * channel, x, w0, w1, w2, w3, count,
                 [](float a0, float a1, float a2, float a3, float* v) {
                     // Here each orthogonal row's squares sum to 4, so the energy is quadrupled:
                     // (1, 0, 0, 0) gives (-1, -1, -1, 1).
                     v[0] = a1 - (a0 + a2 + a3);
                     v[1] = a2 - (a1 + a0 + a3);
                     v[2] = a3 - (a2 + a1 + a0);
                     v[3] = a0 - (a1 + a2 + a3);
                 });
}

void YFDN4Node::ReadAndMix(int32_t channel, const float* x, float* output, float* w0, float* w1, float* w2,
                           float* w3, int32_t count, bool accumulate) noexcept
{
    YSplitDelayLine* channelLines = lines.Data() + 4 * channel;
    float* const blocks[4] = {w0, w1, w2, w3};
    const float* out = outputGains.Data() + 4 * channel;
    for (int32_t k = 0; k < 4; ++k)
        channelLines[k].Read(blocks[k], count);
    // The output is built from the unmixed delayed blocks, so this has to precede MixLines, which
    // overwrites them.
    if (accumulate)
        YVectorKernels::AddScaled(output, w0, count, out[0]);
    else
        platform::MultiplyByConstant(w0, out[0], output, count);
    for (int32_t k = 1; k < 4; ++k)
        YVectorKernels::AddScaled(output, blocks[k], count, out[k]);
    MixLines(channel, x, w0, w1, w2, w3, count);
}

void YFDN4Node::WriteLines(int32_t channel, const float* v0, const float* v1, const float* v2, const float* v3,
                           int32_t count) noexcept
{
    YSplitDelayLine* channelLines = lines.Data() + 4 * channel;
    channelLines[0].Write(v0, count);
    channelLines[1].Write(v1, count);
    channelLines[2].Write(v2, count);
    channelLines[3].Write(v3, count);
}

void YFDN4Node::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    const int32_t limit = GetChunkLimit(channel);
    if (limit == 0)
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    alignas(32) float copy[kNodeBlockSamples];
    alignas(32) float w[4][kNodeBlockSamples];
    ForEachChunk(count, limit, [&](int32_t done, int32_t k) {
        const float* x = input + done;
        // The output sum is written before the matrix step reads the input.
        if (input == output)
        {
            platform::CopyFloats(x, copy, k);
            x = copy;
        }
        ReadAndMix(channel, x, output + done, w[0], w[1], w[2], w[3], k, false);
        WriteLines(channel, w[0], w[1], w[2], w[3], k);
    });
}

} // namespace corvale
