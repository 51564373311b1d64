// The modulator's stored form: its own keys, the selected source's element, the detector's
// settings, the MIDI reset, the signal generator and the tempo sync. Loading resets the sources
// that are not selected and holds every loaded number and index inside its range.
#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "modulators/YLFO.h"
#include "plugin/midi/YArp.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The position of a name in each of these lists is the number held in memory, while the stored
// form carries the text. A reworded entry is no longer found in nodes stored with the old text and
// loads as entry 0; a moved entry loads as another number, so the order has to agree with the
// enumerations used further down.
constexpr const char* kModeNames[] = {"Normal", "Envelope", "MIDI Envelope", "Random", "Pitch"};
// Shared by the follower and by the triggered envelope's detector, so a change here alters the
// stored form of both.
constexpr const char* kReleaseTimeModeNames[] = {"Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};
constexpr const char* kFollowerModeNames[] = {"Linear", "Squared", "Logarithmic", "Direct"};
constexpr const char* kTransientModeNames[] = {"Enhanced", "Basic", "Enhanced (attack only)", "Basic (attack only)"};
constexpr const char* kActionNames[] = {"Start single", "Start", "Start forced", "Start legato",
                                        "Stop single",  "Stop",  "Ignore"};
constexpr const char* kTriggerNames[] = {"MIDI", "Audio"};
constexpr const char* kRandomModeNames[] = {"Smooth", "Steps", "Change on MIDI note"};

// constinit has these tables built at compile time, so they are usable before any dynamic
// initialisation runs. The template argument is the length of the matching name array; a new name
// needs both changed together.
constinit const YNameIndex<5> kModeIndex(kModeNames);
constinit const YNameIndex<6> kReleaseTimeModeIndex(kReleaseTimeModeNames);
constinit const YNameIndex<4> kFollowerModeIndex(kFollowerModeNames);
constinit const YNameIndex<4> kTransientModeIndex(kTransientModeNames);
constinit const YNameIndex<7> kActionIndex(kActionNames);
constinit const YNameIndex<2> kTriggerIndex(kTriggerNames);
constinit const YNameIndex<3> kRandomModeIndex(kRandomModeNames);

constexpr double kLog10Of20 = 1.3010299956639813;
constexpr double kLog10Of20000 = 4.301029995663981;

// A name key: always written; a missing key loads missingValue, an empty or unknown name entry 0.
template <int32_t N>
void StoreName(YStoreContext& context, const char* key, int32_t& field, const YNameIndex<N>& index,
               const char* const (&names)[N], int32_t missingValue)
{
    // The clamp keeps the array access in range even if the field is not: 9 in the five-entry mode
    // list is written as "Pitch", and -1 as "Normal".
    if (context.IsStoring())
    {
        context.node->SetAttribute(YHashedName(key), YVariant(YString(names[std::clamp(field, 0, N - 1)])));
        return;
    }
    const YVariant* stored = FindStoredValue(context.node, key);
    if (stored == nullptr)
    {
        field = missingValue;
        return;
    }
    // Find's result is negative for a text it does not know, and the max turns that into entry 0.
    // This can differ from missingValue, which applies only when the key is absent.
    field = std::max(index.Find(stored->GetString()), 0);
}

// A number key of a parameter against its own key and default.
void StoreNumber(YStoreContext& context, YPropertyParameter& parameter, const char* key, double defaultValue)
{
    parameter.StoreValue(context, YString(key), defaultValue);
}

// A band-pass edge: the parameter holds log10 Hz, which is the stored form; a loaded edge within
// 0.0001 Hz of a limit is that limit.
void StoreEdge(YStoreContext& context, YLogFrequencyParameter& parameter, const char* key)
{
    parameter.StoreValue(context, YString(key), parameter.property.defaultValue);
    if (context.IsStoring())
        return;
    // The comparison is made in Hz because the tolerance is in Hz. A stored 1.30103 gives about
    // 20.0000002 Hz, which is below 20.0001, so the property gets the exact log10 of 20 instead of
    // a value slightly beside the limit.
    const double hertz = std::pow(10.0, parameter.property.Get());
    if (hertz < 20.0 + 0.0001)
        parameter.property.Write(kLog10Of20);
    else if (hertz > 20000.0 - 0.0001)
        parameter.property.Write(kLog10Of20000);
    // Done last because the lines above may have replaced the value that was loaded.
    parameter.SyncAppliedValue();
}

// Loading: a parameter back at its own default, applied value included.
void ResetNumber(YPropertyParameter& parameter)
{
    // A parameter may have no property; then there is no default to restore and only the applied
    // value is synchronised.
    if (YValueProperty* property = parameter.GetProperty())
        property->ResetToDefault();
    parameter.SyncAppliedValue();
}

// The list parameter's key: the item's name when it differs from the default item.
void StoreList(YStoreContext& context, YListParameter& parameter, const char* key)
{
    if (context.IsStoring())
    {
        const int32_t item = parameter.property.Get();
        // An item equal to the default is not written. That loses nothing, because loading starts
        // from the same defaultIndex when the key is absent.
        if (item != parameter.property.defaultIndex)
            context.node->SetAttribute(YHashedName(key), YVariant(parameter.property.GetOptionName(item)));
        return;
    }
    const YVariant* stored = FindStoredValue(context.node, key);
    int32_t item = parameter.property.defaultIndex;
    if (stored != nullptr)
    {
        const YString text = stored->GetString();
        const int32_t found = parameter.FindOption(text);
        // A stored name that no longer exists selects item 0, not the default item; the default is
        // only for a missing key.
        item = found >= 0 ? found : 0;
    }
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs a lower
    // bound that is not above the upper one.
    parameter.property.Write(std::clamp(item, 0, std::max(parameter.property.GetOptionCount() - 1, 0)));
    parameter.Validate();
}

// Limits are applied after loading only; the value is stored as it stands. With the limits 8 to
// 14, a loaded 20 becomes 14 and a loaded 3 becomes 8.
void StoreInteger(YStoreContext& context, YIntegerParameter& parameter, const char* key, int32_t defaultValue,
                  int32_t minimum, int32_t maximum)
{
    parameter.StoreValue(context, YString(key), defaultValue);
    if (!context.IsStoring())
        parameter.property.Write(std::clamp(parameter.property.Get(), minimum, maximum));
}

// The element is added when it does not exist, also while loading. Code that has to know whether
// an element was stored must therefore ask HasSubItem before calling this.
YStoreContext Child(YStoreContext& context, const char* name)
{
    return context.ChildContext(context.node->GetOrAddSubItem(YString(name).GetRef()));
}

// The meters' display settings in the child "Meters2" (left out when they hold nothing).
void StoreMeters(YStoreContext& context, YLFOMeters& meters)
{
    // Storing may have just added this element, so it is removed again if the meters wrote nothing
    // into it.
    YStoreContext child = Child(context, "Meters2");
    meters.Store(child);
    if (context.IsStoring())
        DeleteIfEmpty(child.node);
}

} // namespace

