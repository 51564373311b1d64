// The MIDI handlers of YAudioPluginBase and YAudioPlugin: what the plug-in's MIDI part hands over
// to the controllers, the note controllers, the arpeggiator and the program-change notice. All of
// it runs on the audio thread while the block loop dispatches queued events, and changes
// parameters only through the audio-thread edit path (queued edits, the audio-thread edit queue
// for the host and undo), so nothing here allocates or waits.

#include "plugin/YAudioPlugin.h"
#include "plugin/midi/YArp.h"

#include "core/YErrorReporting.h"
#include "module/YEvent.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// Where a trigger's release is scheduled, in samples after its press.
constexpr int32_t kTriggerReleaseSamples = 1024;

// The channel test of the note-derived sources and of note controllers: any channel, or this one.
bool TakesPlainChannel(int32_t setting, int32_t channel) noexcept { return setting == 0 || setting == channel + 1; }

bool IsNoteDerivedSource(int32_t source) noexcept
{
    return source >= YMIDIController::kVelocitySource && source <= YMIDIController::kNoteIndexOnSource;
}

bool IsSwitchMode(int32_t mode) noexcept
{
    return mode >= YMIDINoteController::kOnOff && mode <= YMIDINoteController::kSwitchAllOctaves;
}

// The pitch class test of the "all octaves" modes.
bool SamePitchClass(int32_t a, int32_t b) noexcept { return a % 12 == b % 12; }

} // namespace

// --- YAudioPluginBase: the MIDI part's own behaviour ---------------------------------------------

bool YAudioPluginBase::ProcessNote(YMIDIEvent& event) { return midiProcessor.BaseProcessNote(event); }

bool YAudioPluginBase::ProcessNotePerform(YMIDIEvent& event, bool callNote)
{
    return midiProcessor.BaseProcessNotePerform(event, callNote);
}

void YAudioPluginBase::ProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value)
{
    midiProcessor.BaseProcessSustainPedal(offset, position, channel, down, value);
}

void YAudioPluginBase::ProcessAftertouch(YMIDIEvent& event) { midiProcessor.BaseProcessAftertouch(event); }

void YAudioPluginBase::ProcessProgramChange(int32_t offset, double position, int32_t channel, int32_t program)
{
    midiProcessor.BaseProcessProgramChange(offset, position, channel, program);
    // The audio thread must not wait for the event lock: the notice is posted only when the lock
    // is free and no earlier notice waits for the GUI tick.
    if (reportsProgramChanges.load(std::memory_order_relaxed))
        ProgramChanged.PostOnceWithoutWaiting(&GetGlobalEventQueue(), {nullptr, this, intptr_t(program) + 256 * intptr_t(channel)});
}

void YAudioPluginBase::ProcessPitchBend(int32_t offset, double position, int32_t channel, double value)
{
    midiProcessor.BaseProcessPitchBend(offset, position, channel, value);
}

bool YAudioPluginBase::ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number,
                                             double value)
{
    return midiProcessor.BaseProcessMIDIController(offset, position, channel, number, value);
}

// --- YAudioPlugin: controllers and note controllers -------------------------------------------------

namespace
{

// The channel test of a MIDI controller for the controller-number, pressure and pitch-bend
// sources: its own channel, or any channel, which with "SingleChannel" means the channel of the
// last note-on once there was one.
bool TakesChannel(const YMIDIController& controller, int32_t channel, bool singleChannel, int32_t lastNoteOnChannel) noexcept
{
    const int32_t setting = controller.channel.load(std::memory_order_relaxed);
    if (setting == channel + 1)
        return true;
    return setting == 0 && (!singleChannel || lastNoteOnChannel < 0 || channel == lastNoteOnChannel);
}

// Sets a note controller's result on its target through the edit path; nothing without a valid
// target.
void SetNoteControllerTarget(YAudioPlugin& plugin, const YMIDINoteController& controller, double value)
{
    const int32_t index = controller.parameterIndex.load(std::memory_order_relaxed);
    YParameter* target = plugin.GetParameter(index);
    if (target == nullptr)
        return;
    plugin.SetParameterFromGUI(index, value);
    target->SetNormalizedValue(value);
    plugin.NotifyParameterChanged(index, value);
}

} // namespace

