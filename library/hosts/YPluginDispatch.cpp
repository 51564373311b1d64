#include "hosts/YPluginDispatch.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "hosts/YHostMessageThread.h"
#include "module/YModule.h"

#include <atomic>

namespace corvale
{
namespace
{

// Constant-initialised, so the product's static initialiser may install its factory whatever the
// order of initialisation between files.
std::atomic<YProductPluginFactory> installedFactory{nullptr};

YString WidenBytes(const char* text)
{
    YString widened;
    widened.AssignAnsi(text);
    return widened;
}

} // namespace

YProductPluginFactory SetProductPluginFactory(YProductPluginFactory factory) noexcept
{
    return installedFactory.exchange(factory);
}

YProductPluginFactory GetProductPluginFactory() noexcept { return installedFactory.load(); }

YAudioPlugin* CreateProductPlugin(const YPluginCreateInfo& record)
{
    try
    {
        const YProductPluginFactory factory = installedFactory.load();
        if (factory == nullptr)
            throw YException(YString::Literal("The product's plug-in factory is not installed."));
        YAudioPlugin* plugin = factory(record);
        if (plugin == nullptr)
            throw YException(YString::Literal("The product's plug-in factory made no plug-in."));
        return plugin;
    }
    catch (const YException& exception)
    {
        ShowWarningMessage(YFormatter("Could not create plugin {0}.\n\nError: {1}")
                               .AddString(record.productName)
                               .AddString(exception.GetMessage())
                               .GetResult());
        throw;
    }
}

YDispatchScope::YDispatchScope(const char* productName, const char* category)
    : messageHold(YHostMessageThread::GetLock())
{
    const YString name = WidenBytes(productName);
    // The reference keeps the module alive while the plug-in is built: without it another
    // instance's last release could delete the module between the lookup and the adapter's own
    // reference.
    module = YModuleAcquire(name);
    record.module = module;
    record.productName = name;
    record.category = WidenBytes(category);
}

YDispatchScope::~YDispatchScope() { YModuleDecRef(module); }

} // namespace corvale
