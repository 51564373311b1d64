#pragma once

#include "core/strings/YString.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YXMLNode;

// The process-wide switches of the GUI and the audio side kept in "GPU.xml" in the user data
// folder. The first GUI module reads the file when it makes the windows hub, the editor's
// settings menu writes it back after a change; everything else reads the variables directly.
// Written on the GUI thread; the atomics may be read from any thread. "PluginSleepOnSilence",
// "SaturationAntialiasing", "DisableYBX" and "SampleRoot" are the switches of their own areas
// (GetPluginSleepOnSilence, SaturationAntialiasing, IsYBXDisabled, YSampleBuffer's samples root).
struct YGPUSettings
{
    // OpenGL drawing: 0 off (software drawer), 1 on, 2 on as chosen by the user (no off-screen
    // frame buffer then).
    std::atomic<int32_t> enableOpenGL{2};
    std::atomic<bool> highDPI{true};
    // Between 1 and 200 once read.
    std::atomic<int32_t> framesPerSecond{40};
    std::atomic<bool> enablePluginKeyboardInput{false};
    std::atomic<bool> forwardPluginKeyboardInput{true};
    std::atomic<bool> checkForUpdates{true};
    std::atomic<int32_t> samplePreloadingLength{1};
    std::atomic<int32_t> sampleMaxMemory{10000};
    std::atomic<bool> sampleMinimizeSize{true};
    std::atomic<int32_t> parallelLoadingThreads{4};
    std::atomic<bool> tabletMode{false};
};

// The process's settings.
YGPUSettings& GetGPUSettings() noexcept;
// Puts every variable back to its initial value (no readable file); for tests.
void ResetGPUSettings();

// Reads (store off) or writes (store on) every setting from or into the node's attributes. On
// reading an absent attribute gives the key's absent value; on writing a key that has its absent
// value is removed. Other attributes and elements of the node stay.
struct YGPUSettingsSerializer
{
    bool store = false;
    YXMLNode* node = nullptr;
};
void SerializeGPUSettings(const YGPUSettingsSerializer& serializer);

// The path of "GPU.xml" in the user data folder; raises when the folder cannot be resolved.
YString GetGPUSettingsPath();
// Reads the file; a missing or damaged file changes nothing (the initial values stay). Answers
// whether the file was read.
bool LoadGPUSettings() noexcept;
// Writes the file as XML text, keeping what else an existing file holds; failures of the write
// raise YException. The windows hub restarts its timer after it.
void SaveGPUSettings();
// The GUI timer's period: 1000 / "FPS" milliseconds, integer division.
int32_t GetGuiTimerPeriodMilliseconds() noexcept;

} // namespace corvale
