/*
 * Keeps one filter stage of an equalizer band between rebuilds: its filter designs, its detector
 * filter and the settings of its dynamics. Set-up code reserves the room first. A rebuild then
 * calls one of the three setup methods, which overwrite the record in place and so must also
 * switch off what an earlier build left on. The dynamic setup settles the linking before it makes
 * designs, because linking decides how many are needed. Where storage cannot be had, the feature
 * concerned is switched off and the rest of the stage still runs.
 */
#include "eq/YBandStage.h"

#include "eq/YEqualizerBand.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr double kEpsilon = 1e-10;
constexpr double kDynamicEpsilon = 1e-4;
// This is ln(10) / 20, so exp(dB * factor) gives an amplitude ratio: 6 dB becomes exp(0.6908),
// about 1.995.
constexpr double kDbToLnAmplitude = 0.11512925464970228;
// The log10 of 20 Hz, the low end of the detector band-pass; a high-pass at this position is left
// out.
constexpr double kLowestDetectorX = 1.3010299956639813;
// log10 of 20000 less 1e-10.
constexpr double kHighestDetectorX = 4.301029995563981;
constexpr double kLowCompensation = 2.290308998699194;
constexpr double kHighCompensation = 0.4145365019512084;
// The longest detector delay a damaged setting can ask for (about 5.8 minutes at 48 kHz).
constexpr double kMaxDelaySamples = 16777216.0;

// Depth compensation of "Filtered compensated" for a band type at the detector's frequency and Q.
double CompensationFactor(int32_t bandType, double frequency, double q) noexcept
{
    // The factors start from 1 where no compensation is wanted. A peak gives 1 up to Q 0.25 and 2
    // at Q 1; a low shelf falls from 1.9 at 20 Hz to 1 at 20 kHz; a high shelf rises from 1 at 20
    // Hz to 2.35 at 20 kHz.
    switch (bandType)
    {
    case kDynamicPeak:
    case kDynamicPeakAnalog:
        return 2.0 * std::sqrt(std::max(q, 0.25));
    case kDynamicLowShelfHO:
    case kDynamicLowShelf:
    case kDynamicLowSlope:
        return kLowCompensation - 0.3 * std::log10(frequency);
    case kDynamicHighShelfHO:
    case kDynamicHighShelf:
    case kDynamicHighSlope:
        return kHighCompensation + 0.45 * std::log10(frequency);
    default:
        return 1.0;
    }
}

} // namespace

bool IsGainIndependentBandType(int32_t bandType) noexcept
{
    // The range test relies on the gain-free design types being numbered without a gap from
    // low-pass to all-pass.
    const int32_t designType = BandTypeToDesignType(bandType);
    return designType >= kDesignLowPass && designType <= kDesignAllPass;
}

void YBandDetectorState::ClearFilters() noexcept
{
    // The level member is left alone here; ResetChannelState resets it through the dynamics unit
    // of the same index.
    filterStates.Clear();
    delay.Empty();
    highPassState = YBiquadState();
    lowPassState = YBiquadState();
}

YBandStage::YBandStage()
{
    // One design exists from the start, so the setup methods can use Sections[0] even when growing
    // fails later.
    Sections.SetCount(1);
    SectionCount = 1;
}

void YBandStage::Reserve(int32_t channels, double sampleRate, int32_t sections)
{
    const int32_t designs = std::max(channels, 1);
    // Designs are added but never removed here, so a smaller channel count keeps the larger room.
    if (Sections.Count() < designs)
        Sections.SetCount(designs);
    ReserveSections(sections);
    const int32_t gridSize = std::max(channels, 2);
    while (LinkGrid.Count() < gridSize)
        LinkGrid.Add(new YArray<float>());
    for (YArray<float>* row : LinkGrid)
        if (row->Capacity() < gridSize)
            row->SetCapacity(gridSize);
    if (sampleRate > 0.0)
        Transient.Setup(sampleRate, kTransientWindow);
}

void YBandStage::ReserveSections(int32_t sections)
{
    for (YBandFilterDesign& design : Sections)
        design.Reserve(sections);
    DetectorFilter.Reserve(sections);
}

