/*
 * Drives a window and its children through focus, visibility, enabling, collapsing, closing and
 * modal input, and checks the state that results. The tests share two records from the fixture:
 * log collects strings of a control's name and an event number, and fake holds what the native
 * window service was asked to do and what it reports back. The focus and hiding tests clear the
 * log after opening the window, so that setup leaves nothing in the comparison. The modal tests
 * add top-level windows of their own and delete them when the test ends.
 */
#include "gui/controls/YControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YControlDialogs.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace control_visibility_test
{

namespace cf = control_flags;
using test::YLoggingControl;

class YControlVisibilityTest : public test::YControlBehaviourFixture
{
};

TEST_F(YControlVisibilityTest, DisablingTheFocusedControlMovesTheFocusOnlyFromTheFocusPath)
{
    YLoggingControl* a = Child(window, "a", {0, 0, 49, 19});
    YLoggingControl* b = Child(window, "b", {0, 20, 49, 39});
    YLoggingControl* c = Child(window, "c", {0, 40, 49, 59});
    OpenWindow();
    b->SetFocus();
    ASSERT_EQ(window->focusedControl, b);
    EXPECT_EQ(window->activeChild, b);

    log.clear();
    a->SetEnabled(false); // not on the focus path
    EXPECT_EQ(window->focusedControl, b);
    b->SetEnabled(false);
    EXPECT_EQ(window->focusedControl, c);
    // The whole log is compared, so this also shows that disabling a logged nothing. The entry of
    // b, which loses the focus, comes before that of c, which gets it.
    EXPECT_EQ(log, (std::vector<std::string>{"b:17", "c:16"}));

    // Tab walks the ring forward past the disabled controls; Shift+Tab backward.
    c->FocusNext();
    // The window is itself a stop on the ring. After c, the last child, comes the window, and from
    // there a and b are passed over, so the next step is c again.
    EXPECT_EQ(window->focusedControl, window);
    window->FocusNext();
    EXPECT_EQ(window->focusedControl, c);
    b->SetEnabled(true);
    c->FocusPrevious();
    EXPECT_EQ(window->focusedControl, b);
}

TEST_F(YControlVisibilityTest, HidingSendsTheHiddenEventToTheControlAndItsVisibleDescendants)
{
    YLoggingControl* panel = Child(window, "panel", {0, 0, 99, 99});
    Child(panel, "shown", {0, 0, 9, 9});
    YLoggingControl* hidden = Child(panel, "hidden", {10, 0, 19, 9});
    hidden->SetFlag(cf::kVisible, false);
    OpenWindow();

    log.clear();
    // SetVisible returns whether it changed something: the panel is visible already, so the answer
    // is false and no event goes out.
    EXPECT_FALSE(panel->SetVisible(true));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(panel->SetVisible(false));
    EXPECT_EQ(log, (std::vector<std::string>{"panel:19", "shown:19"}));
    EXPECT_FALSE(panel->IsShown());

    // Showing a control that may not be shown is refused.
    panel->SetFlag(cf::kMayBeShown, false);
    // The panel is hidden at this point, so false comes from the refusal and not from a panel that
    // was visible already.
    EXPECT_FALSE(panel->SetVisible(true));
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(YControlVisibilityTest, EnabledInTreeFollowsTheParentOnlyWhereAFlagAllowsIt)
{
    struct Case
    {
        bool parentEnabled;
        bool parentEnablesSubControls;
        bool followsParent;
        bool partOfParent;
        bool expected;
    };
    // In these rows the child counts as enabled when its parent is enabled and one of the other
    // three flags is set. Row four passes through followsParent although the parent does not
    // enable its sub-controls; row six has the same child flag and fails because the parent itself
    // is disabled.
    const Case cases[] = {
        {true, true, false, false, true},   {false, true, false, false, false},
        {true, false, false, false, false}, {true, false, true, false, true},
        {true, false, false, true, true},   {false, false, true, false, false},
    };
    YControl* panel = Child(window, "panel", {0, 0, 99, 99});
    YControl* child = Child(panel, "child", {0, 0, 9, 9});
    for (const Case& c : cases)
    {
        panel->SetFlag(cf::kEnabled, c.parentEnabled);
        panel->SetFlag(cf::kEnabledSubControls, c.parentEnablesSubControls);
        child->SetFlag(cf::kFollowsParent, c.followsParent);
        child->SetFlag(cf::kPartOfParent, c.partOfParent);
        EXPECT_EQ(child->IsEnabledInTree(), c.expected)
            << c.parentEnabled << c.parentEnablesSubControls << c.followsParent << c.partOfParent;
    }
}

TEST_F(YControlVisibilityTest, FocusMayBePlacedBeforeTheNativeWindowIsVisible)
{
    // Rectangles include their right and bottom edges, so -1 gives a width of -1 - 0 + 1 = 0, and
    // the same for the height. A control without size may take the focus until the native window
    // is visible.
    YControl* sizeless = Child(window, "sizeless", {0, 0, -1, -1});
    window->SetFlag(cf::kNativeWindow, true);
    EXPECT_TRUE(sizeless->CanTakeFocus()); // native window exists but is not visible
    fake->Window(window).visible = true;
    EXPECT_FALSE(sizeless->CanTakeFocus());
    sizeless->SetFlag(cf::kTabStop, false);
    fake->Window(window).visible = false;
    EXPECT_FALSE(sizeless->CanTakeFocus());

    // Before the window shows (its own visible flag still clear), a hidden control, or one inside
    // a hidden panel, takes no focus: a menu's hidden "Close" button took every key of the menu.
    window->SetFlag(cf::kVisible, false);
    YControl* hidden = Child(window, "hidden", {0, 0, 9, 9});
    YControl* panel = Child(window, "panel", {0, 10, 49, 49});
    YControl* inside = Child(panel, "inside", {0, 0, 9, 9});
    YControl* shown = Child(window, "shown", {0, 50, 9, 59});
    hidden->SetFlag(cf::kVisible, false);
    panel->SetFlag(cf::kVisible, false);
    EXPECT_FALSE(hidden->CanTakeFocus());
    EXPECT_FALSE(inside->CanTakeFocus());
    EXPECT_TRUE(shown->CanTakeFocus());
}

// A main window owning a shown modal dialog, with popups of both.
class YControlModalTest : public test::YControlBehaviourFixture
{
protected:
    // Creates a registered top-level window and keeps it for deletion in the destructor. The owner
    // may be null; otherwise it has to exist already, because deletion runs backwards through the
    // list.
    YControl* MakeWindow(const char* name, YControl* owner, bool modal)
    {
        auto* made = new YControl(&root, YString(name));
        windows.push_back(made);
        made->windowLook = &style;
        made->size = YSize{100, 100};
        made->SetFlag(cf::kModalLoop, modal);
        made->SetFlag(cf::kNativeWindow, true);
        YWindows::Get()->AddWindow(made);
        made->SetOwnerWindow(owner);
        return made;
    }
    ~YControlModalTest() override
    {
        // Newest first, so an owned window goes before its owner. The fixture's own window
        // outlives them, as the base class is destroyed after this body.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            delete *it;
    }
    std::vector<YControl*> windows;
};

TEST_F(YControlModalTest, OnlyTheInnermostModalWindowAndItsPopupsAcceptInput)
{
    window->SetFlag(cf::kNativeWindow, true);
    YWindows::Get()->AddWindow(window);
    YControl* mainPopup = MakeWindow("mainPopup", window, false);
    YControl* dialog = MakeWindow("dialog", window, true);
    YControl* dialogPopup = MakeWindow("dialogPopup", dialog, false);
    YControl* stranger = MakeWindow("stranger", nullptr, false);
    EXPECT_EQ(window->FindModalWindow(), dialog);
    EXPECT_FALSE(window->AcceptsInputUnderModal());
    EXPECT_FALSE(mainPopup->AcceptsInputUnderModal());
    EXPECT_TRUE(dialog->AcceptsInputUnderModal());
    EXPECT_TRUE(dialogPopup->AcceptsInputUnderModal());
    EXPECT_TRUE(stranger->AcceptsInputUnderModal());

    // The main window brought to the front brings the dialog instead.
    window->BringToFront();
    EXPECT_EQ(fake->broughtToFront, (std::vector<YControl*>{dialog}));
    EXPECT_FALSE(window->HasFlag(cf::kHasSystemFocus));
    EXPECT_TRUE(std::find(log.begin(), log.end(), "window:21") == log.end());
    dialog->BringToFront();
    EXPECT_EQ(fake->broughtToFront.back(), dialog);
    EXPECT_TRUE(dialog->HasFlag(cf::kHasSystemFocus));
    // The owner heard that it lost the focus to the dialog.
    EXPECT_TRUE(std::find(log.begin(), log.end(), "window:18") != log.end());

    // A hidden dialog no longer counts.
    dialog->SetFlag(cf::kVisible, false);
    EXPECT_TRUE(window->AcceptsInputUnderModal());
}

TEST_F(YControlModalTest, MinimizingADialogMinimizesItsModalOwnersUnlessOneHasAFixedOrigin)
{
    window->SetFlag(cf::kNativeWindow, true);
    YWindows::Get()->AddWindow(window);
    YControl* outer = MakeWindow("outer", window, true);
    YControl* inner = MakeWindow("inner", outer, true);
    inner->MinimizeWindow();
    // The walk starts at the inner dialog and goes up to its modal owner. The main window is not
    // modal and stays as it is.
    EXPECT_EQ(fake->minimized, (std::vector<YControl*>{inner, outer}));
    fake->minimized.clear();
    outer->SetFlag(cf::kFixedOrigin, true);
    inner->MinimizeWindow();
    EXPECT_TRUE(fake->minimized.empty());
}

TEST_F(YControlVisibilityTest, CollapsingGivesBackWhatTheExpansionTook)
{
    YLoggingControl* part = Child(window, "part", {0, 0, 99, 99});
    part->collapsedSize = YSize{100, 10};
    part->SetFlag(cf::kSizePassSetsSize, false);
    window->SetFlag(cf::kSizePassSetsSize, false);
    OpenWindow();
    const YSize before = window->size;

    // An expansion that did not enlarge the window: collapsing leaves its size.
    part->SetCollapsed(true);
    part->SetCollapsed(false);
    EXPECT_FALSE(part->HasFlag(cf::kCollapseShrinksHeight));
    part->SetCollapsed(true);
    EXPECT_EQ(window->size, before);

    // Shrinking by the part's height less its collapsed height.
    part->SetCollapsed(false);
    // Set while the part is expanded, since the collapse that follows depends on it. The part is
    // 100 high and 10 when collapsed, so the window loses 100 - 10 = 90.
    part->SetFlag(cf::kCollapseShrinksHeight, true);
    part->SetCollapsed(true);
    EXPECT_EQ(window->size, (YSize{before.width, before.height - 90}));
}

TEST_F(YControlVisibilityTest, ControlsSharingACollapseCellCollapseTogether)
{
    YControl* first = Child(window, "first", {0, 0, 9, 9});
    YControl* second = Child(window, "second", {0, 0, 9, 9});
    // Points second at the value stored inside first, so both read and write one cell. The pointer
    // is good only as long as first lives.
    second->SetCollapsed(YCollapseRecord{0, &first->collapsed.value, 0});
    first->SetCollapsed(true);
    EXPECT_TRUE(second->IsCollapsed());
    second->SetCollapsed(false); // assigns through the shared cell
    EXPECT_FALSE(first->IsCollapsed());
    // Back to its own cell.
    second->SetCollapsed(YCollapseRecord{0, &second->collapsed.value, 0});
    first->SetCollapsed(true);
    EXPECT_FALSE(second->IsCollapsed());
}

class RecordingDialogs : public YControlDialogs
{
public:
    // Says yes only when the caller made Yes the default, so a successful close also shows which
    // default was asked for. The question is recorded before the answer, refused ones included.
    bool AskQuestion(YControl*, const YSharedCaption& caption, bool yesIsDefault, const YString&) override
    {
        questions.push_back(caption.GetText());
        return answer && yesIsDefault;
    }
    std::vector<YString> questions;
    bool answer = true;
};

TEST_F(YControlVisibilityTest, CloseButtonAsksBeforeClosingWhenConfirmationIsWanted)
{
    RecordingDialogs dialogs;
    YControlDialogs* const previous = SetControlDialogs(&dialogs);
    window->SetFlag(cf::kConfirmClose, true);
    dialogs.answer = false;
    EXPECT_FALSE(window->QueryClose());
    dialogs.answer = true;
    EXPECT_TRUE(window->QueryClose());
    // The recorder lives on the stack, so the former service goes back before the ASSERT below,
    // which could leave the function early.
    SetControlDialogs(previous);
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[0], "Are you sure you want to close the application?");
}

TEST_F(YControlVisibilityTest, ShowWindowLaysOutFocusesAndShowsOwnedWindows)
{
    YControl* field = Child(window, "field", {0, 0, 49, 19});
    // With its own tab stop off, the window passes the focus on to the field.
    window->SetFlag(cf::kTabStop, false);
    window->SetFlag(cf::kNativeWindow, true);
    window->windowPainter = new YWindowPainter();
    fake->Window(window).rectangle = YRect{300, 200, 699, 499};
    window->ShowWindow();
    EXPECT_TRUE(window->HasFlag(cf::kLaidOut));
    EXPECT_EQ(window->position, (YPoint{300, 200}));
    EXPECT_EQ(window->focusedControl, field);
    EXPECT_TRUE(fake->Window(window).visible);
    EXPECT_TRUE(window->HasFlag(cf::kHasSystemFocus));
}

} // namespace control_visibility_test
} // namespace corvale
