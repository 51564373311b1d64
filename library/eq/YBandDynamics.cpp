/*
 * Keeps the detector and gain settings of one equalizer band, saves and loads them, and holds the
 * per-sample arithmetic that turns a detected level into a gain. Store runs the same calls in both
 * directions; only a load then passes through HoldToParameterRanges. The link grid needs its
 * channel count from SizeLinkGrid before Store runs, because the cell loop visits just the cells
 * that exist. For the audio side, BandThresholdValue brings the threshold into the domain of the
 * shape, BandControlValue compares a level with it, and LimitBandGain scales the result to dB.
 */
#include "eq/YBandDynamics.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The position of a name is its enum value, so the order has to follow YBandDetectorMode, and
// kShapeNames likewise YBandDynamicsShape.
constexpr const char* kModeNames[] = {"Filtered compensated", "Filtered", "Entire spectrum"};
constexpr const char* kShapeNames[] = {"Linear", "Squared", "Logarithmic"};
constinit const YNameIndex kModeIndex(kModeNames);
constinit const YNameIndex kShapeIndex(kShapeNames);

constexpr double kStoreEpsilon = 1e-10;
constexpr double kLowestDetectorX = 1.3010299956639813;
constexpr double kHighestDetectorX = 4.301029995663981;
// The top of the "Detector delay" parameter's range.
constexpr double kMaxDetectorDelaySeconds = 1.0;
// Grids up to this many rows and cells keep the joined cell names.
constexpr int32_t kJoinedCellNameLimit = 11;


// With indices 0 to 10 the joined numbers stay distinct. A twelfth row and column would make row
// 1, column 11 and row 11, column 1 both "LinkGrid111".
bool IsJoinedGrid(const YBandLinkGrid& grid) noexcept
{
    if (grid.Count() > kJoinedCellNameLimit)
        return false;
    for (const YArray<float>* row : grid)
        if (row->Count() > kJoinedCellNameLimit)
            return false;
    return true;
}

void StoreLinkGridCells(YStoreContext& context, YBandLinkGrid& grid)
{
    const bool separated = !IsJoinedGrid(grid);
    for (int32_t r = 0; r < grid.Count(); ++r)
    {
        YArray<float>& row = *grid[r];
        for (int32_t c = 0; c < row.Count(); ++c)
        {
            const YHashedName name(LinkGridCellName(r, c, separated));
            if (context.IsStoring())
            {
                const float difference = row[c] - 1.0f;
                if (std::abs(static_cast<double>(difference)) >= kStoreEpsilon)
                    context.node->SetAttribute(name, YVariant(row[c]));
                continue;
            }
            // Cells of 1.0 are not written, so a missing attribute means 1.0.
            const YXMLAttribute* attribute = context.node->FindAttribute(name);
            const float value = attribute != nullptr ? attribute->GetValue().GetFloat() : 1.0f;
            // A damaged number must not reach the detector mix.
            row[c] = std::isfinite(value) ? value : 1.0f;
        }
    }
}

} // namespace

const YNameIndexBase& GetDetectorModeNames() noexcept
{
    return kModeIndex;
}

const YNameIndexBase& GetDynamicsShapeNames() noexcept
{
    return kShapeIndex;
}

YString LinkGridCellName(int32_t row, int32_t column, bool separated)
{
    YString name(u"LinkGrid");
    name += YString::FromInteger(row);
    if (separated)
        name += u'_';
    name += YString::FromInteger(column);
    return name;
}

YBandDynamics::YBandDynamics()
{
    // The member initialisers have already run, so this hands both pass-filter widths the default
    // declared for HighPassQ.
    Reset(HighPassQ);
}

void YBandDynamics::Reset(double defaultWidth)
{
    Enabled = true;
    // The link to the owning band is dropped too, so the owner sets it again after a reset.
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
    // SizeLinkGrid keeps existing cells; clearing first is what returns them to 1.0.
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
        // Taken before the resize, since afterwards the old length is lost. Growing from 2 to 4
        // channels keeps cells 0 and 1 and fills 2 and 3; a new row is empty and is filled whole.
        const int32_t old = std::min(row->Count(), n);
        row->SetCount(n);
        for (int32_t i = old; i < n; ++i)
            (*row)[i] = 1.0f;
    }
}

