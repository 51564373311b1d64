/*
 * Tests a parameter that keeps no value of its own and passes calls on to whatever GetTarget
 * returns, under a lock set from outside. The Rig joins a number, a forwarder and a lock that
 * counts its holds, and two listeners tell the target's events from the forwarder's. The tests
 * cover a missing target, the normal path, a call that comes back from the target's event, and a
 * lock that is busy. In the last three cases where a value call can't reach the target, it answers
 * zero or false instead of waiting or failing.
 */
#include "plugin/AutomationTestSupport.h"
#include "plugin/ControllerTestSupport.h"
#include "plugin/ParameterTestSupport.h"
#include "support/YRealtimeChecker.h"

#include "core/threads/YCriticalSection.h"
#include "core/threads/YLockable.h"
#include "plugin/multiparameters/YForwardingParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace forwarding_parameter_test
{
namespace
{

using test::CountingLock;
using test::Text;

// A forwarder whose target the test chooses.
class TestForwarder final : public YForwardingParameter
{
public:
    // Read anew by the forwarder's calls, so a test can change the target without setting up the
    // forwarder again.
    YParameter* GetTarget() const override { return target; }
    YParameter* target = nullptr;
};

// The base class keeps track of the subscriptions, so UnsubscribeAll can end them together. The
// handlers raise the count themselves.
struct Listener final : YEventSubscriber
{
    int32_t heard = 0;
};

// A number 0..1 at 0.25 (default 0.25), and a forwarder to it under a counting lock.
struct Rig
{
    // SetDefault also gives the number its starting value: the tests read 0.25 before they write
    // anything. The forwarder gets just a name, a lock and a target, as its range and value come
    // from the number.
    Rig()
    {
        number.property.SetRange(0.0, 1.0);
        number.property.SetDefault(0.25);
        number.Setup(nullptr, YString("Amount"), YString(), YTinyString());
        forwarder.Name = YTinyString(YString("Parameter 1 Value"));
        forwarder.SetLock(&lock);
        forwarder.target = &number;
    }
    // The body runs before the members are destroyed, so the subscriptions end while the
    // parameters and both listeners still exist.
    ~Rig()
    {
        listener.UnsubscribeAll();
        forwarderListener.UnsubscribeAll();
    }

    YNumberParameter number;
    TestForwarder forwarder;
    CountingLock lock;
    Listener listener;
    Listener forwarderListener;
};

TEST(YForwardingParameterTest, WithoutATargetGettersAreZeroTextsEmptyAndSettersChangeNothing)
{
    Rig r;
    r.forwarder.target = nullptr;
    r.forwarder.Applied.Subscribe(&r.forwarderListener, [&](const YParameterEventPayload&) { ++r.forwarderListener.heard; });
    EXPECT_DOUBLE_EQ(r.forwarder.GetNormalizedValue(), 0.0);
    EXPECT_DOUBLE_EQ(r.forwarder.GetAppliedNormalizedValue(), 0.0);
    EXPECT_DOUBLE_EQ(r.forwarder.GetDefaultNormalizedValue(), 0.0);
    EXPECT_EQ(Text(r.forwarder.GetValueText()), "");
    EXPECT_EQ(Text(r.forwarder.NormalizedToText(0.5)), "");
    // The text is not parsed without a target: "0.5" gives 0.0, not 0.5.
    EXPECT_DOUBLE_EQ(r.forwarder.TextToNormalized(YString("0.5")), 0.0);
    EXPECT_FALSE(r.forwarder.SetNormalizedValue(0.7));
    EXPECT_FALSE(r.forwarder.ScaleValue(2.0));
    // The own notification of the apply step comes without a target as well.
    r.forwarder.ApplyNormalizedValue(0.7);
    EXPECT_EQ(r.forwarderListener.heard, 1);
    // The name is the forwarder's own and needs no target.
    EXPECT_EQ(Text(r.forwarder.GetName(true)), "Parameter 1 Value");
}

TEST(YForwardingParameterTest, CallsGoToTheTargetUnderTheLock)
{
    Rig r;
    r.forwarder.ChangedLater.Subscribe(&r.forwarderListener, [&](const YParameterEventPayload&) { ++r.forwarderListener.heard; });
    r.number.Applied.Subscribe(&r.listener, [&](const YParameterEventPayload&) {
        // Checked inside the handler, which shows that the target raises its event while the
        // forwarder still holds the lock.
        EXPECT_TRUE(r.lock.held);
        ++r.listener.heard;
    });
    EXPECT_DOUBLE_EQ(r.forwarder.GetNormalizedValue(), 0.25);
    EXPECT_DOUBLE_EQ(r.forwarder.GetDefaultNormalizedValue(), 0.25);
    EXPECT_FALSE(r.lock.held);

    EXPECT_TRUE(r.forwarder.SetNormalizedValue(0.6));
    EXPECT_DOUBLE_EQ(r.number.GetNormalizedValue(), 0.6);
    // The same value again is no change.
    EXPECT_FALSE(r.forwarder.SetNormalizedValue(0.6));
    test::RunGuiTick();
    EXPECT_EQ(r.forwarderListener.heard, 1);

    r.forwarder.ApplyNormalizedValue(0.6);
    // Setting 0.6 above raised no Applied event on the target; the apply step alone brings the
    // count to 1.
    EXPECT_EQ(r.listener.heard, 1);
    EXPECT_DOUBLE_EQ(r.forwarder.GetAppliedNormalizedValue(), 0.6);
    EXPECT_EQ(Text(r.forwarder.GetValueText()), Text(r.number.GetValueText()));
    EXPECT_EQ(Text(r.forwarder.NormalizedToText(0.1)), Text(r.number.NormalizedToText(0.1)));
    EXPECT_DOUBLE_EQ(r.forwarder.TextToNormalized(YString("0.4")), r.number.TextToNormalized(YString("0.4")));
    EXPECT_FALSE(r.lock.held);
    // Nine forwarder calls have reached the target so far, counting the set that changed nothing,
    // and each takes the lock. The check is a lower bound, so a call may take it more than once.
    EXPECT_GE(r.lock.holds, 9);

    // Neither a step count nor randomizing, whatever the target.
    EXPECT_EQ(r.forwarder.GetStepCount(), 0);
    r.forwarder.Randomize();
    EXPECT_DOUBLE_EQ(r.number.GetNormalizedValue(), 0.6);
}

TEST(YForwardingParameterTest, ANestedCallOfTheSameKindReturnsAtOnce)
{
    Rig r;
    // The start value differs from the expected 0.0, so the check below also proves that the
    // handler ran.
    double nestedValue = -1.0;
    YString nestedText;
    r.number.Applied.Subscribe(&r.listener, [&](const YParameterEventPayload&) {
        ++r.listener.heard;
        // The target's event reaches the forwarder again: value calls return at once, while a text
        // request (the other flag) still goes through.
        r.forwarder.ApplyNormalizedValue(0.9);
        nestedValue = r.forwarder.GetNormalizedValue();
        nestedText = r.forwarder.GetValueText();
    });
    r.number.SetNormalizedValue(0.5);
    r.forwarder.ApplyNormalizedValue(0.5);
    EXPECT_EQ(r.listener.heard, 1);
    EXPECT_DOUBLE_EQ(nestedValue, 0.0);
    EXPECT_EQ(Text(nestedText), Text(r.number.GetValueText()));
    // Afterwards the flags are free again.
    EXPECT_DOUBLE_EQ(r.forwarder.GetNormalizedValue(), 0.5);
}

// Uses a real critical section instead of the counting lock, since the lock has to be contended.
TEST(YForwardingParameterTest, ValueCallsNeverWaitForABusyLock)
{
    YNumberParameter number;
    number.property.SetRange(0.0, 1.0);
    number.property.SetDefault(0.25);
    TestForwarder forwarder;
    forwarder.target = &number;
    YCriticalSection section;
    forwarder.SetLock(&section);
    {
        // The section stays taken until the end of this block. The checker is created after it, so
        // taking the section is not part of what is measured.
        test::LockHeldElsewhere busy(section);
        test::YRealtimeChecker checker;
        for (int32_t i = 0; i < 1000; ++i)
        {
            forwarder.ApplyNormalizedValue(0.75);
            // 0.0 is the answer for a lock that can't be had; the target itself still stands at
            // 0.25.
            EXPECT_DOUBLE_EQ(forwarder.GetAppliedNormalizedValue(), 0.0);
        }
        EXPECT_FALSE(forwarder.SetNormalizedValue(0.75));
        EXPECT_REALTIME_CLEAN(checker);
    }
    // The values applied while the lock was busy are dropped, not kept for later: the number is
    // unchanged until the next call that gets the lock.
    EXPECT_DOUBLE_EQ(number.GetNormalizedValue(), 0.25);
    EXPECT_TRUE(forwarder.SetNormalizedValue(0.75));
    EXPECT_DOUBLE_EQ(forwarder.GetNormalizedValue(), 0.75);
}

} // namespace
} // namespace forwarding_parameter_test
} // namespace corvale
