// The plug-in modulator: construction, parameter definitions, the "Enabled" switch, the
// registration of its parameters, presets, the MIDI reset and the factory the plug-ins use.
#include "modulators/YLFO.h"

#include "core/strings/JoinNameParts.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "module/YSharedResources.h"
#include "plugin/multiparameters/ExposedLinkSettingParameter.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The log-frequency parameters hold log10 of the frequency in Hz, so their limits are exponents:
// 10^1.30103 is 20 Hz and 10^4.30103 is 20000 Hz. The range is 3 wide, one unit for a factor of
// ten.
constexpr double kLog10Of20 = 1.3010299956639813;
constexpr double kLog10Of20000 = 4.301029995663981;

// The order of these entries is the order of the stored option numbers, with 0 as the default in
// DefineParameters. The length is passed there as a literal 3, so a new entry has to change both
// places.
const char* const kPitchDetectionModes[] = {"Robust", "Spectrum", "Loudest frequency"};

// The static text is built on the first call and shared by later ones, so callers get a reference
// that stays valid for the rest of the run instead of building the text once per parameter.
const YString& Tilde()
{
    static const YString text = YString::Literal("~");
    return text;
}

// Help texts are literals: the parameters view them in place instead of copying them.
YTinyString Help(const char* literal) { return YTinyString::Literal(literal); }

// A dictionary text of the shared resources (empty when the dictionary has none).
YTinyString DictionaryHelp(const char* key)
{
    return YTinyString(YSharedResources::Get().GetText(YString(key).GetRef()));
}

// Range, default and set-up of a continuous parameter of the modulator.
template <typename Parameter>
void DefineNumber(Parameter& parameter, const char* caption, double minimum, double maximum, double value,
                  const YTinyString& help)
{
    // Range, default and current value are in the property before Setup runs. Callers that need a
    // number format or an end text set it before calling this, for the same reason.
    parameter.property.SetRange(minimum, maximum);
    parameter.property.SetDefault(value);
    parameter.property.Write(value);
    parameter.Setup(nullptr, YString(caption), Tilde(), help);
}

void DefineSwitch(YToggleParameter& parameter, const char* caption, const YTinyString& help)
{
    parameter.Setup(nullptr, YString(caption), Tilde(), help, false, 0, 0);
}

// The default value is passed as log10 of Hz, like the limits, not in Hz: a caller that wants 1000
// Hz passes 3.0. A plain 1000 would lie far outside the range of about 1.3 to 4.3.
void DefineLogFrequency(YLogFrequencyParameter& parameter, const char* caption, double value,
                        YLogFrequencyProperty::EndText endText, const YTinyString& help)
{
    parameter.property.endTextAt = endText;
    DefineNumber(parameter, caption, kLog10Of20, kLog10Of20000, value, help);
}

// An integer shift between -limit and limit, 0 by default.
void DefineShift(YIntegerParameter& parameter, const char* caption, int32_t limit, const YTinyString& help)
{
    parameter.property.SetRange(-limit, limit);
    parameter.Setup(nullptr, YString(caption), Tilde(), help, 0);
}

// The follower, the envelope and the randomizer share these defaults and captions; the group names
// given in AddParameters tell them apart. With a sine the interval starts at its minimum, 0.75,
// and ends at 0.75 + 0.5 = 1.25, which is 0.25 of the next cycle and the maximum. The default
// interval therefore covers one full rise.
void DefinePhasePair(YPhaseParameter& phase, YPhaseParameter& interval)
{
    DefineNumber(phase, "Phase", 0.0, 1.0, 0.75,
                 Help("<name>Phase</name> defines the offset from zero of the signal curve. Most common shapes "
                      "have their minimum at 75% and their maximum at 25%."));
    DefineNumber(interval, "Interval size", 0.0, 2.0, 0.5,
                 Help("<name>Interval</name> defines the size of the interval from the oscillator shape in "
                      "addition to <control>Phase</control>. A sine rises from its minimum to its maximum in "
                      "half a period."));
}

// The two edges start at the ends of the range, 20 Hz and 20 kHz, the setting that the help text
// describes as a disabled band-pass. Moving either default inwards would filter the detector input
// of a new modulator. The default Q is 1/sqrt(2), about 0.7071.
void DefineBandpass(YLogFrequencyParameter& low, YLogFrequencyParameter& high, YLFOQParameter& q)
{
    DefineLogFrequency(low, "Bandpass min", kLog10Of20, YLogFrequencyProperty::EndText::AtMinimum,
                       Help("<name>Minimum</name> defines the high-pass filter cut-off frequency. The bandpass is "
                            "disabled if both frequencies are set to their limits, thus from 20Hz to 20kHz."));
    DefineLogFrequency(high, "Bandpass max", kLog10Of20000, YLogFrequencyProperty::EndText::AtMaximum,
                       Help("<name>Maximum</name> defines the low-pass filter cut-off frequency.The bandpass is "
                            "disabled if both frequencies are set to their limits, thus from 20Hz to 20kHz."));
    q.property.SetFormat(YString::Literal("{0.4}"));
    DefineNumber(q, "Bandpass Q", 0.05, 10.0, 0.7071067811865476,
                 Help("<name>Q</name> defines the bandwidth for the high-pass and low-pass filters."));
}

