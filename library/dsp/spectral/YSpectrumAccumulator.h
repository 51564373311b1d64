#pragma once

#include "core/containers/YArray.h"

#include <cstdint>

namespace corvale
{

// A running statistic of the magnitude spectra of one analysis level, over fftSize / 2 bins: the
// moving average, the long-term average, the decaying peak and the maximum (kinds 0 to 3). In the
// log domain the values are natural logarithms of the magnitudes. Setup allocates (set-up path);
// Reset, Add and Read allocate nothing. The owning source's lock guards every call.
class YSpectrumAccumulator
{
public:
    using FloatBuffer = YArray<float, 0, YHeapKind::Aligned32>;

    // What an accumulator that has seen nothing reads: ln 1e-10.
    static constexpr float kEmptyValue = -23.02585f;
    // The start value of the peaks.
    static constexpr float kFloorValue = -400.0f;
    // The largest ring a moving average keeps, in bytes; longer averages are cut to fit.
    static constexpr int64_t kMaxRingBytes = int64_t(64) << 20;

    virtual ~YSpectrumAccumulator() = default;
    virtual void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) = 0;
    virtual void Reset() = 0;
    virtual void Add(const float* frame) = 0;
    virtual void Read(float* out) = 0;

    int32_t GetBins() const noexcept { return bins; }
    // A new accumulator of kind 0 to 3.
    static YSpectrumAccumulator* Create(int32_t kind);

protected:
    // A buffer of fftSize / 2 values set to value when the bin count changed; true when it did.
    bool SetBins(FloatBuffer& buffer, int32_t fftSize, float value);

    int32_t bins = 0;
};

// Kind 0: the mean of the last frames, kept as a running sum and a ring of frames.
class YSpectrumMovingAverage final : public YSpectrumAccumulator
{
public:
    void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) override;
    void Reset() override;
    void Add(const float* frame) override;
    void Read(float* out) override;

    int32_t GetFrames() const noexcept { return RingFrames; }

    FloatBuffer Sum;
    // RingFrames slots of the bin count each, in one block. The block is left as allocated: a
    // slot is read only once Add wrote it, so a long average takes its memory as its frames come
    // rather than all of it at set-up.
    FloatBuffer Ring;
    int32_t RingFrames = 0;
    int32_t Filled = 0;
    int32_t Position = 0;
};

// Kind 1: the mean of every frame since the last reset whose largest value reaches -80 dB.
class YSpectrumLongTermAverage final : public YSpectrumAccumulator
{
public:
    void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) override;
    void Reset() override;
    void Add(const float* frame) override;
    void Read(float* out) override;

    FloatBuffer Sum;
    int32_t Count = 0;
};

// Kinds 2 and 3: the per-bin maximum, falling by 1 / framesPerSecond per frame for the decaying
// peak.
class YSpectrumPeakBase : public YSpectrumAccumulator
{
public:
    void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) override;
    void Reset() override;
    void Read(float* out) override;

    FloatBuffer Peak;
};

class YSpectrumDecayingPeak final : public YSpectrumPeakBase
{
public:
    void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) override;
    void Add(const float* frame) override;

    float DecayPerFrame = 0.0f;
};

class YSpectrumMaximum final : public YSpectrumPeakBase
{
public:
    void Add(const float* frame) override;
};

} // namespace corvale
