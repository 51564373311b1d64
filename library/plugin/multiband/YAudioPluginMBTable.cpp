// The host parameter table of YAudioPluginMB (fixed order, bands beyond the band count inactive)
// and band linking.

#include "plugin/multiband/YAudioPluginMB.h"

#include "core/strings/YString.h"
#include "plugin/YPluginConfiguration.h"
#include "plugin/editor/YPluginEditorWindow.h"

#include <cctype>

namespace corvale
{
namespace
{

// Whether the name begins with "Band " (letter case aside).
bool StartsWithBand(const char* name) noexcept
{
    // The band number follows directly after these five characters, so callers read it at index 5
    // once this answers true.
    const char* prefix = "band ";
    for (int32_t i = 0; i < 5; ++i)
    {
        // The test for the ending zero comes first, so a name shorter than the prefix fails here
        // and nothing is read past its end.
        if (name[i] == 0 || std::tolower(static_cast<unsigned char>(name[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

// Rows are appended in call order, so moving one step shifts the index of everything after it.
// Options and layout decide which rows exist at all.
void YAudioPluginMB::DefineParameterTable()
{
    // 1. The base's own groups (the module's parameters are listed below in their own order).
    YAudioPluginBase::DefineParameterTable();
    // 2 - 4. The global amounts and gains, the crossover lists and shaping.
    const YString none;
    if (HasOption1(DryWetParameter))
        AddParameter(&DryWet, none);
    if (HasOption1(SeparateDryParameter))
        AddParameter(&DryWet2, none);
    if (HasOption1(InputGainParameter))
        AddParameter(&InputGain, none);
    if (HasOption1(OutputGainParameter))
        AddParameter(&OutputGain, none);
    if (HasOption1(TempGainParameter))
        AddParameter(&TempGain, none);
    for (YParameter* parameter : std::initializer_list<YParameter*>{
             &CrossoverTypeParameter, &CrossoverModeParameter, &CrossoverLevelSlope, &CrossoverLevelValue, &CSSlope,
             &CSSmoothing, &CSTransientRelease, &CSTransientResolution, &CSSpectralResolution})
        AddParameter(parameter, none);
    // 5. The band parameters of every possible band.
    const bool fixed = HasOption1(FixedBandLayout);
    // Decides where the panoramas go: directly after the band limits, or, when the setting is 1,
    // behind the base's tail in step 9. The two tests use the same local, so the list is added
    // once even if the setting changes meanwhile.
    const bool pansFirst = YPluginConfiguration::Get().acm.load(std::memory_order_relaxed) != 1;
    if (!fixed)
    {
        for (auto& gain : BandGains)
            AddParameter(gain.get(), none);
        for (auto& limit : BandLimits)
            AddParameter(limit.get(), none);
        if (pansFirst)
            for (auto& pan : BandPans)
                AddParameter(pan.get(), none);
        // Mute and bypass alternate by band: mute 1, bypass 1, mute 2, bypass 2. BandBypasses must
        // hold at least as many entries as BandMutes.
        for (size_t i = 0; i < BandMutes.size(); ++i)
        {
            AddParameter(BandMutes[i].get(), none);
            AddParameter(BandBypasses[i].get(), none);
        }
    }
    // 6, 7. The master's and the bands' own parameters.
    if (MasterPlugin != nullptr)
        AddParametersOf(*MasterPlugin, MasterName, false);
    if (!fixed)
    {
        // The band at index 0 is named "Band 1", the form that IsParameterActive and
        // NotifyParameterChanged look for in the record names.
        for (size_t i = 0; i < BandPlugins.size(); ++i)
            AddParametersOf(*BandPlugins[i], YString("Band ") + YString::FromInteger(int64_t(i + 1), 10, 0, ' '),
                            false);
    }
    // 8. The base's tail; 9. the panoramas when they were not listed above.
    DefineParameterTableTail();
    if (!fixed && !pansFirst)
        for (auto& pan : BandPans)
            AddParameter(pan.get(), none);
}

// Works from the record's name, not from its position. With a band count of 3, a row named "Band 3
// ..." is active and "Band 4 ..." is not; rows without the prefix stay active.
bool YAudioPluginMB::IsParameterActive(int32_t row) const
{
    if (row < 0 || row >= GetParameterCount())
        return false;
    const char* name = GetRecord(row).name;
    if (name == nullptr || !StartsWithBand(name))
        return true;
    const char* digits = name + 5;
    bool negative = false;
    if (*digits == '-')
    {
        negative = true;
        ++digits;
    }
    // Without digits the number stays 0, which counts as active for any band count from 0 up. The
    // limit stops the reading after seven digits at most.
    int64_t number = 0;
    while (*digits >= '0' && *digits <= '9' && number < 1000000)
        number = number * 10 + (*digits++ - '0');
    return (negative ? -number : number) <= BandCount;
}

void YAudioPluginMB::NotifyParameterChanged(int32_t index, double value)
{
    YAudioPlugin::NotifyParameterChanged(index, value);
    int32_t expected = 0;
    // Setting the other bands below can notify this method again. Such a nested call has done the
    // base's part above and ends here, so linking does not spread in circles.
    if (!LinkGuard.compare_exchange_strong(expected, 1))
        return;
    bool linking = Link;
    // With linking off, holding Alt in the shown editor window links for this one change.
    if (!linking)
    {
        YPluginEditorWindow* window = GetEditorWindow();
        linking = window != nullptr && window->IsShown() && (window->GetKeyState() & kAltKey) != 0;
    }
    if (linking && index >= 0 && index < GetParameterCount())
    {
        const YString name(GetRecord(index).name);
        // A name too short for a digit gives a zero unit, which fails the range test below.
        const char16_t digit = name.GetLength() > 5 ? name[5] : u'\0';
        const int32_t own = int32_t(digit) - int32_t(u'1');
        if (StartsWithBand(GetRecord(index).name) && digit >= u'1' && digit <= u'9' && own < BandCount)
        {
            std::u16string units;
            for (int32_t i = 0; i < name.GetLength(); ++i)
                units.push_back(name[i]);
            // One unit is exchanged, so "Band 2 Gain" becomes "Band 1 Gain", "Band 3 Gain" and so
            // on up to the digit 9.
            for (int32_t band = 0; band < BandCount && band < 9; ++band)
            {
                if (band == own)
                    continue;
                units[5] = char16_t(u'1' + band);
                const int32_t other = FindParameter(YString(std::u16string_view(units)));
                YParameter* parameter = GetParameter(other);
                // A band without a parameter of that name is passed over, and the remaining bands
                // are still set.
                if (parameter == nullptr)
                    continue;
                parameter->SetNormalizedValue(value);
                parameter->NotifyValueChanged(true, false, true);
            }
        }
    }
    expected = 1;
    LinkGuard.compare_exchange_strong(expected, 0);
}

} // namespace corvale
