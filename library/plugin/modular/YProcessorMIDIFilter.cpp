/*
 * Decides which notes reach a hosted plug-in, and lets note releases, one controller and the
 * sustain pedal play notes of their own. AcceptNote records note-ons in the note memory, from
 * which TriggerVelocity later works out the velocity of a note triggered by the release.
 * Controller and pedal events always pass; TriggerFromSwitch compares them with a remembered
 * switch state and acts on changes alone. Triggered notes go straight to the plug-in's MIDI
 * processor, without returning through AcceptNote here.
 */
#include "plugin/modular/YProcessorMIDIFilter.h"

#include "core/maps/YNameIndex.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/numbers/YRounding.h"
#include "io/store/YStoreKeys.h"
#include "platform/MonotonicClock.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/midi/YMIDIProcessorBase.h"

#include <algorithm>

namespace corvale
{

namespace
{

// The order must agree with the velocity source constants; the assertion below checks the number
// of names, not their order.
constexpr const char* kVelocitySourceNames[] = {"Note-on velocity", "Constant", "Length"};
constinit const YNameIndex kVelocitySourceIndex(kVelocitySourceNames);
static_assert(std::size(kVelocitySourceNames) == YProcessorMIDIFilter::kVelocitySourceCount);

// A probability this close to 1 lets every event through without a draw.
constexpr double kCertain = 0.9999999999;
// Below this a note-off carries no velocity of its own.
constexpr double kNoVelocity = 1e-5;
constexpr uint8_t kNoteOffStatus = 0x80;
// The fourth byte of the messages the plug-in builds itself.
constexpr uint8_t kOwnMessageMark = 1;

// A velocity 0..1 in the 0..127 steps of a MIDI message.
int32_t VelocityStep(double velocity) noexcept
{
    return RoundToInt32(velocity * 127.0);
}

} // namespace

void YProcessorMIDIFilter::ApplyInputSettings(YMIDIProcessorBase& midi) const noexcept
{
    // Switching off leaves the channel mask and note range as they were; they are written again
    // when the input is next enabled.
    if (!midiInput)
    {
        midi.SetEnabled(false);
        return;
    }
    // Setting 0 opens all 16 channels; otherwise channels count from 1 in the setting and from 0
    // in the mask, so setting 10 gives bit 9, 0x200.
    midi.channelMask = midiChannel == 0 ? 0xFFFFu : (1u << (midiChannel - 1));
    midi.lowestNote = static_cast<int8_t>(lowestNote);
    midi.highestNote = static_cast<int8_t>(highestNote);
    // Enabled last, once the mask and range are in place.
    midi.SetEnabled(true);
}

bool YProcessorMIDIFilter::AcceptsNote(int32_t note, int32_t channel, double velocity, bool hostPedalDown) const noexcept
{
    // The event's channel counts from 0, the setting from 1.
    if (midiChannel != 0 && midiChannel != channel + 1)
        return false;
    if (note < lowestNote || note > highestNote)
        return false;
    // The pedal's position selects which of the two switches applies; the other one has no say.
    if (!(hostPedalDown ? playWithPedalDown : playWithPedalUp))
        return false;
    // Compared in whole MIDI steps: velocity 0.25 is 31.75 and counts as 32, so a lower limit of
    // 32 lets it in.
    const int32_t step = VelocityStep(velocity);
    return step >= lowestVelocity && step <= highestVelocity;
}

void YProcessorMIDIFilter::StoreInputSettings(YStoreContext& context)
{
    StoreSparseFlag(context, "EnableMIDIInput", midiInput, false);
    StoreSparseInt(context, "MIDIChannel", midiChannel, 0);
    StoreSparseInt(context, "NoteMin", lowestNote, 0);
    StoreSparseInt(context, "NoteMax", highestNote, kHighestNote);
    if (context.IsLoading())
    {
        midiChannel = std::clamp(midiChannel, 0, kHighestChannelSetting);
        // The two limits are clamped separately and not swapped, so a lowest note above the
        // highest one accepts nothing.
        lowestNote = std::clamp(lowestNote, 0, kHighestNote);
        highestNote = std::clamp(highestNote, 0, kHighestNote);
    }
}

void YProcessorMIDIFilter::StoreTriggerSettings(YStoreContext& context, bool passiveHost)
{
    // Both branches use the names TSustainOn and TSustainOff, but for different fields and with
    // opposite defaults, so a stored element has to be read with the same passiveHost value it was
    // written with.
    if (passiveHost)
    {
        StoreSparseInt(context, "TVelocityOn", lowestVelocity, 0);
        StoreSparseInt(context, "TVelocityMax", highestVelocity, 127);
        StoreSparseFlag(context, "TSustainOn", playWithPedalDown, true);
        StoreSparseFlag(context, "TSustainOff", playWithPedalUp, true);
        return;
    }
    StoreSparseFlag(context, "TNoteOn", passNoteOns, true);
    StoreSparseFlag(context, "TNoteOff", noteOffTrigger, false);
    StoreSparseFlag(context, "TSustainOn", pedalDownTrigger, false);
    StoreSparseFlag(context, "TSustainOff", pedalUpTrigger, false);
    StoreSparseFlag(context, "TCCOn", controllerUpTrigger, false);
    StoreSparseFlag(context, "TCCOff", controllerDownTrigger, false);
    StoreSparseInt(context, "TCC", triggerController, 66);
    StoreSparseDouble(context, "TProbability", probability, 1.0);
    StoreSparseDouble(context, "TVOIncPerSec", velocityChangePerSecond, -0.1);
    StoreSparseFlag(context, "TVOOverride", velocityOverride, false);
    StoreSparseName(context, "TVOBy", velocitySource, kVelocitySourceIndex, kVelocityFromNoteOn, kVelocityFromNoteOn);
}

bool YProcessorMIDIFilter::AcceptNote(const YMIDIEvent& event)
{
    if (probability < kCertain)
    {
        // The largest draw is mapped to 0 and the rest are divided by 2 to the power 32, so u
        // stays below 1. With probability 0.25 a draw of 1073741824 gives exactly 0.25 and still
        // passes.
        const uint32_t draw = YRandomGenerator::DrawUInt32();
        const double u = draw == 0xFFFFFFFFu ? 0.0 : double(draw) / 4294967296.0;
        if (u > probability)
            return false;
    }
    // Guards the note memory, whose arrays are indexed by the note number.
    const bool validNote = event.note >= 0 && int32_t(event.note) < YNoteMemory::kNoteCount;
    if (event.kind == YMIDIEvent::kNoteOn)
    {
        // Recorded before passNoteOns is looked at, so a note-on that is held back still supplies
        // velocity and length to its release. One refused by the draw above is not recorded.
        if (memory != nullptr && validNote)
        {
            memory->velocity[event.note] = static_cast<float>(event.value);
            memory->milliseconds[event.note] = platform::GetMonotonicMilliseconds();
        }
        return passNoteOns;
    }
    // Events that trigger nothing pass unchanged, and so does a note-off without a plug-in or with
    // a note outside the memory.
    if (event.kind != YMIDIEvent::kNoteOff || !noteOffTrigger || plugin == nullptr || !validNote)
        return true;

    // The release plays a short note of its own: on now, off in the next processed block.
    YMIDIEvent trigger = event;
    trigger.kind = YMIDIEvent::kNoteOn;
    const double velocity = TriggerVelocity(event);
    trigger.value = velocity;
    plugin->GetMIDIProcessor().ProcessNotePerformCore(trigger, true);
    // The status byte combines the note-off code with the low four bits of the channel: channel 2
    // gives 0x82.
    const uint8_t message[4] = {uint8_t(kNoteOffStatus | (uint8_t(event.channel) & 0x0F)), uint8_t(event.note),
                                uint8_t(VelocityStep(velocity)), kOwnMessageMark};
    plugin->ScheduleMIDIEvent(event.sampleOffset, message);
    // The original note-off is withheld, because the scheduled message ends the triggered note.
    return false;
}

// Indexes the note memory unchecked, so the caller must have verified the note number, as
// AcceptNote does.
double YProcessorMIDIFilter::TriggerVelocity(const YMIDIEvent& noteOff) const noexcept
{
    double velocity = noteOff.value;
    // A release velocity carried by the event wins unless the override is on; one close to 0
    // counts as missing.
    if (!velocityOverride && velocity >= kNoVelocity)
        return velocity;
    switch (velocitySource)
    {
    case kVelocityConstant:
        return 1.0;
    case kVelocityFromLength:
    {
        const int64_t heldMilliseconds =
            memory != nullptr ? platform::GetMonotonicMilliseconds() - memory->milliseconds[noteOff.note] : 0;
        // A negative rate falls from 1 and a positive one rises from 0: after 2000 ms, -0.1 per
        // second gives -0.2 + 1 = 0.8, and 0.1 gives 0.2.
        double change = velocityChangePerSecond * 0.001 * double(heldMilliseconds);
        if (change < 0.0)
            change += 1.0;
        return std::clamp(change, 0.0, 1.0);
    }
    default:
        // Uses the velocity recorded at the note-on, or the release's own value when there is no
        // memory.
        return memory != nullptr ? double(memory->velocity[noteOff.note]) : velocity;
    }
}

bool YProcessorMIDIFilter::AcceptController(int32_t offset, double position, int32_t channel, int32_t number,
                                           double value)
{
    if (number != triggerController)
        return true;
    // A value of 0.5 or more counts as on, so a sweep through 0.6, 0.7 and 0.9 triggers once.
    TriggerFromSwitch(controllerState, value >= 0.5, controllerUpTrigger, controllerDownTrigger, offset, position,
                      channel);
    return true;
}

bool YProcessorMIDIFilter::AcceptSustain(int32_t offset, double position, int32_t channel, bool down, double)
{
    // Down is the on state here, so the pedal-down trigger takes the place of the switch's up
    // trigger.
    TriggerFromSwitch(pedalState, down, pedalDownTrigger, pedalUpTrigger, offset, position, channel);
    return true;
}

void YProcessorMIDIFilter::TriggerFromSwitch(bool& state, bool s, bool upTrigger, bool downTrigger, int32_t offset,
                                             double position, int32_t channel)
{
    if (s == state)
        return;
    // Updated even when no trigger is set, so that a trigger enabled later is measured against the
    // true switch position.
    state = s;
    if ((!upTrigger && !downTrigger) || plugin == nullptr)
        return;
    YMIDIEvent note;
    note.sampleOffset = offset;
    note.position = position;
    note.channel = static_cast<int8_t>(channel);
    note.note = kTriggerNote;
    note.value = 1.0;
    YMIDIProcessorBase& midi = plugin->GetMIDIProcessor();
    if (upTrigger)
    {
        // This note sounds while the switch is on: it starts when the switch turns on and ends
        // when it turns off.
        note.kind = s ? YMIDIEvent::kNoteOn : YMIDIEvent::kNoteOff;
        // The callee gets a copy, so any change it makes to the event cannot reach the second
        // trigger.
        YMIDIEvent copy = note;
        midi.ProcessNotePerformCore(copy, true);
    }
    if (downTrigger)
    {
        // The reverse case: the note starts when the switch turns off and ends when it turns on
        // again.
        note.kind = s ? YMIDIEvent::kNoteOff : YMIDIEvent::kNoteOn;
        YMIDIEvent copy = note;
        midi.ProcessNotePerformCore(copy, true);
    }
}

} // namespace corvale
