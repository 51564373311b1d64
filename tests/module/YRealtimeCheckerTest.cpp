/*
 * Checks that a live YRealtimeChecker counts heap allocations and waiting lock or semaphore calls
 * made on the thread that created it, and stays silent for tries, paused stretches and other
 * threads. Tests that need locks, semaphores or helper threads set them up before the checker, so
 * that this work is not counted. The calls under test then run while the checker lives, and its
 * counts and failure text are read before it goes out of scope.
 */
#include "core/threads/YCriticalSection.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "module/YSemaphore.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>

using namespace corvale;
using corvale::test::YRealtimeChecker;

namespace
{

// Keeps the optimiser from dropping an allocation whose block is never used.
void* volatile keep = nullptr;

// The failure text EXPECT_REALTIME_CLEAN would print.
std::string FailureText(const YRealtimeChecker& checker)
{
    // Building the message allocates on the marked thread. Without the pause, a count read after
    // this call, as in NamesTheFirstOffenceAndItsCaller, would include the report's own
    // allocations.
    YRealtimeChecker::YPause pause;
    return test::RealtimeClean("checker", checker).message();
}

// A thread that holds a lock until told to let go.
class YLockHolder
{
public:
    explicit YLockHolder(YLockable& lock, bool exclusive = true)
        : thread([this, &lock, exclusive] {
              lock.Lock(true, exclusive, false);
              held.store(true);
              while (!release.load())
                  std::this_thread::yield();
              lock.Unlock(exclusive);
          })
    {
        // The constructor returns only once the lock is held, so a try made straight afterwards is
        // sure to meet a held lock.
        while (!held.load())
            std::this_thread::yield();
    }
    ~YLockHolder()
    {
        // Must come before the join: the thread spins until this flag is set. Setting it again
        // after Release() changes nothing.
        release.store(true);
        thread.join();
    }
    // Only signals the thread. The lock may still be held for a moment after this returns.
    void Release() { release.store(true); }

private:
    // Both flags stay declared before the thread: members are initialised in this order, and the
    // thread uses them as soon as it starts.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread thread;
};

} // namespace

