#pragma once

#include <atomic>

namespace corvale
{

// The process-wide "PluginSleepOnSilence" switch (on unless the global GUI settings say
// otherwise): the plug-in's block entry skips processing while all inputs are silent. The GUI
// settings write it, the audio thread reads it; a change is seen at some later block.
std::atomic<bool>& GetPluginSleepOnSilence() noexcept;

} // namespace corvale