std::unique_ptr<YBandStage::YGainShapeRoom> YBandStage::MakeGainShapeRoom()
{
    auto room = std::make_unique<YGainShapeRoom>();
    room->evaluator.Reserve(YEnvelope::kSnapshotSize);
    room->copy.ReservePoints(YEnvelope::kSnapshotSize, room->spares);
    return room;
}

void YBandStage::ReserveGainShape()
{
    if (gainShape == nullptr)
        gainShape = MakeGainShapeRoom();
}

void YBandStage::AdoptGainShapeRoom(std::unique_ptr<YGainShapeRoom>& room) noexcept
{
    if (gainShape == nullptr)
        gainShape = std::move(room);
}

bool YBandStage::AdoptRoom(YBandFilterDesign* roomy) noexcept
{
    // The order is the designs first and the detector filter last, which matches CountDesigns:
    // with two designs the caller passes three and then steps on by three.
    for (YBandFilterDesign& design : Sections)
        if (!design.AdoptRoom(*roomy++))
            return false;
    return DetectorFilter.AdoptRoom(*roomy);
}

void YBandStage::Renew() noexcept
{
    Transient.Reset();
    // The next setup reads this flag to force the gain shape to be prepared again, then clears it.
    renewed = true;
}

bool YBandStage::UseDesigns(int32_t n) noexcept
{
    if (Sections.Count() < n)
    {
        try
        {
            Sections.SetCount(n);
        }
        catch (...)
        {
            // When growing fails, the stage makes do with the designs it has; DesignFor sends a
            // channel beyond them to the first design.
            n = Sections.Count();
        }
    }
    SectionCount = n;
    return n > 0;
}

void YBandStage::CopyLinkGrid(const YBandLinkGrid& grid) noexcept
{
    try
    {
        while (LinkGrid.Count() < grid.Count())
            LinkGrid.Add(new YArray<float>());
        for (int32_t r = 0; r < grid.Count(); ++r)
        {
            YArray<float>& row = *LinkGrid[r];
            const YArray<float>& source = *grid[r];
            if (row.Count() != source.Count())
                row.SetCount(source.Count());
            std::copy(source.begin(), source.end(), row.begin());
        }
        // Rows beyond the source grid may hold cells of an earlier grid. A cell of 1 leaves the
        // link weight as it is, since the weight is multiplied by the cell squared.
        for (int32_t r = grid.Count(); r < LinkGrid.Count(); ++r)
            std::fill(LinkGrid[r]->begin(), LinkGrid[r]->end(), 1.0f);
    }
    catch (...)
    {
        // Without room for the grid the stage links uniformly.
        LinkGridEnabled = false;
    }
}

void YBandStage::PrepareGainShape(YBandDynamics& dynamics) noexcept
{
    if (gainShape == nullptr)
    {
        GainShapeOn = false;
        return;
    }
    YEnvelopeEvaluator& evaluator = gainShape->evaluator;
    YEnvelope& shapeCopy = gainShape->copy;
    const bool force = renewed;
    try
    {
        // A shift of 0 and a scale of 1 need no copy, so the band's own curve is then prepared
        // directly.
        if (std::abs(dynamics.GainShapeShift) >= kEpsilon || std::abs(dynamics.GainShapeScale - 1.0) >= kEpsilon)
        {
            YEnvelope& curve = dynamics.DynamicGainShape;
            if (curve.GetChangeCounter() < -1)
                curve.SetChangeCounter(0);
            else
                curve.IncreaseChangeCounter();
            // The copy reuses its point objects: a rebuild on the audio thread allocates nothing
            // for shapes up to the points reserved at set-up.
            shapeCopy.AssignPoints(curve, 0, &gainShape->spares);
            // The axis limits are copied separately from the points, before the shift and the
            // scale are applied to the copy.
            shapeCopy.minX = curve.minX;
            shapeCopy.maxX = curve.maxX;
            shapeCopy.minY = curve.minY;
            shapeCopy.maxY = curve.maxY;
            shapeCopy.IncreaseChangeCounter();
            shapeCopy.Offset(0.0, dynamics.GainShapeShift, true);
            shapeCopy.ScaleY(dynamics.GainShapeScale, true);
            evaluator.Prepare(shapeCopy, false, force);
        }
        else
        {
            evaluator.Prepare(dynamics.DynamicGainShape, false, force);
        }
    }
    catch (...)
    {
        // A curve that cannot be compiled shapes nothing.
        GainShapeOn = false;
    }
    // This also catches a preparation that ended without an exception but built nothing, so the
    // block pass does not evaluate an unbuilt curve.
    if (!evaluator.IsBuilt())
        GainShapeOn = false;
}