TEST(YRealtimeCheckerTest, CountsEveryFormOfAllocation)
{
    struct Case
    {
        const char* name;
        void (*allocate)();
    };
    // The sizes matter in places: 100 characters do not fit a string's internal buffer, so that
    // case has to reach the heap, and 128 is a multiple of the alignment of 64 given to
    // aligned_alloc.
    const Case cases[] = {
        {"new", [] { std::unique_ptr<int> block(new int(1)); keep = block.get(); }},
        {"new[]", [] { std::unique_ptr<char[]> block(new char[100]); keep = block.get(); }},
        {"aligned new",
         [] {
             // An alignment above the default one of operator new makes the compiler pick the
             // aligned overload.
             struct alignas(128) Wide
             {
                 float lanes[32];
             };
             std::unique_ptr<Wide> block(new Wide());
             keep = block.get();
         }},
        {"nothrow new", [] { std::unique_ptr<int> block(new (std::nothrow) int(2)); keep = block.get(); }},
        {"malloc", [] { keep = std::malloc(24); std::free(keep); }},
        {"calloc", [] { keep = std::calloc(3, 8); std::free(keep); }},
        {"realloc", [] { keep = std::realloc(nullptr, 40); std::free(keep); }},
        {"aligned_alloc", [] { keep = std::aligned_alloc(64, 128); std::free(keep); }},
        {"std::string", [] { std::string text(100, 'x'); keep = text.data(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string failure;
        int64_t allocations = 0;
        {
            YRealtimeChecker checker;
            c.allocate();
            // Count and text are taken while the checker lives but compared after it is gone, so
            // nothing the expectations do can be counted.
            allocations = checker.GetAllocationCount();
            failure = FailureText(checker);
        }
        EXPECT_EQ(allocations, 1);
        EXPECT_NE(failure.find("allocation of"), std::string::npos) << failure;
        // The first frame shown is the code that allocated, not the allocator or the checker.
        EXPECT_NE(failure.find("#0 "), std::string::npos) << failure;
        EXPECT_EQ(failure.find("#0 in corvale::test::"), std::string::npos) << failure;
    }
}

TEST(YRealtimeCheckerTest, NamesTheFirstOffenceAndItsCaller)
{
    YRealtimeChecker checker;
    // The two sizes differ so that the text shows which offence was kept: the count reaches 2, but
    // the size reported is 10, not 20.
    keep = std::malloc(10);
    std::free(keep);
    keep = std::malloc(20);
    std::free(keep);
    const std::string failure = FailureText(checker);
    EXPECT_EQ(checker.GetAllocationCount(), 2);
    EXPECT_NE(failure.find("2 heap allocation(s)"), std::string::npos) << failure;
    EXPECT_NE(failure.find("allocation of 10 bytes"), std::string::npos) << failure;
    // TEST builds its class name from the test name, so finding it here shows that the calling
    // frame was resolved to a symbol.
    EXPECT_NE(failure.find("NamesTheFirstOffenceAndItsCaller"), std::string::npos) << failure;
}

TEST(YRealtimeCheckerTest, CountsWaitingCallsOfEveryPrimitive)
{
    if (!YRealtimeChecker::kSeesBlockingCalls)
        GTEST_SKIP() << "waiting calls are reported only in builds with CORVALE_REALTIME_CHECK";
    YCriticalSection section;
    YSharedExclusiveLock shared;
    YSemaphore semaphore(4);
    YFastSemaphore fastSemaphore;
    // One unit for the single fast wait below, with one to spare. No wait in the table has to
    // block, so what is counted is the request to wait, not time spent waiting.
    fastSemaphore.Release();
    fastSemaphore.Release();

    struct Case
    {
        const char* primitive;
        std::function<void()> call;
    };
    // The std::function objects are built before any checker exists, since storing their captures
    // may allocate.
    const Case cases[] = {
        {"YCriticalSection::Lock", [&] { section.Lock(true, true, false); section.Unlock(true); }},
        {"YSharedExclusiveLock::Lock", [&] { shared.Lock(true, true, false); shared.Unlock(true); }},
        {"YSharedExclusiveLock::Lock", [&] { shared.Lock(true, false, true); shared.Unlock(false); }},
        {"YSemaphore::Wait", [&] { semaphore.Wait(true); }},
        {"YFastSemaphore::Wait", [&] { fastSemaphore.Wait(true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.primitive);
        std::string failure;
        int64_t blockingCalls = 0;
        {
            YRealtimeChecker checker;
            c.call();
            blockingCalls = checker.GetBlockingCallCount();
            EXPECT_EQ(checker.GetAllocationCount(), 0);
            failure = FailureText(checker);
        }
        // The lock cases also unlock, yet the count is one: giving a lock back is not a blocking
        // call.
        EXPECT_EQ(blockingCalls, 1);
        EXPECT_NE(failure.find(std::string("blocking call ") + c.primitive), std::string::npos) << failure;
    }
}

TEST(YRealtimeCheckerTest, CountsALockThatReallyBlocked)
{
    if (!YRealtimeChecker::kSeesBlockingCalls)
        GTEST_SKIP() << "waiting calls are reported only in builds with CORVALE_REALTIME_CHECK";
    YCriticalSection section;
    YSemaphore semaphore(0);
    YLockHolder holder(section);
    std::thread releaser([&] {
        // Gives the checked thread time to reach the held lock and block there. The expected count
        // does not depend on it, as a waiting call counts either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        holder.Release();
        semaphore.Release();
    });
    {
        YRealtimeChecker checker;
        section.Lock(true, true, false); // waits for the holder
        section.Unlock(true);
        semaphore.Wait(true); // waits for the release
        EXPECT_EQ(checker.GetBlockingCallCount(), 2);
        EXPECT_EQ(checker.GetAllocationCount(), 0);
    }
    releaser.join();
}

TEST(YRealtimeCheckerTest, SilentForTriesPausesAndOtherThreads)
{
    YCriticalSection section;
    YCriticalSection heldSection;
    YSharedExclusiveLock shared;
    YSharedExclusiveLock heldShared;
    YSemaphore semaphore(0);
    YFastSemaphore fastSemaphore;
    YLockHolder holder(heldSection);
    YLockHolder sharedHolder(heldShared);
    // 0 until the checker lives, 1 to let the other thread act, 2 once it is done. This places its
    // allocation and its wait inside the checker's lifetime, and leaves section free for the tries
    // that follow.
    std::atomic<int32_t> phase{0};
    // A thread that is not marked allocates and waits while the checker lives.
    std::thread other([&] {
        while (phase.load() != 1)
            std::this_thread::yield();
        std::string text(200, 'y');
        keep = text.data();
        section.Lock(true, true, false);
        section.Unlock(true);
        phase.store(2);
    });
    {
        YRealtimeChecker checker;
        phase.store(1);
        // Spinning with yield keeps the handshake itself from being a lock or semaphore call that
        // would count.
        while (phase.load() != 2)
            std::this_thread::yield();

        // Tries, failing or not, never count.
        EXPECT_TRUE(section.Lock(false, true, false));
        section.Unlock(true);
        EXPECT_TRUE(shared.Lock(false, false, false));
        shared.Unlock(false);
        EXPECT_FALSE(heldSection.Lock(false, true, false));
        // The holder has this lock exclusively, its default, so even a shared try fails.
        EXPECT_FALSE(heldShared.Lock(false, false, false));
        EXPECT_FALSE(heldShared.Lock(false, true, false));
        EXPECT_FALSE(semaphore.Wait(false));
        EXPECT_FALSE(fastSemaphore.Wait(false));
        {
            YRealtimeChecker::YPause pause;
            std::string text(300, 'z');
            keep = text.data();
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    other.join();
}

TEST(YRealtimeCheckerTest, NestedCheckerRestoresTheOuterOne)
{
    YRealtimeChecker outer;
    {
        YRealtimeChecker inner;
        keep = std::malloc(8);
        std::free(keep);
        EXPECT_EQ(inner.GetAllocationCount(), 1);
    }
    // Made after the inner checker has ended. The outer total is 1, not 2, because the earlier
    // block was counted by the inner checker alone.
    keep = std::malloc(8);
    std::free(keep);
    EXPECT_EQ(outer.GetAllocationCount(), 1);
}