// One pass serves both directions, and the local variable current steers it. When storing, it is
// the live mode, so only the selected source's settings are written. When loading, it comes from
// "Mode", may be overruled by the "Envelope" element, and from then on decides which source is
// read and which ones go back to defaults. The member mode changes only near the end. Steps that
// read current must stay after the point where it is final.
void YAudioPlugin::YLFO::Store(YStoreContext& context)
{
    const bool storing = context.IsStoring();
    // The bus count selects what exists at all: none means no audio detector, follower or pitch
    // source, and exactly two means there is a side chain.
    const int32_t buses = GetInputBusCount();
    const bool audio = buses > 0;

    // 1. "Frequency", committed in both directions.
    StoreNumber(context, frequency, "Frequency", 0.1);
    frequency.SyncAppliedValue();

    // 2. The modulator's own keys.
    StoreSparseFlag(context, "RestoreWhenDisabled", restoreWhenDisabled, false);
    StoreSparseInt(context, "PhaseSyncGroup", phaseSyncGroup, 0);
    // Worked on as a copy, so a load does not switch the live source before that source's settings
    // have arrived.
    int32_t current = GetMode();
    StoreName(context, "Mode", current, kModeIndex, kModeNames, kNormal);
    if (!storing)
    {
        // Both ends of the range are allowed, so kModulatorPhaseGroups itself is a valid group and
        // 0 is the value for a missing key.
        phaseSyncGroup = std::clamp(phaseSyncGroup, 0, kModulatorPhaseGroups);
        current = std::clamp(current, 0, kModeCount - 1);
    }

    // 3. "SideChain" on plug-ins with a side chain.
    if (buses == 2)
    {
        // The flag helper needs a plain bool, but the side chain switch is a parameter. The state
        // goes through a local variable and is written back only on a load.
        bool on = sideChain.IsOn();
        StoreSparseFlag(context, "SideChain", on, false);
        if (!storing)
            sideChain.SetNormalizedValue(on ? 1.0 : 0.0);
    }

    // 4. The MIDI reset.
    {
        YXMLNode* element = context.node->GetOrAddSubItem(YString::Literal("MIDIReset").GetRef());
        YStoreContext child = context.ChildContext(element);
        YMIDITrigger::Store(child);
        // The key exists only for plug-ins with an arpeggiator. Without one, arpReset is neither
        // stored nor changed by a load.
        if (plugin != nullptr && plugin->GetArpeggiator() != nullptr)
            StoreSparseFlag(child, "ArpReset", arpReset, false);
        // Runs in both directions, because GetOrAddSubItem can add an empty element while loading
        // as well. The child context must not be used after this.
        DeleteIfEmpty(element);
    }

    // 5. The follower, the detector and the feedback channel.
    if (audio)
    {
        YStoreContext child = Child(context, "Envelope");
        if (!storing)
        {
            // An "Enabled" key here overrules "Mode". With "Mode" at "Random" and "Enabled" false,
            // the result is kNormal; with true it is kEnvelope. Without the key, "Mode" stands.
            // This has to happen before the first branch on current.
            if (const YVariant* on = FindStoredValue(child.node, "Enabled"))
                current = on->GetBool() ? kEnvelope : kNormal;
        }
        if (current == kEnvelope)
        {
            // The literal defaults in these calls have to agree with the defaults inside the
            // parameters. ResetNumber below uses the parameter's own default, so a mismatch would
            // make an absent key and an unselected source load differently.
            StoreNumber(child, follower.lfoModulation, "LFOModulation", 0.0);
            StoreNumber(child, follower.attack, "Attack", 0.01);
            StoreNumber(child, follower.release, "Release", 0.1);
            StoreName(child, "ReleaseTimeMode", follower.releaseTimeMode, kReleaseTimeModeIndex, kReleaseTimeModeNames,
                      0);
            StoreNumber(child, follower.hold, "Hold", 0.0);
            StoreNumber(child, follower.rmsLength, "RMSLength", 0.01);
            StoreNumber(child, follower.delay, "Delay", 0.0);
            StoreSparseFlag(child, "Project", follower.project, true);
            StoreNumber(child, follower.phase, "PhaseShift", 0.75);
            StoreNumber(child, follower.intervalSize, "IntervalSize", 0.5);
            StoreSparseFlag(child, "Maximize", follower.maximize, false);
            StoreName(child, "FollowerMode", follower.followerMode, kFollowerModeIndex, kFollowerModeNames, 0);
            StoreNumber(child, follower.levelMin, "LevelMin", -50.0);
            StoreNumber(child, follower.levelMax, "LevelMax", 0.0);
            StoreNumber(child, follower.threshold, "Threshold", 0.025);
            StoreMeters(child, follower.meters);
            // Stored through StoreEdge, not StoreNumber, so that edges loaded close to 20 Hz or
            // 20000 Hz land exactly on the limit.
            StoreEdge(child, follower.bandpassMin, "BandPassMin");
            StoreEdge(child, follower.bandpassMax, "BandPassMax");
            StoreNumber(child, follower.bandpassQ, "BandPassQ", 0.7071067811865476);
        }
        else if (!storing)
        {
            // The casts give the braced list a single element type. The parameters are of
            // different classes, and a range-for over a braced list cannot deduce one type from
            // mixed pointers.
            for (YPropertyParameter* parameter :
                 {static_cast<YPropertyParameter*>(&follower.lfoModulation), static_cast<YPropertyParameter*>(&follower.attack),
                  static_cast<YPropertyParameter*>(&follower.release), static_cast<YPropertyParameter*>(&follower.hold),
                  static_cast<YPropertyParameter*>(&follower.rmsLength), static_cast<YPropertyParameter*>(&follower.delay),
                  static_cast<YPropertyParameter*>(&follower.phase), static_cast<YPropertyParameter*>(&follower.intervalSize),
                  static_cast<YPropertyParameter*>(&follower.levelMin), static_cast<YPropertyParameter*>(&follower.levelMax),
                  static_cast<YPropertyParameter*>(&follower.threshold),
                  static_cast<YPropertyParameter*>(&follower.bandpassMin),
                  static_cast<YPropertyParameter*>(&follower.bandpassMax),
                  static_cast<YPropertyParameter*>(&follower.bandpassQ)})
                ResetNumber(*parameter);
            // These are plain fields without a default of their own, so the values are repeated by
            // hand. They must match the ones passed for missing keys in the branch above.
            follower.releaseTimeMode = 0;
            follower.project = true;
            follower.maximize = false;
            follower.followerMode = YLFOFollower::kLinear;
        }
        // Both envelope sources use the detector. With the MIDI envelope selected, its settings
        // therefore also go into the "Envelope" element, although the follower's own keys are not
        // written there.
        if (current == kEnvelope || current == kMIDIEnvelope)
        {
            // Created at first need and kept afterwards. This applies to storing too, since the
            // settings are read from the object below.
            if (detector == nullptr && plugin != nullptr)
                detector = std::make_unique<YLFODetector>(*plugin);
            // These three keys belong to the modulator's own node, not to the "Envelope" child.
            StoreNumber(context, pitchModulation, "PitchModulation", 0.0);
            StoreNumber(context, transientModulation, "TransientModulation", 0.0);
            StoreName(context, "TransientMode", transientMode, kTransientModeIndex, kTransientModeNames, 0);
            // HasSubItem has to be asked before Child, which would add the missing element and
            // make the question pointless. A loaded node without "Advanced" puts the detector back
            // to its defaults; storing goes to the other branch.
            if (!storing && !child.node->HasSubItem(YString::Literal("Advanced").GetRef()))
            {
                detector->settings.Reset();
                detector->levelEngine.ResetCurves();
                // The qualified name calls the YSideChain version directly, even if a derived
                // class overrides it. The settings and the curves are handled separately above.
                detector->YSideChain::Reset();
                detector->enabled = true;
            }
            else
            {
                YStoreContext advanced = Child(child, "Advanced");
                detector->settings.Store(advanced);
                auto custom = [](int32_t law) {
                    return law == YDynamicsSettings::kLawCustom || law == YDynamicsSettings::kLawCustomLogarithmic;
                };
                // The settings must be stored or loaded first: on a load, attackMode and
                // releaseMode have just been read, and they decide whether a drawn curve is
                // expected. Curves are written only for the two custom laws.
                if (custom(detector->settings.attackMode))
                {
                    YStoreContext curve = Child(advanced, "CustomAttackShape");
                    detector->levelEngine.attackShape.Store(curve, true);
                }
                if (custom(detector->settings.releaseMode))
                {
                    YStoreContext curve = Child(advanced, "CustomReleaseShape");
                    detector->levelEngine.releaseShape.Store(curve, true);
                }
                detector->YSideChain::Store(advanced, true);
                detector->enabled = true;
            }
            // Comes after both branches, so it sees the settings whether they were loaded or
            // reset.
            if (!storing)
                detector->UpdateEq();
        }
        else if (!storing)
        {
            ResetNumber(pitchModulation);
            ResetNumber(transientModulation);
            transientMode = kTransientEnhanced;
            // For the pitch source the channel starts at 0. The block below can still replace it
            // with a stored channel, so this value remains only where that block does not run.
            if (current == kPitch)
                feedbackChannel = 0;
            // An existing detector is reset, but none is created just for that.
            if (detector != nullptr)
            {
                detector->settings.Reset();
                detector->levelEngine.ResetCurves();
                detector->YSideChain::Reset();
                detector->enabled = true;
            }
        }
        // The channel is stored only when the plug-in's shared record has a host side table. The
        // range is 0 to kEntryCount with both ends included, one value more than the table has
        // entries.
        if (plugin != nullptr && plugin->GetSharedRecord().hostSide != nullptr)
        {
            StoreSparseInt(child, "FeedbackChannel", feedbackChannel, 0);
            if (!storing)
                feedbackChannel = std::clamp(feedbackChannel, 0, YHostSideTable::kEntryCount);
        }
        // Has to stay behind every use of child, the feedback channel included, because it may
        // delete the node that child refers to.
        DeleteIfEmpty(child.node);
    }

    // 6. The triggered envelope.
    if (current == kMIDIEnvelope)
    {
        {
            YStoreContext child = Child(context, "MIDIEnvelope");
            envelope.adsr.Store(child);
            // Loaded drawn shapes may need more room than the voice had.
            if (!storing)
                envelope.adsr.ReserveVoice(envelope.voice);
            StoreName(child, "ActionOn", envelope.actionOn, kActionIndex, kActionNames, YLFOEnvelope::kStartSingle);
            StoreName(child, "ActionOff", envelope.actionOff, kActionIndex, kActionNames, YLFOEnvelope::kStopSingle);
            StoreSparseInt(child, "MIDIChannel", envelope.midiChannel, 0);
            StoreSparseInt(child, "MIDINoteMin", envelope.noteMin, 0);
            StoreSparseInt(child, "MIDINoteMax", envelope.noteMax, 127);
            if (!storing)
            {
                // The channel and the two notes are limited one by one: a stored note of 200
                // becomes 127 and a channel of -1 becomes 0.
                envelope.midiChannel = std::clamp(envelope.midiChannel, 0, 16);
                envelope.noteMin = std::clamp(envelope.noteMin, 0, 127);
                envelope.noteMax = std::clamp(envelope.noteMax, 0, 127);
            }
        }
        YStoreContext child = Child(context, "AudioEnvelope");
        StoreNumber(child, envelope.lfoModulation, "LFOModulation", 0.0);
        envelope.trigger.StoreValue(child, YString::Literal("Trigger"), false);
        if (audio)
        {
            // Despite its key, "Threshold" holds the kind of trigger as the text "MIDI" or
            // "Audio". The levels are in "ThresholdOn" and "ThresholdOff".
            StoreName(child, "Threshold", envelope.triggerKind, kTriggerIndex, kTriggerNames, YLFOEnvelope::kAudioTrigger);
            // The default is taken from the parameter itself here, so a change of the parameter's
            // default also changes what is passed for this key.
            StoreNumber(child, envelope.thresholdOn, "ThresholdOn", envelope.thresholdOn.property.defaultValue);
            StoreNumber(child, envelope.thresholdOff, "ThresholdOff", envelope.thresholdOff.property.defaultValue);
            StoreNumber(child, envelope.detectorAttack, "Attack", envelope.detectorAttack.property.defaultValue);
            StoreNumber(child, envelope.detectorRelease, "Release", envelope.detectorRelease.property.defaultValue);
            StoreName(child, "ReleaseTimeMode", envelope.releaseTimeMode, kReleaseTimeModeIndex, kReleaseTimeModeNames,
                      0);
            StoreNumber(child, envelope.detectorHold, "Hold", envelope.detectorHold.property.defaultValue);
            StoreNumber(child, envelope.rmsLength, "RMSLength", envelope.rmsLength.property.defaultValue);
            StoreEdge(child, envelope.bandpassMin, "BandPassMin");
            StoreEdge(child, envelope.bandpassMax, "BandPassMax");
            StoreNumber(child, envelope.bandpassQ, "BandPassQ", 0.7071067811865476);
        }
        StoreSparseFlag(child, "Project", envelope.project, true);
        StoreNumber(child, envelope.phase, "PhaseShift", 0.75);
        StoreNumber(child, envelope.intervalSize, "IntervalSize", 0.5);
        StoreMeters(child, envelope.meters);
    }
    else if (!storing)
    {
        // The same values as for missing keys in the branch above. Keep the two lists together
        // when a setting is added.
        envelope.actionOn = YLFOEnvelope::kStartSingle;
        envelope.actionOff = YLFOEnvelope::kStopSingle;
        ResetNumber(envelope.lfoModulation);
        envelope.trigger.SetNormalizedValue(0.0);
        // Mirrors the condition in the loading branch: without audio inputs these settings are
        // neither stored nor reset.
        if (audio)
        {
            envelope.triggerKind = YLFOEnvelope::kAudioTrigger;
            for (YPropertyParameter* parameter :
                 {static_cast<YPropertyParameter*>(&envelope.thresholdOn), static_cast<YPropertyParameter*>(&envelope.thresholdOff),
                  static_cast<YPropertyParameter*>(&envelope.detectorAttack),
                  static_cast<YPropertyParameter*>(&envelope.detectorRelease),
                  static_cast<YPropertyParameter*>(&envelope.detectorHold), static_cast<YPropertyParameter*>(&envelope.rmsLength),
                  static_cast<YPropertyParameter*>(&envelope.bandpassMin),
                  static_cast<YPropertyParameter*>(&envelope.bandpassMax),
                  static_cast<YPropertyParameter*>(&envelope.bandpassQ)})
                ResetNumber(*parameter);
            envelope.releaseTimeMode = 0;
        }
        envelope.project = true;
        ResetNumber(envelope.phase);
        ResetNumber(envelope.intervalSize);
    }

    // 7. The randomizer.
    if (current == kRandom)
    {
        YStoreContext child = Child(context, "Random");
        StoreNumber(child, randomizer.lfoModulation, "LFOModulation", 0.0);
        StoreNumber(child, randomizer.speed, "Speed", 0.0);
        StoreNumber(child, randomizer.smoothness, "Smoothness", 1.0);
        StoreName(child, "Mode", randomizer.mode, kRandomModeIndex, kRandomModeNames, 0);
        StoreSparseFlag(child, "SyncToLFO", randomizer.syncToLFO, false);
        StoreSparseFlag(child, "EachTargetDifferent", randomizer.eachTargetDifferent, false);
        StoreSparseFlag(child, "Project", randomizer.project, true);
        StoreNumber(child, randomizer.phase, "PhaseShift", 0.75);
        StoreNumber(child, randomizer.intervalSize, "IntervalSize", 0.5);
        // Kept in the "Random" element, although the field is a member of the modulator and not of
        // randomizer.
        StoreSparseFlag(child, "TrueRandom", trueRandom, false);
    }
    else if (!storing)
    {
        for (YPropertyParameter* parameter :
             {static_cast<YPropertyParameter*>(&randomizer.lfoModulation), static_cast<YPropertyParameter*>(&randomizer.speed),
              static_cast<YPropertyParameter*>(&randomizer.smoothness), static_cast<YPropertyParameter*>(&randomizer.phase),
              static_cast<YPropertyParameter*>(&randomizer.intervalSize)})
            ResetNumber(*parameter);
        randomizer.mode = YLFORandomizer::kSmooth;
        randomizer.syncToLFO = false;
        randomizer.eachTargetDifferent = false;
        trueRandom = false;
        randomizer.project = true;
    }

    // 8. The pitch detector settings.
    if (audio)
    {
        if (current == kPitch)
        {
            YStoreContext child = Child(context, "Pitch");
            StoreNumber(child, pitch.lfoModulation, "LFOModulation", 0.0);
            // Octaves and semitones are separate integers with their own limits, so a stored 30
            // semitones becomes 24 and is not carried over into octaves.
            StoreInteger(child, pitch.shift.octaves, "ShiftOctaves", 0, -10, 10);
            StoreInteger(child, pitch.shift.semitones, "ShiftSemitones", 0, -24, 24);
            StoreNumber(child, pitch.shift.cents, "ShiftCents", 0.0);
            // Frequencies are stored as log10 of Hz, like the band-pass edges: 1.69897 stands for
            // 50 Hz. They go through StoreNumber, so values near a limit are not snapped to it.
            StoreNumber(child, pitch.minFrequency, "MinFrequency", kLog10Of20);
            StoreNumber(child, pitch.maxFrequency, "MaxFrequency", kLog10Of20000);
            StoreNumber(child, pitch.minRecognizedFrequency, "MinFrequencyRec", 1.6989700043360187);
            StoreNumber(child, pitch.maxRecognizedFrequency, "MaxFrequencyRec", kLog10Of20000);
            StoreList(child, pitch.detectionMode, "PitchDetectionMode");
            StoreNumber(child, pitch.stabilization, "Stabilization", 0.0);
            StoreNumber(child, pitch.speed, "Speed", 1.0);
            StoreNumber(child, pitch.threshold, "Threshold", 0.0);
            StoreNumber(child, pitch.accuracy, "Accuracy", 0.8);
            // Missing loads as 12, and a loaded value is held in 8 to 14.
            StoreInteger(child, pitch.fftSize, "FFTSize", 12, 8, 14);
            StoreSparseFlag(child, "AutoTuneEnable", pitch.autoTune, false);
            StoreNumber(child, pitch.autoTuneSpeed, "AutoTuneSpeed", 0.5);
            StoreNumber(child, pitch.autoTuneDepth, "AutoTuneDepth", 0.5);
        }
        else if (!storing)
        {
            for (YPropertyParameter* parameter :
                 {static_cast<YPropertyParameter*>(&pitch.lfoModulation), static_cast<YPropertyParameter*>(&pitch.minFrequency),
                  static_cast<YPropertyParameter*>(&pitch.maxFrequency),
                  static_cast<YPropertyParameter*>(&pitch.minRecognizedFrequency),
                  static_cast<YPropertyParameter*>(&pitch.maxRecognizedFrequency),
                  static_cast<YPropertyParameter*>(&pitch.stabilization), static_cast<YPropertyParameter*>(&pitch.speed),
                  static_cast<YPropertyParameter*>(&pitch.threshold), static_cast<YPropertyParameter*>(&pitch.accuracy),
                  static_cast<YPropertyParameter*>(&pitch.autoTuneSpeed),
                  static_cast<YPropertyParameter*>(&pitch.autoTuneDepth),
                  static_cast<YPropertyParameter*>(&pitch.shift.cents)})
                ResetNumber(*parameter);
            for (YIntegerParameter* parameter : {&pitch.shift.octaves, &pitch.shift.semitones})
            {
                YIntegerProperty& property = parameter->property;
                // Integer parameters are reset through their property here. The clamp keeps the
                // written number inside the property's own limits.
                property.Write(std::clamp(property.defaultValue, property.minimum, property.maximum));
            }
            // As in StoreList, the index is written first and the parameter is validated
            // afterwards.
            pitch.detectionMode.property.Write(pitch.detectionMode.property.defaultIndex);
            pitch.detectionMode.Validate();
            pitch.autoTune = false;
        }
    }

    // 9. The signal generator and the tempo sync.
    {
        // The generator and the tempo sync are stored for every source, independent of current,
        // and their elements stay even when nothing is written into them.
        YStoreContext child = Child(context, "Signal");
        generator.Store(child);
    }
    {
        YStoreContext child = Child(context, "Sync");
        tempoSync.Store(child);
    }

    // 10. A load makes what the selected source needs now and asks the plug-in for its deferred
    // set-up.
    if (!storing)
    {
        // The selection becomes visible only after the settings above are in place. It must also
        // precede EnsureAnalysisObjects, which takes no argument and so cannot be told the new
        // source by this call. The relaxed store makes the number itself atomic and promises no
        // order for the other fields.
        mode.store(current, std::memory_order_relaxed);
        if (plugin != nullptr)
            plugin->stateBitsB |= kDeferredSetupPending;
        EnsureAnalysisObjects();
    }

    // 11. The switch of the exposed link settings.
    StoreSparseFlag(context, "ParameterRangesEnabled", parameterRangesEnabled, true);
    // A loaded true counts only if the node really has a "Parameter" element. A node with neither
    // the flag nor the element first gets the default true and then ends up false.
    if (!storing && parameterRangesEnabled && !context.node->HasSubItem(YString::Literal("Parameter").GetRef()))
        parameterRangesEnabled = false;
}

} // namespace corvale
