#pragma once

#include "dsp/filters/YMovingAverage.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "dsp/signals/YSpareArrays.h"

#include <cstdint>

namespace corvale
{

class YDynamicsProcessor;

// A sliding-window maximum over the last windowLength values: the value ring and the queue of
// candidate positions that the level detector's peak mode walks. Embedded in YLevelDetector; its
// operations allocate and run on the owner's set-up path.
class YPeakHoldWindow
{
public:
    // Sets the window length (at least 1). Another length resizes both arrays and resets the
    // window; the same length resets it only when reset is set.
    void SetLength(int32_t length, bool reset);
    // Room for a window of length values, so that SetLengthWithinReserve up to it allocates
    // nothing. Never shrinks; set-up path.
    void Reserve(int32_t length);
    // As SetLength(length, false) on the audio thread: a length beyond the reserve grows the
    // storage as growth says (spares or in place); without that it changes nothing and answers
    // false.
    bool SetLengthWithinReserve(int32_t length) noexcept;
    // Zeroes the values over the length and empties the queue (counters 1 and 0, index[0] = 0,
    // maximum -3.4e38).
    void Reset() noexcept;
    // Frees both arrays (counts and capacities 0).
    void Free() noexcept;
    // Frees the value array only.
    void FreeValues() noexcept;

    // The lowest value the running maximum starts from.
    static constexpr float kEmptyMaximum = -3.4e38f;

    int32_t windowLength = 0;
    int32_t position = 0;
    YStorageGrowth growth = YStorageGrowth::None;
    YFloatArray values;
    float currentMaximum = kEmptyMaximum;
    int32_t queueFirst = 1;
    int32_t queueLast = 0;
    YInt32Array indices;
};

// The per-channel detector state of the dynamics processors and modulators: follower states, the
// RMS window, the peak-hold window and two work arrays. The detection itself belongs to the
// dynamics blocks; this record fixes the state, its construction and its release. Owned by the
// processor's channel list; constructed and freed on the set-up path, used on the audio thread.
class YLevelDetector
{
public:
    // Cleared state: level -1 (nothing measured yet), followers 0, a moving average and a
    // peak-hold window of length 1.
    YLevelDetector();

    // Returns to the cleared values and frees every array and the average's history (the
    // peak-hold maximum becomes -1).
    void Free() noexcept;

    // The level that stands for "not yet measured".
    static constexpr double kNoLevel = -1.0;

    double leadingStates[2] = {0.0, 0.0};
    double level = kNoLevel;
    double followerStates[4] = {0.0, 0.0, 0.0, 0.0};
    YMovingAverage average;
    YPeakHoldWindow peakHold;
    int32_t counter = 0;
    YDynamicsProcessor* processor = nullptr;
    YFloatArray workA;
    YFloatArray workB;
};

} // namespace corvale