// The modulator of a plug-in, made by the plug-in's feature creation.
YAudioPlugin::YLFOInterface* CreateModulator(YAudioPlugin& plugin, int32_t index)
{
    // The unique_ptr owns the modulator until release, so an exception from InitParameters deletes
    // it instead of leaking it.
    auto modulator = std::make_unique<YAudioPlugin::YLFO>(&plugin);
    // The index counts from 0, while the parameter group made in AddParameters counts from 1:
    // index 0 becomes "Mod 1".
    modulator->index = index;
    // A late modulator has its version number before InitParameters hands it to the shape set.
    if (index >= plugin.options.firstLateModulator)
        modulator->versionNumber = YAudioPlugin::YLFO::kLateVersion;
    modulator->InitParameters();
    // From here the caller owns the raw pointer; nothing in this function frees it any more.
    return modulator.release();
}

} // namespace

// CreateModulator has internal linkage, so other source files can reach it only through the
// pointer installed here. Plug-ins that are to have modulators need this call first.
void RegisterModulators() { SetLFOFactory(&CreateModulator); }

// The constructor leaves the modulator half prepared: the index and version number are not known
// yet, so the shape set and the envelope's parameter group wait for InitParameters.
// DefineParameters is virtual, but called from here it resolves to this class's version, even for
// a derived object.
YAudioPlugin::YLFO::YLFO(YAudioPlugin* owner) : YParameterLinkOwner(owner)
{
    UpdateExposedParameters();
    // The option is added before tempoSync defines its parameters, and the length is computed
    // after that, from the values just defined.
    tempoSync.options |= YTempoSync::kCountOption;
    DefineParameters();
    tempoSync.DefineParameters(nullptr);
    tempoSync.UpdateLength();
    // Runs here and not in DefineParameters, which may run again later; a second run would attach
    // the handlers twice.
    Subscribe();
    CreateMeters();
    // The shape's renders with every operation take several blocks' share of the audio thread:
    // the block only asks for them and swaps the finished table in.
    generator.RenderOnWorker();
}

YAudioPlugin::YLFO::~YLFO()
{
    // The link list is also walked by IsInUse and OnEnabledChanged under this lock, so it is
    // emptied under the same lock. The guard ends with this body, before the members and base
    // classes are destroyed.
    YScopedLock hold(linkLock);
    links.DeleteAll();
}

void YAudioPlugin::YLFO::Subscribe()
{
    // The timing of the follower and of the envelope's detector reach the block through two
    // flags; a change seen on the GUI thread also makes room for the new windows there.
    YEventSubscriber* subscriber = static_cast<YParameterLinkOwner*>(this);
    // The handlers capture this raw pointer, so none of them may be called after the modulator is
    // gone.
    YLFO* self = this;
    // The casts give the list a single element type; the parameters are of different classes, and
    // the loop needs just their common base.
    for (YParameter* parameter : {static_cast<YParameter*>(&follower.attack), static_cast<YParameter*>(&follower.release),
                                  static_cast<YParameter*>(&follower.hold), static_cast<YParameter*>(&follower.rmsLength),
                                  static_cast<YParameter*>(&follower.delay)})
    {
        // This handler does no more than raise the flag, leaving the work to the block. The
        // release order makes what was written before it visible to a block that reads the flag
        // with acquire. Several changes before the next block merge into one flag, so the reader
        // has to take the current settings and not count changes.
        parameter->Applied.Subscribe(subscriber, [self](const YParameterEventPayload&) {
            self->followerChanged.store(1, std::memory_order_release);
        });
        // Growing the windows can allocate, which the block must not do. This event therefore
        // raises the flag and then calls ServeDeferredSetup, which does that work under the
        // plug-in's processing lock.
        parameter->ChangedLater.Subscribe(subscriber, [self](const YParameterEventPayload&) {
            self->followerChanged.store(1, std::memory_order_release);
            self->ServeDeferredSetup();
        });
    }
    // The same pair of handlers as for the follower, with the other flag. The envelope has no
    // delay setting, so four parameters are watched instead of five.
    for (YParameter* parameter :
         {static_cast<YParameter*>(&envelope.detectorAttack), static_cast<YParameter*>(&envelope.detectorRelease),
          static_cast<YParameter*>(&envelope.detectorHold), static_cast<YParameter*>(&envelope.rmsLength)})
    {
        parameter->Applied.Subscribe(subscriber, [self](const YParameterEventPayload&) {
            self->detectorChanged.store(1, std::memory_order_release);
        });
        parameter->ChangedLater.Subscribe(subscriber, [self](const YParameterEventPayload&) {
            self->detectorChanged.store(1, std::memory_order_release);
            self->ServeDeferredSetup();
        });
    }
    // A new analysis size or overlap, or a pitch the follower starts to blend in, is applied off
    // the audio thread.
    for (YParameter* parameter : {static_cast<YParameter*>(&pitch.fftSize), static_cast<YParameter*>(&pitch.accuracy),
                                  static_cast<YParameter*>(&pitchModulation)})
    {
        // No flag is raised for these three and Applied is not subscribed: a new analysis size
        // cannot be taken over by the block itself, so ServeDeferredSetup has to do it.
        parameter->ChangedLater.Subscribe(subscriber,
                                          [self](const YParameterEventPayload&) { self->ServeDeferredSetup(); });
    }
}

