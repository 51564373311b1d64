/*
 * Describes the product to a VST3 host and creates its instances. The factory built here registers
 * one class, whose create callback leads to YVST3DispatchCreateInstance. That function counts a
 * message thread user first, then builds the plug-in and its adapter, and gives the count back if
 * no instance results. Both entry points answer null on failure.
 */
#include "hosts/vst3/YVST3Dispatch.h"

#include "core/YErrorReporting.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/YHostMessageThread.h"
#include "hosts/YPluginDispatch.h"
#include "platform/vst3/Vst3PluginFactory.h"
#include "platform/vst3/Vst3Text.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <cstring>

namespace corvale
{

namespace vst3 = platform::vst3;

// The vendor code QnFd as a little-endian number, "paor", then the plug-in code twice.
const char kVST3ClassId[16] = {'d', 'F', 'n', 'Q', 'p', 'a', 'o', 'r', 'C', 'o', 'R', 'v', 'C', 'o', 'R', 'v'};

namespace
{

constexpr char kProductName[] = "Corvale";
constexpr char kCategory[] = "Reverb";

vst3::PFactoryInfo MakeFactoryInfo()
{
    vst3::PFactoryInfo info{};
    vst3::CopyToField("Quenfold", info.vendor, sizeof info.vendor);
    // The web and e-mail addresses are set per deployment.
    vst3::CopyToField("", info.url, sizeof info.url);
    vst3::CopyToField("", info.email, sizeof info.email);
    info.flags = vst3::kUnicode;
    return info;
}

vst3::PClassInfo2 MakeClassInfo()
{
    vst3::PClassInfo2 info{};
    // The identifier is 16 raw bytes without a terminating zero, so it is copied by size and not
    // as text.
    std::memcpy(info.cid, kVST3ClassId, sizeof(vst3::TUID));
    info.cardinality = vst3::kManyInstances;
    vst3::CopyToField("Audio Module Class", info.category, sizeof info.category);
    vst3::CopyToField(kProductName, info.name, sizeof info.name);
    info.classFlags = 0;
    vst3::CopyToField("Fx|Reverb", info.subCategories, sizeof info.subCategories);
    vst3::CopyToField("", info.vendor, sizeof info.vendor);
    vst3::CopyToField(kProductVersionText, info.version, sizeof info.version);
    vst3::CopyToField("VST 3.6.5", info.sdkVersion, sizeof info.sdkVersion);
    return info;
}

vst3::FUnknown* CreateProductInstance(void* context)
{
    return YVST3DispatchCreateInstance(context, kProductName, kCategory);
}

vst3::PluginFactory* BuildFactory()
{
    // Both records are filled on the first call, under the language's guard for local statics, and
    // reused if a later request has to build another factory.
    static const vst3::PFactoryInfo factoryInfo = MakeFactoryInfo();
    static const vst3::PClassInfo2 classInfo = MakeClassInfo();
    auto* factory = new vst3::PluginFactory(factoryInfo);
    factory->RegisterClass(classInfo, CreateProductInstance, nullptr);
    return factory;
}

} // namespace

vst3::FUnknown* YVST3DispatchCreateInstance(void* context, const char* productName, const char* category)
{
    (void)context;
    // The message thread runs the GUI tick for the instance from its creation on.
    const bool counted = GuardedCall("VST3 Plugin main", false, [] {
        YHostMessageThread::AddUser();
        return true;
    });
    // The lambda answers true only after AddUser has returned, so false means there is no count to
    // give back.
    if (!counted)
        return nullptr;
    vst3::FUnknown* instance = GuardedCall<vst3::FUnknown*>("VST3 Plugin main", nullptr, [&] {
        return DispatchCreateInstance(productName, category, "VST3 Plugin main",
                                      [](std::unique_ptr<YAudioPlugin> plugin) -> vst3::FUnknown* {
                                          auto* adapter = new YAudioPluginVST3Adapter(std::move(plugin));
                                          // Marked only once the adapter exists: if its
                                          // constructor throws, the count is still given back by
                                          // the null check below.
                                          adapter->MarkMessageThreadUser();
                                          return adapter->AsUnknown();
                                      });
    });
    // Keeps AddUser and RemoveUser paired when creation fails, as the host then has no instance to
    // release.
    if (instance == nullptr)
        YHostMessageThread::RemoveUser();
    return instance;
}

vst3::IPluginFactory* YVST3GetPluginFactory()
{
    try
    {
        // Building a factory allocates and may throw; the catch below keeps an exception from
        // crossing into the host.
        return vst3::PluginFactory::GetProcessFactory(BuildFactory);
    }
    catch (...)
    {
        return nullptr;
    }
}

bool YVST3ModuleCall()
{
    return true;
}

} // namespace corvale
