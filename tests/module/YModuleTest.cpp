/*
 * Drives modules through creation, sharing and release, and checks which global services start and
 * stop around them. The fixture's services object logs calls with a snapshot of the process state,
 * so the tests can compare both their order and what was loaded at that moment. YModuleAcquire
 * takes a counted reference, YModuleFindOrCreate does not, and YModuleDecRef deletes the module
 * with the last one. The shared resources are loaded for the first module and go with the last,
 * while sockets, apartment and a FreeType reference belong to each module.
 */
#include "module/YModule.h"

#include "core/YException.h"
#include "core/threads/YGlobalCriticalSection.h"
#include "core/memory/YScratchBufferPool.h"
#include "io/streams/YCodec.h"
#include "io/YResourceLibraryTestHelpers.h"
#include "module/ModuleTestSupport.h"
#include "module/YExpressionHelp.h"
#include "module/YFreeTypeLibrary.h"
#include "module/YSharedResources.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace corvale
{
namespace
{

using test::FakeProductModule;
using test::ServiceCall;
using Strings = std::vector<std::string>;

class YModuleTest : public test::ModuleFixture
{
};

TEST_F(YModuleTest, TheFirstModuleStartsTheFrameworkInOrder)
{
    // Both modes start switched off, so the checks after the start can tell whether the thread got
    // its own modes back.
    platform::SetDenormalsAreZero(false);
    platform::SetFlushToZero(false);
    YModule* module = YModuleAcquire("Corvale");

    EXPECT_EQ(services.Names(), (Strings{"kit", "kit", "sockets 2.2", "apartment"}));
    // Entries 0 and 1 are the signal kit, entry 2 the sockets and entry 3 the apartment.
    const std::vector<ServiceCall> calls = services.Calls();
    // Sockets come before the shared resources' load; denormals are off until after it; FreeType
    // starts after the apartment.
    EXPECT_FALSE(calls[2].sharedLoaded);
    EXPECT_FALSE(calls[2].flushToZero);
    EXPECT_TRUE(calls[3].sharedLoaded);
    EXPECT_TRUE(calls[3].denormalsAreZero);
    EXPECT_TRUE(calls[3].flushToZero);
    EXPECT_EQ(calls[3].freeTypeCount, 0);
    // The creating thread is the host's: its own modes are back once the start returns.
    EXPECT_FALSE(platform::IsDenormalsAreZeroOn());
    EXPECT_FALSE(platform::IsFlushToZeroOn());
    EXPECT_EQ(YFreeTypeLibrary::GetReferenceCount(), 1);
    EXPECT_NE(YFreeTypeLibrary::GetLibrary(), nullptr);
    EXPECT_TRUE(IsGlobalCriticalSectionActive());

    EXPECT_EQ(module->GetName(), "Corvale");
    EXPECT_EQ(module->GetReferenceCount(), 1);
    EXPECT_EQ(module->GetDocumentsFolderName(), "DocEffects");
    EXPECT_EQ(module->GetCreatingThread(), static_cast<uint32_t>(platform::GetCurrentThreadId()));
    EXPECT_EQ(module->GetLibraryPath(), "/nonexistent/corvale-test/Corvale.so");
    EXPECT_EQ(module->GetDataFolderName(), "Corvale");
    EXPECT_EQ(FakeProductModule::initialized, 1);

    // A free scratch buffer shows whether the teardown empties the pool.
    YScratchBuffer* buffer = AcquireScratchBuffer(100);
    ReleaseScratchBuffer(buffer);
    // Without a free buffer at this point, the count of zero after the teardown would prove
    // nothing.
    ASSERT_GT(YScratchBufferPool::Instance().GetFreeCount(0), 0);
    // Clears the log, so that entry 0 below is the first call of the teardown.
    services.Forget();
    YModuleDecRef(module);

    EXPECT_EQ(services.Names(), (Strings{"stop sockets", "end apartment"}));
    // The FreeType reference goes between the two calls: it still counts 1 when the sockets stop
    // and 0 when the apartment ends.
    EXPECT_EQ(services.Calls()[0].freeTypeCount, 1);
    EXPECT_EQ(services.Calls()[1].freeTypeCount, 0);
    // The shared resources go only after the module is gone.
    EXPECT_TRUE(services.Calls()[1].sharedLoaded);
    EXPECT_EQ(YScratchBufferPool::Instance().GetFreeCount(0), 0);
    EXPECT_EQ(FakeProductModule::destroyed, 1);
    EXPECT_EQ(YModuleCount(), 0);
    EXPECT_FALSE(YSharedResources::Get().IsLoaded());
    EXPECT_FALSE(IsGlobalCriticalSectionActive());
    EXPECT_EQ(YFreeTypeLibrary::GetReferenceCount(), 0);
    EXPECT_EQ(YFreeTypeLibrary::GetLibrary(), nullptr);
}

TEST_F(YModuleTest, ANameFindsItsModuleAndEachNameHasOne)
{
    YModule* first = YModuleFindOrCreate("Corvale");
    // Names are compared without regard to case, and finding an existing module must neither
    // construct nor initialise it again.
    EXPECT_EQ(YModuleFindOrCreate("corvale"), first);
    EXPECT_EQ(YModuleGetOrCreate("Corvale"), first);
    YModule* second = YModuleFindOrCreate("Other");
    EXPECT_NE(second, first);
    EXPECT_EQ(FakeProductModule::constructed, 2);
    EXPECT_EQ(FakeProductModule::initialized, 2);
    EXPECT_EQ(YModuleCount(), 2);
    // The signal kit is set up for the empty map and by each start-up.
    EXPECT_EQ(services.Names(), (Strings{"kit", "kit", "sockets 2.2", "apartment", "kit", "sockets 2.2", "apartment"}));
    EXPECT_EQ(YFreeTypeLibrary::GetReferenceCount(), 2);

    // Modules that were never referenced go with one release each; the shared resources stay
    // until the last one.
    YModuleDecRef(first);
    EXPECT_EQ(YModuleCount(), 1);
    EXPECT_TRUE(YSharedResources::Get().IsLoaded());
    EXPECT_EQ(YFreeTypeLibrary::GetReferenceCount(), 1);
    YModuleDecRef(second);
    EXPECT_EQ(YModuleCount(), 0);
    EXPECT_FALSE(YSharedResources::Get().IsLoaded());
}

TEST_F(YModuleTest, OnlyTheLastReferenceDeletesTheModule)
{
    YModule* module = YModuleAcquire("Corvale");
    EXPECT_EQ(YModuleAcquire("Corvale"), module);
    module->AddRef();
    // Two acquisitions and one AddRef make 3, so the first two releases leave the module alive and
    // the third deletes it.
    EXPECT_EQ(module->GetReferenceCount(), 3);
    YModuleDecRef(module);
    YModuleDecRef(module);
    EXPECT_EQ(FakeProductModule::destroyed, 0);
    EXPECT_EQ(YModuleCount(), 1);
    YModuleDecRef(module);
    EXPECT_EQ(FakeProductModule::destroyed, 1);
    EXPECT_EQ(YModuleCount(), 0);
    // A null module has to be accepted without effect.
    YModuleDecRef(nullptr);
}

TEST_F(YModuleTest, ANewFirstModuleStartsEverythingAgain)
{
    const YSharedTextEntry table[] = {{"greeting", "hello"}, {nullptr, nullptr}};
    YSharedResources::RegisterStringTable(table);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // Each round begins with no module and an empty log, so the same four entries, with the
        // kit twice, have to appear again.
        services.Forget();
        YModule* module = YModuleAcquire("Corvale");
        EXPECT_EQ(services.Names(), (Strings{"kit", "kit", "sockets 2.2", "apartment"}));
        EXPECT_EQ(YSharedResources::Get().GetText("greeting"), "hello");
        EXPECT_NE(YFreeTypeLibrary::GetLibrary(), nullptr);
        YModuleDecRef(module);
        // The last release unloads the text, but the table stays registered, which is why the
        // second round finds "hello" again.
        EXPECT_EQ(YSharedResources::Get().GetText("greeting"), "");
    }
    EXPECT_EQ(FakeProductModule::constructed, 2);
}

TEST_F(YModuleTest, TheExpressionReferenceIsTheProductsOwnTextWhenItHasOne)
{
    const YSharedTextEntry table[] = {{"F_Expressions", "Own {{{more}}}"}, {"more", "reference"}, {nullptr, nullptr}};
    // An empty table consists of just the null pair that ends a table. The two arrays differ in
    // size, so the conditional below turns both into pointers, and that pair is the one mark of
    // where the entries stop.
    const YSharedTextEntry none[] = {{nullptr, nullptr}};
    for (const bool own : {true, false})
    {
        SCOPED_TRACE(own);
        YSharedResources::RegisterStringTable(own ? table : none);
        YModule* module = YModuleAcquire("Corvale");
        // A name in triple braces is replaced by the table's text for it: "more" is "reference",
        // which gives "Own reference". With no entry of its own, the product gets the built-in
        // text.
        EXPECT_EQ(YExpressionHelp::GetText(), own ? YString("Own reference") : YString(YExpressionHelp::kBuiltInReference));
        YModuleDecRef(module);
    }
}

TEST_F(YModuleTest, ASecondModuleDoesNotLoadTheSharedResourcesAgain)
{
    const YSharedTextEntry first[] = {{"name", "first"}, {nullptr, nullptr}};
    const YSharedTextEntry second[] = {{"name", "second"}, {nullptr, nullptr}};
    YSharedResources::RegisterStringTable(first);
    YModule* one = YModuleAcquire("One");
    // Registering a table does not touch what is already loaded. The load happened for the first
    // module, so the second one still sees "first".
    YSharedResources::RegisterStringTable(second);
    YModule* two = YModuleAcquire("Two");
    EXPECT_EQ(YSharedResources::Get().GetText("name"), "first");
    YModuleDecRef(one);
    YModuleDecRef(two);
}

TEST_F(YModuleTest, RefusedSocketsFailTheConstructionAndChangeNothing)
{
    services.refuseSockets = true;
    // Caught by hand and not with EXPECT_THROW, because the message and the code are checked too.
    try
    {
        YModuleFindOrCreate("Corvale");
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "WinSock could not be initialized.");
        EXPECT_EQ(error.GetCode(), 512);
    }
    // No teardown for a module that was never constructed.
    EXPECT_EQ(services.Names(), (Strings{"kit", "kit", "sockets 2.2"}));
    // The sockets are started before the shared resources load, so a refusal leaves nothing loaded
    // and nothing counted.
    EXPECT_EQ(YModuleCount(), 0);
    EXPECT_FALSE(YSharedResources::Get().IsLoaded());
    EXPECT_EQ(YFreeTypeLibrary::GetReferenceCount(), 0);

    // With a module alive, a failing second one leaves it and the shared resources as they were.
    services.refuseSockets = false;
    YModule* module = YModuleAcquire("Corvale");
    services.refuseSockets = true;
    EXPECT_THROW(YModuleAcquire("Other"), YException);
    EXPECT_EQ(YModuleCount(), 1);
    EXPECT_TRUE(YSharedResources::Get().IsLoaded());
    EXPECT_EQ(YFreeTypeLibrary::GetReferenceCount(), 1);
    // Counts the living module alone: neither refused attempt got as far as constructing a product
    // module.
    EXPECT_EQ(FakeProductModule::constructed, 1);
    YModuleDecRef(module);
}

