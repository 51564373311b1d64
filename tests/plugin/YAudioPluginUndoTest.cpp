/*
 * Drives a plug-in's undo history with a hand-moved clock and a host that records what it is told.
 * Change sets a parameter and then notifies the plug-in, which stores the value from before the
 * edit; edits close in time share a step. Undo and Redo then move a position through those steps
 * and put stored values back into the parameters. Recording also depends on two suppression
 * counts, one for the plug-in and one for the whole process, and both must be zero.
 */
#include "AutomationTestSupport.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace audio_plugin_undo_test
{
namespace
{

using test::AutomationPlugin;
using test::FakeClock;
using test::RecordingInterface;

// A top-level plug-in attached to a host, recording undo steps.
struct Fixture
{
    // Parameters start at 0.5, the old value that the first step for a parameter holds in the
    // tests below.
    Fixture() : plugin(3)
    {
        host.LinkPlugin(&plugin);
        plugin.Initialize();
        // Set after Initialize, because a count above zero would keep Change from recording
        // anything.
        plugin.SetUndoSuppression(0);
    }

    // A change of the parameter as the host or an editor control reports it.
    void Change(int32_t index, double value)
    {
        plugin.Parameter(index).SetNormalizedValue(value);
        plugin.NotifyParameterChanged(index, value);
    }
    double Value(int32_t index) { return plugin.Parameter(index).GetNormalizedValue(); }
    int32_t Count() { return plugin.GetUndoHistory().GetCount(); }
    int32_t Position() { return plugin.GetUndoHistory().GetPosition(); }

    // Members are built in this order and destroyed in reverse, so the clock exists before the
    // plug-in is constructed.
    FakeClock clock;
    AutomationPlugin plugin;
    RecordingInterface host;
};

TEST(YAudioPluginUndoTest, EditsAreGroupedByTime)
{
    {
        SCOPED_TRACE("a drag of five seconds");
        Fixture f;
        for (int32_t i = 1; i <= 100; ++i)
        {
            f.Change(0, 0.5 + i * 0.004);
            f.clock.Advance(50);
        }
        // The value climbs from 0.504 to 0.9 over 5000 ms, yet the step keeps one entry: the 0.5
        // from before the first edit, not a later value of the drag.
        ASSERT_EQ(f.Count(), 1);
        ASSERT_EQ(f.plugin.GetUndoHistory().GetStep(0).values.size(), 1u);
        EXPECT_DOUBLE_EQ(f.plugin.GetUndoHistory().GetStep(0).values[0].value, 0.5);
    }
    {
        SCOPED_TRACE("B 100 ms after A, then A again a second later");
        Fixture f;
        f.Change(0, 0.1);
        f.clock.Advance(100);
        f.Change(1, 0.2);
        f.clock.Advance(1000);
        f.Change(0, 0.3);
        // The last edit comes 1000 ms after B but its parameter is already in the step, so no new
        // step begins.
        EXPECT_EQ(f.Count(), 1);
        EXPECT_EQ(f.plugin.GetUndoHistory().GetStep(0).values.size(), 2u);
    }
    {
        SCOPED_TRACE("B 500 ms after A");
        Fixture f;
        f.Change(0, 0.1);
        f.clock.Advance(500);
        f.Change(1, 0.2);
        EXPECT_EQ(f.Count(), 2);
    }
    {
        SCOPED_TRACE("a release between A and B");
        Fixture f;
        f.Change(0, 0.1);
        // A release ends the group: the 100 ms gap that joined A and B above now gives two steps.
        YParameterGesture release{nullptr, YParameterGesture::kRelease, 0};
        f.plugin.TouchAutomation(0, release);
        f.clock.Advance(100);
        f.Change(1, 0.2);
        EXPECT_EQ(f.Count(), 2);
    }
}

TEST(YAudioPluginUndoTest, UndoAndRedoWalkTheHistory)
{
    Fixture f;
    f.Change(0, 0.1); // step 0 holds 0.5
    f.clock.Advance(3000);
    f.Change(0, 0.2); // step 1 holds 0.1
    EXPECT_EQ(f.Count(), 2);
    // Position p stands on step p - 1. With the position equal to the count, the current 0.2 is
    // not in any step yet.
    EXPECT_EQ(f.Position(), 2);

    f.host.performed.clear();
    // The first undo also adds the current 0.2 as step 2, so that Redo can reach it. The count
    // goes from 2 to 3, while the position stays 2, now standing on step 1 with its 0.1.
    f.plugin.Undo();
    EXPECT_EQ(f.Count(), 3);
    EXPECT_EQ(f.Position(), 2);
    EXPECT_DOUBLE_EQ(f.Value(0), 0.1);
    EXPECT_DOUBLE_EQ(f.plugin.Applied(0), 0.1);
    ASSERT_EQ(f.host.performed.size(), 1u);
    EXPECT_DOUBLE_EQ(f.host.performed[0].value, 0.1);
    f.plugin.Undo();
    EXPECT_EQ(f.Position(), 1);
    EXPECT_DOUBLE_EQ(f.Value(0), 0.5);
    EXPECT_FALSE(f.plugin.GetUndoHistory().IsUndoAvailable());
    f.plugin.Undo(); // nothing left
    EXPECT_DOUBLE_EQ(f.Value(0), 0.5);

    f.plugin.Redo();
    EXPECT_EQ(f.Position(), 2);
    EXPECT_DOUBLE_EQ(f.Value(0), 0.1);
    f.plugin.Redo();
    EXPECT_EQ(f.Position(), 3);
    EXPECT_DOUBLE_EQ(f.Value(0), 0.2);
    EXPECT_FALSE(f.plugin.GetUndoHistory().IsRedoAvailable());

    // An edit after an undo cuts off the redo steps.
    f.plugin.Undo();
    f.plugin.Undo();
    // The undos lead from position 3 back to 1, and 3000 ms keep the next edit out of any earlier
    // group.
    f.clock.Advance(3000);
    f.Change(1, 0.9);
    EXPECT_FALSE(f.plugin.GetUndoHistory().IsRedoAvailable());
    EXPECT_EQ(f.Position(), f.Count());
}

TEST(YAudioPluginUndoTest, OneStepUndoesAndRedoes)
{
    Fixture f;
    f.Change(2, 0.9);
    ASSERT_EQ(f.Count(), 1);
    // The only step holds 0.5, so 0.9 must be stored during this undo for Redo to bring it back.
    f.plugin.Undo();
    EXPECT_DOUBLE_EQ(f.Value(2), 0.5);
    f.plugin.Redo();
    EXPECT_DOUBLE_EQ(f.Value(2), 0.9);
}

TEST(YAudioPluginUndoTest, HistoryKeepsThe32NewestSteps)
{
    Fixture f;
    for (int32_t i = 0; i < 33; ++i)
    {
        f.Change(i % 3, (i + 1) / 40.0);
        // 2500 ms give each of the 33 edits its own step, one more than the history holds.
        f.clock.Advance(2500);
    }
    EXPECT_EQ(f.Count(), 32);
}

TEST(YAudioPluginUndoTest, SnapshotsAndSuppression)
{
    Fixture f;
    f.plugin.UndoStoreSettings(false);
    // With false, a second snapshot of unchanged settings adds nothing; with true, one is added
    // even so.
    f.plugin.UndoStoreSettings(false);
    EXPECT_EQ(f.Count(), 1);
    f.plugin.UndoStoreSettings(true);
    EXPECT_EQ(f.Count(), 2);

    // A snapshot step restores the stored values; the changes it makes are not recorded.
    Fixture g;
    g.plugin.UndoStoreSettings(false);
    // No notification follows, so only the snapshot can bring 0.5 back.
    g.plugin.Parameter(1).SetNormalizedValue(0.8);
    g.plugin.Undo();
    EXPECT_DOUBLE_EQ(g.Value(1), 0.5);
    EXPECT_EQ(g.Count(), 2);

    // Nothing is recorded while any plug-in applies a step, nor while this one is suppressed.
    GetProcessUndoSuppression().fetch_add(1);
    g.Change(0, 0.3);
    // The count belongs to the process, so leaving it raised would stop recording in later tests
    // too.
    GetProcessUndoSuppression().fetch_sub(1);
    g.plugin.SetUndoSuppression(1);
    g.Change(0, 0.4);
    EXPECT_EQ(g.Count(), 2);
}

} // namespace
} // namespace audio_plugin_undo_test
} // namespace corvale
