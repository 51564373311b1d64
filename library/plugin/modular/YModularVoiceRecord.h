#pragma once

#include "plugin/modular/YModularLaneBuffers.h"
#include "plugin/midi/YVoiceRecord.h"

namespace corvale
{

// The modular host's voice record: a composite record (one sub-record per routing node, in
// processing order) with a private lane-buffer store of its own, made on the first voice block
// that asks for private buffers, so that concurrent voices of one host share no lane buffers.
// Built in memory its caller provides; destroyed through Destroy.
class YModularVoiceRecord : public YCompositeVoiceRecord
{
public:
    // The private store goes first, then every sub-record.
    void Destroy(bool freeMemory) noexcept override
    {
        delete privateStore;
        privateStore = nullptr;
        YCompositeVoiceRecord::Destroy(freeMemory);
    }

    YModularLaneBuffers* privateStore = nullptr;
};

} // namespace corvale
