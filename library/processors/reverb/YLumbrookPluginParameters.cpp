/*
 * Builds the reverb's parameter table and ties its Mid and Side switches together. The base's
 * definitions run first, then the globals, the early and late generators, the dynamics section and
 * the two equalizer stages. Number parameters pass through one helper that sets range and default
 * before the set-up, and their flags are adjusted afterwards. The ranges chosen here are the ones
 * the block code works with as seconds, gains and positions. Mid and Side each turn the other off
 * through handlers that share one atomic guard.
 */
#include "processors/reverb/YLumbrookPlugin.h"

#include "module/YSharedResources.h"
#include "processors/YLumbrookDefinitions.h"
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"

#include <algorithm>

namespace corvale
{

namespace
{

// Flag-word bits the Globals definitions set or clear besides the named ones; what they do lies
// with the parameter classes.
constexpr uint32_t kFlag0080 = 0x0080;
constexpr uint32_t kFlag2000 = 0x2000;
constexpr uint32_t kFlag4000 = 0x4000;
// The colour of the stereo-image knobs.
constexpr uint32_t kStereoColour = 0xFF007F7D;

YString Text(const char* literal) { return YString::Literal(literal); }

// The shared help text of a key (empty when the shared texts lack it).
YTinyString SharedHelp(const char* key) { return YTinyString(YSharedResources::Get().GetText(YTextRef::FromBytes(key))); }

YTinyString Help(const char* literal) { return YTinyString::Literal(literal); }

// Range, steps and default of a number parameter, then its set-up (value = default).
template <typename Parameter>
void DefineNumber(YParameterOwner* owner, Parameter& parameter, double minimum, double maximum, double defaultValue,
                  const char* caption, const char* identifier, const YTinyString& help)
{
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(defaultValue);
    parameter.Setup(owner, Text(caption), Text(identifier), help);
}

// Only the given bits go to 0, the others stay: clearing 0x0080 from 0x4081 leaves 0x4001.
void ClearFlags(YParameter& parameter, uint32_t bits) { parameter.Flags &= ~bits; }

} // namespace

void YLumbrookPlugin::DefineParameters()
{
    YAudioPlugin::DefineParameters();
    // The descriptor's switches for the reverb: its modulator count, and whether the ranges of its
    // multiparameters are automatable.
    options.modulatorCount = options.featureSwitches.lumbrookModulators;
    if ((options.featureSwitches.lumbrookAutomateMPRanges & 0x01) != 0)
        options.pluginFlags |= YPluginOptions::kGainReductionData;
    else
        options.pluginFlags &= uint8_t(~YPluginOptions::kGainReductionData);
    definitionsDone = true;

    DefineGlobalParameters();
    DefineEarlyParameters();
    DefineLateParameters();
    DefineDynamicsParameters();
    DefineEqualizerParameters(0);
    DefineEqualizerParameters(1);
}

void YLumbrookPlugin::DefineDynamicsParameters()
{
    // Define comes first: the preset group is attached to a member of this section, and the
    // look-ahead subscribed to below belongs to it as well.
    dynamics.Define(this);
    YPresetManagerPluginGroupBase::Attach(dynamics.dynamics, YString::Literal("YLumbrookDynamics"),
                                          lumbrook_definitions::kPresetGroupNumber);
    // A new look-ahead starts the latency check: the base reports the latency again a quarter
    // second of audio later, when it changed.
    YLumbrookPlugin* self = this;
    // The lambda keeps a plain pointer to the plug-in, so the subscription must not outlive it;
    // the event's own payload is not read.
    dynamics.lookAhead.Applied.Subscribe(
        this, [self](const YParameterEventPayload&) { self->SetupChangeRequested.ExecuteImmediately({nullptr, self, 1}); });
    // The plug-in layer's meters enter "Meters - Gain reduction" and "Meters - Level detector".
    options.pluginFlags |= YPluginOptions::kGainReductionData | YPluginOptions::kLevelData;
}

// There is no range check: index must name an existing stage, and DefineParameters passes 0 and 1.
void YLumbrookPlugin::DefineEqualizerParameters(int32_t index)
{
    YReverbEqualizer& stage = equalizers[index];
    stage.Define(this, &GetParameterLock());
    // The band parameters enter the table after the owned ones; hosts do not see them.
    YParameterDefiner* bands = &stage.equalizer.bandParameters;
    // The list holds plain addresses, so running the definitions again for the same stage finds
    // the entry and does not list its bands twice.
    if (std::find(featureDefiners.begin(), featureDefiners.end(), bands) == featureDefiners.end())
        featureDefiners.Add(bands);
}

void YLumbrookPlugin::DefineGlobalParameters()
{
    globals.Setup(this, Text("Globals"), YString(),
                  Help("<name>Globals panel</name> contains basic audio processing features."), false);
    globals.panelFlags = uint8_t((globals.panelFlags & ~0x40) | YSwitchParameter::kCollapsible);

    DefineNumber(this, dryWet, 0.0, 1.0, 0.5, "Dry/Wet", "DryWet", SharedHelp("Reverb_DryWet"));
    ClearFlags(dryWet, YParameter::kMarksOwnerChanged);

    // The unit is seconds: the block code multiplies the applied value by the sample rate, so the
    // maximum of 1.0 means 48000 samples at 48 kHz. That maximum also decides how long the spare
    // delay rings are, so raising it costs memory.
    DefineNumber(this, predelay, 0.0, 1.0, 0.0, "Predelay", "Predelay", SharedHelp("Reverb_Predelay"));
    predelay.Flags |= kFlag4000;
    ClearFlags(predelay, YParameter::kMarksOwnerChanged);

    // The value is a position on a quarter circle: the early part gets the cosine, the late part
    // the sine. At the default 0.5 both gains are about 0.707; at 0 the late gain is 0, and at 1
    // the early gain is practically 0.
    DefineNumber(this, earlyLate, 0.0, 1.0, 0.5, "Early/late", "Reverbation", SharedHelp("Reverb_EarlyLate"));
    ClearFlags(earlyLate, YParameter::kMarksOwnerChanged);
    earlyLate.Flags |= YParameter::kSmoothed;

    // 0 lies at (0 + 24) / 48 = 0.5 of the range, so the neutral position is the middle. It has to
    // change along with the range if that stops being symmetric.
    gain.property.origin = 0.5;
    DefineNumber(this, gain, -24.0, 24.0, 0.0, "Gain", "Gain",
                 Help("<name>Gain</name> is the gain performed on the reverberation signal. Use it to match the "
                      "input level, so that <reference>Dry/Wet</reference> does not change the loudness."));
    gain.HostName = YTinyString::Literal("Output");
    ClearFlags(gain, YParameter::kMarksOwnerChanged | kFlag0080);

    DefineNumber(this, volume, 0.0, 2.0, 1.0, "Volume", "Volume",
                 Help("<name>Volume</name> defines the gain performed on the reverberation signal. It's similar to "
                      "<reference>Output gain</reference>, but has a different range, which is compatible with the "
                      "volume parameters of all ER and LR modules. This compatibility can be exploited for some "
                      "very advanced techniques involving automatic loudness compensation in multiparameter "
                      "banks."));
    ClearFlags(volume, YParameter::kMarksOwnerChanged | kFlag0080);
    volume.Flags |= kFlag2000;

    // The neutral position: where 0 lies on -1..2.
    widening.property.origin = (0.0 - -1.0) / (2.0 - -1.0);
    YString wideningHelp = YSharedResources::Get().GetText(YTextRef::FromBytes("P_Widening"));
    wideningHelp.Append(
        "<p>Please note that this algorithm is applied to the reverberation signal only. This is one of the ways "
        "to push the audio further away (lower values) or closer (higher values). The advantage is that the "
        "original signal's width is kept intact, yet the brain is often able to understand the distance clues.");
    DefineNumber(this, widening, -1.0, 2.0, 0.0, "Widening", "Widening", YTinyString(wideningHelp));
    ClearFlags(widening, YParameter::kMarksOwnerChanged);
    widening.Colour = kStereoColour;

    panorama.property.origin = 0.5;
    DefineNumber(this, panorama, -1.0, 1.0, 0.0, "Panorama", "Panorama",
                 Help("<name>Panorama</name> is the panorama applied to the reverberation signal."));
    ClearFlags(panorama, YParameter::kMarksOwnerChanged | kFlag0080);
    panorama.Colour = kStereoColour;

    // Seconds with a sign that picks the channel: at 48 kHz 0.01 delays the right channel by 480
    // samples, -0.01 the left one by as many. The block preparation reserves the line for the
    // larger end of this range.
    DefineNumber(this, rightDelay, -0.1, 0.1, 0.0, "Right delay", "RightDelay",
                 Help("<name>Right delay</name> lets you delay the right channel reverberation signal against the "
                      "left channel or vice versa. It can be handy for improving the natural stereo field. If the "
                      "value is positive, right signal is delayed. If it is negative, left channel is delayed "
                      "instead."));
    rightDelay.property.origin = 0.5;
    ClearFlags(rightDelay, YParameter::kMarksOwnerChanged | kFlag0080);

    mid.Setup(this, Text("Mid"), Text("Mid"),
              Help("<name>Mid</name> lets you audition the mid (mono) part of the reverberation signal only."), false,
              1, 0);
    ClearFlags(mid, YParameter::kMarksOwnerChanged);
    side.Setup(this, Text("Side"), Text("Side"),
               Help("<name>Side</name> lets you audition the side (stereo) part of the reverberation signal only."),
               false, 1, 0);
    ClearFlags(side, YParameter::kMarksOwnerChanged);
    swapLeftRight.Setup(
        this, Text("Swap L/R"), Text("SwapLR"),
        Help("<name>Swap L/R</name> swaps the left and right output channels of the reverberation signal."), false, 1,
        0);
    ClearFlags(swapLeftRight, YParameter::kMarksOwnerChanged);
    invert.Setup(this, Text("Invert"), Text("Invert"),
                 Help("<name>Invert</name> inverts the phase of the final reverberation signal."), false, 1, 0);
    ClearFlags(invert, YParameter::kMarksOwnerChanged);
    // Off, a generator after the first can draw on the output built so far, which makes the order
    // of the generators count; on, the generators go without their Input parameter and the results
    // are added up.
    parallel.Setup(
        this, Text("Parallel"), Text("Topology"),
        Help("<name>Parallel</name> switch defines how the reverb processes individual ER and LR modules and creates "
             "the output signal from them. By default this is disabled meaning that the reverb actually works like a "
             "hybrid between serial and parallel processing - the signal is taken from the first module to the next "
             "one etc. and each of them has <reference>Input</reference> and <reference>Output</reference> "
             "parameters, while let you control from where the module takes the signal and how it affects the "
             "current output. This eventually lets you create partially serial or parallel processing. However due "
             "to the level compensation involved, you may want to disable this, in which case all the modules will "
             "be processing the dry input signal and just mixed together to form the final output."),
        false, 0, 0);
    // In the parallel topology this divides the sum by the square root of the number of generators
    // that ran, so four of them are scaled by 0.5. In the serial one it is handed to each
    // crossfade with the earlier output instead.
    gainCompensation.Setup(
        this, Text("Gain compensation"), Text("GainCompensation"),
        Help("<name>Gain compensation</name> switch activates the gain compensation, which reduces the level when "
             "multiple modules are used to maintain approximately constant level. It is enabled by default, since "
             "it speeds up the workflow, but in some more complex situations you may want to turn it off, in which "
             "case you will have to do all the level handling manually."),
        true, 1, 0);

    // Each handler reads and writes the other switch, so both are set up before either is
    // subscribed.
    mid.Applied.Subscribe(this, &YLumbrookPlugin::OnMidChanged);
    side.Applied.Subscribe(this, &YLumbrookPlugin::OnSideChanged);
}

// Called from the handler of the switch that has just changed. Turning Side off because of Mid
// announces a change of Side, whose handler would then turn Mid off again; the guard stops that
// second call, and Mid keeps its state.
void YLumbrookPlugin::TurnOffOther(YToggleParameter& other)
{
    int32_t expected = 0;
    // The exchange from 0 to 1 succeeds for one caller at a time. A nested call, or one from
    // another thread meanwhile, returns at once and leaves its switch as it is.
    if (!exclusiveToggleGuard.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return;
    // Puts the guard back on leaving the scope, also when writing or notifying throws; a guard
    // left at 1 would disable the exclusion for good.
    struct YGuardRelease
    {
        std::atomic<int32_t>& guard;
        ~YGuardRelease()
        {
            int32_t held = 1;
            guard.compare_exchange_strong(held, 0, std::memory_order_acq_rel);
        }
    } release{exclusiveToggleGuard};
    if (other.IsOn())
    {
        other.Write(false);
        other.NotifyValueChanged(true, true, true);
    }
}

void YLumbrookPlugin::OnMidChanged(const YParameterEventPayload&) { TurnOffOther(side); }

void YLumbrookPlugin::OnSideChanged(const YParameterEventPayload&) { TurnOffOther(mid); }

} // namespace corvale