int32_t YAudioPlugin::YLFO::GetInputBusCount() const noexcept
{
    // Without a plug-in the count is 0, which leaves out the follower and pitch pages and the
    // audio part of the envelope. DefineParameters and AddParameters both branch on this count and
    // must get the same kind of answer, or a parameter would be registered that was not defined.
    return plugin != nullptr ? plugin->GetInputBusCount() : 0;
}

void YAudioPlugin::YLFO::DefineParameters()
{
    // The old targets go first, so the changes made to "Enabled" and the other settings below find
    // no links to act on.
    ClearLinks();

    // Main page.
    DefineSwitch(enabled, "Enabled", YTinyString());
    // OnEnabledChanged compares the switch with this memory. Clearing it makes the next switch-on
    // count as a change.
    enabledSeen = false;
    // This method can run again to restore the defaults, while the subscription from the first run
    // stays in place. Without this guard each further run would add another handler, and one
    // change of the switch would be handled several times.
    if (!subscribed)
    {
        subscribed = true;
        YLFO* self = this;
        enabled.Applied.Subscribe(static_cast<YParameterLinkOwner*>(this), [self](const YParameterEventPayload&) {
            // The plug-in's activity is refreshed before the targets' values are remembered or
            // restored.
            if (self->plugin != nullptr)
                self->plugin->UpdateModulatorsActive();
            self->OnEnabledChanged();
        });
    }
    // The shape set keeps its optional block only while the generator is assignable.
    generator.Assignable = false;
    restoreWhenDisabled = false;
    phaseSyncGroup = 0;
    DefineNumber(frequency, "Frequency", 0.001, 100.0, 1.0,
                 Help("<name>Frequency</name> defines the modulation speed."));
    phase = 1.0;
    followerLevel = 0.0;
    envelopeLevel = 0.0;
    DefineSwitch(sideChain, "Side-chain",
                 Help("<name>Side-chain input</name> makes the modulator analyze the side-chain input instead of "
                      "the regular input."));
    feedbackChannel = 0;
    DefineSwitch(midiResetParameter, "MIDI reset parameter", YTinyString());
    // The mask clears just this flag and leaves the others that Setup gave, so it has to come
    // after DefineSwitch. The parameter is still registered in AddParameters.
    midiResetParameter.Flags &= ~uint32_t(YParameter::kAutomatable);
    resetSeen = false;
    arpReset = false;
    // Stored directly instead of through SetMode, which would take the processing lock and prepare
    // analysis objects; "Normal" needs none of them.
    mode.store(kNormal, std::memory_order_relaxed);
    transientMode = kTransientEnhanced;

    const YTinyString attackHelp = DictionaryHelp("D_Attack");
    const YTinyString releaseHelp = DictionaryHelp("D_Release");
    const YTinyString holdHelp = DictionaryHelp("D_PeakHold");
    const int32_t buses = GetInputBusCount();

    // Follower page.
    if (buses != 0)
    {
        // There is no detector on the first run, from the constructor. On a later run an existing
        // one is kept and put back to its initial settings, so nothing is allocated here.
        if (detector != nullptr)
        {
            detector->settings.Reset();
            // The qualified name calls the Reset of YSideChain directly, without virtual dispatch.
            // The detector is enabled afterwards, so that the reset cannot undo it.
            detector->YSideChain::Reset();
            detector->enabled = true;
        }
        DefineNumber(follower.lfoModulation, "LFO modulation", 0.0, 1.0, 0.0,
                     Help("<name>LFO modulation</name> defines the amount of LFO modulation to be applied in addition "
                          "to the follower. 0% uses only the follower, 100% behaves as <value>Normal</value> mode."));
        follower.maximize = false;
        follower.followerMode = YLFOFollower::kLogarithmic;
        follower.levelMin.property.SetFormat(YString::Literal("{+0.2} dB"));
        DefineNumber(follower.levelMin, "Level min", -120.0, 0.0, -50.0,
                     Help("<name>Level min</name> defines the minimum input level that is transformed into a "
                          "modulator value of 0%."));
        follower.levelMax.property.SetFormat(YString::Literal("{+0.2} dB"));
        DefineNumber(follower.levelMax, "Level max", -120.0, 0.0, 0.0,
                     Help("<name>Level max</name> defines the maximum input level that is transformed into a "
                          "modulator value of 100%."));
        DefineNumber(follower.attack, "Attack", 0.0, 1.0, 0.01, attackHelp);
        DefineNumber(follower.release, "Release", 0.0, 10.0, 0.1, releaseHelp);
        follower.releaseTimeMode = 0;
        DefineNumber(follower.hold, "Hold", 0.0, 10.0, 0.0, holdHelp);
        DefineNumber(follower.rmsLength, "RMS length", 0.0, 1.0, 0.01, DictionaryHelp("D_RMSLength"));
        DefineNumber(follower.delay, "Delay", 0.0, 10.0, 0.0,
                     Help("<name>Delay</name> defines how much the follower output should be delayed."));
        follower.delay.Flags |= YParameter::kImmediate;
        follower.project = false;
        DefinePhasePair(follower.phase, follower.intervalSize);
        DefineNumber(follower.threshold, "Threshold", 0.0, 1.0, 0.025,
                     Help("<name>Maximize</name> enables threshold-based maximization: every input sample counts "
                          "as 0 or 1 depending on the threshold."));
        DefineBandpass(follower.bandpassMin, follower.bandpassMax, follower.bandpassQ);
        DefineNumber(pitchModulation, "Pitch modulation", 0.0, 1.0, 0.0,
                     Help("<name>Pitch modulation</name> lets you employ the pitch detector (configurable from the "
                          "<reference>Pitch tab</reference>) in the detector."));
        DefineNumber(transientModulation, "Transient modulation", 0.0, 1.0, 0.0,
                     Help("<name>Transient modulation</name> lets you detect transients and blend that detection "
                          "with the control signal."));
    }

    // Envelope page.
    DefineNumber(envelope.lfoModulation, "LFO modulation", 0.0, 1.0, 0.0,
                 Help("<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to the "
                      "envelope."));
    // This is the value for a plug-in without audio input; the block below changes it to the audio
    // trigger when there is an input bus. The default trigger therefore depends on the kind of
    // plug-in.
    envelope.triggerKind = YLFOEnvelope::kMIDITrigger;
    envelope.actionOn = YLFOEnvelope::kStartSingle;
    envelope.actionOff = YLFOEnvelope::kStopSingle;
    DefineSwitch(envelope.trigger, "Trigger",
                 Help("<name>Trigger</name> button servers for manual triggering."));
    envelope.adsr.ImmediateRelease.store(false, std::memory_order_relaxed);
    envelope.adsr.working.Attack = 0.02;
    envelope.adsr.working.Release = 0.2;
    envelope.adsr.working.Sustain = 1.0;
    // Copied after the three assignments, so both sets start with attack 0.02, release 0.2 and
    // sustain 1.0. Other fields of the working set are not touched here and are copied as they
    // stand.
    envelope.adsr.stored = envelope.adsr.working;
    if (buses != 0)
    {
        envelope.triggerKind = YLFOEnvelope::kAudioTrigger;
        envelope.thresholdOn.property.SetFormat(YString::Literal("{+0.2} dB"));
        DefineNumber(envelope.thresholdOn, "Threshold on", -80.0, 0.0, -40.0,
                     Help("<name>Threshold On</name> defines the note-on level."));
        envelope.thresholdOff.property.SetFormat(YString::Literal("{+0.2} dB"));
        DefineNumber(envelope.thresholdOff, "Threshold off", -80.0, 0.0, -60.0,
                     Help("<name>Threshold Off</name> defines the note off level."));
        DefineNumber(envelope.detectorAttack, "Detector Attack", 0.0, 1.0, 0.01, attackHelp);
        DefineNumber(envelope.detectorRelease, "Detector Release", 0.0, 10.0, 0.01, releaseHelp);
        envelope.releaseTimeMode = 0;
        DefineNumber(envelope.detectorHold, "Detector Hold", 0.0, 10.0, 0.02, holdHelp);
        DefineNumber(envelope.rmsLength, "RMS length", 0.0, 1.0, 0.02,
                     Help("<name>RMS length</name> defines the window length used for smoothing the input."));
        DefineBandpass(envelope.bandpassMin, envelope.bandpassMax, envelope.bandpassQ);
    }
    envelope.project = false;
    // Outside the audio branch on purpose of the MIDI trigger: a plug-in without input still has a
    // usable envelope, and AddParameters registers this pair for it too.
    DefinePhasePair(envelope.phase, envelope.intervalSize);

    // Randomizer page.
    DefineNumber(randomizer.lfoModulation, "LFO modulation", 0.0, 1.0, 0.0,
                 Help("<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to the "
                      "random generator."));
    DefineNumber(randomizer.speed, "Speed", -10.0, 10.0, 0.0,
                 Help("<name>Speed</name> defines the speed of the random changes proportional to the current "
                      "tempo."));
    DefineNumber(randomizer.smoothness, "Smoothness", 0.0, 1.0, 1.0,
                 Help("<name>Smoothness</name> defines the amount of smoothing of the randomizer curve in order to "
                      "minimize abrupt edges."));
    randomizer.mode = YLFORandomizer::kSmooth;
    randomizer.eachTargetDifferent = false;
    randomizer.syncToLFO = false;
    randomizer.project = false;
    DefinePhasePair(randomizer.phase, randomizer.intervalSize);
    trueRandom = false;
    lastRandomCell = 0;

    // Pitch page.
    if (buses != 0)
    {
        DefineNumber(pitch.lfoModulation, "LFO modulation", 0.0, 1.0, 0.0,
                     Help("<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to "
                          "the pitch detector."));
        DefineShift(pitch.shift.octaves, "Shift octaves", 10,
                    Help("<name>Octaves</name> shifts the detected pitch by the specified number of octaves."));
        DefineShift(pitch.shift.semitones, "Shift semitones", 24,
                    Help("<name>Semitones</name> shifts the detected pitch by the specified number of semitones."));
        pitch.shift.cents.property.SetFormat(YString::Literal("{+0.1}"));
        DefineNumber(pitch.shift.cents, "Shift cents", -100.0, 100.0, 0.0,
                     Help("<name>Cents</name> shifts the detected pitch by the specified number of cents of a "
                          "semitone. The pitch change is the sum of octaves, semitones and cents."));
        DefineLogFrequency(pitch.minFrequency, "Min frequency", kLog10Of20, YLogFrequencyProperty::EndText::None,
                           Help("<name>Min frequency</name> defines the frequency, which will cause the modulated "
                                "parameters to have their minimum values."));
        DefineLogFrequency(pitch.maxFrequency, "Max frequency", kLog10Of20000, YLogFrequencyProperty::EndText::None,
                           Help("<name>Max frequency</name> defines the frequency, which will cause the modulated "
                                "parameters to have their maximum values."));
        // 1.69897 is log10 of 50, and the upper limit below is 3.0, so detection runs from 50 Hz
        // to 1000 Hz by default. That is narrower than the 20 Hz to 20 kHz over which the detected
        // pitch is spread.
        DefineLogFrequency(pitch.minRecognizedFrequency, "Min recognized frequency", 1.6989700043360187,
                           YLogFrequencyProperty::EndText::None,
                           Help("<name>Min frequency</name> defines the minimum recognizable frequency."));
        DefineLogFrequency(pitch.maxRecognizedFrequency, "Max recognized frequency", 3.0,
                           YLogFrequencyProperty::EndText::None,
                           Help("<name>Max frequency</name> defines the maximum recognizable frequency."));
        pitch.detectionMode.property.SetOptions(kPitchDetectionModes, 3);
        pitch.detectionMode.Setup(nullptr, YString::Literal("Pitch detection mode"),
                                  YString::Literal("PitchDetectionMode"),
                                  Help("<name>Pitch detection mode</name> controls the way the pitch is detected."), 0);
        // Raises the number to at least 160500 and leaves a higher one alone. AddParameters passes
        // the same number for this parameter, so the two places have to change together.
        pitch.detectionMode.AddNumber = std::max<uint32_t>(pitch.detectionMode.AddNumber, 160500);
        DefineNumber(pitch.stabilization, "Stabilization", 0.0, 1.0, 0.01,
                     Help("<name>Stabilization</name> specifies how quickly can the pitch make bigger changes."));
        DefineNumber(pitch.speed, "Speed", 0.0, 1.0, 0.75,
                     Help("<name>Speed</name> specifies how quickly the pitch can change."));
        DefineNumber(pitch.threshold, "Threshold", 0.0, 1.0, 0.1,
                     Help("<name>Threshold</name> controls the minimum input level for the pitch to change."));
        DefineNumber(pitch.accuracy, "Detection accuracy", 0.0, 1.0, 0.8,
                     Help("<name>Accuracy</name> defines how quickly and accurately the detector will work at the "
                          "expense of higher CPU usage."));
        // The values are exponents of two: 8 is 256 samples, 14 is 16384, and the default 12 is
        // 4096, about 85 ms at 48 kHz.
        pitch.fftSize.property.SetRange(8, 14);
        pitch.fftSize.Setup(nullptr, YString::Literal("FFT size"), Tilde(),
                            Help("<name>FFT size</name> defines the resolution of the pitch detector (for 44/48kHz "
                                 "sampling rates, automatically converted when needed)."),
                            12);
        pitch.autoTune = false;
        DefineNumber(pitch.autoTuneSpeed, "Auto-tune speed", 0.0, 1.0, 0.5,
                     Help("<name>Speed</name> defines how quickly the plugin adjusts, when a note has been changed."));
        DefineNumber(pitch.autoTuneDepth, "Auto-tune depth", 0.0, 1.0, 0.5,
                     Help("<name>Depth</name> defines how accurate the output should be."));
    }

    // Cleared last: when the defaults are restored on a running modulator, the subscribed handlers
    // may have raised the flags while the values were written.
    followerChanged.store(0, std::memory_order_relaxed);
    detectorChanged.store(0, std::memory_order_relaxed);
}

