#pragma once

#include <atomic>
#include <cstdint>

namespace corvale
{

// The process-wide switches of the vendor's shared configuration file "YPluginConfiguration.xml",
// read while a plug-in is constructed and "ACM" still holds the not-read marker (so once per
// process in practice; YAudioPlugin::ReadGUIDefaults). Each starts as the marker. Nothing in the
// plug-in writes the file. Atomics read without locks by the audio and GUI code afterwards; two
// instances constructed at the same time may both read the file and store the same values.
struct YPluginConfiguration
{
    // The value of a switch that was not read yet; "ACM" holding it means the file was not read.
    static constexpr uint8_t kNotRead = 0xFF;

    std::atomic<uint8_t> acm{kNotRead};
    std::atomic<uint8_t> surround{kNotRead};
    std::atomic<uint8_t> ambisonics{kNotRead};
    std::atomic<uint8_t> allowStyleChangeToFit{kNotRead};

    bool IsRead() const noexcept { return acm.load(std::memory_order_acquire) != kNotRead; }
    // Whether the file was read and switches "ACM" on: every optional parameter is exposed.
    static bool IsACMOn() noexcept
    {
        const YPluginConfiguration& configuration = Get();
        return configuration.IsRead() && configuration.acm.load(std::memory_order_acquire) != 0;
    }

    // The switches of the process.
    static YPluginConfiguration& Get() noexcept;
};

// The process-wide "EnablePluginKeyboardInput" setting: whether plug-in windows take keyboard
// input. On until the window service's global settings say otherwise; the plug-in window switches
// it off in hosts that do not pass keys on (YAudioPlugin::ApplyHostKeyboardRule). Any thread.
std::atomic<bool>& GetEnablePluginKeyboardInput() noexcept;

} // namespace corvale
