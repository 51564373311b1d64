// YIntegratedEqualizer: the high-pass and low-pass parameters and the editor state.

#include "eq/YIntegratedEqualizer.h"

#include "core/maps/YHashedName.h"
#include "core/maps/YNameIndex.h"
#include "eq/YBandParameter.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "plugin/parameters/YParameterOwner.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr const char* kHighPassTypeNames[] = {"Off",   "HP 6",  "HP 12", "HP 24", "HP 36",  "HP 48",
                                              "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};
constexpr const char* kLowPassTypeNames[] = {"Off",   "LP 6",  "LP 12", "LP 24", "LP 36",  "LP 48",
                                             "LP 60", "LP 72", "LP 84", "LP 96", "LP 108", "LP 120"};
constinit const YNameIndex kHighPassTypeIndex(kHighPassTypeNames);
constinit const YNameIndex kLowPassTypeIndex(kLowPassTypeNames);

// The slope a new equalizer starts with, and that an unknown stored name loads as: 12 dB/octave.
constexpr int32_t kDefaultPassType = 2;
// AddNumber of the two slope parameters.
constexpr uint32_t kPassTypeTag = 140200;
// Constructed on every parameter and of no use to these: cleared as the pass parameters are set up.
constexpr uint32_t kConstructedBit = 0x80;

// The texts of one pass filter's parameters.
struct PassTexts
{
    const char* caption;
    const char* shortName;
    const char* help;
    const char* typeCaption;
    const char* typeShortName;
    const char* typeHelp;
};

constexpr PassTexts kHighPassTexts = {
    "High-pass",
    "High-pass",
    "<name>High-pass</name> controls the high-pass filter frequency. Specify 20Hz to disable it.",
    "High-pass type",
    "HPType",
    "<name>High-pass type</name> controls the slope of the high-pass filter.",
};

constexpr PassTexts kLowPassTexts = {
    "Low-pass",
    "Low-pass",
    "<name>Low-pass</name> controls the low-pass filter frequency. Specify 20kHz to disable it.",
    "Low-pass type",
    "LPType",
    "<name>Low-pass type</name> controls the slope of the low-pass filter.",
};

YString WithSuffix(const char* text, const YString& suffix)
{
    YString joined(text);
    joined.Append(suffix.GetRef());
    return joined;
}

// Takes a parameter about to be deleted out of the list of the owner it was entered in.
void Forget(YParameter* parameter) noexcept
{
    if (parameter != nullptr && parameter->Owner != nullptr)
        parameter->Owner->RemoveOwnedParameter(parameter);
}

// Creates one pass filter's two parameters in place of the old ones and points the filter's
// source at them.
template <typename Frequency>
void DefinePassParameters(YIntegratedEqualizer& equalizer, std::unique_ptr<Frequency>& frequencySlot,
                          std::unique_ptr<YListParameter>& typeSlot, YPassFilterSource& source,
                          const PassTexts& texts, bool highPass, YParameterOwner* owner, const YString& suffix)
{
    auto frequency = std::make_unique<Frequency>();
    auto type = std::make_unique<YListParameter>();
    source = {};
    Forget(frequencySlot.get());
    Forget(typeSlot.get());
    frequencySlot = std::move(frequency);
    typeSlot = std::move(type);

    Frequency& cutoff = *frequencySlot;
    cutoff.Setup(owner, YString(texts.caption), WithSuffix(texts.shortName, suffix), YTinyString(texts.help));
    cutoff.Flags = (cutoff.Flags & ~(kConstructedBit | YParameter::kMarksOwnerChanged)) | YParameter::kSmoothed;
    // A low-pass acts downwards from the top of the range: controls draw its value from there.
    cutoff.property.origin = highPass ? 0.0 : 1.0;
    cutoff.Applied.Subscribe(&equalizer, &YIntegratedEqualizer::OnPassParameterChanged);

    YListParameter& slope = *typeSlot;
    const YNameIndexBase& names = GetPassTypeNames(highPass);
    slope.property.SetOptions(names.GetNames(), names.GetCount());
    slope.Setup(owner, YString(texts.typeCaption), WithSuffix(texts.typeShortName, suffix),
                YTinyString(texts.typeHelp), kDefaultPassType);
    slope.Flags &= ~(kConstructedBit | YParameter::kMarksOwnerChanged | YParameter::kStored);
    slope.AddNumber = kPassTypeTag;
    slope.Applied.Subscribe(&equalizer, &YIntegratedEqualizer::OnPassParameterChanged);

    source = {cutoff.GetAppliedAddress(), slope.property.holder.pointer};
    equalizer.needsUpdate = true;
}

