#pragma once

#include "core/YString.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

// What the modular host's set-up puts on the topmost plug-in for its processors' display feeds:
// sixteen entries, empty until that set-up fills them.
struct YHostSideTable
{
    static constexpr int32_t kEntryCount = 16;
    void* entries[kEntryCount] = {};
};

// The part of a plug-in's state that an attached child shares with its parent: the modulation
// step lengths, the settings version read from stored state, the parameter replacement log, the editor-visible flag and the
// host-side table. Every plug-in embeds one; a child is pointed at its parent's. Written on the
// GUI or loading thread; the editor-visible flag is read by the audio thread.
struct YPluginSharedRecord
{
    int32_t settingsVersion = 0;
    // Modulation step lengths in samples ("MaxLFOBlockSize", "MaxLFOBlockSizeOffline").
    int32_t maxLFOBlockSize = 32;
    int32_t maxLFOBlockSizeOffline = 2048;
    // The mid/side flag of the top-level plug-in's channel mode.
    bool midSideMode = false;
    YString replacementLog;
    std::atomic<bool> editorVisible{false};
    std::unique_ptr<YHostSideTable> hostSide;
};

} // namespace corvale
