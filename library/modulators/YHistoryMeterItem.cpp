/*
 * Supplies a time graph with the two histories of a YHistoryCurve. CreateParts builds the curve
 * and its graph entry; Refresh then copies each ring and unrolls it into time order.
 */
#include "modulators/YHistoryMeterItem.h"

#include "modulators/YHistoryCurve.h"

#include <algorithm>
#include <memory>

namespace corvale
{

YHistoryMeterSource::YHistoryMeterSource(const YString& graphName) : YTimeGraph(graphName)
{
    hasSecondSeries = true;
}

namespace
{

// Puts a ring's copy oldest first: from the write position to the end, then the start.
void CopyOldestFirst(const YFloatArray& ring, int32_t position, YFloatArray& values)
{
    const int32_t n = ring.Count();
    values.SetCount(n);
    // With n 4 and position 1, cells 1, 2, 3 come first and cell 0 last. Clamping keeps both
    // copies inside the ring; 0 or n leaves the order unchanged.
    const int32_t start = std::clamp(position, 0, n);
    std::copy(ring.Data() + start, ring.Data() + n, values.Data());
    std::copy(ring.Data(), ring.Data() + start, values.Data() + (n - start));
}

} // namespace

void YHistoryMeterSource::Refresh(int32_t historyLength)
{
    values.SetCount(0);
    secondValues.SetCount(0);
    // Null when there is no source or it is of another type; both series then fall back to a
    // single zero.
    auto* curve = dynamic_cast<YHistoryCurve*>(dataSource);
    if (curve != nullptr)
    {
        curve->SetHistoryLength(historyLength);
        // GetHistory fills the copy before CopyOldestFirst starts, since arguments are evaluated
        // before the body runs.
        CopyOldestFirst(copy, curve->GetHistory(0, copy), values);
        CopyOldestFirst(copy, curve->GetHistory(1, copy), secondValues);
    }
    if (values.Count() == 0)
        AppendValue(values, 1, 0.0f);
    if (secondValues.Count() == 0)
        AppendValue(secondValues, 1, 0.0f);
}

void YHistoryMeterItem::CreateParts(const YString&, const YString& sourceName)
{
    auto source = std::make_unique<YHistoryMeterSource>(sourceName);
    source->displayFactors[0] = kDisplayFactors[0];
    source->displayFactors[1] = kDisplayFactors[1];
    source->displayFactorsSet = true;
    SetParts(std::make_unique<YHistoryCurve>(), nullptr, std::move(source));
}

} // namespace corvale
