#pragma once

#include "plugin/midi/YMIDIOutputSink.h"

#include <array>
#include <cstdint>

namespace corvale
{

// One raw MIDI message: status, two data bytes and a fourth byte that is carried along and never
// interpreted (messages the plug-in builds itself set it to 1).
struct YMIDIMessage
{
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t extra = 0;
};
static_assert(sizeof(YMIDIMessage) == 4);

// The note and pressure record that MIDI processors hand to each other. The note table fills the
// two counts and the deferred flag on the way through.
struct YMIDIEvent
{
    enum : int8_t
    {
        kNoteOff = 0,
        kNoteOn = 1,
        kPressure = 2,
    };

    int32_t sampleOffset = 0; // within the current sub-block
    double position = 0.0; // musical position in beats
    int8_t channel = 0; // 0..15
    int8_t note = 0; // 0..127; -1 for channel pressure
    int8_t kind = kNoteOff;
    double value = 0.0; // velocity for notes, pressure for kind 2; 0..1
    int32_t noteCount = 0; // held count of this note on this channel after the event
    int32_t channelCount = 0; // held notes on this channel after the event
    // Note on: the sustain pedal is down. Note off: the release was absorbed by a pedal.
    bool deferred = false;
};

// Asked by a parent before it forwards an event to a child processor; true lets the event
// through. The modular host's processor slots implement it. Audio thread.
class YMIDIEventFilter
{
public:
    virtual ~YMIDIEventFilter() = default;

    virtual bool AcceptNote(const YMIDIEvent& event) = 0;
    virtual bool AcceptController(int32_t offset, double position, int32_t channel, int32_t number, double value) = 0;
    virtual bool AcceptSustain(int32_t offset, double position, int32_t channel, bool down, double value) = 0;
    virtual bool AcceptSostenuto(int32_t offset, double position, int32_t channel, bool down, double value) = 0;
    virtual bool AcceptMonoMode(int32_t offset, double position, int32_t channel) = 0;
    virtual bool AcceptPressure(const YMIDIEvent& event) = 0;
    virtual bool AcceptProgramChange(int32_t offset, double position, int32_t channel, int32_t program) = 0;
    virtual bool AcceptVolume(int32_t offset, double position, int32_t channel, double value) = 0;
    virtual bool AcceptPanorama(int32_t offset, double position, int32_t channel, double value) = 0;
    virtual bool AcceptPitchBend(int32_t offset, double position, int32_t channel, double value) = 0;
};

// Frequencies of the 128 MIDI notes in Hz, equal temperament with note 69 at 440 Hz; built when
// the library loads. Read-only, any thread.
extern const std::array<double, 128> YMIDINoteFrequencies;

} // namespace corvale
