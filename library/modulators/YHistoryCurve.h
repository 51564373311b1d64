#pragma once

#include "dsp/meters/YMeterProcessor.h"

#include <cstdint>

namespace corvale
{

// The data object of a modulator's history meter: it draws a signal as a band between a lower and
// an upper envelope. Each time step takes the smallest and the largest sample of all channels;
// the lower level (the main accumulator) and the upper level (a second accumulator of the same
// kind) come from them, and each step pushes both into their history rings. Set-up on the meters'
// set-up path; fed on the audio thread (nothing allocates: both rings are reserved at
// construction); the GUI copies the rings at any time.
class YHistoryCurve : public YMeterProcessor
{
public:
    explicit YHistoryCurve(YMeterHost* meters = nullptr);
    ~YHistoryCurve() override;

    void Setup(int32_t channels, double rate) override;
    // Peak and upper held value to the floor value, both levels and the running values to 0.
    float ResetCurrentValues() noexcept override;
    // Both rings filled with the floor value, their positions 0.
    void ResetHistory() noexcept override;
    // Both rings rotated so that their newest position values come first.
    void Realign(int32_t position) noexcept override;
    void SetRingLengths(int32_t length, bool plain) override;
    void StageRings(int32_t length) override;
    bool TakeStagedRings(int32_t length) noexcept override;

    double GetUpperLevel() const noexcept;
    // Index 0: the lower history (as CopyHistory); 1: the upper one. Answers the write position,
    // or 0 when the meters take it. GUI thread.
    int32_t GetHistory(int32_t index, YFloatArray& values) const;
    void SetLowerLevel(double level) noexcept;
    void SetUpperLevel(double level) noexcept;
    void SetPeak(double value) noexcept;
    // The smallest and largest of n samples over the channels (a missing buffer, or n below 1,
    // counts as 0 and 0), then FeedMinMax.
    void FeedBlock(const float* const* buffers, int32_t count, int32_t channels) noexcept;
    // Lower level: the smallest magnitude the signal reaches (0 when it crosses or touches 0);
    // upper level: the largest magnitude.
    void FeedMinMax(double minimum, double maximum, int32_t count) noexcept;
    // Writes the lower and the upper level into their rings.
    void PushStep() noexcept;

    void ProcessStep(const float* const* buffers, int32_t count, int32_t channels) noexcept override;
    void EndStep() noexcept override;

    const YMeterChannel& GetUpper() const noexcept { return upper; }

private:
    // The second accumulator with the upper history ring.
    YMeterChannel upper;
};

} // namespace corvale
