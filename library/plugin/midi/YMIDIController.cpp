#include "plugin/midi/YMIDIController.h"

#include "core/maps/YHashedName.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/midi/ControllerSettings.h"

#include <array>
#include <cstdio>

namespace corvale
{

using namespace controller_settings;

namespace
{

constexpr int32_t kSourceNameBytes = 32;

// Names of the control changes that carry a description; the others are named by their group
// word and number alone.
struct YNamedControlChange
{
    int32_t number;
    const char* name;
};
constexpr YNamedControlChange kNamedControlChanges[] = {
    {0, "Global 000 Bank select"},    {1, "Global 001 Modulation wheel"}, {2, "Global 002 Breath controller"},
    {4, "Global 004 Foot controller"}, {5, "Global 005 Glide time"},      {6, "Global 006 Data entry"},
    {7, "Global 007 Volume"},          {8, "Global 008 Balance"},         {10, "Global 010 Panorama"},
    {11, "Global 011 Expression"},     {12, "Global 012 Effect 1"},       {13, "Global 013 Effect 2"},
    {16, "User 016 Knob 1"},           {17, "User 017 Knob 2"},           {18, "User 018 Knob 3"},
    {19, "User 019 Knob 4"},           {20, "User 020 Knob 5"},           {21, "User 021 Knob 6"},
    {64, "Pedals 064 Sustain"},        {65, "Pedals 065 Portamento"},     {66, "Pedals 066 Sostenuto"},
    {67, "Pedals 067 Soft pedal"},     {68, "Pedals 068 Legato"},         {69, "Pedals 069 Hold 2"},
    {70, "Synth 070 Sound variation"}, {71, "Synth 071 Resonance"},       {72, "Synth 072 Release time"},
    {73, "Synth 073 Attack time"},     {74, "Synth 074 Cut-off"},         {91, "Effects 091 Reverb"},
    {92, "Effects 092 Tremolo"},       {93, "Effects 093 Chorus"},        {94, "Effects 094 Detune"},
    {95, "Effects 095 Phaser"},        {120, "Action 120 All sound off"}, {121, "Action 121 All controllers off"},
    {122, "Action 122 Local control"}, {123, "Action 123 All notes off"}, {124, "Action 124 off"},
    {125, "Action 125 on"},            {126, "Action 126 Mono on"},       {127, "Action 127 Poly on"},
};

const char* const kSpecialSourceNames[] = {
    "Special Aftertouch",    "Special Pitch-bend", "Special Velocity (on & off)",   "Special Velocity (on)",
    "Special Note on/off",   "Special Note index", "Special Note index (on)",
};

// The group word of a control change without a description of its own.
const char* GroupOf(int32_t number) noexcept
{
    if (number < 14)
        return "Global";
    if (number < 32)
        return "User";
    if (number < 64)
        return "X";
    if (number < 70)
        return "Pedals";
    if (number < 91)
        return "Synth";
    if (number < 96)
        return "Effects";
    if (number < 120)
        return "Utility";
    return "Action";
}

struct YSourceNames
{
    std::array<std::array<char, kSourceNameBytes>, YMIDIController::kSourceCount> text{};
    std::array<const char*, YMIDIController::kSourceCount> pointers{};