TEST_F(YModuleTest, AFailingSharedLoadFailsTheConstructionAndTheNextOneRetries)
{
    // Five bytes are too few for a library, so the load runs out of data. The array is static, so
    // a pointer to it stays valid for the whole run.
    static const uint8_t shortLibrary[] = {0, 0, 0, 0, 5};
    YSharedResources::RegisterEmbeddedLibrary(shortLibrary, sizeof(shortLibrary));
    try
    {
        YModuleFindOrCreate("Corvale");
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "Could not read the required data from stream.");
        EXPECT_EQ(error.GetCode(), 256);
    }
    // The sockets started for the failed module are given back.
    EXPECT_EQ(services.Names(), (Strings{"kit", "kit", "sockets 2.2", "stop sockets"}));
    // The apartment is missing from the log because it comes after the load. Nothing of the failed
    // attempt may stay behind, or the retry below would not load the resources afresh.
    EXPECT_EQ(YModuleCount(), 0);
    EXPECT_FALSE(YSharedResources::Get().IsLoaded());

    const std::vector<uint8_t> library = test::BuildResourceLibrary({{"ystyle", "style bytes", false}});
    YSharedResources::RegisterEmbeddedLibrary(library.data(), static_cast<int64_t>(library.size()));
    YModule* module = YModuleAcquire("Corvale");
    EXPECT_TRUE(YSharedResources::Get().GetResourceLibrary().HasResource("ystyle"));
    YModuleDecRef(module);
    EXPECT_EQ(YSharedResources::Get().GetResourceLibrary().GetResourceCount(), 0);
}