void YBandDynamics::Store(YStoreContext& context, double defaultQ)
{
    StoreSparseFlag(context, "Dynamics.Enabled", Enabled, true);
    StoreSparseDouble(context, "Dynamics.Depth", Depth, 0.0);
    StoreSparseDouble(context, "Dynamics.Attack", Attack, 0.0);
    StoreSparseDouble(context, "Dynamics.Release", Release, 0.0);
    StoreSparseDouble(context, "Dynamics.RMSLength", RMSLength, 0.002);
    StoreSparseDouble(context, "Dynamics.PeakHold", PeakHold, 0.002);
    StoreSparseDouble(context, "Dynamics.Threshold", Threshold, 0.0);
    StoreSparseDouble(context, "Dynamics.LevelGain", LevelGain, 0.0);
    StoreSparseDouble(context, "Dynamics.LinkChannels", LinkChannels, 1.0);
    StoreSparseDouble(context, "Dynamics.DetectorDelay", DetectorDelay, 0.0);
    StoreSparseDouble(context, "Dynamics.Transient", Transient, 0.0);
    StoreSparseName(context, "Dynamics.Mode", Mode, kModeIndex, 0, kDetectorFilteredCompensated);
    StoreSparseName(context, "Dynamics.Shape", Shape, kShapeIndex, 0, kDynamicsShapeSquared);
    StoreSparseFlag(context, "Dynamics.InputMeasurement", InputMeasurement, false);
    StoreSparseFlag(context, "Dynamics.SideChain", SideChain, false);
    StoreSparseFlag(context, "Dynamics.BandPassEnabled", BandPassEnabled, false);
    StoreSparseDouble(context, "Dynamics.HighPass", HighPass, kLowestDetectorX);
    // A width equal to defaultQ is left out of the element, so loading needs the same defaultQ as
    // storing to get it back.
    StoreSparseDouble(context, "Dynamics.HighPassQ", HighPassQ, defaultQ);
    StoreSparseDouble(context, "Dynamics.LowPass", LowPass, kHighestDetectorX);
    StoreSparseDouble(context, "Dynamics.LowPassQ", LowPassQ, defaultQ);
    if (context.IsLoading())
        HoldToParameterRanges();

    // The flag goes first because its loaded value decides whether the shape is read at all.
    StoreSparseFlag(context, "Dynamics.GainShapeEnabled", GainShapeEnabled, false);
    if (GainShapeEnabled)
    {
        StoreSparseDouble(context, "Dynamics.GainShapeShift", GainShapeShift, 0.0);
        StoreSparseDouble(context, "Dynamics.GainShapeScale", GainShapeScale, 1.0);
        YStoreContext curveContext = context.ChildContext(context.node->GetOrAddSubItem(u"DynamicGainShape"));
        DynamicGainShape.Store(curveContext, true);
        // An element without curve points would leave an empty envelope, so the straight line
        // takes its place.
        if (context.IsLoading() && DynamicGainShape.GetPointCount() == 0)
            DynamicGainShape.Reset(0.0, 1.0);
    }

    StoreSparseFlag(context, "Dynamics.LinkGridEnabled", LinkGridEnabled, false);
    if (LinkGridEnabled)
        StoreLinkGridCells(context, LinkGrid);

    StoreSparseFlag(context, "Dynamics.HarmonicsByFundamental", HarmonicsByFundamental, false);
}

void YBandDynamics::HoldToParameterRanges() noexcept
{
    // The ranges of the band's dynamics parameters. The detector delay lines are sized for the
    // "Detector delay" range, so a damaged document never asks for more.
    Depth = std::clamp(Depth, -24.0, 24.0);
    Attack = std::clamp(Attack, 0.0, 1.0);
    Release = std::clamp(Release, 0.0, 10.0);
    RMSLength = std::clamp(RMSLength, 0.0, 1.0);
    PeakHold = std::clamp(PeakHold, 0.0, 1.0);
    Threshold = std::clamp(Threshold, 0.0, 1.0);
    LevelGain = std::clamp(LevelGain, -24.0, 24.0);
    LinkChannels = std::clamp(LinkChannels, 0.0, 1.0);
    DetectorDelay = std::clamp(DetectorDelay, 0.0, kMaxDetectorDelaySeconds);
    Transient = std::clamp(Transient, 0.0, 1.0);
    // The detector's pass filters: frequencies (log10 Hz) of the band range, widths 0 to 1.
    HighPass = std::clamp(HighPass, kLowestDetectorX, kHighestDetectorX);
    LowPass = std::clamp(LowPass, kLowestDetectorX, kHighestDetectorX);
    HighPassQ = std::clamp(HighPassQ, 0.0, 1.0);
    LowPassQ = std::clamp(LowPassQ, 0.0, 1.0);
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

// The threshold value must come from BandThresholdValue with the same shape, as each shape
// compares in its own domain.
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
        // With a threshold value of -1.386, a level of 0.5 gives (-0.693 + 1.386) / 1.386 = 0.5.
        // The added 1e-15 keeps silence finite; it ends at 0.
        return std::min(std::max((std::log(level + 1e-15f) - thresholdValue) * (-1.0f / thresholdValue), 0.0f),
                        1.0f);
    default:
        return level;
    }
}

float LimitBandGain(float control, float depthScaled, float depthLimit) noexcept
{
    // The limit carries the sign of the depth: control 0.8 with depth -12 gives -9.6, which a
    // limit of -6 holds at -6.
    const float gain = control * depthScaled;
    return depthScaled >= 0.0f ? std::min(gain, depthLimit) : std::max(gain, depthLimit);
}

} // namespace corvale
