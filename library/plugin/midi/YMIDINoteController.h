#pragma once

#include "core/strings/YString.h"
#include "io/store/YStoreContext.h"
#include "plugin/midi/YMIDIController.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YAudioPluginBase;

// One MIDI note controller of a plug-in: sets a target parameter from incoming notes, by the
// note's place on the keyboard or in its octave, by its frequency on a linear or logarithmic
// scale, by its velocity, or as an on/off or flip-flop switch played by one key. The settings a
// GUI edits are parameters (entered in the plug-in's table by AddControllerParameters); the
// others are plain fields, atomics since the audio thread reads what the GUI thread and loads
// write.
class YMIDINoteController
{
public:
    enum : int32_t
    {
        kKey = 0,
        kKeyInOctave,
        kLinear,
        kLogarithmic,
        kOnOff,
        kOnOffAllOctaves,
        kSwitch,
        kSwitchAllOctaves,
        kVelocity,
        kVelocityOn,
        kVelocityOff,
        kModeCount,
    };
    static constexpr int32_t kDefaultNote = 48;
    static constexpr int32_t kShiftLimit = 48;

    // Builds the four setting parameters named from index + 1 ("1 Enabled" ... "1 Shift").
    YMIDINoteController(YAudioPluginBase& plugin, int32_t index);
    YMIDINoteController(const YMIDINoteController&) = delete;
    YMIDINoteController& operator=(const YMIDINoteController&) = delete;

    // Back to the defaults: no target, settings written straight into their variables.
    void Reset();
    // Stores or loads the settings in the context's element.
    void Store(YStoreContext& context);
    // The target's new normalised value for a note and the pitch bend (-1..1) in the keyboard and
    // frequency modes; false when the note lies outside the note range and FONR is off. Audio
    // thread; never answers a value outside 0..1.
    bool MapNote(int8_t note, double pitchBend, double& value) const noexcept;

    // The mode names, in mode order.
    static const char* GetModeName(int32_t mode) noexcept;

    YToggleParameter enabled;
    // Texts of the target's own, made under the plug-in's table lock.
    YLinkSettingParameter value;
    YLinkSettingParameter maxValue;
    YIntegerParameter shift;

    std::atomic<int32_t> parameterIndex{-1};
    YString parameterName;
    std::atomic<int32_t> mode{kLogarithmic};
    // 0 any channel, 1..16 one channel.
    std::atomic<int32_t> channel{0};
    // The key of the on/off and switch modes.
    std::atomic<int32_t> note{kDefaultNote};
    std::atomic<int32_t> noteMin{0};
    std::atomic<int32_t> noteMax{127};
    // The keyboard and frequency modes also map notes outside the note range.
    std::atomic<bool> mapOutsideRange{false};

private:
    YAudioPluginBase& plugin;
};

} // namespace corvale
