// The global settings and processing options of a plug-in: the attributes of its own element that
// shape how it is processed (channel mode, surround, bypass, gain compensation, limiter, latency
// reporting, sleep, oversampling, modulator block sizes, event timing, MIDI thru, main
// controllers).
#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/StoreDoubleArray.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"

#include <algorithm>

namespace corvale
{
namespace
{

// Runs storing and loading through the same calls, with the context deciding the direction, so a
// key and its default stand in one place for both. StoreGlobal settles the channel mode first,
// because the mode decides whether the surround settings are visited, and finishes with the
// oversampling choices and the main controllers. StoreOptions is a separate entry that works
// partly on the plug-in and partly on the record from GetSharedRecord. Flag bits of the plug-in's
// options decide whether some keys take part, and loaded values that must stay in range are
// clamped here.
const char* const kChannelModeNames[] = {"Left + Right",
                                         "Left",
                                         "Right",
                                         "Mono",
                                         "Stereo",
                                         "Mono + Stereo",
                                         "Left + Right (neg)",
                                         "Left & zero Right",
                                         "Right & zero Left",
                                         "Mono & zero Stereo",
                                         "Stereo & zero Mono",
                                         "Surround",
                                         "Ambisonics"};
// constinit makes the compiler insist on constant initialisation, so the index is ready before any
// start-up code could use it.
constinit const YNameIndex kChannelModeIndex(kChannelModeNames);

// Editor flags 1 (index 0), 3 (index 2); feature flags 1 (index 0).
constexpr uint8_t kBypassKeys = 0x10;
constexpr uint8_t kGainCompensationKey = 0x20;
constexpr uint8_t kLimiterKey = 0x40;
constexpr uint8_t kAuditionKey = 0x80;
// The same bit as kAuditionKey, but tested in editorFlags[2] instead of editorFlags[0]; a mask is
// only meaningful with its own byte.
constexpr uint8_t kSincKey = 0x80;
constexpr uint8_t kSynchronizePhaseKey = 0x40;
// Works against the others: when set in featureFlags[0], it keeps the key out even if the editor
// flag asks for it.
constexpr uint8_t kNoSynchronizePhase = 0x08;

constexpr int32_t kDefaultMaxLFOBlockSize = 256;
constexpr int32_t kDefaultMaxLFOBlockSizeOffline = 2048;
// The Ambisonics order indexes a table of eight orders (7: the custom channel count).
constexpr int32_t kMaxAmbisonicsOrder = 7;
constexpr int32_t kDefaultAmbisonicsCustomChannels = 10;
constexpr int32_t kMaxAmbisonicsCustomChannels = 64;

// Entry n belongs to the key at the same position in kMainControllerKeys, so "MC3" goes with 11. A
// list shorter than the count would still compile, with the rest filled with zeros.
constexpr int32_t kMainControllerDefaults[YAudioPlugin::kMainControllerCount] = {1,   2,   11,  135, 135, 135,
                                                                                  135, 135, 135, 135, 135, 135,
                                                                                  135, 135, 135, 135};

// Attribute keys are kept as views of constant texts.
const char* const kMainControllerKeys[YAudioPlugin::kMainControllerCount] = {
    "MC1", "MC2", "MC3", "MC4", "MC5", "MC6", "MC7", "MC8", "MC9", "MC10", "MC11", "MC12", "MC13", "MC14", "MC15", "MC16"};

// One oversampling list: the factor of its option when storing, the option of the stored factor
// when loading (set without the parameter's change protocol).
void StoreOversamplingChoice(YStoreContext& context, const char* key, YListParameter& parameter)
{
    YListProperty& property = parameter.property;
    if (context.IsStoring())
    {
        // Option 0 writes nothing, and loading reads a missing attribute as factor 1, so factor 1
        // has to map back to option 0.
        if (property.Get() != 0)
            context.node->SetAttribute(YHashedName(key),
                                       YVariant(YAudioPlugin::OversamplingFactorOfOption(property.Get())));
        return;
    }
    const YVariant* value = FindStoredValue(context.node, key);
    // The document holds the factor, not the position in the list, so both directions go through
    // the plug-in's own mapping.
    const int32_t option = YAudioPlugin::OversamplingOptionForFactor(value != nullptr ? value->GetInt() : 1);
    if (property.Get() != option)
        property.Write(option);
    // Marked and validated on every load, even when the option was already the right one and
    // nothing was written.
    property.holder.changed = true;
    property.Validate();
}

} // namespace

void YAudioPlugin::StoreGlobal(YStoreContext& context)
{
    const bool attachedChild = (stateBitsA & kAttachedChild) != 0;
    // An attached child starts from surround, so the same missing attribute can mean a different
    // mode for a child than for a plug-in of its own.
    const int32_t defaultMode = attachedChild ? kSurround : kLeftRight;
    StoreSparseName(context, "ChannelMode", channelMode, kChannelModeIndex, defaultMode, kLeftRight);
    // On loading, the mode tested here is the one just read, not the one from before the load.
    if (channelMode == kSurround || channelMode == kAmbisonics)
        StoreSurroundSettings(context);
    if (context.IsLoading())
    {
        // The older switch, never written, overrides the mode.
        if (const YVariant* older = FindStoredValue(context.node, "EnableSurroundProcessing"))
            channelMode = older->GetInt() != 0 ? kSurround : kLeftRight;
    }
    // With at most two channels there is no room for these modes: Ambisonics with a maximum of 2
    // falls back to kLeftRight, with 3 it stays. Attached children are exempt.
    if (!attachedChild && (channelMode == kSurround || channelMode == kAmbisonics) && options.maxChannelCount <= 2)
        channelMode = kLeftRight;

    if ((options.editorFlags[0] & kBypassKeys) != 0)
    {
        // The switch is a parameter, so a plain copy goes through the helper and is written back
        // only on loading; storing never touches the parameter.
        bool bypassOn = bypass.IsOn();
        StoreSparseFlag(context, "Bypass", bypassOn, false);
        if (context.IsLoading())
            bypass.Write(bypassOn);
        StoreSparseFlag(context, "SmartBypass", smartBypass, true);
    }
    StoreSparseInt(context, "MaxLFOBlockSizeOffline", GetSharedRecord().maxLFOBlockSizeOffline,
                   kDefaultMaxLFOBlockSizeOffline);
    StoreSparseFlag(context, "RandomizerCompensation", randomizerCompensation, true);
    // Without the flag the key is neither written nor read, and agcOn keeps its value.
    if ((options.editorFlags[0] & kGainCompensationKey) != 0)
        StoreSparseFlag(context, "AGC", agcOn, false);
    if ((options.editorFlags[0] & kLimiterKey) != 0)
        StoreSparseFlag(context, "Limiter", limiterOn, false);
    if ((options.editorFlags[0] & kAuditionKey) != 0)
        StoreSparseFlag(context, "AuditionDifference", auditionDifference, false);
    StoreSparseFlag(context, "EnableLatencyReporting", enableLatencyReporting, true);
    StoreSparseFlag(context, "SleepOnSilence", sleepOnSilence, true);
    StoreOversamplingChoice(context, "Upsampling", oversamplingNormal);
    StoreOversamplingChoice(context, "UpsamplingOffline", oversamplingOffline);
    bool hq = hqOversampling.IsOn();
    StoreSparseFlag(context, "HQUpsampling", hq, true);
    if (context.IsLoading())
    {
        // The factor is updated once, after both lists and this switch hold their loaded values,
        // so it never sees a half-loaded mix.
        hqOversampling.Write(hq);
        UpdateOversamplingFactor();
    }
    StoreMainControllers(context);
}

void YAudioPlugin::StoreSurroundSettings(YStoreContext& context)
{
    // The plug-in's own mask sets the number of channels; the stored text never resizes it.
    const int32_t channels = channelEnableMask.Count();
    if (context.IsStoring())
    {
        const bool anyDisabled = std::any_of(channelEnableMask.begin(), channelEnableMask.end(),
                                             [](uint8_t enabled) { return enabled == 0; });
        // With every channel enabled no attribute is written, which loading takes to mean all on.
        if (anyDisabled)
        {
            // One character per channel in mask order: four channels with the third off give
            // "1101".
            YString text;
            for (uint8_t enabled : channelEnableMask)
                text.Append(enabled != 0 ? "1" : "0");
            context.node->SetAttribute(YHashedName("SurroundChannelsEnable"), YVariant(text));
        }
    }
    else if (const YVariant* stored = FindStoredValue(context.node, "SurroundChannelsEnable"))
    {
        const YString text = stored->GetString();
        // Bounds both sides: extra characters are ignored, and channels beyond a short text keep
        // their state. Any character but '0' counts as on, so "110" on six channels sets the first
        // three only.
        const int32_t count = std::min(channels, text.GetLength());
        for (int32_t c = 0; c < count; ++c)
            channelEnableMask[c] = text.GetAt(c) != u'0' ? 1 : 0;
    }
    else
    {
        for (uint8_t& enabled : channelEnableMask)
            enabled = 1;
    }

    StoreSparseInt(context, "AmbisonicsOrder", ambisonicsOrder, 0);
    StoreSparseInt(context, "AmbisonicsCustomChannels", ambisonicsCustomChannels, kDefaultAmbisonicsCustomChannels);
    if (context.IsLoading())
    {
        // The order is later used as a table index, so a document's 12 becomes 7 and -1 becomes 0.
        ambisonicsOrder = std::clamp(ambisonicsOrder, 0, kMaxAmbisonicsOrder);
        // At least one channel remains: 0 becomes 1, and 100 becomes 64.
        ambisonicsCustomChannels = std::clamp(ambisonicsCustomChannels, 1, kMaxAmbisonicsCustomChannels);
    }

    // The element is made on loading too if it is absent, so the code below has a node in either
    // direction.
    YXMLNode* volumes = context.node->GetOrAddSubItem("SurroundVolume");
    YStoreContext child = context.ChildContext(volumes);
    StoreDoubleArray(child, channelGains.Data(), channelGains.Count(), "Channel", 0, 1.0);
    if (context.IsLoading())
        NoteSurroundGains();
    // Removes the element when it holds nothing, including one added just for reading. It comes
    // last because the child context works on this node.
    if (volumes->GetAttributeCount() == 0 && volumes->GetSubItemCount() == 0)
        volumes->Delete();
}

void YAudioPlugin::StoreMainControllers(YStoreContext& context)
{
    for (int32_t n = 0; n < kMainControllerCount; ++n)
        StoreSparseInt(context, kMainControllerKeys[n], mainControllers[n], kMainControllerDefaults[n]);
}

void YAudioPlugin::StoreOptions(YStoreContext& context)
{
    YPluginSharedRecord& shared = GetSharedRecord();
    // Only loading a preset document skips this key, leaving the shared block size as it is;
    // storing includes it for presets too.
    if (!(context.IsLoading() && context.IsPresetDocument()))
        StoreSparseInt(context, "MaxLFOBlockSize", shared.maxLFOBlockSize, kDefaultMaxLFOBlockSize);
    StoreSparseFlag(context, "SampleAccurateEvents", sampleAccurateEvents, true);
    // Offered only to a plug-in that is not an attached child and either has no input buses or
    // declares that it takes MIDI.
    if ((stateBitsA & kAttachedChild) == 0 &&
        (inputBusCount == 0 || (options.pluginFlags & YPluginOptions::kTakesMIDIInput) != 0))
    {
        // The host side's MIDI output room is made before the block can see the switch on.
        bool thru = midiThru;
        StoreSparseFlag(context, "MIDIThru", thru, false);
        if (thru && pluginInterface != nullptr)
            pluginInterface->PrepareMIDIOutput();
        midiThru = thru;
    }
    if ((options.editorFlags[2] & kSincKey) != 0)
        StoreSparseFlag(context, "Sinc", shared.sinc, false);
    if ((options.editorFlags[2] & kSynchronizePhaseKey) != 0 && (options.featureFlags[0] & kNoSynchronizePhase) == 0)
    {
        // Written whether on or off, as 1 or 0, unlike the switches with a default; a missing
        // attribute leaves the shared value alone on loading.
        if (context.IsStoring())
            context.node->SetAttribute(YHashedName("SynchronizePhase"), YVariant(int8_t(shared.synchronizePhase ? 1 : 0)));
        else if (const YVariant* stored = FindStoredValue(context.node, "SynchronizePhase"))
            shared.synchronizePhase = stored->GetBool();
    }
}

} // namespace corvale
