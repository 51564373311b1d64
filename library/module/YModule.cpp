#include "module/YModule.h"
#include "module/YDataFolders.h"

#include "core/YErrorReporting.h"
#include "core/maps/YNameMap.h"
#include "core/threads/YScopedLock.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "module/YEvent.h"
#include "module/YFrameworkStartup.h"
#include "module/YProductModule.h"
#include "module/YSharedResources.h"
#include "platform/ModulePath.h"
#include "platform/SystemServices.h"

namespace corvale
{
namespace
{

using YModuleMap = YNameMap<YModule*>;

// The load-time objects of the module services, in the order they are built: the shared
// resources (which build the codecs, pools and locks they use first), the module map and the
// global pending-event queue. Each is destroyed in the opposite order when the library is
// unloaded; modules still in the map are deleted then.
struct YLoadTimeObjects
{
    YLoadTimeObjects()
    {
        YSharedResources::Get();
        platform::GetSystemServices();
        GetGlobalEventQueue();
    }
    YLoadTimeObjects(const YLoadTimeObjects&) = delete;
    YLoadTimeObjects& operator=(const YLoadTimeObjects&) = delete;

    YModuleMap modules;
};

YModuleMap& GetModuleMap()
{
    static YLoadTimeObjects objects;
    return objects.modules;
}

// Builds the load-time objects when the library is loaded rather than on first use.
[[maybe_unused]] const bool loadTimeObjectsBuilt = (GetModuleMap(), true);

YCriticalSection& GetModuleMapLock()
{
    return YSharedResources::Get().GetModuleMapLock();
}

} // namespace

void YModule::SetName(const YString& newName)
{
    name = newName;
}

void YModule::Initialize()
{
    GuardedCall("YModule::Initialize", [this] {
        const std::u16string systemPath = platform::GetLibraryPath();
        // Without its own path the module has no folder to look beside; the current folder would
        // be a wrong guess.
        if (systemPath.empty())
            return;
        libraryPath = MakeAbsolutePath(YString(std::u16string_view(systemPath)));
        if (dataFolderName.IsEmpty())
            dataFolderName = GetFileNameWithoutExtension(libraryPath);

        YSharedResources& shared = YSharedResources::Get();
        if (shared.GetResourceLibrary().GetResourceCount() > 0)
            return;
        const YString resourcePath = ChangeFileExtension(libraryPath, YString::Literal("yrf"));
        if (YFile::IsFile(resourcePath))
            shared.LoadResourceLibraryFromFile(resourcePath);
    });
}

YModule* YModuleGetOrCreate(const YString& productName)
{
    YScopedLock hold(GetModuleMapLock());
    YModuleMap& modules = GetModuleMap();
    if (YModule* found = modules.Find(productName.GetRef()))
        return found;
    if (modules.IsEmpty())
        InitializeSignalProcessingKit();

    YModule* module = CreateProductModule(productName);
    try
    {
        module->SetName(productName);
    }
    catch (...)
    {
        delete module;
        throw;
    }
    // The map owns the module from here on, also when it cannot be stored.
    modules.Insert(productName, module);
    module->Initialize();
    return module;
}

YModule* YModuleFindOrCreate(const YString& productName)
{
    const YString copy = productName;
    return YModuleGetOrCreate(copy);
}

YModule* YModuleAcquire(const YString& productName)
{
    YScopedLock hold(GetModuleMapLock());
    YModule* module = YModuleGetOrCreate(productName);
    module->AddRef();
    return module;
}

void YModuleDecRef(YModule* module) noexcept
{
    if (module == nullptr)
        return;
    GuardedCall("YModuleDecRef", [module] {
        // The name is copied while this reference still keeps the module alive.
        const YString productName = module->GetName();
        if (module->referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0)
            return;
        YSharedResources& shared = YSharedResources::Get();
        YScopedLock hold(shared.GetModuleMapLock());
        YModuleMap& modules = GetModuleMap();
        // Between the decrement and the lock another instance may have taken a new reference
        // under the lock, or an unbalanced release may have deleted the module already.
        if (modules.Find(productName.GetRef()) != module || module->GetReferenceCount() > 0)
            return;
        modules.Remove(productName.GetRef());
        if (modules.IsEmpty())
            shared.Release();
    });
}

int32_t YModuleCount()
{
    YScopedLock hold(GetModuleMapLock());
    return GetModuleMap().Count();
}

YString YModule::GetDataPath_User(const YString& relativePath, bool fallBackToGlobal)
{
    return YDataFolders::Process()->GetDataPath_User(relativePath, fallBackToGlobal);
}

YString YModule::GetDataPath_Global(const YString& relativePath)
{
    return YDataFolders::Process()->GetDataPath_Global(relativePath);
}

YString YModule::GetDataPath_File_User(const YString& fileName, bool copyFromGlobal) const
{
    return YDataFolders::Process()->GetDataPath_File_User(dataFolderName, fileName, copyFromGlobal);
}

YString YModule::GetDataPath_File_Global(const YString& fileName) const
{
    return YDataFolders::Process()->GetDataPath_File_Global(dataFolderName, fileName);
}

} // namespace corvale
