#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/filters/YSmoothingFilter.h"

#include <cstdint>

namespace corvale
{

// The spectrum analyzer's set of Gaussian smoothing filters of graded widths. A curve is smoothed
// by every filter and, point by point, blended between the outputs of two neighbouring filters as
// the smoothness envelope says (level 0 the narrowest filter, 1 the widest, over x 0..1 from the
// curve's left to its right end), so the smoothing width can change along the frequency axis.
// SetWidths runs under the analyzer's external lock; the applications run on the display side
// and hold the bank's lock while several filters are blended.
class YSmoothingBank
{
public:
    YSmoothingBank();
    ~YSmoothingBank();
    YSmoothingBank(const YSmoothingBank&) = delete;
    YSmoothingBank& operator=(const YSmoothingBank&) = delete;

    // c = max(minimum, 1), w = max(maximum, c); g = ceil(log2(w / c)) gives g + 1 filters of the
    // widths c + (w - c) i^2 / g^2, or one filter of width c when g is 0 and c above 1, else none.
    // Unchanged widths (within 1e-10) change nothing. Allocates.
    void SetWidths(double minimumWidth, double maximumWidth);
    // Appends filters of width 1 or deletes those beyond count.
    void Resize(int32_t count);
    // Deletes the filters beyond count and shrinks the list storage when more than two remain.
    void Truncate(int32_t count);

    // Smooths n points through the bank: the weighted average (FFT allowed) or the weighted
    // maximum. source and destination may be the same buffer.
    void Apply(const float* source, float* destination, int32_t n);
    void ApplyMaximum(const float* source, float* destination, int32_t n);

    int32_t GetFilterCount() const noexcept { return Filters.Count(); }
    YSmoothingFilter& GetFilter(int32_t index) noexcept { return *Filters[index]; }
    // The fractional filter index of each point of the last blended application.
    const float* GetIndexMap() const noexcept { return IndexMap.Data(); }

    YObjectArray<YSmoothingFilter, 0> Filters;
    double MaxWidth = 0.0;
    double MinWidth = 0.0;
    YEnvelopeEvaluator Evaluator;
    double LastX = 0.0;
    YArray<float, 0, YHeapKind::Aligned32> IndexMap;
    YEnvelope SmoothnessEnv;

private:
    void Run(const float* source, float* destination, int32_t n, bool maximum);
    void Smooth(YSmoothingFilter& filter, const float* source, float* destination, int32_t n, bool maximum);

    YCriticalSection lock;
    int32_t mapPoints = 0;
    YArray<float, 0, YHeapKind::Aligned32> outputs;
};

} // namespace corvale