TEST_F(YModuleTest, DestroyingOneOfTwoModulesStopsItsServicesOnceAndKeepsCodecsWorking)
{
    YModule* one = YModuleAcquire("One");
    YModule* two = YModuleAcquire("Two");
    const YString russian(u"\u0416");
    // Encoding once before the release gives the codec caches something to lose. The letter U+0416
    // takes a single byte in KOI8-R, which is the size expected below.
    const YBuffer before = YCodec::Find("koi8-r").Encode(russian, false);
    services.Forget();
    YModuleDecRef(one);
    EXPECT_EQ(services.Names(), (Strings{"stop sockets", "end apartment"}));
    EXPECT_EQ(YFreeTypeLibrary::GetReferenceCount(), 1);
    EXPECT_NE(YFreeTypeLibrary::GetLibrary(), nullptr);
    // The codec caches were emptied; lookups and encodings fill them again.
    const YBuffer after = YCodec::Find("KOI8-R").Encode(russian, false);
    ASSERT_EQ(after.size, 1);
    EXPECT_EQ(after.data[0], before.data[0]);
    // Finding a codec by an alias has to work as well once the caches were emptied, and yields its
    // standard name.
    EXPECT_EQ(YCodec::Find("latin2").GetName(), "ISO-8859-2");
    YModuleDecRef(two);
}