// One pass filter's keys of the editor state: the cutoff (sparse, limited to its range on
// loading) and the slope by name (always written; absent on loading: unchanged; unknown: 12 dB).
void StorePassFilter(YStoreContext& context, YLogFrequencyParameter& frequency, YListParameter& type, bool highPass,
                     const char* frequencyKey, const char* typeKey)
{
    auto& cutoff = frequency.property;
    double value = cutoff.Get();
    StoreSparseDouble(context, frequencyKey, value, cutoff.defaultValue);
    const YNameIndexBase& names = GetPassTypeNames(highPass);
    if (context.IsStoring())
    {
        type.property.Validate();
        context.node->SetAttribute(YHashedName(typeKey), YVariant(YString(names.GetName(type.property.Get()))));
        return;
    }
    cutoff.Write(std::clamp(value, cutoff.minimum, cutoff.maximum));
    frequency.SyncAppliedValue();
    if (const YVariant* stored = FindStoredValue(context.node, typeKey))
    {
        const YString text = stored->GetString();
        const int32_t found = text.IsEmpty() ? -1 : names.Find(text);
        type.property.Write(found >= 0 ? found : kDefaultPassType);
    }
}

} // namespace

const YNameIndexBase& GetPassTypeNames(bool highPass) noexcept
{
    if (highPass)
        return kHighPassTypeIndex;
    return kLowPassTypeIndex;
}

void YIntegratedEqualizer::DefineHighPassParameters(YParameterOwner* owner, const YString& suffix)
{
    DefinePassParameters(*this, highPassFrequency, highPassType, highPassSource, kHighPassTexts, true, owner, suffix);
}

void YIntegratedEqualizer::DefineLowPassParameters(YParameterOwner* owner, const YString& suffix)
{
    DefinePassParameters(*this, lowPassFrequency, lowPassType, lowPassSource, kLowPassTexts, false, owner, suffix);
}

void YIntegratedEqualizer::OnPassParameterChanged(const YParameterEventPayload& payload)
{
    (void)payload;
    needsUpdate = true;
}

void YIntegratedEqualizer::StoreEditorState(YStoreContext& context)
{
    YXMLNode* node = context.node;
    if (node == nullptr)
        return;
    const bool loading = context.IsLoading();
    if (loading)
    {
        SetBandCount(true);
        for (int32_t i = 0; i < std::min(bandCount, bands.Count()); ++i)
            bands[i]->Enabled = false;
    }

    // A load leaves the loaded tree as it is: a missing child loads from an empty element.
    YXMLNode emptyGraph(u"Graph");
    YXMLNode* graph = loading ? node->FindSubItem(u"Graph") : node->GetOrAddSubItem(u"Graph");
    YStoreContext graphContext = context.ChildContext(graph != nullptr ? graph : &emptyGraph);
    bands.StoreFixed(graphContext);

    // A missing "Areas" child loads as an empty one: no areas, every setting at its default.
    YXMLNode emptyAreas(u"Areas");
    YXMLNode* areasNode = loading ? node->FindSubItem(u"Areas") : node->GetOrAddSubItem(u"Areas");
    YStoreContext areasContext = context.ChildContext(areasNode != nullptr ? areasNode : &emptyAreas);
    areas.Store(areasContext);

    SetBandCount(false);
    StoreSparseFlag(context, "AutoListenEnabled", autoListenEnabled, false);
    if (highPassFrequency && highPassType)
        StorePassFilter(context, *highPassFrequency, *highPassType, true, "HighPassF", "HighPassType");
    if (lowPassFrequency && lowPassType)
        StorePassFilter(context, *lowPassFrequency, *lowPassType, false, "LowPassF", "LowPassType");

    if (loading)
    {
        for (YEqualizerBand* band : bands.Bands)
            band->SyncApplied();
        // Loaded detector delays get their storage here, off the audio thread.
        if (configuration == YEqualizerConfiguration::Dynamic)
            ReserveDetectorDelays();
        needsUpdate = true;
    }
}

} // namespace corvale
