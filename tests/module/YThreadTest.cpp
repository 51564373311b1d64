/*
 * Runs YThread bodies on real threads and checks the order of start event, body and end event, the
 * state values, stopping and failing bodies. The start handlers run on the new thread, while the
 * end event waits in the queue given to SetEventQueue until the test calls ExecutePending. Tests
 * therefore use WaitFor on a count or a state before they read what the other thread wrote.
 */
#include "ThreadTestHelpers.h"

#include "core/YException.h"
#include "core/threads/YGlobalCriticalSection.h"
#include "module/YThread.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace corvale
{
namespace
{

using testing_helpers::WaitFor;

class YThreadTest : public testing::Test
{
protected:
    // The setting lives outside the fixture, so its earlier value is kept and put back for
    // whatever runs next.
    void SetUp() override
    {
        wasActive = IsGlobalCriticalSectionActive();
        SetGlobalCriticalSectionActive(true);
    }
    void TearDown() override { SetGlobalCriticalSectionActive(wasActive); }

    bool wasActive = false;
};

TEST_F(YThreadTest, StartEventBodyAndEndEventRunInOrder)
{
    std::atomic<int> step{0};
    std::atomic<uint64_t> startThreadId{0};
    std::atomic<uint64_t> bodyThreadId{0};
    std::atomic<int> startStep{-1};
    std::atomic<int> bodyStep{-1};
    // step++ hands out tickets: whichever of handler and body runs first stores 0, the next 1, and
    // a -1 left over means it never ran.
    YThread thread([&] {
        bodyThreadId = platform::GetCurrentThreadId();
        bodyStep = step++;
        return 5;
    });
    YEventSubscriber owner;
    thread.GetStartEvent().Subscribe(&owner, [&](const YThreadEventPayload& payload) {
        EXPECT_EQ(payload.queue, nullptr);
        EXPECT_EQ(payload.thread, &thread);
        startThreadId = platform::GetCurrentThreadId();
        startStep = step++;
    });
    // Needs no atomic, because its handler runs inside ExecutePending on the test's own thread.
    YThreadEventPayload ended;
    thread.GetEndEvent().Subscribe(&owner, [&ended](const YThreadEventPayload& payload) { ended = payload; });
    YEventQueue queue;
    thread.SetEventQueue(&queue);
    EXPECT_EQ(thread.GetState(), YThread::kStateNotRunning);

    thread.Start();
    // The queued end event is the signal to go on. The state is read next without a second wait,
    // so the body's result 5 must be stored before the event is queued.
    ASSERT_TRUE(WaitFor([&] { return queue.GetCount() == 1; }));
    EXPECT_EQ(thread.GetState(), 5);
    EXPECT_EQ(startStep.load(), 0);
    EXPECT_EQ(bodyStep.load(), 1);
    EXPECT_EQ(startThreadId.load(), bodyThreadId.load());
    EXPECT_NE(bodyThreadId.load(), platform::GetCurrentThreadId());
    EXPECT_EQ(ended.thread, nullptr); // delivered only when the queue runs
    queue.ExecutePending();
    EXPECT_EQ(ended.queue, &queue);
    EXPECT_EQ(ended.thread, &thread);
}

TEST_F(YThreadTest, SetPriorityCreatesAHeldThreadThatStartLetsRun)
{
    std::atomic<int> runs{0};
    YThread thread([&runs] { return ++runs; });
    thread.SetPriority(1);
    platform::SleepMilliseconds(5);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(thread.GetState(), YThread::kStateNotRunning);
    thread.Start();
    ASSERT_TRUE(WaitFor([&] { return thread.GetState() == 1; }));
    EXPECT_EQ(runs.load(), 1);

    for (int32_t level : {-1, 7})
    {
        try
        {
            thread.SetPriority(level);
            ADD_FAILURE() << "level " << level << " was accepted";
        }
        catch (const YException& exception)
        {
            EXPECT_TRUE(exception.GetMessage() == "Could not set thread priority.");
        }
    }
}

TEST_F(YThreadTest, StopRequestedBeforeTheEntryRunsNothing)
{
    EXPECT_EQ(YThreadProc(nullptr), 0);
    // Declared outside the inner scope so that it outlives the thread whose lambdas write to it,
    // and so that the final check covers the destructor too.
    std::atomic<int> calls{0};
    {
        YThread thread([&calls] { return ++calls; });
        YEventSubscriber owner;
        thread.GetStartEvent().Subscribe(&owner, [&calls](const YThreadEventPayload&) { ++calls; });
        thread.RequestStop();
        EXPECT_EQ(YThreadProc(&thread), 0);

        // Created and never started, then destroyed: the held thread ends without its body.
        thread.SetPriority(3);
    }
    EXPECT_EQ(calls.load(), 0);
}

// A body that loops until asked to stop.
class LoopingThread : public YThread
{
public:
    // Kill has to run here, while the LoopingThread part still exists: once the base destructor
    // runs, the counter is gone and Run no longer resolves to this class.
    ~LoopingThread() override { Kill(); }
    int32_t Run() override
    {
        ++runs;
        while (!IsStopRequested())
            platform::SleepMilliseconds(1);
        return 3;
    }
    std::atomic<int> runs{0};
};

TEST_F(YThreadTest, KillStopsALoopingBodyCooperativelyAndStartRunsItAgain)
{
    LoopingThread thread;
    thread.Start();
    ASSERT_TRUE(WaitFor([&] { return thread.runs.load() == 1; }));
    EXPECT_EQ(thread.GetState(), YThread::kStateRunning);
    thread.Kill();
    EXPECT_EQ(thread.GetState(), YThread::kStateNotRunning);
    // The request must be cleared by now, or the second Run would leave its loop at the first
    // check.
    EXPECT_FALSE(thread.IsStopRequested());
    thread.Kill(); // nothing left to stop

    thread.Start();
    ASSERT_TRUE(WaitFor([&] { return thread.runs.load() == 2; }));
    // Destroyed while running: the destructor asks the body to stop and waits for it.
}

TEST_F(YThreadTest, FailingBodiesEndTheThreadQuietlyAndStillAnnounceTheEnd)
{
    struct Case
    {
        const char* name;
        std::function<int32_t()> body;
    };
    // A throw expression has type void, so the comma and 0 give each lambda its int result. The
    // nullptr case makes an empty std::function.
    const Case cases[] = {
        {"framework exception", [] { return (throw YException(YString::Literal("Body failed.")), 0); }},
        {"other exception", [] { return (throw std::runtime_error("unexpected"), 0); }},
        {"no body", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YThread thread(c.body);
        YEventSubscriber owner;
        std::atomic<int> ended{0};
        thread.GetEndEvent().Subscribe(&owner, [&ended](const YThreadEventPayload&) { ++ended; });
        YEventQueue queue;
        thread.SetEventQueue(&queue);
        thread.Start();
        ASSERT_TRUE(WaitFor([&] { return queue.GetCount() == 1; }));
        // No value was returned, so the state does not move on to a result as it does after a
        // normal body.
        EXPECT_EQ(thread.GetState(), YThread::kStateRunning);
        queue.ExecutePending();
        EXPECT_EQ(ended.load(), 1);
        thread.Kill();
    }
}

} // namespace
} // namespace corvale
