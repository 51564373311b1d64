#include "module/YFrameworkStartup.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/threads/YProcessorInfo.h"
#include "core/memory/YScratchBufferPool.h"
#include "io/streams/YCodec.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YModule.h"
#include "module/YSharedResources.h"
#include "platform/FloatingPointMode.h"
#include "platform/Sync.h"
#include "platform/SystemServices.h"

namespace corvale
{

void InitializeSignalProcessingKit()
{
    GetInstructionSetLevel();
    platform::GetSystemServices().InitializeSignalKit();
}

YModule::YModule()
{
    StartFramework();
}

YModule::~YModule()
{
    StopFramework();
}

void YModule::StartFramework()
{
    platform::SystemServices& services = platform::GetSystemServices();
    InitializeSignalProcessingKit();
    if (!services.StartSockets(kSocketsMajorVersion, kSocketsMinorVersion))
        throw YException(YString::Literal("WinSock could not be initialized."), kErrorNetwork);
    documentsFolderName = YString::Literal("Doc");
    try
    {
        YSharedResources::Get().Load();
    }
    catch (...)
    {
        // The construction fails and no teardown will run: give the sockets back here.
        services.StopSockets();
        throw;
    }
    creatingThread = static_cast<uint32_t>(platform::GetCurrentThreadId());
    // The rest of the start runs with the denormal modes on. The thread is the host's (the one that
    // creates the first instance): it gets its own modes back when the start returns.
    const platform::ScopedDenormalsToZero denormalsToZero;
    GuardedCall("InitYLibrarySubSystems", [&] {
        services.InitializeApartment();
        // A failing start still counts this module, so that its teardown stays balanced.
        countsFreeType = true;
        YFreeTypeLibrary::Start();
    });
}

void YModule::StopFramework() noexcept
{
    platform::SystemServices& services = platform::GetSystemServices();
    const bool stopped = GuardedCall("YModule::YModule", false, [&] {
        services.StopSockets();
        if (countsFreeType)
        {
            countsFreeType = false;
            YFreeTypeLibrary::Release();
        }
        YScratchBufferPool::Instance().Purge();
        YCodec::EmptyCaches();
        return true;
    });
    if (stopped)
        GuardedCall("YModule::YModule", [&] { services.UninitializeApartment(); });
}

} // namespace corvale
