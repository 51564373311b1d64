#pragma once

#include "core/containers/YArray.h"

#include <cstdint>

namespace corvale
{

// The display points of a spectrum view: their frequencies, spaced logarithmically, and their
// fractional FFT bins for one transform size and rate, with the rule that maps a magnitude
// spectrum onto them. Below SplitPoint the points lie less than a bin apart and are interpolated
// between bins; from it on each point gathers the bins since the previous point. Set up on the
// owner's thread; Map allocates nothing once Setup has run and uses the mapping's own work
// space, so one mapping serves one thread at a time.
class YSpectrumMapping
{
public:
    using FloatBuffer = YArray<float, 0, YHeapKind::Aligned32>;

    // Stores points frequencies from minFrequency to maxFrequency, equally spaced in log10;
    // nothing changes when count and ends (within 1e-10) are the stored ones.
    void SetFrequencies(int32_t points, double minFrequency, double maxFrequency);
    // SetFrequencies, then, when fftSize or rate (within 1e-10) changed, the bin positions
    // (frequencies limited to rate / 2 - 1), the split point, the bins needed and the work
    // space of fftSize / 2 values.
    void Setup(int32_t fftSize, int32_t points, double rate, double minFrequency, double maxFrequency);
    // Maps the spectrum bins (fftSize / 2 magnitudes) onto the points (GetPointCount values) in
    // out. Below the split point: Catmull-Rom through the bins around a local peak, else linear,
    // in the logarithmic domain unless linear is set. From it on: the largest bin of each point's
    // range with maximum, else their mean; the first empty range sets that point and every later
    // one to 0.
    void Map(const float* bins, float* out, bool maximum, bool linear);

    int32_t GetPointCount() const noexcept { return Frequencies.Count(); }
    // fftSize / 2 values of work space for the caller's magnitudes.
    float* GetScratch() noexcept { return Scratch.Data(); }

    FloatBuffer Frequencies;
    double MinFrequency = 0.0;
    double MaxFrequency = 0.0;
    double LogMin = 0.0;
    double LogMax = 0.0;
    double PointsPerDecade = 0.0;
    FloatBuffer Scratch;
    FloatBuffer BinPositions;
    int32_t SplitPoint = 0;
    int32_t BinsNeeded = 0;
    FloatBuffer RenderBuffer;
    int32_t FFTSize = 0;
    double Rate = 0.0;
};

} // namespace corvale