TEST_F(YModuleTest, InitializeLoadsTheResourceFileBesideTheLibraryOnlyIntoAnEmptyLibrary)
{
    // mkdtemp replaces the six X characters in place, so this has to be a writable array, and the
    // paths can be built only after the call.
    char folder[] = "/tmp/corvale-module-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string libraryPath = std::string(folder) + "/Lumbrook.plugin.so";
    const std::string resourcePath = std::string(folder) + "/Lumbrook.plugin.yrf";
    // Widening one character at a time is correct here because the path is plain ASCII.
    platform::SetLibraryPathForTesting(std::u16string(libraryPath.begin(), libraryPath.end()));

    // Without the file the module initialises without resources.
    YModule* module = YModuleAcquire("Corvale");
    EXPECT_EQ(module->GetLibraryPath(), YString(libraryPath.c_str()));
    // Just the last extension is dropped from Lumbrook.plugin.so. The name follows the library
    // file and not the module's name, "Corvale".
    EXPECT_EQ(module->GetDataFolderName(), "Lumbrook.plugin");
    EXPECT_EQ(YSharedResources::Get().GetResourceLibrary().GetResourceCount(), 0);
    // Each release in this test is the last one and unloads the shared resources. Without it, the
    // next acquisition would not load them again and would see the old state.
    YModuleDecRef(module);

    const std::vector<uint8_t> fileLibrary = test::BuildResourceLibrary({{"fromfile", "file bytes", false}});
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next module looks for it.
    std::ofstream(resourcePath, std::ios::binary)
        .write(reinterpret_cast<const char*>(fileLibrary.data()), static_cast<std::streamsize>(fileLibrary.size()));
    module = YModuleAcquire("Corvale");
    EXPECT_TRUE(YSharedResources::Get().GetResourceLibrary().HasResource("fromfile"));
    YModuleDecRef(module);

    // An embedded library comes first; the file is not read over it.
    const std::vector<uint8_t> embedded = test::BuildResourceLibrary({{"embedded", "bytes", false}});
    YSharedResources::RegisterEmbeddedLibrary(embedded.data(), static_cast<int64_t>(embedded.size()));
    module = YModuleAcquire("Corvale");
    EXPECT_TRUE(YSharedResources::Get().GetResourceLibrary().HasResource("embedded"));
    EXPECT_FALSE(YSharedResources::Get().GetResourceLibrary().HasResource("fromfile"));
    YModuleDecRef(module);

    // A corrupt file is ignored: the module works without resources.
    YSharedResources::RegisterEmbeddedLibrary(nullptr, 0);
    // With the embedded library withdrawn, the file is the source again. The length is passed
    // explicitly because the text contains zero bytes, at which a plain C string would end, and
    // trunc drops the valid library written earlier.
    std::ofstream(resourcePath, std::ios::binary | std::ios::trunc).write("\0\0\0\0\x7f\0\0\0\0\0\0\0", 12);
    module = YModuleAcquire("Corvale");
    EXPECT_EQ(YSharedResources::Get().GetResourceLibrary().GetResourceCount(), 0);
    // One initialisation for each acquisition: without a file, with a valid file, with an embedded
    // library and with a corrupt file.
    EXPECT_EQ(FakeProductModule::initialized, 4);
    YModuleDecRef(module);

    std::remove(resourcePath.c_str());
    // rmdir removes a folder only when it is empty, so the file has to go first.
    rmdir(folder);
}

