/*
 * Tells the AAX host what the product is and which channel layouts it runs in. DescribeAAXEffects
 * asks the collection for a descriptor, has DescribeAAXEffect fill it and only then adds it with
 * the package data. The limits come from a plug-in built and deleted just for that, and they
 * choose the rows of kLayouts that become components. Each component ties the context's field
 * numbers to the process callback, while the effect itself carries the callback that later creates
 * an adapter.
 */
#include "hosts/aax/YAAXEffectDescription.h"

#include "hosts/aax/YAAXAlgorithmContext.h"
#include "hosts/aax/YAAXDispatch.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "core/YErrorReporting.h"
#include "hosts/YPluginDispatch.h"
#include "plugin/YAudioPlugin.h"

#include <memory>
#include <iterator>
#include <string>

namespace corvale
{

namespace aax = platform::aax;

namespace
{

struct Layout
{
    int32_t inputs;
    int32_t outputs;
    // For the plain rows this is out * (out - 1) / 2 + in - 1, which numbers the pairs with in no
    // larger than out: 1 in, 2 out gives 1 + 0 = 1, and 8 in, 8 out gives 28 + 7 = 35. The
    // ambisonic rows take the next number, 36. It enters both plug-in IDs, so changing one changes
    // the component's identity toward hosts.
    int32_t layoutIndex;
    bool ambisonic;
};

// The components in the order they are described; the index enters their identifiers. The
// ambisonic layouts share one index.
constexpr Layout kLayouts[] = {
    {1, 1, 0, false},  {1, 2, 1, false},  {2, 2, 2, false},   {3, 3, 5, false},
    {4, 4, 9, false},  {5, 5, 14, false}, {6, 6, 20, false},  {7, 7, 27, false},
    {8, 8, 35, false}, {4, 4, 36, true},  {9, 9, 36, true},   {16, 16, 36, true},
};
// Rows below this index are plain, rows from it on ambisonic. DescribeAAXEffect also relies on row
// n being n in, n out for n from 2 to 8.
constexpr int32_t kPlainLayouts = 9;

void* CreateParametersProc()
{
    return CreateAAXEffectParameters();
}

} // namespace

// The lower 16 bits of each format are the channel count, as in 0x00130010 for 16 channels. Four
// channels have a format of either kind, so the flag decides between them.
uint32_t YAAXStemFormat(int32_t channels, bool ambisonic) noexcept
{
    if (ambisonic)
    {
        switch (channels)
        {
        case 4:
            return 0x000E0004u;
        case 9:
            return 0x00120009u;
        case 16:
            return 0x00130010u;
        default:
            return aax::kStemFormatNone;
        }
    }
    switch (channels)
    {
    case 1:
        return 0x00000001u;
    case 2:
        return 0x00010002u;
    case 3:
        return 0x00020003u;
    case 4:
        return 0x00040004u;
    case 5:
        return 0x00050005u;
    case 6:
        return 0x00060006u;
    case 7:
        return 0x000B0007u;
    case 8:
        return 0x000C0008u;
    default:
        return aax::kStemFormatNone;
    }
}

void GetAAXPluginInformation(const char* productName, const char* category, YAAXPluginInformation& information)
{
    // Declared before the plug-in, so the scope whose record the factory reads outlives the
    // plug-in on every way out, a throw included.
    YDispatchScope scope(productName, category);
    std::unique_ptr<YAudioPlugin> plugin(CreateProductPlugin(scope.GetRecord()));
    plugin->Initialize();
    information.inputBusCount = plugin->GetInputBusCount();
    information.outputBusCount = plugin->GetOutputBusCount();
    information.minChannelCount = plugin->options.minChannelCount;
    information.maxChannelCount = plugin->options.maxChannelCount;
    information.acceptsMidi = (plugin->options.pluginFlags & YPluginOptions::kTakesMIDIInput) != 0;
    information.emitsMidi = (plugin->options.pluginFlags & YPluginOptions::kEmitsMIDI) != 0;
    plugin->Shutdown();
}

aax::Result DescribeAAXEffects(aax::DescriptionCollection* collection)
{
    return GuardedCall("DescribeAAXEffects", aax::kErrorNullObject, [&]() -> aax::Result {
        if (collection == nullptr)
            return aax::kErrorNullObject;
        aax::EffectDescriptor* effect = collection->NewDescriptor();
        if (effect == nullptr)
            return aax::kErrorNullObject;
        // May throw, since it builds a temporary plug-in; the guard then answers the error and the
        // effect is never added to the collection.
        DescribeAAXEffect(*effect);
        collection->AddEffect(YAAXIdentity::kEffectName, effect);
        collection->SetManufacturerName(YAAXIdentity::kManufacturerName);
        collection->AddPackageName(YAAXIdentity::kEffectName);
        collection->SetPackageVersion(YAAXIdentity::kPackageVersion);
        return aax::kSuccess;
    });
}

void DescribeAAXEffect(aax::EffectDescriptor& effect)
{
    YAAXPluginInformation information;
    GetAAXPluginInformation(YAAXIdentity::kEffectName, YAAXIdentity::kCategory, information);
    effect.AddName(YAAXIdentity::kEffectName);
    effect.AddCategory(YAAXIdentity::kReverbCategory);
    // No GUI object yet: hosts show their own parameter editor.
    effect.AddProcPtr(&CreateParametersProc, aax::kCreateEffectParameters);

    const int32_t lo = information.minChannelCount;
    const int32_t hi = information.maxChannelCount;
    // The first row to describe. A minimum of 2 starts at row 1, so the one-in, two-out layout is
    // included; 3 to 8 start at the row of that number; 9 or more keeps kPlainLayouts, which skips
    // the plain rows. -1 means that the maximum is below one channel, and the effect then gets no
    // components.
    int32_t start = kPlainLayouts;
    if (lo <= 1)
        start = hi >= 1 ? 0 : -1;
    else if (lo == 2)
        start = 1;
    else if (lo <= 8)
        start = lo;
    if (start < 0)
        return;
    // The plain rows never shrink in outputs, so the first one that does not fit ends the
    // description. With limits 1 and 2, rows 0, 1 and 2 are described and row 3, needing three
    // channels, stops it.
    for (int32_t step = start; step < kPlainLayouts; ++step)
    {
        const Layout& layout = kLayouts[step];
        // A step needs room for its larger side (the one-in, two-out layout needs two).
        if (hi < layout.outputs)
            return;
        DescribeAAXComponent(effect, information, layout.inputs, layout.outputs, layout.layoutIndex, false);
    }
    if (hi > 8)
    {
        for (int32_t step = kPlainLayouts; step < int32_t(std::size(kLayouts)); ++step)
        {
            const Layout& layout = kLayouts[step];
            DescribeAAXComponent(effect, information, layout.inputs, layout.outputs, layout.layoutIndex, true);
        }
    }
}

void DescribeAAXComponent(aax::EffectDescriptor& effect, const YAAXPluginInformation& information, int32_t inputs,
                          int32_t outputs, int32_t layoutIndex, bool ambisonic)
{
    aax::ComponentDescriptor* component = effect.NewComponentDescriptor();
    if (component == nullptr)
        return;
    component->AddAudioIn(YAAXAlgorithmContext::kAudioInput);
    if (information.inputBusCount > 1)
        component->AddSideChainIn(YAAXAlgorithmContext::kSideChainInput);
    component->AddAudioOut(YAAXAlgorithmContext::kAudioOutput);
    // Bus 1 is the main output added above, so numbering starts at 2: three output buses give the
    // stereo stems "Output 2" and "Output 3".
    for (int32_t bus = 2; bus <= information.outputBusCount; ++bus)
        component->AddAuxOutputStem(0, YAAXStemFormat(2, false), "Output " + std::to_string(bus));
    component->AddAudioBufferLength(YAAXAlgorithmContext::kBufferLength);
    component->AddDataInPort(YAAXAlgorithmContext::kBypassPort, 4, 1);
    component->AddPrivateData(YAAXAlgorithmContext::kPrivateData, YAAXAlgorithmContext::kPrivateDataBytes, 0);
    if (information.acceptsMidi)
        component->AddMidiNode(YAAXAlgorithmContext::kMidiInput, 0, YAAXIdentity::kMidiInputName,
                               YAAXIdentity::kMidiChannelMask);
    if (information.emitsMidi)
        component->AddMidiNode(YAAXAlgorithmContext::kMidiOutput, 1, YAAXIdentity::kMidiOutputName,
                               YAAXIdentity::kMidiChannelMask);

    // Without a property map the component is dropped: it only joins the effect through
    // AddComponent at the end.
    aax::PropertyMap* properties = component->NewPropertyMap();
    if (properties == nullptr)
        return;
    properties->AddProperty(aax::kPropertyManufacturerId, YAAXIdentity::kManufacturerId);
    properties->AddProperty(aax::kPropertyProductId, YAAXIdentity::kProductId);
    properties->AddProperty(aax::kPropertyCanBypass, 1);
    properties->AddProperty(aax::kPropertyInputStemFormat, YAAXStemFormat(inputs, ambisonic));
    properties->AddProperty(aax::kPropertyOutputStemFormat, YAAXStemFormat(outputs, ambisonic));
    // Widened before adding, so the sum is made in 64 bits. The three ambisonic components share
    // both IDs and differ in their stem formats.
    properties->AddProperty(aax::kPropertyPlugInId, int64_t(YAAXIdentity::kManufacturerId) + layoutIndex);
    properties->AddProperty(aax::kPropertySecondPlugInId, YAAXIdentity::kSecondPlugInIdBase + layoutIndex);
    properties->AddProperty(YAAXIdentity::kPropertyA, 1);
    properties->AddProperty(YAAXIdentity::kPropertyB, 1);
    component->AddProcessProc(&YAAXProcessCallback, properties);
    effect.AddComponent(component);
}

void* CreateAAXEffectParameters()
{
    YAudioPluginAAXAdapter* adapter = YAAXDispatchCreateInstance(YAAXIdentity::kEffectName, YAAXIdentity::kCategory);
    // The cast must come before the conversion to void*: the host gets an untyped address, and
    // that of a base class can differ from that of the whole object.
    return adapter != nullptr ? static_cast<aax::EffectParameters*>(adapter) : nullptr;
}

} // namespace corvale
