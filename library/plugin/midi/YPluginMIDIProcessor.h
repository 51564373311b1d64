#pragma once

#include "plugin/midi/YMIDIProcessor.h"

#include <cstdint>

namespace corvale
{

// The operations through which a plug-in takes over events of its MIDI part: the controllers,
// note controllers, the arpeggiator's routing and the program-change notice. An implementation
// reaches the MIDI part's own behaviour through YPluginMIDIProcessor's Base operations. Audio
// thread.
class YPluginMIDIHandlers
{
public:
    virtual bool ProcessNote(YMIDIEvent& event) = 0;
    virtual bool ProcessNotePerform(YMIDIEvent& event, bool callNote) = 0;
    virtual void ProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value) = 0;
    virtual void ProcessAftertouch(YMIDIEvent& event) = 0;
    virtual void ProcessProgramChange(int32_t offset, double position, int32_t channel, int32_t program) = 0;
    virtual void ProcessPitchBend(int32_t offset, double position, int32_t channel, double value) = 0;
    virtual bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number,
                                       double value) = 0;

protected:
    ~YPluginMIDIHandlers() = default;
};

// The MIDI part of a plug-in: a MIDI processor whose note, note-perform, sustain, pressure,
// program-change, pitch-bend and controller operations go to the plug-in's handlers. Everything
// else (decoding, note tables, pedals, forwarding) is the processor's own. Audio thread.
class YPluginMIDIProcessor final : public YMIDIProcessor
{
public:
    explicit YPluginMIDIProcessor(YPluginMIDIHandlers& handlers) noexcept : handlers(handlers) {}

    bool ProcessNote(YMIDIEvent& event) override { return handlers.ProcessNote(event); }
    bool ProcessNotePerform(YMIDIEvent& event, bool callNote) override
    {
        return handlers.ProcessNotePerform(event, callNote);
    }
    void ProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value) override
    {
        handlers.ProcessSustainPedal(offset, position, channel, down, value);
    }
    void ProcessAftertouch(YMIDIEvent& event) override { handlers.ProcessAftertouch(event); }
    void ProcessProgramChange(int32_t offset, double position, int32_t channel, int32_t program) override
    {
        handlers.ProcessProgramChange(offset, position, channel, program);
    }
    void ProcessPitchBend(int32_t offset, double position, int32_t channel, double value) override
    {
        handlers.ProcessPitchBend(offset, position, channel, value);
    }
    bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number, double value) override
    {
        return handlers.ProcessMIDIController(offset, position, channel, number, value);
    }

    // The processor's own behaviour of the operations above, for the handlers.
    bool BaseProcessNote(YMIDIEvent& event) { return YMIDIProcessorBase::ProcessNote(event); }
    bool BaseProcessNotePerform(YMIDIEvent& event, bool callNote)
    {
        return YMIDIProcessorBase::ProcessNotePerform(event, callNote);
    }
    void BaseProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value)
    {
        YMIDIProcessorBase::ProcessSustainPedal(offset, position, channel, down, value);
    }
    void BaseProcessAftertouch(YMIDIEvent& event) { YMIDIProcessorBase::ProcessAftertouch(event); }
    void BaseProcessProgramChange(int32_t offset, double position, int32_t channel, int32_t program)
    {
        YMIDIProcessorBase::ProcessProgramChange(offset, position, channel, program);
    }
    void BaseProcessPitchBend(int32_t offset, double position, int32_t channel, double value)
    {
        YMIDIProcessorBase::ProcessPitchBend(offset, position, channel, value);
    }
    bool BaseProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number, double value)
    {
        return YMIDIProcessorBase::ProcessMIDIController(offset, position, channel, number, value);
    }

    // Hands a sustain pedal to the accepting children only, with the state given.
    void ForwardSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value);

private:
    YPluginMIDIHandlers& handlers;
};

} // namespace corvale
