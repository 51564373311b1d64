/*
 * Maps a played note to a value for a target parameter and saves or loads the settings that steer
 * the mapping. MapNote turns the note into a place d on a scale, by key or by frequency, and then
 * stretches d between value and maxValue. Store handles both directions and falls back to Reset
 * when a load finds no target. The plain settings are relaxed atomics, so each is read whole but a
 * group of them is not read as one snapshot.
 */
#include "plugin/midi/YMIDINoteController.h"

#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "plugin/midi/ControllerSettings.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

using namespace controller_settings;

namespace
{

// Store writes these texts and looks them up again on loading, so changing one stops saved
// settings from matching. The order must follow the mode enum; the assertion below checks only the
// number of names.
const char* const kModeNames[] = {
    "Key",    "Key (in octave)",      "Linear",   "Logarithmic",   "On/Off",         "On/Off (all octaves)",
    "Switch", "Switch (all octaves)", "Velocity", "Velocity (on)", "Velocity (off)",
};
static_assert(std::size(kModeNames) == YMIDINoteController::kModeCount);
constinit const YNameIndex kModeIndex(kModeNames);

// log10(20) / 3: the logarithmic scale over the full keyboard runs from 20 Hz to 20 kHz.
constexpr double kLogScaleOffset = 0.4336766652213271;
// The linear scale over the full keyboard: (f - 20) / 19980.
constexpr double kLinearScale = 0.022022022022022022;
// MapNote feeds the scale f / 440, so the factor above is 440 / 19980 and this offset is 20 /
// 19980.
constexpr double kLinearOffset = 0.001001001001001001;

// Takes a fractional note so that a pitch bend can land between keys. Twelve notes double the
// result: 69 gives 440 Hz and 81 gives 880 Hz.
double NoteFrequency(double note) noexcept { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

YString SettingName(int32_t index, const char* word)
{
    YString name = YString::FromInteger(int64_t(index) + 1);
    name.Append(" ");
    name.Append(word);
    return name;
}

// Limits into 0..1; a result that is no number (an empty note range) gives 0.
double LimitUnit(double value) noexcept { return value == value ? std::clamp(value, 0.0, 1.0) : 0.0; }

} // namespace

YMIDINoteController::YMIDINoteController(YAudioPluginBase& plugin, int32_t index)
    : plugin(plugin)
{
    enabled.Setup(nullptr, SettingName(index, "Enabled"), YString::Literal("~"), YTinyString(), false, 0, 0);
    SetupLinkedValue(value, SettingName(index, "Value"), 0.0, plugin, parameterIndex);
    SetupLinkedValue(maxValue, SettingName(index, "MaxValue"), 1.0, plugin, parameterIndex);
    shift.property.SetRange(-kShiftLimit, kShiftLimit);
    shift.Setup(nullptr, SettingName(index, "Shift"), YString::Literal("~"), YTinyString(), 0);
}

const char* YMIDINoteController::GetModeName(int32_t mode) noexcept
{
    return mode >= 0 && mode < kModeCount ? kModeNames[mode] : "";
}

// Also used by Store, where it puts enabled back to its default even though that was loaded just
// before.
void YMIDINoteController::Reset()
{
    parameterIndex.store(-1, std::memory_order_relaxed);
    parameterName = YString();
    enabled.Write(enabled.defaultValue);
    WriteNumberSetting(value, value.property.defaultValue);
    WriteNumberSetting(maxValue, maxValue.property.defaultValue);
    shift.property.Write(std::clamp(shift.property.defaultValue, shift.property.minimum, shift.property.maximum));
    mode.store(kLogarithmic, std::memory_order_relaxed);
    channel.store(0, std::memory_order_relaxed);
    note.store(kDefaultNote, std::memory_order_relaxed);
    noteMin.store(0, std::memory_order_relaxed);
    noteMax.store(127, std::memory_order_relaxed);
    mapOutsideRange.store(false, std::memory_order_relaxed);
}

// The range test uses the played key, before shift and bend. Modes other than kKey, kKeyInOctave
// and kLogarithmic fall through to the linear scale, so callers handle the switch and velocity
// modes themselves. With a range of 48..72 in kKey, note 60 gives d = 0.5; value 0.2 and maxValue
// 0.8 then give 0.5.
bool YMIDINoteController::MapNote(int8_t playedNote, double pitchBend, double& result) const noexcept
{
    const int32_t k = playedNote;
    // Each bound is read once, so the test and the mapping below agree even if the GUI thread
    // writes in between.
    const int32_t low = noteMin.load(std::memory_order_relaxed);
    const int32_t high = noteMax.load(std::memory_order_relaxed);
    if (!mapOutsideRange.load(std::memory_order_relaxed) && (k < low || k > high))
        return false;
    const int32_t current = mode.load(std::memory_order_relaxed);
    double d = 0.0;
    if (current == kKey)
    {
        // A range of one note has no place to map to: it gives the start of the scale.
        d = high != low ? LimitUnit(double(k - low) / double(high - low)) : 0.0;
    }
    else if (current == kKeyInOctave)
    {
        // C gives 0 and B gives 1; note 64 leaves remainder 4 and gives 4 / 11.
        d = LimitUnit(double(k % 12) / 11.0);
    }
    else
    {
        // The bend is added in semitones, so a full bend of 1 moves the pitch by one key.
        const double f = NoteFrequency(double(k) + double(shift.property.Get()) + pitchBend);
        if (low != 0 || high != 127)
        {
            const double fMin = NoteFrequency(low);
            const double fMax = NoteFrequency(high);
            d = current == kLogarithmic ? (std::log10(f) - std::log10(fMin)) / (std::log10(fMax) - std::log10(fMin))
                                        : (f - fMin) / (fMax - fMin);
            d = LimitUnit(d);
        }
        else
        {
            // Note 69 gives about 0.448 on the logarithmic scale and 420 / 19980, about 0.021, on
            // the linear one. Notes under 20 Hz give a negative d, which the last LimitUnit keeps
            // from taking the result below 0.
            d = current == kLogarithmic ? std::log10(f) / 3.0 - kLogScaleOffset : f / 440.0 * kLinearScale - kLinearOffset;
        }
    }
    const double from = value.property.Get();
    const double to = maxValue.property.Get();
    // A maxValue below value is allowed and turns the direction round, so higher notes then give
    // lower results.
    result = LimitUnit(from + (to - from) * d);
    return true;
}

void YMIDINoteController::Store(YStoreContext& context)
{
    enabled.StoreValue(context, YString::Literal("Enabled"), enabled.defaultValue);
    if (!StoreTargetName(context, plugin, parameterName, parameterIndex))
    {
        if (context.IsLoading())
            Reset();
        return;
    }
    value.StoreValue(context, YString::Literal("Value"), value.property.defaultValue);
    maxValue.StoreValue(context, YString::Literal("MaxValue"), maxValue.property.defaultValue);
    shift.StoreValue(context, YString::Literal("Shift"), shift.property.defaultValue);

    const YHashedName modeKey("Mode");
    if (context.IsStoring())
    {
        context.node->SetAttribute(modeKey, YVariant(GetModeName(mode.load(std::memory_order_relaxed))));
    }
    else
    {
        // No Mode attribute keeps kLogarithmic, while an empty or unknown name gives kKey. A
        // Logarithmic attribute, when present, overrides either.
        int32_t loaded = kLogarithmic;
        if (const YXMLAttribute* attribute = context.node->FindAttribute(modeKey))
        {
            const YString text = attribute->GetValue().GetString();
            const int32_t found = text.IsEmpty() ? -1 : kModeIndex.Find(text);
            loaded = found >= 0 ? found : kKey;
        }
        // Settings of older versions chose only between the two frequency scales.
        if (const YXMLAttribute* logarithmic = context.node->FindAttribute(YHashedName("Logarithmic")))
            loaded = logarithmic->GetValue().GetBool() ? kLogarithmic : kLinear;
        mode.store(loaded, std::memory_order_relaxed);
    }
    // The defaults passed here match those in Reset and in the field declarations; change them
    // together.
    StoreSettingInteger(context, "Channel", channel, 0);
    StoreSettingInteger(context, "Note", note, kDefaultNote);
    StoreSettingInteger(context, "NoteMin", noteMin, 0);
    StoreSettingInteger(context, "NoteMax", noteMax, 127);
    StoreSettingSwitch(context, "FONR", mapOutsideRange, false);
}

} // namespace corvale
