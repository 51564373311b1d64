#pragma once

#include "core/containers/YArray.h"
#include "dsp/signals/YSpareArrays.h"

#include <cstdint>

namespace corvale
{

// The true mean of the last N input values: the RMS window of the level detectors, fed with
// squared samples. Embedded in its owner's channel record; SetLength, Clear and FreeHistory run on
// the owner's set-up path (they may allocate), Feed and Process on the audio thread (they do not).
class YMovingAverage
{
public:
    // Sets the averaging length to trunc(length), at least 1. The same length again changes
    // nothing; another length clears the history, the sum and the position.
    void SetLength(double length);
    // Room for a history of trunc(length) values, so that SetLengthWithinReserve up to it
    // allocates nothing. Never shrinks; set-up path.
    void Reserve(double length);
    // As SetLength on the audio thread: a length that needs more room than the reserve grows the
    // history as growth says (spares or in place); without that it changes nothing and answers
    // false.
    bool SetLengthWithinReserve(double length) noexcept;
    // How SetLengthWithinReserve meets a length beyond the reserve (set-up path).
    void SetGrowth(YStorageGrowth how) noexcept { growth = how; }
    // The process's spare histories for lengths up to length (set-up path).
    static void KeepSparesFor(double length);

    // Sum and position 0, the history zeroed.
    void Reset() noexcept;
    // Sum 0 and the history freed (length 0) until the next SetLength.
    void Clear() noexcept;
    // The history freed (length 0); the sum is kept.
    void FreeHistory() noexcept;

    // Pushes one value in place of the oldest and answers the new running sum (not divided by
    // the length). Without a history the sum becomes the value itself. Audio thread.
    double Push(float value) noexcept;
    // Pushes count values into the history and the running sum without producing output.
    void Feed(const float* input, int32_t count) noexcept;
    // output[i] = mean of the last N inputs up to input[i], never negative. input and output may
    // be the same buffer. Without a history (after Clear) the input is passed through with
    // negative values set to 0, as a length of 1 would.
    void Process(const float* input, float* output, int32_t count) noexcept;

    int32_t GetLength() const noexcept { return history.Count(); }
    int32_t GetCapacity() const noexcept { return history.Capacity(); }
    int32_t GetPosition() const noexcept { return position; }
    double GetSum() const noexcept { return sum; }
    const float* GetHistory() const noexcept { return history.Data(); }

    // Room for this many values inside the record; longer histories live on the heap.
    static constexpr int32_t kInlineLength = 8;
    // The longest history a length may ask for.
    static constexpr int32_t kMaxLength = int32_t(1) << 30;

private:
    // trunc(length), at least 1 (NaN too) and at most kMaxLength.
    static int32_t LengthFor(double length) noexcept;

    using YHistory = YArray<float, kInlineLength, YHeapKind::Aligned32>;

    int32_t position = 0;
    double sum = 0.0;
    YStorageGrowth growth = YStorageGrowth::None;
    YHistory history;
};

} // namespace corvale
