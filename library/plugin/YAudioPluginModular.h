#pragma once

#include "core/YString.h"
#include "plugin/YAudioPluginProcessorHost.h"
#include "plugin/YProcessorMIDIFilter.h"

namespace corvale
{

// The modular plug-in: the processor host whose processors run in a grid of lanes and rows,
// compiled into a processing order. The product's plug-in class is built on the registering
// constructor, which fills the module registry with the product's thirteen kinds.
class YAudioPluginModular : public YAudioPluginProcessorHost
{
public:
    // One processor of the grid: a sub-plug-in slot with its routing, banks and MIDI settings.
    class Processor;

    // Selects the registering constructor.
    struct YRegisterModuleTypes
    {
    };

    // A modular plug-in with an empty registry.
    explicit YAudioPluginModular(const YPluginCreationRecord& record);
    // The plain construction, then the registration: the alias entries, the equivalence entries
    // and the kinds, in this order. Each kind's factory comes from the process-wide table
    // (SetModuleFactory) that the product's start-up fills.
    YAudioPluginModular(const YPluginCreationRecord& record, YRegisterModuleTypes);

    // The slot whose instance id equals the text (without regard to case and accents); raises
    // YException "Module with id {0} has not been found." when there is none.
    YSubPluginSlot& FindModule(const YString& id) const;

    // --- What the processors use of the host (YAudioPluginModularProcessor.cpp) ------------------
    // The lanes (grid columns) every processor's lane lists are sized for; fixed at construction.
    int32_t GetLaneCount() const noexcept { return laneCount; }
    // The voice filter: processor i's MIDI channel, note range, pedal and velocity layers against
    // the note and this plug-in's sustain pedal, and its plug-in not bypassed. Audio thread.
    bool AcceptsNote(int32_t processorIndex, const YMIDIEvent& note, YVoiceRecord& voice) override;
    // The velocity and time of the last note-on of each note, which every processor's note-off
    // trigger reads.
    YNoteMemory noteMemory;

protected:
    int32_t laneCount = 6;

private:
    void RegisterModuleTypes();
};

} // namespace corvale
