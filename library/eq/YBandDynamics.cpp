#include "eq/YBandDynamics.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

YBandDynamics::YBandDynamics()
{
    Reset(HighPassQ);
}

void YBandDynamics::Reset(double defaultWidth)
{
    Enabled = true;
    Band = nullptr;
    Depth = 0.0;
    Attack = 0.0;
    Release = 0.0;
    RMSLength = 0.002;
    PeakHold = 0.002;
    Threshold = 0.0;
    LevelGain = 0.0;
    LinkChannels = 1.0;
    DetectorDelay = 0.0;
    Transient = 0.0;
    LinkGrid.Clear();
    SizeLinkGrid(2);
    LinkGridEnabled = false;
    Mode = kDetectorFilteredCompensated;
    Shape = kDynamicsShapeSquared;
    InputMeasurement = false;
    SideChain = false;
    HighPass = 1.3010299956639813;
    HighPassQ = defaultWidth;
    LowPass = 4.301029995663981;
    LowPassQ = defaultWidth;
    BandPassEnabled = false;
    DynamicGainShape.Reset(0.0, 1.0);
    GainShapeEnabled = false;
    GainShapeShift = 0.0;
    GainShapeScale = 1.0;
    HarmonicsByFundamental = false;
}

void YBandDynamics::SizeLinkGrid(int32_t channels)
{
    const int32_t n = std::max(channels, 2);
    LinkGrid.SetCount(n);
    while (LinkGrid.Count() < n)
        LinkGrid.Add(new YArray<float>());
    for (YArray<float>* row : LinkGrid)
    {
        const int32_t old = std::min(row->Count(), n);
        row->SetCount(n);
        for (int32_t i = old; i < n; ++i)
            (*row)[i] = 1.0f;
    }
}

float BandThresholdValue(double threshold, int32_t shape) noexcept
{
    const float t = static_cast<float>(threshold * threshold);
    if (shape == kDynamicsShapeLogarithmic)
        return std::log(std::min(std::max(t, 1e-10f), 0.99999f));
    if (shape == kDynamicsShapeSquared)
        return std::sqrt(t);
    return t;
}

float BandControlValue(float level, float thresholdValue, int32_t shape) noexcept
{
    switch (shape)
    {
    case kDynamicsShapeLinear:
        return thresholdValue > 1e-5f ? std::max(level - thresholdValue, 0.0f) : level;
    case kDynamicsShapeSquared:
    {
        const float root = std::sqrt(level);
        return thresholdValue > 1e-5f ? std::max(root - thresholdValue, 0.0f) : root;
    }
    case kDynamicsShapeLogarithmic:
        return std::min(std::max((std::log(level + 1e-15f) - thresholdValue) * (-1.0f / thresholdValue), 0.0f),
                        1.0f);
    default:
        return level;
    }
}

float LimitBandGain(float control, float depthScaled, float depthLimit) noexcept
{
    const float gain = control * depthScaled;
    return depthScaled >= 0.0f ? std::min(gain, depthLimit) : std::max(gain, depthLimit);
}

} // namespace corvale
