/*
 * Folds a stream of spectrum frames into per-bin statistics, with one derived type for each way of
 * combining them. Setup sizes the state for fftSize / 2 bins, Add folds in one frame, and Read
 * writes the result without changing the state. Setup has to come first, because Add and Read take
 * their length from the stored bin count. Calling it again with unchanged sizes keeps what was
 * gathered, while Reset discards it.
 */
#include "dsp/spectral/YSpectrumAccumulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace
{

// The largest value of a frame below which the long-term average ignores it: ln 1e-4 (-80 dB).
constexpr float kLongTermGate = -9.210340372f;

void FillValues(float* data, int32_t n, float value) noexcept
{
    std::fill(data, data + n, value);
}

// Sets a buffer to n values with a power-of-two capacity (growing or shrinking it).
void SizeStatisticBuffer(YSpectrumAccumulator::FloatBuffer& buffer, int32_t n)
{
    if (buffer.Count() != n)
    {
        buffer.Clear();
        buffer.SetCount(n);
    }
}

// out = sum / count, or the empty value for a count of 0.
void ReadMean(const float* sum, int32_t count, float* out, int32_t bins) noexcept
{
    if (count <= 0)
    {
        FillValues(out, bins, YSpectrumAccumulator::kEmptyValue);
        return;
    }
    const float scale = 1.0f / float(count);
    for (int32_t b = 0; b < bins; ++b)
        out[b] = sum[b] * scale;
}

} // namespace

YSpectrumAccumulator* YSpectrumAccumulator::Create(int32_t kind)
{
    // The caller owns the new object. Any kind outside 0 to 2, negative ones included, gives the
    // maximum.
    switch (kind)
    {
    case 0:
        return new YSpectrumMovingAverage();
    case 1:
        return new YSpectrumLongTermAverage();
    case 2:
        return new YSpectrumDecayingPeak();
    default:
        return new YSpectrumMaximum();
    }
}

void YSpectrumMovingAverage::Setup(int32_t frames, int32_t fftSize, double)
{
    const int32_t n = std::max(fftSize / 2, 0);
    // Caps the ring's memory: at fftSize 8192 a frame takes 4096 * 4 = 16384 bytes, so at most
    // 4096 frames are kept.
    const int64_t limit = std::max<int64_t>(1, kMaxRingBytes / (int64_t(std::max(n, 1)) * int64_t(sizeof(float))));
    frames = int32_t(std::clamp<int64_t>(frames, 1, limit));
    if (n == bins && frames == RingFrames)
        return;
    bins = n;
    RingFrames = frames;
    SizeStatisticBuffer(Sum, n);
    FillValues(Sum.Data(), n, 0.0f);
    const int32_t values = int32_t(int64_t(frames) * n);
    Ring.Clear();
    Ring.SetCapacity(values);
    Ring.AdoptCountWithinCapacity(values);
    Filled = 0;
    Position = 0;
}

void YSpectrumMovingAverage::Reset()
{
    // The ring keeps its old frames, but with Filled at 0 a slot is overwritten before it is
    // subtracted again.
    Filled = 0;
    Position = 0;
    FillValues(Sum.Data(), bins, 0.0f);
}

void YSpectrumMovingAverage::Add(const float* frame)
{
    const int32_t frames = RingFrames;
    if (frames == 0)
        return;
    float* sum = Sum.Data();
    float* slot = Ring.Data() + int64_t(Position) * bins;
    // Since the last reset the slots fill in order: the slot at the position holds a frame only
    // once every slot does.
    if (Filled < frames)
    {
        for (int32_t b = 0; b < bins; ++b)
            sum[b] = sum[b] + frame[b];
    }
    else
    {
        // The slot now holds the oldest frame, which leaves the sum as the new one enters: with 3
        // slots, the fourth Add subtracts the first frame. The copy below must come after this, as
        // it overwrites that frame.
        for (int32_t b = 0; b < bins; ++b)
            sum[b] = sum[b] - slot[b] + frame[b];
    }
    std::memcpy(slot, frame, sizeof(float) * size_t(bins));
    Position = (Position + 1) % frames;
    Filled = std::min(Filled + 1, frames);
}

void YSpectrumMovingAverage::Read(float* out)
{
    ReadMean(Sum.Data(), Filled, out, bins);
}

bool YSpectrumAccumulator::SetBins(FloatBuffer& buffer, int32_t fftSize, float value)
{
    const int32_t n = std::max(fftSize / 2, 0);
    // False means the running values still stand. The long-term average clears Count only on true,
    // so Sum and Count stay in step.
    if (n == bins)
        return false;
    bins = n;
    SizeStatisticBuffer(buffer, n);
    FillValues(buffer.Data(), n, value);
    return true;
}

void YSpectrumLongTermAverage::Setup(int32_t, int32_t fftSize, double)
{
    if (SetBins(Sum, fftSize, 0.0f))
        Count = 0;
}

void YSpectrumLongTermAverage::Reset()
{
    FillValues(Sum.Data(), bins, 0.0f);
    Count = 0;
}

void YSpectrumLongTermAverage::Add(const float* frame)
{
    // The bin check comes first because max_element of an empty range yields a pointer that must
    // not be read. A gated frame changes neither Sum nor Count.
    if (bins <= 0 || *std::max_element(frame, frame + bins) < kLongTermGate)
        return;
    float* sum = Sum.Data();
    for (int32_t b = 0; b < bins; ++b)
        sum[b] += frame[b];
    ++Count;
}

void YSpectrumLongTermAverage::Read(float* out)
{
    ReadMean(Sum.Data(), Count, out, bins);
}

void YSpectrumPeakBase::Setup(int32_t, int32_t fftSize, double)
{
    SetBins(Peak, fftSize, kFloorValue);
}

void YSpectrumPeakBase::Reset()
{
    FillValues(Peak.Data(), bins, kFloorValue);
}

void YSpectrumPeakBase::Read(float* out)
{
    std::memcpy(out, Peak.Data(), sizeof(float) * size_t(bins));
}

void YSpectrumDecayingPeak::Setup(int32_t frames, int32_t fftSize, double framesPerSecond)
{
    YSpectrumPeakBase::Setup(frames, fftSize, framesPerSecond);
    // At 50 frames per second a peak falls by 0.02 per frame, so by 1 per second. A rate of 0 or
    // less gives no decay, and the peak then holds like the maximum.
    DecayPerFrame = framesPerSecond > 0.0 ? float(-1.0 / framesPerSecond) : 0.0f;
}

void YSpectrumDecayingPeak::Add(const float* frame)
{
    float* peak = Peak.Data();
    for (int32_t b = 0; b < bins; ++b)
        peak[b] = std::max(peak[b] + DecayPerFrame, frame[b]);
}

void YSpectrumMaximum::Add(const float* frame)
{
    float* peak = Peak.Data();
    for (int32_t b = 0; b < bins; ++b)
        peak[b] = std::max(peak[b], frame[b]);
}

} // namespace corvale