void YAudioPlugin::YLFO::InitParameters()
{
    // Without a plug-in there is no rate to ask for, so the envelope gets 44100 Hz. Update follows
    // the rate and the values from DefineParameters.
    envelope.adsr.SetSampleRate(plugin != nullptr ? plugin->GetProcessingSampleRate() : 44100.0);
    envelope.adsr.Update();
    // The shape set gets at least 5: 0 and 3 both become 5, while 90000 stays. Its Setup comes
    // next, so the number has to be in place here.
    shape.versionNumber = std::max<uint32_t>(5, versionNumber);
    shape.Setup(plugin, &generator, YString());
    YADSRParameterGroup& group = envelope.adsrParameters;
    // The automatable flag is set first and bit 0x02 cleared last, so that bit ends up clear
    // whatever stood there; the remaining bits are kept. The arithmetic is done in int, hence the
    // cast back to eight bits.
    group.flags = uint8_t((group.flags | YADSRParameterGroup::kAutomatable) & ~0x02);
    group.Setup(&envelope.adsr, YString());
}

void YAudioPlugin::YLFO::OnEnabledChanged()
{
    const bool on = enabled.IsOn();
    // The event can arrive again with the switch unchanged. Without this test a second "on" would
    // replace the remembered values with modulated ones: with 0.3 remembered and the target now
    // moved to 0.8, switching off would restore 0.8.
    if (on == enabledSeen)
        return;
    // Updated before the next test, so the memory follows the switch even while restoring is
    // turned off.
    enabledSeen = on;
    if (!restoreWhenDisabled || plugin == nullptr)
        return;
    // Held over the whole loop, so no link is added or deleted while the list is walked.
    YScopedLock hold(linkLock);
    const int32_t count = plugin->GetParameterCount();
    for (YParameterLink* link : links)
    {
        // An index below 0 or past the end of the table gives no parameter, and nothing is
        // restored for that link.
        const int32_t target = link->GetTargetIndex();
        YParameter* parameter = target >= 0 && target < count ? plugin->GetParameter(target) : nullptr;
        if (on)
        {
            link->valueBackup = parameter != nullptr ? parameter->GetNormalizedValue() : 0.0;
        }
        else if (parameter != nullptr && link->valueBackup >= 0.0)
        {
            // A link without a remembered value keeps the modulated one.
            if (parameter->SetNormalizedValue(link->valueBackup))
                parameter->ApplyNormalizedValue(link->valueBackup);
        }
    }
}