void YBandStage::SetupDynamic(YBandDynamics& dynamics, int32_t bandType, double staticGain, double dynamicRange,
                              double designGain, const double* currentGains, double frequency, int32_t channelCount,
                              double sampleRate, double q, double width, int32_t order, const bool* channelFlags,
                              double detectorFrequency, double detectorQ, double detectorWidth) noexcept
{
    const int32_t designType = BandTypeToDesignType(bandType);
    const bool gainType = !IsGainIndependentBandType(bandType);

    Mode = dynamics.Mode;
    Shape = dynamics.Shape;
    LinkChannels = dynamics.LinkChannels;
    LinkGridEnabled = dynamics.LinkGridEnabled;
    // The flag is set before the copy because a failed copy clears it again, and Unlinked below
    // must see the final value.
    if (LinkGridEnabled)
        CopyLinkGrid(dynamics.LinkGrid);
    ChannelOn[0] = channelFlags[0];
    ChannelOn[1] = channelFlags[1];
    InputMeasurement = dynamics.InputMeasurement;
    SideChain = dynamics.SideChain;
    StaticGain = staticGain;
    Band = dynamics.Band;
    Plain = false;
    Unlinked = LinkGridEnabled || std::abs(LinkChannels - 1.0) >= kEpsilon;
    const double delay = dynamics.DetectorDelay * sampleRate;
    // The limit is applied before the conversion, since a double too large for int32_t must not be
    // cast; NaN fails the comparison and gives 0. A delay of 0.01 s at 48 kHz becomes 480 samples.
    DelaySamples = delay > 0.0 ? static_cast<int32_t>(std::min(delay, kMaxDelaySamples)) : 0;

    Dynamic = gainType && std::abs(dynamicRange) >= kDynamicEpsilon;
    DepthScaled = DepthLimit = Dynamic ? dynamicRange : 0.0;
    // A static stage is designed at its static gain, not at the gain that the last block's
    // dynamics had reached.
    if (!Dynamic)
    {
        designGain = staticGain;
        currentGains = nullptr;
    }
    ThresholdValue = BandThresholdValue(dynamics.Threshold, Shape);

    UseDesigns(Unlinked ? std::max(channelCount, 1) : 1);
    const double realOrder = order;
    Sections[0].Design(designType, designGain, frequency, sampleRate, q, width, realOrder);
    for (int32_t c = 1; c < SectionCount; ++c)
    {
        // Channel 0 was designed at designGain; the others start from their own last gain, so
        // unlinked channels do not jump to a common one.
        if (Dynamic && currentGains != nullptr)
            Sections[c].Design(designType, currentGains[c], frequency, sampleRate, q, width, realOrder);
        else
            Sections[c].CopyFrom(Sections[0]);
    }

    // These are cleared ahead of the early return, because the record may still carry them from an
    // earlier dynamic build.
    DetectorHighPassOn = DetectorLowPassOn = false;
    GainShapeOn = false;
    TransientOn = false;
    if (!Dynamic)
    {
        renewed = false;
        return;
    }

    LevelGainOn = std::abs(dynamics.LevelGain) >= kEpsilon;
    LevelGainFactor = static_cast<float>(std::exp(dynamics.LevelGain * kDbToLnAmplitude));

    if (Mode != kDetectorEntireSpectrum)
    {
        DetectorFilter.DesignRegionFilter(designType, 0.0, detectorFrequency, sampleRate, detectorQ, detectorWidth,
                                          realOrder, false);
        // Only DepthScaled is raised; DepthLimit keeps the set range. For 6 dB and a peak of Q 1
        // the pair is 12 and 6, so a level of 0.5 already gives the full 6 dB and louder input
        // gives no more.
        if (Mode == kDetectorFilteredCompensated)
            DepthScaled *= CompensationFactor(bandType, detectorFrequency, detectorQ);
    }

    if (dynamics.BandPassEnabled)
    {
        DetectorHighPassOn = dynamics.HighPass - kEpsilon > kLowestDetectorX;
        if (DetectorHighPassOn)
        {
            DetectorHighPass.SetFilter(kBiquadHighPass, 0.0, FrequencyFromX(dynamics.HighPass), sampleRate,
                                       QualityFromWidth(dynamics.HighPassQ));
            // The factor is 1 at the lowest position (0.45 * 1.301 + 0.4145), so the depth does
            // not jump when the high-pass comes in; at 1 kHz it is about 1.76.
            DepthScaled *= 0.45 * dynamics.HighPass + kHighCompensation;
        }
        DetectorLowPassOn = dynamics.LowPass < kHighestDetectorX;
        if (DetectorLowPassOn)
        {
            DetectorLowPass.SetFilter(kBiquadLowPass, 0.0, FrequencyFromX(dynamics.LowPass), sampleRate,
                                      QualityFromWidth(dynamics.LowPassQ));
            // Likewise 1 at the highest position, rising to about 1.39 when the low-pass is at 1
            // kHz.
            DepthScaled *= kLowCompensation - 0.3 * dynamics.LowPass;
        }
    }

    TransientMix = static_cast<float>(dynamics.Transient);
    TransientOn = TransientMix >= 1e-8f;
    if (TransientOn)
    {
        try
        {
            Transient.Setup(sampleRate, kTransientWindow);
        }
        catch (...)
        {
            TransientOn = false;
        }
    }

    // The wish is set first, because PrepareGainShape can only withdraw it.
    GainShapeOn = dynamics.GainShapeEnabled;
    if (GainShapeOn)
        PrepareGainShape(dynamics);
    renewed = false;
}

