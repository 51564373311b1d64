#pragma once

#include "core/containers/YArray.h"
#include "dsp/delay/YDelayLine.h"
#include "io/store/YStoreContext.h"
#include "processors/reverb/YEarlyLineGrowth.h"
#include "processors/reverb/YEarlyModeLines.h"
#include "processors/reverb/YReverbGeneratorHead.h"
#include "processors/YReverbValueProperties.h"
#include "processors/reverb/YTapRecords.h"
#include "plugin/parameters/YPanoramaParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSectionTabParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YTapsGraphDisplay.h"
#include "plugin/parameters/YToggleParameter.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// One early-reflection generator of the reverb: two sets of 64 taps (set 0 for the even
// channels, set 1 for the odd ones), each a time as a fraction of the length and a signed level;
// the section parameters that decide how the taps are rendered and how input and output are
// treated; and the per-channel delay lines the rendering keeps between blocks. The plug-in holds
// four by value. Construction and destruction run where the plug-in is made; Setup inside the
// plug-in's set-up; StoreTaps where the plug-in's state is stored or loaded.
class YReverbEarlyGenerator
{
public:
    static constexpr int32_t kTapSets = YEarlyTapParameters::kChannels;
    static constexpr int32_t kTapsPerSet = YEarlyTapParameters::kTaps;

    // Rebuilds the per-channel state for channelCount channels: the head (modulation buffers for
    // the modulation span in samples, a new phase from the seed state, empty predelays), then
    // every direct ring and tap line back to a fresh one (its storage kept for the same size
    // again, see YDelayLine::Clear). Parameters, taps and the last mode are kept.
    void Setup(int32_t channelCount, int32_t modulationSpan, uint64_t& seed);
    // Reads the head and what the next block of up to samples samples reads of the lines (where
    // the block enters them and, through the cached taps, where the taps of the direct rings
    // read), when the generator's switch is on, and changes nothing (see YAudioPlugin::TouchProcessingState). Set-up path.
    void Touch(int32_t samples) const noexcept;

    // Writes or reads the two tap sets as the children "c0Time", "c0Level", "c1Time" and "c1Level"
    // of the context's element, each 64 little-endian doubles. Loading adds nothing to the
    // document and keeps a tap's current value where its child is missing, its value is short or
    // the stored number is not finite; times are held to 0..1 and levels to -1..1. Loaded taps
    // take their processing values at once, without a change notification.
    void StoreTaps(YStoreContext& context);

    YTapTimeParameter& Time(int32_t set, int32_t tap) { return taps.Time(set, tap); }
    YTapLevelParameter& Level(int32_t set, int32_t tap) { return taps.Level(set, tap); }

    YReverbGeneratorHead head;
    // The taps as points of the editor's graph.
    YTapRecords tapsGraph;
    // The graph item and its editor, made by the GUI's factory when the plug-in's editor side is
    // set up; none without a GUI.
    std::unique_ptr<YTapsGraphDisplay> tapsDisplay;

    // Per channel the ring of the "Direct" mode and a second line emptied with it.
    struct YDirectRing
    {
        YDelayLine ring;
        YDelayLine spare;
    };
    YArray<YDirectRing, 2> directRings;
    // Per tap index, one line per channel: the delay of that tap in the other modes.
    YArray<YDelayLine, 2> tapLines[kTapsPerSet];
    // The channel count directRings and every entry of tapLines hold, -1 while they differ (a
    // set-up left part way). Setup, the one place their counts change, keeps it, so that a block
    // need not look through the 64 tap entries.
    int32_t lineChannels = 0;

    // The section parameters; the Early panel's definitions give them captions, identifiers,
    // ranges and defaults.
    YTabParameter tab;
    YSwitchParameter early;
    YListParameter mode;
    YPropertyParameterOf<YTwoDecimalNumberProperty> complexity;
    YTimeParameter length;
    YDecibelParameter decay;
    YPercentParameter deform;
    YTimeParameter predelay;
    YGainParameter volume;
    YPanoramaParameter panorama;
    YWideningParameter widening;
    YPercentParameter cross;
    YDryWetParameter input{YDryWetTemplate::PreviousDry};
    YDryWetParameter output{YDryWetTemplate::OutputPrevious};
    YToggleParameter monophonic;
    YToggleParameter invert;
    YSwitchParameter modulationSwitch;
    YPercentParameter modulationDepth;
    YFrequencyParameter modulationRate;
    YSwitchParameter highPass;
    YCutoffFrequencyParameter highPassFrequency;
    YQuarticNumberParameter highPassQ;
    YSwitchParameter lowPass;
    YCutoffFrequencyParameter lowPassFrequency;
    YQuarticNumberParameter lowPassQ;
    YSwitchParameter tapsSwitch;

    YEarlyTapParameters taps;

    // The mode whose lines are in place: the one the renderer renders.
    int32_t lastMode = 0;
    // A new mode's lines, made off the audio thread in real time.
    YEarlyModeLines modeLines;
    static_assert(YEarlyModeLines::kTaps == kTapsPerSet && YEarlyModeLines::kTapSets == kTapSets);
    // Longer storage for lines that must grow in the block, made off the audio thread in real
    // time: a slot per tap line (tap i of channel c is slot i x channels + c) and then one per
    // direct ring, for the channels of the last sizing.
    YEarlyLineGrowth lineGrowth;
    int32_t lineGrowthChannels = 0;

    // The taps of one set as the renderer uses them: count, delays in samples, gains.
    struct YTaps
    {
        int32_t count = 0;
        int32_t delays[kTapsPerSet] = {};
        float gains[kTapsPerSet] = {};
        // The "Direct" mode's normalisation of these gains: 1 / sqrt(sum of their squares).
        double directFactor = 1.0;
        // The "Direct" mode's ring length for the length and the sample rate.
        int32_t directRingLength = 0;
    };
    // Per tap set, the taps the renderer computed last and what it computed them from (the
    // processing values of the complexity, length, decay and deform, the sample rate, and the
    // set's count of tap writes, see YEarlyTapParameters::writes): a block where none of them
    // moved takes them as they are. Audio thread.
    struct YTapCache
    {
        bool valid = false;
        uint32_t tapWrites = 0;
        double complexity = 0.0;
        double length = 0.0;
        double decay = 0.0;
        double deform = 0.0;
        double sampleRate = 0.0;
        YTaps taps;
    };
    YTapCache tapCache[kTapSets];

private:
    void StoreTapSet(YStoreContext& context, int32_t set);
    void LoadTapSet(YStoreContext& context, int32_t set);
};

} // namespace corvale
