/*
 * Exercises the life of top-level windows made from controls: modal and modeless runs, saved
 * window state, minimising, detaching a control into its own window and back, and destruction. The
 * fake platform runs modalScript in place of a modal loop, so a test looks at the running dialog
 * and closes it from inside ShowModal. A control's parent and its owner window are separate links
 * here: dialogs hang on root and name their owner apart from that.
 */
#include "gui/controls/YControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "core/YException.h"
#include "gui/controls/YControlPlacement.h"
#include "gui/controls/YLayout.h"
#include "io/files/YFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace corvale
{
namespace control_modal_run_test
{

namespace cf = control_flags;

// The fixture's window, open, with dialogs it owns made through the top-level window set-up.
class YControlModalRunTest : public test::YControlBehaviourFixture
{
protected:
    YControlModalRunTest() { OpenWindow(); }
    ~YControlModalRunTest() override
    {
        // Deleted in reverse order, so a dialog made with an earlier dialog as its owner goes
        // before that owner.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            delete *it;
    }
    YControl* Dialog(const char* name, YControl* owner)
    {
        auto* dialog = new YControl(&root, YString(name));
        made.push_back(dialog);
        dialog->windowLook = &style;
        dialog->SetFlag(cf::kSkipResizeQuery, true);
        // Keeps ordinary test dialogs from writing state files; the state test turns this on again
        // after the set-up.
        dialog->SetFlag(cf::kAutoSaveState, false);
        dialog->SetFlag(cf::kMoveToScreenCenter, false);
        dialog->InitTopLevelWindow(owner, YString(name), 0, YPoint{}, YSize{}, false);
        return dialog;
    }
    std::vector<YControl*> made;
};

TEST_F(YControlModalRunTest, AModalRunEndsWithTheCloseResultAndGivesTheOwnerTheFront)
{
    YControl* dialog = Dialog("dialog", window);
    // A leftover value, so that the zero expected after the run proves the owner's result was
    // reset.
    window->modalResult = 7;
    bool modalDuringRun = false;
    bool visibleDuringRun = false;
    // These flags have to be sampled during the run, because kModalLoop and the visibility are
    // gone once ShowModal returns.
    fake->modalScript = [&](YControl* running) {
        modalDuringRun = running->HasFlag(cf::kModalLoop) && !running->HasFlag(cf::kModelessRun);
        visibleDuringRun = fake->Window(running).visible;
        running->CloseWindow(1);
    };
    EXPECT_EQ(dialog->ShowModal(), 1);
    EXPECT_EQ(fake->modalRuns, std::vector<YControl*>{dialog});
    EXPECT_TRUE(modalDuringRun);
    EXPECT_TRUE(visibleDuringRun);
    EXPECT_FALSE(dialog->HasFlag(cf::kModalLoop));
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(fake->Window(dialog).visible);
    EXPECT_EQ(window->modalResult, 0);
    ASSERT_FALSE(fake->broughtToFront.empty());
    EXPECT_EQ(fake->broughtToFront.back(), window);

    // Without a native window the run is cancelled at once.
    YControl plain;
    EXPECT_EQ(plain.ShowModal(), 2);
    // Still the one run from above, so result 2 came back without entering a loop.
    EXPECT_EQ(fake->modalRuns.size(), 1u);
}

TEST_F(YControlModalRunTest, AModelessRunKeepsTheWindowAndRestoresCloseWhenDeactivated)
{
    YControl* dialog = Dialog("tool", window);
    dialog->SetFlag(cf::kCloseWhenDeactivated, true);
    // A stale result that ShowModeless has to reset to 0.
    dialog->modalResult = 3;
    dialog->ShowModeless();
    // A modeless run sets kModalLoop as well, so that flag alone does not tell a blocking run;
    // kModelessRun makes the difference.
    EXPECT_TRUE(dialog->HasFlag(cf::kModalLoop));
    EXPECT_TRUE(dialog->HasFlag(cf::kModelessRun));
    EXPECT_TRUE(dialog->HasFlag(cf::kCloseWhenDeactivated));
    EXPECT_EQ(dialog->modalResult, 0);
    // ShowModeless returns with the window still open and no modal loop run.
    EXPECT_TRUE(fake->modalRuns.empty());
    EXPECT_TRUE(fake->Window(dialog).visible);
    // A modal run after it clears the modeless mark.
    fake->modalScript = [](YControl* running) { running->CloseWindow(2); };
    EXPECT_EQ(dialog->ShowModal(), 2);
    EXPECT_FALSE(dialog->HasFlag(cf::kModelessRun));
}

TEST_F(YControlModalRunTest, SkipStateOnCancelWritesStateOnlyForAcceptedRuns)
{
    YControl* dialog = Dialog("ModalRunStateDialog", window);
    dialog->SetFlag(cf::kAutoSaveState, true);
    dialog->SetFlag(cf::kSkipStateOnCancel, true);
    const std::filesystem::path file(dialog->GetWindowStateFilePath().ToU16String());
    // A file left by an earlier run would make the first cancelled case fail.
    std::filesystem::remove(file);
    // The accepted result 1 comes last: once it has written the file, the existence check would
    // fail for any cancelled run after it.
    for (const int32_t result : {2, 3, 1})
    {
        SCOPED_TRACE(result);
        fake->modalScript = [result](YControl* running) { running->CloseWindow(result); };
        EXPECT_EQ(dialog->ShowModal(), result);
        EXPECT_EQ(std::filesystem::exists(file), result == 1);
    }
    std::filesystem::remove(file);
}

TEST_F(YControlModalRunTest, MinimizingAndTheCollapseButtonFollowTheWindowChain)
{
    YControl* dialog = Dialog("dialog", window);
    YControl* inner = Dialog("inner", dialog);
    // The owner chain is inner, dialog, window. With both dialogs modal it ends at an ordinary
    // window, and minimising stays allowed.
    EXPECT_TRUE(inner->CanMinimize());
    inner->SetFlag(cf::kModalLoop, true);
    dialog->SetFlag(cf::kModalLoop, true);
    EXPECT_TRUE(inner->CanMinimize());
    // A modal chain that reaches a hosted window may not minimise; a modeless owner stops the walk.
    window->SetFlag(cf::kFixedOrigin, true);
    EXPECT_FALSE(inner->CanMinimize());
    // The walk from inner now stops at dialog and no longer reaches the hosted window.
    dialog->SetFlag(cf::kModalLoop, false);
    EXPECT_TRUE(inner->CanMinimize());
    EXPECT_FALSE(window->CanMinimize());

    EXPECT_FALSE(dialog->HasCollapseButton());
    dialog->SetFlag(cf::kCollapseButton, true);
    // The button needs kCollapsable as well as kCollapseButton.
    EXPECT_FALSE(dialog->HasCollapseButton());
    dialog->SetFlag(cf::kCollapsable, true);
    EXPECT_TRUE(dialog->HasCollapseButton());
}

// A window whose layout holds three pages, and a client control beside them.
class YControlPlacementRecordTest : public YControlModalRunTest
{
protected:
    YControlPlacementRecordTest()
    {
        layout = new YLayout(window);
        for (const char* name : {"page0", "page1", "page2"})
            layout->Add(Child(window, name, {0, 0, 49, 49}));
        client = Child(window, "client", {0, 0, 99, 99});
        YControl::SetClientControl(window, client);
        window->LayoutWindow();
    }
    // The index is the current place in the layout, not the page's number: after a detach, the
    // same index can give another page. Tests therefore keep the pointer.
    YControl* Page(int32_t index) { return layout->controls[index]; }
    YLayout* layout = nullptr;
    YControl* client = nullptr;
};

TEST_F(YControlPlacementRecordTest, DetachAndRestoreKeepTheClientRole)
{
    YControlPlacement placement;
    // An arbitrary value that has to survive the detach and the restore.
    client->controlType = 3;
    placement.Detach(client, window, YString());
    ASSERT_EQ(placement.GetControl(), client);
    EXPECT_TRUE(client->IsTopLevelWindow());
    // The window has no client while the control is away; Restore hands the role back.
    EXPECT_EQ(window->GetClientControl(), nullptr);
    EXPECT_EQ(client->ownerWindow, window);
    EXPECT_TRUE(client->HasFlag(cf::kHelpRoot));
    EXPECT_TRUE(fake->Window(client).visible);

    placement.Restore();
    // An empty record means nothing is detached, and the same placement can be used again, as the
    // tests below do.
    EXPECT_EQ(placement.GetControl(), nullptr);
    EXPECT_EQ(client->GetParent(), window);
    EXPECT_EQ(client->GetWindow(), window);
    EXPECT_EQ(window->GetClientControl(), client);
    EXPECT_TRUE(client->HasFlag(cf::kInLayout));
    EXPECT_EQ(client->controlType, 3);
    EXPECT_FALSE(client->HasFlag(cf::kNativeWindow));
}

TEST_F(YControlPlacementRecordTest, RestoreGoesBackToTheIndexClampedToTheShrunkList)
{
    YControl* const middle = Page(1);
    YControlPlacement placement;
    placement.Detach(middle, window, YString("Torn off"));
    EXPECT_EQ(fake->created.back().title, YString("Torn off"));
    EXPECT_EQ(layout->controls.Count(), 2);
    placement.Restore();
    EXPECT_EQ(layout->controls.IndexOf(middle), 1);
    EXPECT_EQ(middle->GetOwnerLayout(), layout);

    YControl* const last = layout->controls[2];
    placement.Detach(last, window, YString());
    // The last page was detached from index 2. Two pages remained and this leaves one, so Restore
    // has to clamp 2 to 1, the end of the list.
    layout->Remove(layout->controls[0]);
    placement.Restore();
    ASSERT_EQ(layout->controls.Count(), 2);
    EXPECT_EQ(layout->controls[1], last);
}

TEST_F(YControlPlacementRecordTest, ASecondDetachOpensAtTheRectangleOfTheRestore)
{
    YControl* const page = Page(0);
    YControlPlacement placement;
    placement.Detach(page, window, YString());
    page->position = YPoint{300, 200};
    page->SetWindowSize(YSize{240, 160});
    // Read back rather than assumed to be 240 by 160, since the control's size may differ from the
    // window size asked for.
    const YSize restoredSize = page->size;
    placement.Restore();
    // Restore has kept the detached window's rectangle, and the next Detach uses it in place of
    // the page's size in the layout.
    EXPECT_TRUE(placement.windowRectValid);
    placement.Detach(page, window, YString());
    EXPECT_EQ(page->position, (YPoint{300, 200}));
    EXPECT_EQ(page->size, restoredSize);
    EXPECT_EQ(fake->Window(page).rectangle.left, 300);
    // Puts the page back under its window before the placement goes out of scope.
    placement.Restore();
}

TEST_F(YControlPlacementRecordTest, AFailedDetachPutsTheControlBack)
{
    fake->failCreateWindow = true;
    YControlPlacement placement;
    placement.Detach(client, window, YString());
    // The caller learns of the failure from the empty record, and the control has its old parent,
    // window and client role again.
    EXPECT_EQ(placement.GetControl(), nullptr);
    EXPECT_EQ(client->GetParent(), window);
    EXPECT_EQ(client->GetWindow(), window);
    EXPECT_EQ(window->GetClientControl(), client);
    EXPECT_FALSE(client->HasFlag(cf::kNativeWindow));
}

TEST_F(YControlModalRunTest, DestructionTellsSubscribersFirstAndCancelsOwnedModalRuns)
{
    struct Listener : YEventSubscriber
    {
        // Worked out inside the callback, since part and inner no longer exist after the delete.
        bool intact = false;
    } listener;
    YControl* dialog = Dialog("dialog", window);
    dialog->SetFlag(cf::kModalLoop, true);
    test::YLoggingControl* part = Child(window, "part", {0, 0, 9, 9});
    test::YLoggingControl* inner = Child(part, "inner", {0, 0, 4, 4});
    // The focus sits on a grandchild, so deleting its parent has to clear the window's pointer to
    // it as well.
    window->focusedControl = inner;
    part->onDestroy.Subscribe(&listener, [&](const YControlNotifyPayload& payload) {
        // Subscribers have to find the tree whole: part still has its parent, window and child
        // when the notice arrives.
        listener.intact = payload.control == part && part->GetParent() == window && part->GetChildCount() == 1 &&
                          inner->GetParent() == part && part->GetWindow() == window;
    });
    delete part;
    EXPECT_TRUE(listener.intact);
    EXPECT_EQ(window->focusedControl, nullptr);
    EXPECT_EQ(window->GetChildCount(), 0);

    // The owner goes: the dialog's modal run ends with result 2 and it forgets its owner.
    CloseWindow();
    // Searched for rather than compared with the last entry, so other recorded modal ends do not
    // matter.
    EXPECT_NE(std::find(fake->modalEnds.begin(), fake->modalEnds.end(), std::make_pair(dialog, int32_t(2))),
              fake->modalEnds.end());
    // The dialog outlives its owner here, as the fixture's destructor deletes it later, so a kept
    // pointer would dangle.
    EXPECT_EQ(dialog->ownerWindow, nullptr);
}

} // namespace control_modal_run_test
} // namespace corvale