    YSourceNames()
    {
        for (int32_t number = 0; number < 128; ++number)
        {
            char* out = text[size_t(number)].data();
            // "User 022 Ctrl 1" to "User 031 Ctrl 10", "Synth 075 Control 1" to "Synth 079 Control 5"
            // and "Synth 080 Tone 1" to "Synth 090 Tone 11" are numbered runs.
            if (number >= 22 && number <= 31)
                std::snprintf(out, kSourceNameBytes, "User %03d Ctrl %d", number, number - 21);
            else if (number >= 75 && number <= 79)
                std::snprintf(out, kSourceNameBytes, "Synth %03d Control %d", number, number - 74);
            else if (number >= 80 && number <= 90)
                std::snprintf(out, kSourceNameBytes, "Synth %03d Tone %d", number, number - 79);
            else
                std::snprintf(out, kSourceNameBytes, "%s %03d", GroupOf(number), number);
        }
        for (const YNamedControlChange& named : kNamedControlChanges)
            std::snprintf(text[size_t(named.number)].data(), kSourceNameBytes, "%s", named.name);
        for (int32_t i = 0; i < 7; ++i)
            std::snprintf(text[size_t(YMIDIController::kAftertouchSource + i)].data(), kSourceNameBytes, "%s",
                          kSpecialSourceNames[i]);
        for (int32_t slot = 0; slot < YMIDIController::kMainSlotCount; ++slot)
            std::snprintf(text[size_t(YMIDIController::kFirstMainSource + slot)].data(), kSourceNameBytes, "Main %d",
                          slot + 1);
        for (size_t i = 0; i < pointers.size(); ++i)
            pointers[i] = text[i].data();
    }
};

YString SettingName(int32_t index, const char* word)
{
    YString name = YString::FromInteger(int64_t(index) + 1);
    name.Append(" ");
    name.Append(word);
    return name;
}

} // namespace

// --- Controller ------------------------------------------------------------------------------------

const char* const* YMIDIController::GetSourceNames() noexcept
{
    static const YSourceNames names;
    return names.pointers.data();
}

YMIDIController::YMIDIController(YAudioPluginBase& plugin, int32_t index)
    : plugin(plugin)
{
    const YString hidden = YString::Literal("~");
    enabled.Setup(nullptr, SettingName(index, "Enabled"), hidden, YTinyString(), false, 0, 0);
    invert.Setup(nullptr, SettingName(index, "Invert"), hidden, YTinyString(), false, 0, 0);
    SetupLinkedValue(value, SettingName(index, "Value"), 0.0, plugin, parameterIndex);
    SetupLinkedValue(maxValue, SettingName(index, "MaxValue"), 1.0, plugin, parameterIndex);
    range.property.SetRange(0.0, 1.0);
    range.property.SetDefault(1.0);
    range.Setup(nullptr, SettingName(index, "Range"), hidden, YTinyString());
    source.property.SetOptions(GetSourceNames(), kSourceCount);
    source.Setup(nullptr, SettingName(index, "Controller"), hidden, YTinyString(), kDefaultSource);
    source.Flags &= ~uint32_t(YParameter::kAutomatable);
}

int32_t YMIDIController::GetEffectiveSource(const int32_t (&mainControllers)[kMainSlotCount]) const noexcept
{
    const int32_t index = source.property.Get();
    if (index >= kFirstMainSource && index < kSourceCount)
        return mainControllers[index - kFirstMainSource];
    return index;
}

void YMIDIController::Reset()
{
    parameterIndex.store(-1, std::memory_order_relaxed);
    parameterName = YString();
    enabled.Write(enabled.defaultValue);
    WriteNumberSetting(value, value.property.defaultValue);
    WriteNumberSetting(maxValue, maxValue.property.defaultValue);
    WriteNumberSetting(range, range.property.defaultValue);
    invert.Write(invert.defaultValue);
    source.property.Write(source.property.defaultIndex);
    source.property.Validate();
    channel.store(0, std::memory_order_relaxed);
    rangeMode.store(kDefaultRangeMode, std::memory_order_relaxed);
    interpolated.store(true, std::memory_order_relaxed);
    trigger.store(false, std::memory_order_relaxed);
    toggle.store(false, std::memory_order_relaxed);
}

void YMIDIController::Store(YStoreContext& context)
{
    enabled.StoreValue(context, YString::Literal("Enabled"), enabled.defaultValue);
    if (!StoreTargetName(context, plugin, parameterName, parameterIndex))
    {
        // Without a target nothing else is stored, and a loaded element describes no controller.
        if (context.IsLoading())
            Reset();
        return;
    }
    value.StoreValue(context, YString::Literal("Value"), value.property.defaultValue);
    maxValue.StoreValue(context, YString::Literal("MaxValue"), maxValue.property.defaultValue);
    range.StoreValue(context, YString::Literal("Range"), range.property.defaultValue);
    invert.StoreValue(context, YString::Literal("Invert"), invert.defaultValue);
    StoreSettingInteger(context, "Channel", channel, 0);
    int32_t sourceIndex = source.property.Get();
    StoreSparseInt(context, "Controller", sourceIndex, kDefaultSource);
    // The option table and the main-controller table are indexed by the source: a value no
    // stored document holds loads as the default.
    if (context.IsLoading())
        source.property.Write(sourceIndex >= 0 && sourceIndex < kSourceCount ? sourceIndex : kDefaultSource);
    StoreSettingInteger(context, "FullRange", rangeMode, kDefaultRangeMode);
    StoreSettingSwitch(context, "Interpolated", interpolated, true);
    StoreSettingSwitch(context, "Trigger", trigger, false);
    StoreSettingSwitch(context, "Toggle", toggle, false);
}

} // namespace corvale