TEST_F(YModuleTest, AProductsOwnDataFolderNameIsKept)
{
    struct NamedModule : YModule
    {
        // Set during construction, before the initialisation would take a name from the library
        // path. A name that is already there must win.
        NamedModule() { SetDataFolderName("Quenfold Lumbrook"); }
    };
    SetProductModuleFactory([](const YString&) -> YModule* { return new NamedModule(); });
    YModule* module = YModuleAcquire("Corvale");
    EXPECT_EQ(module->GetDataFolderName(), "Quenfold Lumbrook");
    // A class derived straight from YModule reports "Doc", where FakeProductModule gives
    // "DocEffects".
    EXPECT_EQ(module->GetDocumentsFolderName(), "Doc");
    YModuleDecRef(module);
}

TEST_F(YModuleTest, ConcurrentCallersShareOneModule)
{
    // Sized before the threads start, so each thread writes an element of its own and nothing is
    // reallocated under them. The joins below make the results visible to this thread.
    std::vector<YModule*> found(8, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by value, because the loop changes it while the threads are running.
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&found, i] { found[i] = YModuleAcquire("Corvale"); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(FakeProductModule::constructed, 1);
    EXPECT_EQ(found[0]->GetReferenceCount(), 8);
    // The eighth release deletes the module. The comparison uses the pointers alone and comes
    // before the release, so the loop does not touch a module it has given up.
    for (YModule* module : found)
    {
        EXPECT_EQ(module, found[0]);
        YModuleDecRef(module);
    }
}

TEST_F(YModuleTest, AcquiringWhileAnotherInstanceReleasesNeverYieldsADeletedModule)
{
    // Instances come and go on two threads; each acquisition must get a live module whose
    // reference keeps it alive until its own release.
    constexpr int kRounds = 150;
    // kRounds needs no capture, since its value is a compile-time constant.
    const auto churn = [] {
        for (int i = 0; i < kRounds; ++i)
        {
            YModule* module = YModuleAcquire("Corvale");
            EXPECT_EQ(module->GetName(), "Corvale");
            // The thread's own reference makes 1 the minimum; the count is 2 while the other
            // thread holds one too.
            EXPECT_GE(module->GetReferenceCount(), 1);
            YModuleDecRef(module);
        }
    };
    // Two threads with 150 rounds each can build up to 300 modules. The real number depends on how
    // acquisitions and releases interleave, so the end compares constructions with destructions
    // and not with a fixed count.
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(YModuleCount(), 0);
    EXPECT_FALSE(YSharedResources::Get().IsLoaded());
    EXPECT_EQ(FakeProductModule::constructed.load(), FakeProductModule::destroyed.load());
}

TEST_F(YModuleTest, AFactoryThatReturnsNothingFailsCleanly)
{
    SetProductModuleFactory([](const YString&) -> YModule* { return nullptr; });
    // A null product has to become an exception before it is entered as a module, or later lookups
    // of the name would find a null pointer.
    EXPECT_THROW(YModuleFindOrCreate("Corvale"), YException);
    EXPECT_EQ(YModuleCount(), 0);
}

} // namespace
} // namespace corvale