bool YAudioPlugin::YLFO::UpdateRangeParameters()
{
    // Both results are stored before they are combined. Joining the two calls directly with ||
    // would skip the shape set whenever the first one reported a change.
    const bool exposedChanged = UpdateExposedParameters();
    const bool shapeChanged = shape.UpdateAssignableParameters();
    return exposedChanged || shapeChanged;
}

bool YAudioPlugin::YLFO::RangeParametersAreCurrent(bool& answer) const
{
    // The return value says whether the answer can be given without changing anything. On false,
    // answer is left as it was, and the caller has to run UpdateRangeParameters to get it.
    if (!ExposedParametersAreCurrent() || !shape.AssignableBlockIsCurrent())
        return false;
    // The shape set answers true whenever its block exists.
    answer = shape.HasAssignableBlock();
    return true;
}

bool YAudioPlugin::YLFO::RegisterRangeParameters()
{
    if (plugin == nullptr)
        return false;
    // The search starts at the outermost plug-in, because a link that targets these parameters may
    // belong to it and not to the plug-in that owns this modulator.
    YAudioPlugin& root = plugin->GetTopPlugin();
    ExposedLinkSettingBlock* block = GetExposedSettings();
    if (parameterRangesEnabled && block != nullptr)
    {
        // Switched off first and on again at the first parameter found under control; one is
        // enough to keep the whole block. As this runs only while the ranges are enabled, it can
        // turn them off but does not turn them on.
        parameterRangesEnabled = false;
        for (ExposedLinkSettingParameter& parameter : *block)
        {
            if (root.IsParameterControlled(&parameter))
            {
                parameterRangesEnabled = true;
                break;
            }
        }
    }
    return shape.CheckAssignableParameters(root);
}