void YAudioPlugin::ApplyMIDIController(YMIDIController& controller, double input, int32_t channel, int32_t sourceNumber)
{
    const int32_t index = controller.parameterIndex.load(std::memory_order_relaxed);
    YParameter* target = GetParameter(index);
    const bool toggle = controller.toggle.load(std::memory_order_relaxed);
    const bool trigger = controller.trigger.load(std::memory_order_relaxed);
    double result = 0.0;
    if (toggle)
    {
        if (!trigger)
        {
            // Without Trigger only a rising input flips the target.
            const bool wasUp = controller.toggleState;
            controller.toggleState = input >= 0.5;
            if (wasUp || !controller.toggleState)
                return;
        }
        result = target == nullptr || target->GetNormalizedValue() < 0.5 ? 1.0 : 0.0;
    }
    else
    {
        const bool invert = controller.invert.IsOn();
        double e = 0.0;
        if (trigger)
        {
            e = input >= 0.5 ? 1.0 : -1.0;
            // The press schedules its own release as the same controller at 0. Sources fed by
            // other events (pressure, pitch bend, notes) have no controller number to release.
            if (input >= 0.5 && controller.GetEffectiveSource(mainControllers) < YMIDIController::kAftertouchSource)
            {
                const uint8_t release[4] = {uint8_t(0xB0 + (channel & 0x0F)), uint8_t(sourceNumber & 0x7F), 0, 1};
                ScheduleMIDIEvent(kTriggerReleaseSamples, release);
            }
        }
        else
        {
            e = 2.0 * input - 1.0;
        }
        if (invert)
            e = -e;
        const double v = controller.value.property.Get();
        const double w = controller.maxValue.property.Get();
        const double r = controller.range.property.Get();
        const double h = r * 0.5;
        const double u = e * 0.5 + 0.5;
        switch (controller.rangeMode.load(std::memory_order_relaxed))
        {
        case 0:
            result = v + std::min(std::min(1.0 - v, v), h) * e;
            break;
        case 1:
            result = h * e + std::clamp(v, std::min(h, 1.0 - h), std::max(h, 1.0 - h));
            break;
        case 2:
            result = v + std::min(r, 1.0 - v) * u;
            break;
        case 3:
            result = v - std::min(r, v) * u;
            break;
        case 4:
            result = v + (w - v) * u;
            break;
        default:
            result = v;
            break;
        }
        result = result == result ? std::clamp(result, 0.0, 1.0) : v;
    }
    if (target == nullptr)
        return;
    if (controller.interpolated.load(std::memory_order_relaxed) && !toggle && !trigger)
    {
        SetParameterFromGUI(index, result);
        target->SetNormalizedValue(result);
    }
    else if (target->SetNormalizedValue(result))
    {
        target->ApplyNormalizedValue(result);
    }
    NotifyParameterChanged(index, result);
}

