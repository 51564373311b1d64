#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "dsp/YWaveshaper.h"
#include "eq/YIntegratedEqualizer.h"
#include "plugin/parameters/YLFOFrequencyProperty.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSectionTabParameter.h"
#include "plugin/parameters/YSwitchParameter.h"

#include <cstdint>

namespace corvale
{

class YParameterOwner;

// The reverb's dynamic equalizer: the integrated dynamic equalizer with a dry/wet depth, a shift
// of every band in semitones and a soft saturation after the bands. Update rebuilds the bands on
// the audio thread before a block; it only tries the owner's parameter lock and, when that is
// busy, keeps the pending flag so that the next block updates again.
class YReverbIntegratedEqualizer : public YIntegratedEqualizer
{
public:
    YReverbIntegratedEqualizer();

    // Set-up path: the equalizer for the channels and rate, then the saturation states.
    void Setup(int32_t channels, double rate) override;
    // Sizes the soft-saturation states for n channels and clears them (set-up path).
    void SetupChannels(int32_t n);
    // Depth, shift and band shape into the rebuild, then the rebuild itself. Audio thread.
    void Update() noexcept;
    // The frequency factor of a shift in semitones, rounded to single precision as the rebuild
    // uses it: 2^(shift / 12).
    static double ShiftFactor(double semitones) noexcept;

    // The group's own parameters; they act once they have names.
    YPercentParameter depthParameter;
    YPercentParameter softSaturation;
    YSignedNumberParameter shift;
    YString keyPrefix;
    YString equalizerName;
    YParameterOwner* owner = nullptr;
    double baseMix = 1.0;
    int32_t updateCounter = 0;
    YArray<YWaveshaperState, 2> saturationStates;
    YWaveshaper saturation;

protected:
    // The soft saturation, ramping its amount from the last block's value over the block.
    void ProcessAfterBands(float* const* outputs, int32_t sampleCount, int32_t channels) noexcept override;
};

// One equalizer stage of the reverb: the equalizer, its analyzer and the panel's tab, switch and
// location. The plug-in holds two: the first over its channels, the second over the mid/side form
// of the first two. Define runs once while the plug-in defines its parameters; Process on the audio
// thread, in place.
class YReverbEqualizer
{
public:
    explicit YReverbEqualizer(bool midSideStage = false);

    // Names the group's parameters under the stage's prefix ("EQ" or "EQMS") for the owner, the
    // switch off and the location at "Reverb", then the equalizer's high-pass and low-pass. The
    // equalizer gets its five bands and their parameters (bandParameters, which the plug-in adds
    // to its parameter table).
    void Define(YParameterOwner* parameterOwner, YLockable* parameterLock);
    // The block stage: nothing while switched off; the mid/side stage works on at most two
    // channels, converting a pair to mid/side and back. The analyzer is fed only while the editor
    // is visible or it runs hidden. A pending change updates the equalizer first.
    void Process(float* const* buffers, const float* const* side, int32_t count, int32_t channels,
                 bool editorVisible) noexcept;

    bool IsMidSide() const noexcept { return midSide; }

    static constexpr int32_t kBandCount = 5;
    static constexpr int32_t kLocationCount = 5;
    static constexpr int32_t kDefaultLocation = 2;

    YReverbIntegratedEqualizer equalizer;
    YSpectrumAnalyzer analyzer;
    YTabParameter tab;
    YSwitchParameter enabled;
    YListParameter location;

private:
    bool midSide = false;
};

} // namespace corvale