bool YAudioPlugin::YLFO::IsInUse() const
{
    // Also asked on the audio thread, when an automated "Enabled" switch refreshes the plug-in's
    // activity, so the link lock is only tried. While another thread edits the links the
    // modulator counts as in use: at worst it runs without targets until the next check.
    if (!linkLock.Lock(false, true, false))
        return true;
    bool used = false;
    for (const YParameterLink* link : links)
    {
        // A link counts only when it is assigned, so a list of links without targets leaves the
        // modulator unused.
        if (link->assigned)
        {
            used = true;
            break;
        }
    }
    // The lock was taken by hand and not by a guard. That is why the loop breaks instead of
    // returning: a return there would leave the list locked.
    linkLock.Unlock(true);
    return used;
}

void YAudioPlugin::YLFO::AddParameters(YAudioPlugin& table)
{
    // The order of the calls below matters: parameters are appended to the table, and links find
    // their targets by index in it, so moving a call can make an existing index mean another
    // parameter.
    const YString base = JoinNameParts(YString::Literal("Modulators"), YString::Literal("Mod ") + YString::FromInteger(index + 1).GetRef());
    const uint32_t v = versionNumber;
    // The number passed on is the later of the modulator's own version and the one given for the
    // parameter. With v at 90000 a threshold of 5 gives 90000, and one of 110000 gives 110000;
    // with v at 0 the threshold itself is used.
    auto add = [&](YParameter& parameter, const YString& group, uint32_t threshold) {
        table.AddParameter(&parameter, group, std::max(v, threshold), -1, true);
    };

    enabled.AddNumber = v;
    table.AddParameter(&enabled, base);
    if (ExposedLinkSettingBlock* block = GetExposedSettings())
    {
        int32_t position = 0;
        for (ExposedLinkSettingParameter& parameter : *block)
        {
            const int32_t group = position / 3;
            const int32_t slot = position % 3;
            // The exposed parameters are counted in threes. With v at 0 the first three get 0, 3
            // and 0, and those from position 3 on get 71; with v at 90000 they all get 90000. The
            // count relies on the block's order, so an insertion would shift the numbers of what
            // follows.
            parameter.AddNumber = group == 0 ? (slot == 1 ? std::max(v, 3u) : v) : std::max(v, 71u);
            table.AddParameter(&parameter, base);
            ++position;
        }
    }
    add(frequency, base, 0);
    add(tempoSync.synchronization, base, 110000);
    add(tempoSync.length, base, 75);
    add(tempoSync.type, base, 75);
    add(tempoSync.phase, base, 75);
    table.AddParameter(&tempoSync.count, base, std::max(v, 100200u), 1, false);
    // This number is passed as it is and not compared with v. For v up to 120000, which includes
    // late modulators at 90000, the result is the same as through the helper.
    table.AddParameter(&midiResetParameter, base, 120000, -1, true);

    // The shape set under "Shape"; the points of its shapes only where the product automates them.
    shape.SetName(JoinNameParts(base, YString::Literal("Shape")));
    shape.registerPointLists = table.GetProductSwitch(YProductSwitch::ModulatorAutomateShape) ? 1 : 0;
    // The shape set takes its group name and the point-list switch from its own fields, so both
    // have to be set before this call.
    shape.AddParameters(table);

    const bool audio = GetInputBusCount() != 0;
    if (audio)
    {
        add(sideChain, base, 120000);
        const YString group = JoinNameParts(base, YString::Literal("Follower"));
        add(follower.lfoModulation, group, 10);
        add(follower.attack, group, 5);
        add(follower.release, group, 5);
        add(follower.hold, group, 62);
        add(follower.rmsLength, group, 62);
        add(follower.delay, group, 100300);
        add(follower.phase, group, 5);
        add(follower.intervalSize, group, 5);
        add(follower.threshold, group, 5);
        add(follower.levelMin, group, 9);
        add(follower.levelMax, group, 9);
        add(follower.bandpassMin, group, 6);
        add(follower.bandpassMax, group, 6);
        add(follower.bandpassQ, group, 6);
        add(pitchModulation, group, 90000);
        add(transientModulation, group, 90000);
    }
    {
        const YString group = JoinNameParts(base, YString::Literal("Envelope"));
        add(envelope.lfoModulation, group, 10);
        add(envelope.trigger, group, 140000);
        // The nested test matches DefineParameters: the level thresholds and detector settings
        // belong to the audio trigger, while the rest of the page also serves MIDI.
        if (audio)
        {
            add(envelope.thresholdOn, group, 5);
            add(envelope.thresholdOff, group, 5);
            add(envelope.detectorAttack, group, 90000);
            add(envelope.detectorRelease, group, 90000);
            add(envelope.detectorHold, group, 90000);
            add(envelope.rmsLength, group, 5);
            add(envelope.bandpassMin, group, 90000);
            add(envelope.bandpassMax, group, 90000);
            add(envelope.bandpassQ, group, 90000);
        }
        add(envelope.phase, group, 5);
        add(envelope.intervalSize, group, 5);
        envelope.adsrParameters.name = group;
        // The group registers its own parameters under the name set just above. It was bound to
        // the envelope in InitParameters, which the factory runs before it hands the modulator
        // out.
        envelope.adsrParameters.AddParameters(table);
    }
    {
        const YString group = JoinNameParts(base, YString::Literal("Randomizer"));
        add(randomizer.lfoModulation, group, 10);
        add(randomizer.speed, group, 10);
        add(randomizer.smoothness, group, 10);
        add(randomizer.phase, group, 10);
        add(randomizer.intervalSize, group, 10);
    }
    if (audio)
    {
        const YString group = JoinNameParts(base, YString::Literal("Pitch"));
        add(pitch.lfoModulation, group, 50);
        add(pitch.shift.octaves, group, 50);
        add(pitch.shift.semitones, group, 50);
        add(pitch.shift.cents, group, 50);
        add(pitch.minFrequency, group, 50);
        add(pitch.maxFrequency, group, 50);
        add(pitch.minRecognizedFrequency, group, 54);
        add(pitch.maxRecognizedFrequency, group, 54);
        table.AddParameter(&pitch.detectionMode, group, 160500, -1, true);
        add(pitch.stabilization, group, 55);
        add(pitch.speed, group, 74);
        add(pitch.threshold, group, 51);
        add(pitch.accuracy, group, 51);
        add(pitch.fftSize, group, 150000);
        add(pitch.autoTuneSpeed, group, 50);
        add(pitch.autoTuneDepth, group, 50);
    }
}