bool YAudioPlugin::ProcessNote(YMIDIEvent& event)
{
    return GuardedCall("YAudioPlugin::ProcessNote", false, [&] {
        // Takes the MIDI part's lock once: a concurrent holder is waited for.
        midiProcessor.BaseProcessNote(event);
        const bool noteOn = event.kind == YMIDIEvent::kNoteOn;
        const int32_t channel = event.channel;
        const int32_t note = event.note;
        if (noteOn)
            lastNoteOnChannel = channel;

        if (controllersEnabled.load(std::memory_order_relaxed))
        {
            for (YMIDIController* controller : midiControllers)
            {
                if (!controller->enabled.IsOn() || !TakesPlainChannel(controller->channel.load(std::memory_order_relaxed), channel))
                    continue;
                const int32_t source = controller->GetEffectiveSource(mainControllers);
                if (!IsNoteDerivedSource(source))
                    continue;
                double value = 0.0;
                switch (source)
                {
                case YMIDIController::kVelocitySource:
                    value = event.value;
                    break;
                case YMIDIController::kVelocityOnSource:
                    if (!noteOn)
                        continue;
                    value = event.value;
                    break;
                case YMIDIController::kNoteOnOffSource:
                    value = noteOn ? 1.0 : 0.0;
                    break;
                case YMIDIController::kNoteIndexSource:
                    value = note / 127.0;
                    break;
                default: // kNoteIndexOnSource
                    if (!noteOn)
                        continue;
                    value = note / 127.0;
                    break;
                }
                ApplyMIDIController(*controller, value, channel, controller->parameterIndex.load(std::memory_order_relaxed));
            }
        }

        if (noteControllersEnabled.load(std::memory_order_relaxed))
        {
            heldNotes += noteOn ? 1 : -1;
            for (YMIDINoteController* controller : noteControllers)
            {
                if (!controller->enabled.IsOn() || !TakesPlainChannel(controller->channel.load(std::memory_order_relaxed), channel))
                    continue;
                const double from = controller->value.property.Get();
                const double to = controller->maxValue.property.Get();
                const int32_t key = controller->note.load(std::memory_order_relaxed);
                switch (controller->mode.load(std::memory_order_relaxed))
                {
                case YMIDINoteController::kKey:
                case YMIDINoteController::kKeyInOctave:
                case YMIDINoteController::kLinear:
                case YMIDINoteController::kLogarithmic:
                    if (noteOn)
                    {
                        double mapped = 0.0;
                        if (controller->MapNote(event.note, midiProcessor.pitchBend, mapped))
                            SetNoteControllerTarget(*this, *controller, mapped);
                        lastNote = event.note;
                    }
                    break;
                case YMIDINoteController::kOnOff:
                    if (note == key)
                        SetNoteControllerTarget(*this, *controller, noteOn ? to : from);
                    break;
                case YMIDINoteController::kOnOffAllOctaves:
                    if (SamePitchClass(note, key))
                        SetNoteControllerTarget(*this, *controller, noteOn ? to : from);
                    break;
                case YMIDINoteController::kSwitch:
                case YMIDINoteController::kSwitchAllOctaves:
                {
                    const bool matches = controller->mode.load(std::memory_order_relaxed) == YMIDINoteController::kSwitch
                                             ? note == key
                                             : SamePitchClass(note, key);
                    if (!noteOn || !matches)
                        break;
                    const YParameter* target = GetParameter(controller->parameterIndex.load(std::memory_order_relaxed));
                    SetNoteControllerTarget(*this, *controller,
                                            target != nullptr && target->GetNormalizedValue() >= 0.5 ? from : to);
                    break;
                }
                case YMIDINoteController::kVelocity:
                case YMIDINoteController::kVelocityOn:
                case YMIDINoteController::kVelocityOff:
                {
                    const int32_t mode = controller->mode.load(std::memory_order_relaxed);
                    if ((mode == YMIDINoteController::kVelocityOn && !noteOn) ||
                        (mode == YMIDINoteController::kVelocityOff && noteOn))
                        break;
                    if (note >= controller->noteMin.load(std::memory_order_relaxed) &&
                        note <= controller->noteMax.load(std::memory_order_relaxed))
                        SetNoteControllerTarget(*this, *controller, std::clamp(from + (to - from) * event.value, 0.0, 1.0));
                    break;
                }
                default:
                    break;
                }
            }
        }
        return false;
    });
}

void YAudioPlugin::ProcessAftertouch(YMIDIEvent& event)
{
    GuardedCall("YAudioPlugin::ProcessAftertouch", [&] {
        midiProcessor.BaseProcessAftertouch(event);
        if (!controllersEnabled.load(std::memory_order_relaxed))
            return;
        const bool single = singleControllerChannel.load(std::memory_order_relaxed);
        for (YMIDIController* controller : midiControllers)
        {
            if (controller->enabled.IsOn() && TakesChannel(*controller, event.channel, single, lastNoteOnChannel) &&
                controller->GetEffectiveSource(mainControllers) == YMIDIController::kAftertouchSource)
                ApplyMIDIController(*controller, event.value, event.channel, YMIDIController::kAftertouchSource);
        }
    });
}

