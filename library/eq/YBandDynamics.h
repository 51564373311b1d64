#pragma once

#include "core/containers/YArray.h"
#include "core/maps/YNameIndex.h"
#include "core/strings/YString.h"
#include "dsp/envelopes/YEnvelope.h"

#include <cstdint>

namespace corvale
{

class YEqualizerBand;
class YStoreContext;

// Per channel pair detector weights: row = the channel whose detector is formed, cell = the
// contributing channel.
using YBandLinkGrid = YObjectArray<YArray<float>>;

// What a band's detector listens to.
enum YBandDetectorMode : int32_t
{
    kDetectorFilteredCompensated = 0,
    kDetectorFiltered = 1,
    kDetectorEntireSpectrum = 2,
};

// How a detected level becomes the control value of a band's dynamics.
enum YBandDynamicsShape : int32_t
{
    kDynamicsShapeLinear = 0,
    kDynamicsShapeSquared = 1,
    kDynamicsShapeLogarithmic = 2,
};

// The dynamics settings of one band of the dynamic equalizer: how far the band's gain moves with
// the level of its detector and how that detector listens. Owned by the band; written under the
// equalizer's processing lock by the band parameters, the store and the rebuild.
class YBandDynamics
{
public:
    YBandDynamics();

    // Every field to its default; the two detector Q fields get the given normalised width. Also
    // makes the link grid 2 x 2 of 1.0 and resets the gain shape to the line from 0 to 1.
    void Reset(double defaultWidth);
    // Makes the link grid n rows of n cells (n at least 2), keeping the cells that stay and filling
    // new ones with 1.0. Set-up path.
    void SizeLinkGrid(int32_t channels);
    // Stores the settings as "Dynamics." attributes (a "DynamicGainShape" child and "LinkGrid"
    // cell attributes) of the band's element, or loads them from it. Only values that differ from
    // their key's default are written; a missing key loads its default. The detector Q keys take
    // defaultQ as their default; loaded numbers are held to their parameters' ranges. Thread
    // that stores or loads the plug-in's state.
    void Store(YStoreContext& context, double defaultQ);
    // Limits every number to the range of the band parameter that edits it.
    void HoldToParameterRanges() noexcept;

    bool Enabled = true;
    YEqualizerBand* Band = nullptr;
    double Depth = 0.0;
    double Attack = 0.0;
    double Release = 0.0;
    double RMSLength = 0.002;
    double PeakHold = 0.002;
    double Threshold = 0.0;
    double LevelGain = 0.0;
    double LinkChannels = 1.0;
    double DetectorDelay = 0.0;
    double Transient = 0.0;
    YBandLinkGrid LinkGrid;
    bool LinkGridEnabled = false;
    int32_t Mode = kDetectorFilteredCompensated;
    int32_t Shape = kDynamicsShapeSquared;
    bool InputMeasurement = false;
    bool SideChain = false;
    double HighPass = 1.3010299956639813;
    double HighPassQ = 0.8746168546108438;
    double LowPass = 4.301029995663981;
    double LowPassQ = 0.8746168546108438;
    bool BandPassEnabled = false;
    YEnvelope DynamicGainShape;
    bool GainShapeEnabled = false;
    double GainShapeShift = 0.0;
    double GainShapeScale = 1.0;
    bool HarmonicsByFundamental = false;
};

// The stored names of the detector modes and shapes.
const YNameIndexBase& GetDetectorModeNames() noexcept;
const YNameIndexBase& GetDynamicsShapeNames() noexcept;
// The attribute name of a link-grid cell: "LinkGrid" row column for grids of up to 11 x 11 cells,
// "LinkGrid" row "_" column for larger ones, whose joined numbers would repeat.
YString LinkGridCellName(int32_t row, int32_t column, bool separated);

// The threshold in the domain of a shape: Threshold squared as a float, then its logarithm
// (limited to 1e-10 .. 0.99999) for "Logarithmic", its square root for "Squared", itself for
// "Linear".
float BandThresholdValue(double threshold, int32_t shape) noexcept;
// The control value of a detected amplitude level with the threshold of BandThresholdValue.
// "Logarithmic" runs from 0 at the threshold to 1 at full scale; the other shapes subtract the
// threshold when it is above 1e-5. An unknown shape passes the level. Audio thread.
float BandControlValue(float level, float thresholdValue, int32_t shape) noexcept;
// The dynamic gain in dB of a control value: control x depthScaled, never beyond depthLimit in
// the direction of depthScaled. Audio thread.
float LimitBandGain(float control, float depthScaled, float depthLimit) noexcept;

} // namespace corvale