void YBandStage::SetupPlain(const YBandDynamics& dynamics, int32_t bandType, double gain, double frequency,
                            double sampleRate, double q, double width, int32_t order) noexcept
{
    StaticGain = gain;
    DepthScaled = DepthLimit = 0.0;
    LinkChannels = 1.0;
    ChannelOn[0] = ChannelOn[1] = true;
    LinkGridEnabled = false;
    Plain = true;
    InputMeasurement = false;
    SideChain = dynamics.SideChain;
    Dynamic = false;
    Unlinked = false;
    UseDesigns(1);
    Sections[0].DesignRegionFilter(BandTypeToDesignType(bandType), gain, frequency, sampleRate, q, width, order,
                                   true);
    // The detector filter takes a copy of the same region filter, so it holds no design of an
    // earlier band.
    DetectorFilter.CopyFrom(Sections[0]);
    DetectorHighPassOn = DetectorLowPassOn = false;
    GainShapeOn = false;
    TransientOn = false;
    Band = dynamics.Band;
    renewed = false;
}

void YBandStage::SetupStatic(bool sideChain, int32_t designType, double gain, double frequency, double sampleRate,
                             double q, double shape, int32_t order) noexcept
{
    StaticGain = gain;
    DepthScaled = DepthLimit = 0.0;
    LinkChannels = 1.0;
    ChannelOn[0] = ChannelOn[1] = true;
    // Plain is cleared here too; a caller that wants it, as the listening build does, sets it
    // afterwards.
    Unlinked = LinkGridEnabled = Plain = InputMeasurement = Dynamic = false;
    DetectorHighPassOn = DetectorLowPassOn = GainShapeOn = TransientOn = false;
    SideChain = sideChain;
    Band = nullptr;
    UseDesigns(1);
    Sections[0].Design(designType, gain, frequency, sampleRate, q, shape, order);
    DetectorFilter.CopyFrom(Sections[0]);
    renewed = false;
}

} // namespace corvale
