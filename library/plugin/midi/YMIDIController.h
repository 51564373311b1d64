#pragma once

#include "core/strings/YString.h"
#include "io/store/YStoreContext.h"
#include "plugin/multiparameters/YLinkSettingParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YAudioPluginBase;

// One MIDI controller of a plug-in: an incoming source (a control change, pressure, pitch bend,
// a note's velocity or number, or one of the sixteen main slots) on one channel or any, moving
// one target parameter. The settings a GUI edits are parameters (entered in the plug-in's table
// by AddControllerParameters); the others are plain fields. Settings are written on the GUI
// thread and by loads under the plug-in's load locks; the MIDI handlers read them on the audio
// thread, so the plain fields are atomics.
class YMIDIController
{
public:
    // Sources: 0..127 control changes, then the special sources fed by other events, then the
    // main slots that stand for the plug-in's main-controller table.
    enum : int32_t
    {
        kAftertouchSource = 128,
        kPitchBendSource = 129,
        kVelocitySource = 130,
        kVelocityOnSource = 131,
        kNoteOnOffSource = 132,
        kNoteIndexSource = 133,
        kNoteIndexOnSource = 134,
        kFirstMainSource = 135,
        kSourceCount = 151,
        kDefaultSource = 1,
    };
    static constexpr int32_t kMainSlotCount = 16;
    // "FullRange": from "Value" at input 0 to "MaxValue" at input 1.
    static constexpr int32_t kDefaultRangeMode = 4;

    // Builds the six setting parameters named from index + 1 ("1 Enabled" ... "1 Controller").
    YMIDIController(YAudioPluginBase& plugin, int32_t index);
    YMIDIController(const YMIDIController&) = delete;
    YMIDIController& operator=(const YMIDIController&) = delete;

    // Back to the defaults: no target, settings written straight into their variables (changed
    // marks set, no events). The toggle state is kept.
    void Reset();
    // Stores or loads the settings in the context's element.
    void Store(YStoreContext& context);

    // The 151 source names, in index order.
    static const char* const* GetSourceNames() noexcept;
    // The source the handlers compare: a main slot replaced by its table entry, once (an entry
    // that is itself a main slot matches nothing).
    int32_t GetEffectiveSource(const int32_t (&mainControllers)[kMainSlotCount]) const noexcept;

    YToggleParameter enabled;
    YToggleParameter invert;
    // Texts of the target's own, made under the plug-in's table lock.
    YLinkSettingParameter value;
    YLinkSettingParameter maxValue;
    YPercentParameter range;
    YListParameter source;

    // The target: its index in the plug-in's table (-1: none) and its full table name.
    std::atomic<int32_t> parameterIndex{-1};
    YString parameterName;
    // "FullRange" 0..4 (other values leave the base value as it is).
    std::atomic<int32_t> rangeMode{kDefaultRangeMode};
    std::atomic<bool> interpolated{true};
    std::atomic<bool> trigger{false};
    std::atomic<bool> toggle{false};
    // Whether the last input was at least 0.5 (audio thread only).
    bool toggleState = false;
    // 0 any channel, 1..16 one channel.
    std::atomic<int32_t> channel{0};

private:
    YAudioPluginBase& plugin;
};

} // namespace corvale
