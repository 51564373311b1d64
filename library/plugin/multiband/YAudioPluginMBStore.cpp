// The stored form of YAudioPluginMB: the crossover settings, the switches, the band layout, the
// global parameters, the master and every band plug-in, then the base layer's items.

#include "plugin/multiband/YAudioPluginMB.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"

#include <algorithm>

namespace corvale
{
namespace
{

// A switch written as an 8-bit integer when it differs from the value its absence loads as.
void StoreSwitch(YStoreContext& context, const char* key, bool& value, bool absentValue)
{
    // The node is dereferenced unchecked, so callers must come through Store, which returns early
    // when context.node is null.
    YXMLNode& node = *context.node;
    const YHashedName name{YString(key)};
    if (context.IsStoring())
    {
        // Only the non-default state is written. With absentValue true, as for FilterSideChain,
        // true leaves no attribute and false writes 0. The same absentValue must serve both
        // directions, or a missing attribute loads as the wrong state.
        if (value != absentValue)
            node.SetAttribute(name, YVariant(int8_t(value ? 1 : 0)));
        return;
    }
    // GetFoundAttribute takes no name and relies on the HasAttribute call just before it, so no
    // other lookup may come between them. An absent attribute still assigns value, which clears
    // the state left by an earlier document.
    value = node.HasAttribute(name) ? node.GetFoundAttribute().GetBool() : absentValue;
}

bool ReadSwitch(YXMLNode& node, const char* key)
{
    // Unlike StoreSwitch this only reads. Missing and false give the same answer, which suits
    // switches that count only when set.
    const YHashedName name{YString(key)};
    return node.HasAttribute(name) && node.GetFoundAttribute().GetBool();
}

// A name from a list: storing writes the name at the index; loading gives the index of the
// stored name, or fallback for an absent, empty or unknown one.
template <int32_t N>
int32_t StoreName(YStoreContext& context, const char* key, const YNameIndex<N>& index, int32_t current,
                  int32_t fallback)
{
    YXMLNode& node = *context.node;
    const YHashedName name{YString(key)};
    if (context.IsStoring())
    {
        // The clamp keeps an out-of-range index inside the list: with four names, 7 writes the
        // name at 3 and -1 the name at 0.
        node.SetAttribute(name, YVariant(YString(index.GetName(std::clamp(current, 0, N - 1)))));
        return current;
    }
    if (!node.HasAttribute(name))
        return fallback;
    const YString text = node.GetFoundAttribute().GetString();
    if (text.IsEmpty())
        return fallback;
    const int32_t found = index.Find(text);
    // Find signals an unknown name with a negative index, which must not reach a parameter.
    return found >= 0 ? found : fallback;
}

} // namespace

// Runs in both directions, with context.IsStoring() choosing. The order matters on loading: the
// band layout sets BandCount, which StoreBands then uses to decide how many band plug-ins to load.
// The base layer runs last, and only if the guarded part reached its end.
void YAudioPluginMB::Store(YStoreContext& context)
{
    // Only the outermost plug-in starts the notice afresh: a module inside a host keeps what the
    // host's load gathered before it.
    if (GetParent() == nullptr)
    {
        GetSharedRecord().loadMessage.Clear();
        GetSharedRecord().loadMessageCaption.Clear();
    }
    if (context.node == nullptr)
        return;
    // Set by the last statement of the guarded body, so an exception that leaves the body early
    // keeps it false and the base layer's step is not taken.
    bool completed = false;
    GuardedCall("YAudioPluginMB::Store", [&] {
        YXMLNode& node = *context.node;
        const bool storing = context.IsStoring();

        // 1. The slope by name.
        const int32_t mode = StoreName(context, "CrossoverMode", CrossoverModeIndex,
                                       CrossoverModeParameter.property.Get(), 3);
        // The index goes straight to the parameter's storage. It is either one found in the list
        // or the fallback 3, so no stored text can put an arbitrary number here.
        if (!storing)
            *CrossoverModeParameter.property.holder.pointer = mode;

        // 2, 3. The type by name, or from the switches of older forms.
        if (!storing && !node.HasAttribute(YHashedName(YString("CrossoverType"))))
        {
            // The order of the tests is a priority. A document with both CrossoverDisabled and
            // LinearPhaseCrossover set loads as kCrossoverParallel, and LinearPhaseCrossoverFixedQ
            // matters only when LinearPhaseCrossover decides the type. With no switch set the type
            // is analog.
            int32_t type = kCrossoverAnalog;
            if (ReadSwitch(node, "CrossoverDisabled"))
                type = kCrossoverParallel;
            else if (ReadSwitch(node, "CrossoverLevel"))
                type = kCrossoverLevel;
            else if (ReadSwitch(node, "LinearPhaseCrossover"))
                type = ReadSwitch(node, "LinearPhaseCrossoverFixedQ") ? kCrossoverHybrid : kCrossoverLinearPhase;
            CrossoverTypeParameter.property.Write(type);
            CrossoverTypeParameter.property.Validate();
        }
        else
        {
            if (!storing)
            {
                // The older name "Disabled", in any letter case, is replaced in the loaded node
                // itself. This must come before StoreName, which reads the attribute again from
                // that node.
                const YHashedName key{YString("CrossoverType")};
                if (node.HasAttribute(key) && CompareNoCase(node.GetFoundAttribute().GetString().GetRef(),
                                                            YTextRef("Disabled")) == 0)
                    node.SetAttribute(key, YVariant(YString("Parallel")));
            }
            // When loading, the attribute is known to exist here, so the fallback 0 covers only an
            // empty or unknown name.
            const int32_t type = StoreName(context, "CrossoverType", CrossoverTypeIndex,
                                           CrossoverTypeParameter.property.Get(), 0);
            if (!storing)
                *CrossoverTypeParameter.property.holder.pointer = type;
        }

        // 4. The switches.
        StoreSwitch(context, "DryWetAffectsInputGain", DryWetAffectsInputGain, false);
        StoreSwitch(context, "DryWetAffectsInputPan", DryWetAffectsInputPan, true);
        // The absent value comes from a plug-in option, here and for the next switch. Changing
        // that option's default changes what existing documents without the attribute mean.
        StoreSwitch(context, "MBDryWetAffectsInputGain", MBDryWetAffectsInputGain,
                    HasOption2(MBDryWetInputGainDefault));
        StoreSwitch(context, "MBDryWetAffectsOutputGain", MBDryWetAffectsOutputGain,
                    HasOption2(MBDryWetOutputGainDefault));
        StoreSwitch(context, "FilterSideChain", FilterSideChain, true);
        StoreSwitch(context, "CollapsedBandEditor", CollapsedBandEditor, false);
        StoreSwitch(context, "CollapsedMultiBandMeters", CollapsedMultiBandMeters, true);

        // 5. The crossover shaping.
        for (YPropertyParameter* parameter : std::initializer_list<YPropertyParameter*>{
                 &CrossoverLevelSlope, &CrossoverLevelValue, &CSSpectralResolution, &CSSlope, &CSSmoothing,
                 &CSTransientResolution, &CSTransientRelease})
            parameter->StoreValue(context);

        // 6. The analyzer.
        if (storing || node.HasSubItem(YString("CrossoverAnalyzer2")))
        {
            // Loading gets here only if the item exists, so a document without it leaves the
            // analyzer's settings alone.
            YStoreContext child = context.ChildContext(node.GetOrAddSubItem(YString("CrossoverAnalyzer2")));
            Analyzer.Store(child);
        }

        // 7. The band layout.
        if (!HasOption1(FixedBandLayout))
        {
            // Link does not go through StoreSwitch: it is written in both states, and a document
            // without it keeps the current value instead of resetting it.
            const YHashedName linkKey{YString("Link")};
            if (storing)
                node.SetAttribute(linkKey, YVariant(int8_t(Link ? 1 : 0)));
            else if (node.HasAttribute(linkKey))
                Link = node.GetFoundAttribute().GetBool() != 0;
            StoreBandLayout(context);
        }

        // 8 - 11. The global amounts and gains.
        if (HasOption1(DryWetParameter))
        {
            DryWet.StoreValue(context);
            StoreSwitch(context, "DryWet0", DryWet0, false);
            StoreSwitch(context, "DryWet100", DryWet100, false);
        }
        if (HasOption1(SeparateDryParameter))
        {
            DryWet2.StoreValue(context);
            StoreSwitch(context, "DryWet20", DryWet20, false);
            StoreSwitch(context, "DryWet2100", DryWet2100, false);
        }
        if (HasOption1(InputGainParameter))
            InputGain.StoreValue(context);
        if (HasOption1(OutputGainParameter))
            OutputGain.StoreValue(context);
        if (HasOption1(TempGainParameter))
            TempGain.StoreValue(context);
        if (HasOption2(MasterSwitchable))
            StoreSwitch(context, "MasterEnabled", MasterEnabled, true);

        // 12, 13. The master and the bands, under a guard of their own.
        GuardedCall("YAudioPluginMB::Store", [&] {
            if (MasterPlugin != nullptr)
            {
                YStoreContext child = context.ChildContext(node.GetOrAddSubItem(YString("master")));
                MasterPlugin->StoreInto(child);
            }
            StoreBands(context);
        });
        completed = true;
    });
    // 14. The base layer's items.
    if (completed)
        YAudioPlugin::Store(context);
}

void YAudioPluginMB::StoreBandLayout(YStoreContext& context)
{
    YXMLNode& node = *context.node;
    const YHashedName countKey{YString("BandCount")};
    const int32_t plugins = int32_t(BandPlugins.size());
    if (context.IsStoring())
    {
        // A count of 1 is left out because a missing attribute loads as 1.
        if (BandCount != 1)
            node.SetAttribute(countKey, YVariant(int32_t(BandCount)));
    }
    else
    {
        int32_t count = node.HasAttribute(countKey) ? node.GetFoundAttribute().GetInt() : 1;
        // With six band plug-ins, a stored 9 becomes 6, while 0 or a negative number becomes 1.
        // BandCount is therefore at least 1 even when there are no plug-ins, which is why later
        // loops also check the plug-in count.
        count = std::min(count, plugins);
        BandCount = count < 2 ? 1 : count;
    }
    // Neighbouring bands share one limit, so four bands use limits 0 to 2. Limits beyond the
    // active bands are neither written nor loaded.
    for (int32_t j = 0; j + 1 < BandCount && j < int32_t(BandLimits.size()); ++j)
        BandLimits[size_t(j)]->StoreValue(context);
    // Only BandPlugins bounds the index, so the gain, pan, mute and bypass lists must each hold at
    // least as many entries.
    for (int32_t n = 0; n < BandCount && n < plugins; ++n)
    {
        BandGains[size_t(n)]->StoreValue(context);
        BandPans[size_t(n)]->StoreValue(context);
        YToggleParameter& mute = *BandMutes[size_t(n)];
        // ShortName is the storage key, so renaming it would cut existing documents off from their
        // value.
        mute.StoreValue(context, YString(mute.ShortName), mute.defaultValue);
        YToggleParameter& bypassBand = *BandBypasses[size_t(n)];
        bypassBand.StoreValue(context, YString(bypassBand.ShortName), bypassBand.defaultValue);
    }
}

void YAudioPluginMB::StoreBands(YStoreContext& context)
{
    YXMLNode& node = *context.node;
    const int32_t bands = std::min(BandCount, int32_t(BandPlugins.size()));
    if (context.IsStoring())
    {
        for (int32_t n = 0; n < bands; ++n)
        {
            // Element names count from zero: three bands give band0, band1 and band2.
            YStoreContext child = context.ChildContext(
                node.GetOrAddSubItem(YString("band") + YString::FromInteger(n, 10, 0, ' ')));
            BandPlugins[size_t(n)]->StoreInto(child);
        }
        return;
    }
    if (!node.HasSubItem(YString("band0")))
    {
        // The single-band form: the first band's settings are the module's own element's.
        BandCount = 1;
        YString failure;
        // The band gets the module's own context, not a child, because its settings lie directly
        // in this element. The count read by StoreBandLayout has just been overridden with 1.
        if (!BandPlugins.empty() && !BandPlugins[0]->StoreInto(context, &failure))
            ReportBandLoadFailure(0, failure);
        return;
    }
    for (int32_t n = 0; n < bands; ++n)
    {
        YStoreContext child =
            context.ChildContext(node.GetOrAddSubItem(YString("band") + YString::FromInteger(n, 10, 0, ' ')));
        YAudioPlugin& band = *BandPlugins[size_t(n)];
        YString failure;
        // Stays false when StoreInto throws, so an exception and a false return share the recovery
        // below. Only YException is caught here; other exceptions pass to the guard in Store.
        bool loaded = false;
        try
        {
            loaded = band.StoreInto(child, &failure);
        }
        catch (const YException& exception)
        {
            failure = exception.GetMessage();
        }
        if (!loaded)
        {
            // The failed band and every later one start from a fresh band's settings, so that no
            // band keeps the state of an earlier document.
            ReportBandLoadFailure(n, failure);
            // If band index 2 of five fails, bands 0 and 1 keep what they loaded, while 2, 3 and 4
            // take the defaults. Only the band that failed is reported.
            for (int32_t later = n; later < bands; ++later)
            {
                YStoreContext fresh(0, &BandDefaults);
                // BandDefaults must already hold a band's settings for this reset to happen; an
                // empty one is not loaded.
                if (BandDefaults.GetAttributeCount() + BandDefaults.GetSubItemCount() > 0)
                    BandPlugins[size_t(later)]->StoreInto(fresh);
            }
            return;
        }
    }
}

void YAudioPluginMB::ReportBandLoadFailure(int32_t band, const YString& failure)
{
    YPluginSharedRecord& shared = GetSharedRecord();
    // The user sees bands counted from one, so index 0 is reported as "Band 1". The reason follows
    // after a blank line, if there is one.
    const YString text = YString("Band ") + YString::FromInteger(band + 1, 10, 0, ' ') +
                         YString(" could not be loaded and starts from its defaults.") +
                         (failure.IsEmpty() ? YString() : YString("\n\n") + failure);
    // Text already gathered is kept, together with its caption, and the new notice goes below it.
    // The caption is set only when this is the first message.
    if (!shared.loadMessage.IsEmpty())
        shared.loadMessage += "\n\n";
    else
        shared.loadMessageCaption = YString("Loading settings");
    shared.loadMessage += text;
}

} // namespace corvale