bool YAudioPlugin::YLFO::SavePreset(YXMLNode& preset, int32_t presetIndex, void* ownerWindow, bool quiet,
                                    const YString& name)
{
    // The base part is written first; if it fails, no links are added to the node and the failure
    // is passed on.
    if (!YPresetTarget::SavePreset(preset, presetIndex, ownerWindow, quiet, name))
        return false;
    // StoreLinks serves both directions, and the context decides which: this one writes into the
    // node, the one in LoadPreset reads from it.
    YStoreContext context(YStoreContext::kStoring, &preset);
    YParameterLinkOwner::StoreLinks(context);
    return true;
}

bool YAudioPlugin::YLFO::LoadPreset(YXMLNode& preset)
{
    GuardedCall("LoadPreset", [&] {
        // The lock lives inside this lambda, so it is released before the replacements are logged
        // in the second call. Without a plug-in there is no lock to take and a null pointer is
        // passed.
        YScopedLock processingHold(plugin != nullptr ? &plugin->GetProcessingLock() : nullptr);
        if (plugin != nullptr)
            plugin->GetSharedRecord().replacementLog.Clear();
        YStoreContext context(0, &preset);
        YParameterLinkOwner::StoreLinks(context);
    });
    // Reports the parameters replaced during this load. The log was cleared before the links were
    // read, so entries of an earlier load are not reported again.
    if (plugin != nullptr)
        GuardedCall("LoadPreset", [&] { plugin->LogParameterReplacement(true); });
    return true;
}

void YAudioPlugin::YLFO::OnMIDIReset()
{
    // Two members are called phase: the modulator's own, which hides the other, and the start
    // phase of its MIDI part. Without the qualifier the line would assign the modulator's phase to
    // itself and the reset would do nothing.
    if (enabled.IsOn())
        phase = YMIDITrigger::phase;
}

void YAudioPlugin::YLFO::RestartForArpeggiator()
{
    // Depends on the modulator's own arpReset setting and, unlike the MIDI reset, not on the
    // "Enabled" switch.
    if (arpReset)
        phase = YMIDITrigger::phase;
}

} // namespace corvale
