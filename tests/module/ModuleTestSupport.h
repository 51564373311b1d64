#pragma once

#include "core/threads/YGlobalCriticalSection.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YModule.h"
#include "module/YProductModule.h"
#include "module/YSharedResources.h"
#include "platform/FloatingPointMode.h"
#include "platform/ModulePath.h"
#include "platform/SystemServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace corvale::test
{

// One call of the system services with the state of the framework at that moment, so that tests
// can tell which steps of the start-up and teardown ran before it.
struct ServiceCall
{
    std::string name;
    bool sharedLoaded = false;
    bool denormalsAreZero = false;
    bool flushToZero = false;
    int32_t freeTypeCount = 0;
};

// System services that record every call and can be told to refuse the sockets.
class RecordingServices : public platform::SystemServices
{
public:
    void InitializeSignalKit() override { Record("kit"); }
    bool StartSockets(int majorVersion, int minorVersion) override
    {
        Record("sockets " + std::to_string(majorVersion) + "." + std::to_string(minorVersion));
        return !refuseSockets;
    }
    void StopSockets() override { Record("stop sockets"); }
    int InitializeApartment() override
    {
        Record("apartment");
        return 0;
    }
    void UninitializeApartment() override { Record("end apartment"); }

    std::vector<std::string> Names()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> names;
        for (const ServiceCall& call : calls)
            names.push_back(call.name);
        return names;
    }
    std::vector<ServiceCall> Calls()
    {
        std::lock_guard<std::mutex> hold(lock);
        return calls;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> hold(lock);
        calls.clear();
    }

    bool refuseSockets = false;

private:
    void Record(std::string name)
    {
        std::lock_guard<std::mutex> hold(lock);
        calls.push_back({std::move(name), YSharedResources::Get().IsLoaded(), platform::IsDenormalsAreZeroOn(),
                         platform::IsFlushToZeroOn(), YFreeTypeLibrary::GetReferenceCount()});
    }

    std::mutex lock;
    std::vector<ServiceCall> calls;
};

// The product's module kind as a product would derive it.
class FakeProductModule : public YModule
{
public:
    FakeProductModule()
    {
        SetDocumentsFolderName(YString::Literal("DocEffects"));
        ++constructed;
    }
    ~FakeProductModule() override { ++destroyed; }
    void Initialize() override
    {
        YModule::Initialize();
        ++initialized;
    }

    static YModule* Create(const YString&) { return new FakeProductModule(); }

    static inline std::atomic<int> constructed{0};
    static inline std::atomic<int> destroyed{0};
    static inline std::atomic<int> initialized{0};
};

// Installs the recording services and the fake product, keeps the library's path in a place of
// the test's choosing, and checks that every test leaves no module and no loaded resources.
class ModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        denormalsWereZero = platform::IsDenormalsAreZeroOn();
        flushedToZero = platform::IsFlushToZeroOn();
        previousServices = platform::SetSystemServicesForTesting(&services);
        previousFactory = SetProductModuleFactory(&FakeProductModule::Create);
        platform::SetLibraryPathForTesting(u"/nonexistent/corvale-test/Corvale.so");
        FakeProductModule::constructed = 0;
        FakeProductModule::destroyed = 0;
        FakeProductModule::initialized = 0;
        ASSERT_EQ(YModuleCount(), 0);
        ASSERT_FALSE(YSharedResources::Get().IsLoaded());
    }

    void TearDown() override
    {
        EXPECT_EQ(YModuleCount(), 0) << "a test left a module behind";
        if (YSharedResources::Get().IsLoaded())
        {
            ADD_FAILURE() << "a test left the shared resources loaded";
            YSharedResources::Get().Release();
        }
        YSharedResources::RegisterEmbeddedLibrary(nullptr, 0);
        YSharedResources::RegisterSecondDataBlock(nullptr, 0);
        YSharedResources::RegisterStringTable(nullptr);
        platform::SetLibraryPathForTesting(u"");
        SetProductModuleFactory(previousFactory);
        platform::SetSystemServicesForTesting(previousServices);
        platform::SetDenormalsAreZero(denormalsWereZero);
        platform::SetFlushToZero(flushedToZero);
    }

    RecordingServices services;

private:
    platform::SystemServices* previousServices = nullptr;
    YProductModuleFactory previousFactory = nullptr;
    bool denormalsWereZero = false;
    bool flushedToZero = false;
};

} // namespace corvale::test