void YAudioPlugin::ProcessPitchBend(int32_t offset, double position, int32_t channel, double value)
{
    GuardedCall("YAudioPlugin::ProcessPitchBend", [&] {
        midiProcessor.BaseProcessPitchBend(offset, position, channel, value);
        if (controllersEnabled.load(std::memory_order_relaxed))
        {
            const bool single = singleControllerChannel.load(std::memory_order_relaxed);
            for (YMIDIController* controller : midiControllers)
            {
                if (controller->enabled.IsOn() && TakesChannel(*controller, channel, single, lastNoteOnChannel) &&
                    controller->GetEffectiveSource(mainControllers) == YMIDIController::kPitchBendSource)
                    ApplyMIDIController(*controller, value * 0.5 + 0.5, channel, YMIDIController::kPitchBendSource);
            }
        }
        // While notes are held, the note controllers map the last note again with the new bend.
        if (!noteControllersEnabled.load(std::memory_order_relaxed) || heldNotes <= 0)
            return;
        for (YMIDINoteController* controller : noteControllers)
        {
            if (!controller->enabled.IsOn() || !TakesPlainChannel(controller->channel.load(std::memory_order_relaxed), channel) ||
                IsSwitchMode(controller->mode.load(std::memory_order_relaxed)))
                continue;
            double mapped = 0.0;
            if (controller->MapNote(lastNote, midiProcessor.pitchBend, mapped))
                SetNoteControllerTarget(*this, *controller, mapped);
        }
    });
}

bool YAudioPlugin::ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number, double value)
{
    GuardedCall("YAudioPlugin::ProcessMIDIController", [&] {
        midiProcessor.BaseProcessMIDIController(offset, position, channel, number, value);
        if (!controllersEnabled.load(std::memory_order_relaxed))
            return;
        // Numbers are compared as signed 8-bit values, so no number matches a special source.
        const int32_t compared = int8_t(number);
        const bool single = singleControllerChannel.load(std::memory_order_relaxed);
        for (YMIDIController* controller : midiControllers)
        {
            if (controller->enabled.IsOn() && TakesChannel(*controller, channel, single, lastNoteOnChannel) &&
                controller->GetEffectiveSource(mainControllers) == compared)
                ApplyMIDIController(*controller, value, channel, number);
        }
    });
    return true;
}

// --- YAudioPlugin: the arpeggiator's routing ---------------------------------------------------------

bool YAudioPlugin::ProcessNotePerform(YMIDIEvent& event, bool callNote)
{
    if (arpeggiator == nullptr || !arpeggiator->IsEnabled() || !callNote)
        return midiProcessor.BaseProcessNotePerform(event, callNote);
    YMIDIProcessorBase::YLockHold hold(midiProcessor.lock);
    // With an output channel the played note also reaches the plug-in as usual; with "Off" the
    // plug-in hears only what the arpeggiator plays.
    if (arpeggiator->GetChannel() > 0)
    {
        YMIDIEvent played = event;
        midiProcessor.BaseProcessNotePerform(played, true);
    }
    return arpeggiator->GetMIDIPart().ProcessNotePerformCore(event, true);
}

void YAudioPlugin::ProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value)
{
    if (arpeggiator == nullptr || !arpeggiator->IsEnabled())
    {
        midiProcessor.BaseProcessSustainPedal(offset, position, channel, down, value);
        return;
    }
    YMIDIProcessorBase::YLockHold hold(midiProcessor.lock);
    if (arpeggiator->GetChannel() > 0)
    {
        midiProcessor.BaseProcessSustainPedal(offset, position, channel, down, value);
        arpeggiator->GetMIDIPart().ProcessSustain(offset, position, channel, down);
        return;
    }
    // The children play only what the arpeggiator sends them: for them the pedal stays up.
    midiProcessor.ForwardSustainPedal(offset, position, channel, false, value);
    arpeggiator->GetMIDIPart().ProcessSustain(offset, position, channel, down);
    midiProcessor.ProcessSustain(offset, position, channel, down);
}

} // namespace corvale
