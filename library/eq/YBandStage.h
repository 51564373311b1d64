#pragma once

#include "core/containers/YArray.h"
#include "dsp/YBiquadSection.h"
#include "dsp/delay/YDelayLine.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/dynamics/YLevelDetector.h"
#include "dsp/dynamics/YTransientDetector.h"
#include "eq/YBandDynamics.h"
#include "eq/YBandFilterDesign.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YEqualizerBand;

// One channel's detector of one stage index: the level detector's state, the detector delay, the
// history of the stage's detector filter and of its detector band-pass. Owned by the channel
// state; sized on the set-up path, used by the block pass.
struct YBandDetectorState
{
    YLevelDetector level;
    YDelayLine delay;
    YBandSectionStates filterStates;
    YBiquadState highPassState;
    YBiquadState lowPassState;

    // Clears every history: level detector fields, filter states, delay ring (kept allocated so
    // that the block pass can reuse it) and band-pass states. The level detector's windows are
    // cleared by the dynamics processor.
    void ClearFilters() noexcept;
};

// One filter stage that the dynamic configuration builds from a band: the fundamental or one
// harmonic, with the filter designs, the detector filter and the settings of the dynamics law.
// Built by the equalizer's rebuild under its processing lock and run by the block pass on the
// same thread; records are kept between rebuilds and set up again in place.
class YBandStage
{
public:
    YBandStage();

    // Room for designs of every channel, each of the given sections; the transient detector's
    // windows for the rate. Set-up path. The gain shape has a room of its own (see
    // ReserveGainShape): most bands never set one.
    void Reserve(int32_t channels, double sampleRate, int32_t sections);
    // Room for the given sections in every design and in the detector filter. Set-up path.
    void ReserveSections(int32_t sections);
    // Counts the designs a larger room must be made for (every design and the detector filter).
    int32_t CountDesigns() const noexcept { return Sections.Count() + 1; }
    // Takes the storage of CountDesigns() designs reserved beforehand, in order, leaving the old
    // storage in them (see YBandFilterDesign::AdoptRoom). False when one of them is too small; the
    // designs before it have taken theirs.
    bool AdoptRoom(YBandFilterDesign* roomy) noexcept;
    // The evaluator of the band's gain shape, the shifted and scaled copy of the curve and the
    // point objects it reuses, reserved so that a rebuild on the audio thread allocates nothing.
    struct YGainShapeRoom
    {
        YEnvelopeEvaluator evaluator;
        YEnvelope copy;
        YEnvelope::SparePoints spares;
    };
    // A gain-shape room made anywhere (no stage is touched), for AdoptGainShapeRoom.
    static std::unique_ptr<YGainShapeRoom> MakeGainShapeRoom();
    // Makes the stage's gain-shape room when it has none. Set-up path.
    void ReserveGainShape();
    // Takes the room when the stage has none (leaving room empty), else leaves it where it is.
    void AdoptGainShapeRoom(std::unique_ptr<YGainShapeRoom>& room) noexcept;
    // Whether the stage can run a gain shape: without the room a band's shape stays off.
    bool HasGainShapeRoom() const noexcept { return gainShape != nullptr; }
    // The evaluator of the band's gain shape; only while HasGainShapeRoom().
    YEnvelopeEvaluator& GetGainShape() noexcept { return gainShape->evaluator; }
    // Forgets what a record made anew would not have: the transient detector's history and the
    // prepared gain shape.
    void Renew() noexcept;

    // Configures the stage for normal processing. staticGain and dynamicRange in dB; designGain
    // is the gain the filters are designed at and currentGains (or null) the stage's row of
    // current gains, one per channel; channelFlags are the band's L and R.
    void SetupDynamic(YBandDynamics& dynamics, int32_t bandType, double staticGain, double dynamicRange,
                      double designGain, const double* currentGains, double frequency, int32_t channelCount,
                      double sampleRate, double q, double width, int32_t order, const bool* channelFlags,
                      double detectorFrequency, double detectorQ, double detectorWidth) noexcept;
    // Configures the single stage of the solo build: the band's region filter in its listening
    // form, run without dynamics.
    void SetupPlain(const YBandDynamics& dynamics, int32_t bandType, double gain, double frequency,
                    double sampleRate, double q, double width, int32_t order) noexcept;
    // Configures a static stage of one design (the listening band-pass).
    void SetupStatic(bool sideChain, int32_t designType, double gain, double frequency, double sampleRate, double q,
                     double shape, int32_t order) noexcept;

    // The design that channel c runs.
    YBandFilterDesign& DesignFor(int32_t channel) noexcept
    {
        return Sections[Unlinked && channel < SectionCount ? channel : 0];
    }
    bool IsOn(int32_t channel) const noexcept { return ChannelOn[channel & 1]; }

    bool Unlinked = false;
    // Designs: one when linked, one per channel when Unlinked; SectionCount of them are in use.
    YArray<YBandFilterDesign> Sections;
    int32_t SectionCount = 0;
    bool ChannelOn[2] = {true, true};
    int32_t Mode = kDetectorFilteredCompensated;
    int32_t Shape = kDynamicsShapeSquared;
    YBandFilterDesign DetectorFilter;
    YEqualizerBand* Band = nullptr;
    double StaticGain = 0.0;
    double DepthScaled = 0.0;
    double DepthLimit = 0.0;
    float ThresholdValue = 0.0f;
    float LevelGainFactor = 1.0f;
    bool LevelGainOn = false;
    YTransientDetector Transient;
    bool TransientOn = false;
    float TransientMix = 0.0f;
    double LinkChannels = 1.0;
    int32_t DelaySamples = 0;
    YBandLinkGrid LinkGrid;
    bool LinkGridEnabled = false;
    bool Plain = false;
    bool InputMeasurement = false;
    bool SideChain = false;
    bool Dynamic = false;
    bool DetectorHighPassOn = false;
    bool DetectorLowPassOn = false;
    YBiquadSection DetectorHighPass;
    YBiquadSection DetectorLowPass;
    // The band's gain shape runs (never without its room).
    bool GainShapeOn = false;

    // The detector's transient window in seconds.
    static constexpr double kTransientWindow = 0.01;

private:
    // Makes n designs usable (growing only when the reserve is short).
    bool UseDesigns(int32_t n) noexcept;
    void CopyLinkGrid(const YBandLinkGrid& grid) noexcept;
    void PrepareGainShape(YBandDynamics& dynamics) noexcept;

    // Null until a band's gain shape asks for it.
    std::unique_ptr<YGainShapeRoom> gainShape;
    bool renewed = true;
};

// Whether a dynamic-configuration band type designs filters that do not depend on the gain
// (low-pass, high-pass, band-pass, notch, all-pass).
bool IsGainIndependentBandType(int32_t bandType) noexcept;

} // namespace corvale
