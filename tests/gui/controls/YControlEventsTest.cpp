#include "gui/controls/YControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/opengl/YGPUSettings.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace control_events_test
{

namespace cf = control_flags;
using test::YLoggingControl;
using E = YControlEvent;

// A window with two buttons side by side and a panel holding a deep field.
class YControlEventsTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YControlEventsTest()
    {
        left = Child(window, "left", {10, 10, 59, 39});
        right = Child(window, "right", {70, 10, 119, 39});
        panel = Child(window, "panel", {0, 100, 199, 199});
        field = Child(panel, "field", {10, 10, 59, 29});
        OpenWindow();
    }
    ~YControlEventsTest() override { UnsubscribeAll(); }

    void CountClicks(YControl* control)
    {
        control->onLeftClick.Subscribe(this, [this](const YControlClickPayload& p) {
            clicks.push_back(static_cast<YLoggingControl*>(p.control)->label);
        });
    }
    void Shortcut(YControl* control, int32_t key, uint8_t modifiers, uint8_t phase, uint8_t atLeast = 0)
    {
        control->AddShortcut(this, YControlShortcut{key, modifiers, atLeast != 0, phase},
                             [this, control](const YControlShortcutPayload& p) {
                                 shortcuts.push_back(static_cast<YLoggingControl*>(control)->label + ":" +
                                                     std::to_string(p.kind));
                             });
    }
    int32_t Key(int32_t key, uint8_t modifiers = 0) { return Send(E::kKeyDown, YPoint{}, key, modifiers); }

    YLoggingControl* left = nullptr;
    YLoggingControl* right = nullptr;
    YLoggingControl* panel = nullptr;
    YLoggingControl* field = nullptr;
    std::vector<std::string> clicks;
    std::vector<std::string> shortcuts;
};

TEST_F(YControlEventsTest, APressAndReleaseInsidePostOneClickOnTheNextTick)
{
    CountClicks(left);
    Send(E::kLeftDown, {20, 20});
    EXPECT_TRUE(left->HasFlag(cf::kLeftPressed));
    EXPECT_EQ(window->capturedChild, left);
    EXPECT_EQ(window->focusedControl, left);
    Send(E::kLeftUp, {25, 25});
    EXPECT_FALSE(left->HasFlag(cf::kLeftPressed));
    EXPECT_EQ(window->capturedChild, nullptr);
    EXPECT_TRUE(clicks.empty()); // never inside the dispatch
    Tick();
    EXPECT_EQ(clicks, (std::vector<std::string>{"left"}));
    Tick();
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(YControlEventsTest, AReleaseOutsideOrOverAnUnpressedControlPostsNoClick)
{
    CountClicks(left);
    CountClicks(right);
    // Released outside: the capture still brings the release to the pressed control.
    Send(E::kLeftDown, {20, 20});
    log.clear();
    Send(E::kLeftUp, {90, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"left:3", "window:drag3"}));
    EXPECT_FALSE(left->HasFlag(cf::kLeftPressed));
    EXPECT_FALSE(fake->captures.empty());
    EXPECT_EQ(fake->captures.back(), std::make_pair(static_cast<YControl*>(window), false));
    // A release over a control that saw no press does not reach its handler.
    log.clear();
    Send(E::kLeftUp, {90, 20});
    EXPECT_TRUE(std::find(log.begin(), log.end(), "right:3") == log.end());
    Tick();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(YControlEventsTest, AStoppedPreDispatchReachesNoFocusCaptureOrHandler)
{
    window->onInput.Subscribe(this, [](const YControlInputPayload& p) { p.event->kind = E::kStopped; });
    log.clear();
    EXPECT_EQ(Send(E::kLeftDown, {20, 20}), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(window->focusedControl, nullptr);
    EXPECT_EQ(window->capturedChild, nullptr);
    EXPECT_FALSE(left->HasFlag(cf::kLeftPressed));
}

TEST_F(YControlEventsTest, AKeyMeetsShortcutsHandlersAndDefaultControlsInOrder)
{
    field->SetFocus();
    ASSERT_EQ(window->focusedControl, field);
    YLoggingControl* defaults = Child(window, "defaults", {300, 0, 309, 9});
    window->AddDefaultControl(defaults);
    constexpr int32_t kKeyA = 65;

    struct Case
    {
        const char* name;
        std::vector<std::pair<YControl*, uint8_t>> shortcuts; // control, phase
        bool fieldHandles;
        std::vector<std::string> fired;
        int32_t result;
    };
    const std::vector<Case> cases = {
        // Phase 1 is tried from the window down, before the focus control.
        {"phase 1 on window and field", {{panel, 1}, {window, 1}, {field, 1}}, true, {"window:1"}, 1},
        {"phase 1 on the path", {{panel, 1}, {field, 1}}, true, {"panel:1"}, 1},
        // The focus control's handler comes before every phase-0 shortcut.
        {"handler first", {{field, 0}, {window, 0}}, true, {}, 1},
        // Phase 0 from the focus control back up.
        {"phase 0 upward", {{window, 0}, {panel, 0}}, false, {"panel:0"}, 1},
        {"phase 0 on the window", {{window, 0}}, false, {"window:0"}, 1},
    };
    for (const Case& c : cases)
    {
        UnsubscribeAll();
        shortcuts.clear();
        for (auto [control, phase] : c.shortcuts)
            Shortcut(control, kKeyA, 0, phase);
        field->handledKind = c.fieldHandles ? E::kKeyDown : -100;
        EXPECT_EQ(Key(kKeyA), c.result) << c.name;
        Tick();
        EXPECT_EQ(shortcuts, c.fired) << c.name;
    }

    // A shortcut of the key with other modifiers takes nothing: the key goes on.
    UnsubscribeAll();
    shortcuts.clear();
    Shortcut(window, kKeyA, E::kControlKey, 0);
    field->handledKind = -100;
    EXPECT_EQ(Key(kKeyA), 0);
    Tick();
    EXPECT_TRUE(shortcuts.empty());
    EXPECT_EQ(Key(kKeyA, E::kControlKey | E::kLeftButton), 1);
    Tick();
    EXPECT_EQ(shortcuts, std::vector<std::string>{"window:0"});

    // Nothing takes it: the default control, then the window's last-chance handler.
    UnsubscribeAll();
    field->handledKind = -100;
    log.clear();
    EXPECT_EQ(Key(kKeyA), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"field:13", "defaults:drag13", "window:drag13"}));
    defaults->dragAnswer = 1;
    log.clear();
    EXPECT_EQ(Key(kKeyA), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"field:13", "defaults:drag13"}));
}

TEST_F(YControlEventsTest, ShortcutModifiersMatchExactlyOrAtLeast)
{
    const YControlShortcut exact{65, E::kControlKey, false, 0};
    const YControlShortcut atLeast{65, E::kControlKey, true, 0};
    const auto press = [](uint8_t modifiers, uint8_t kind)
    { return YControlShortcutPayload{nullptr, nullptr, 65, modifiers, 0, kind}; };
    EXPECT_TRUE(exact.Accepts(press(E::kControlKey | E::kLeftButton, 0))); // buttons masked at press
    EXPECT_FALSE(exact.Matches(65, E::kControlKey | E::kLeftButton, 0));   // not at release
    EXPECT_FALSE(exact.Accepts(press(E::kControlKey | E::kShiftKey, 0)));
    EXPECT_TRUE(atLeast.Accepts(press(E::kControlKey | E::kShiftKey, 0)));
    EXPECT_FALSE(atLeast.Accepts(press(E::kShiftKey, 0)));
    EXPECT_FALSE(exact.Accepts(press(E::kControlKey, 1))); // another kind
}

class RecordingDialogs : public YControlDialogs
{
public:
    void ShowInformation(YControl*, const YSharedCaption& caption, const YString& title) override
    {
        shown.push_back(caption.GetText());
        titles.push_back(title);
    }
    std::vector<YString> shown;
    std::vector<YString> titles;
};

TEST_F(YControlEventsTest, HelpKeysOpenTheHelpOfTheControlUnderThePointer)
{
    RecordingDialogs dialogs;
    YControlDialogs* const previous = SetControlDialogs(&dialogs);
    window->SetFlag(cf::kHelpKeyEnabled, true);
    field->SetHelp(YString("Field help"));
    Send(E::kKeyDown, {25, 115}, 112);                 // F1 over the field
    Send(E::kKeyDown, {25, 115}, 72, E::kControlKey); // Ctrl+H
    Send(E::kKeyDown, {25, 115}, 72);                 // H alone is no help key
    // A handler on the focus path that takes the key prevents the help.
    left->SetFocus();
    left->handledKind = E::kKeyDown;
    Send(E::kKeyDown, {25, 115}, 112);
    SetControlDialogs(previous);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_NE(dialogs.shown[0].FindNoCase(YString("<p><s/>Field help")), -1);
    EXPECT_EQ(dialogs.titles[0], "Help");
}

TEST_F(YControlEventsTest, EscapeIsLeftUnhandledWithoutCloseOnEscape)
{
    window->SetFlag(cf::kCloseOnEscape, false);
    EXPECT_EQ(Key(27), 0);
    EXPECT_EQ(Send(E::kKeyUp, {}, 27), 0);
    window->SetFlag(cf::kCloseOnEscape, true);
    EXPECT_EQ(Send(E::kKeyUp, {}, 27), 1);
}

TEST_F(YControlEventsTest, TheCapturedChildGetsEveryMouseEventAndKeepsTheHoverChain)
{
    fake->kind = 0; // hover follows the visible rectangles
    Send(E::kMouseMove, {20, 20});
    EXPECT_EQ(window->hoveredChild, left);
    EXPECT_TRUE(left->HasFlag(cf::kHovered));

    // Moving to the other button: pointer-left to the first before pointer-entered to the second
    // (the move then goes on to the window, which takes no part here).
    log.clear();
    Send(E::kMouseMove, {80, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"left:12", "right:11", "right:9", "window:9", "window:drag9"}));
    EXPECT_FALSE(left->HasFlag(cf::kHovered));

    // While the right button holds the capture, moves over the left one change nothing.
    Send(E::kLeftDown, {80, 20});
    log.clear();
    Send(E::kMouseMove, {20, 20});
    EXPECT_EQ(window->hoveredChild, right);
    EXPECT_EQ(log, (std::vector<std::string>{"right:9", "window:drag9"}));
    Send(E::kLeftUp, {20, 20});
    EXPECT_EQ(window->capturedChild, nullptr);
}

TEST_F(YControlEventsTest, CursorsComeFromTheControlOrTheNextSiblingUnderThePointer)
{
    // Two overlapping controls: the first answers -1, the one after it the I-beam.
    YLoggingControl* over = Child(window, "over", {200, 10, 249, 39});
    YLoggingControl* under = Child(window, "under", {200, 10, 249, 39});
    window->UpdatePlacementTree();
    over->cursor = -1;
    under->cursor = 3;
    over->ApplyCursor(YPoint{5, 5});
    EXPECT_EQ(fake->cursor, 3);
    under->cursor = -1;
    over->ApplyCursor(YPoint{5, 5});
    EXPECT_EQ(fake->cursor, 0);

    // An inactive window shows the arrow, except for a forced cursor.
    under->cursor = 3;
    over->cursor = 3;
    window->SetFlag(cf::kHasSystemFocus, false);
    over->ApplyCursor(YPoint{5, 5});
    EXPECT_EQ(fake->cursor, 0);
    YWindows::Get()->ForceCursor();
    over->ApplyCursor(YPoint{5, 5});
    EXPECT_EQ(fake->cursor, 1);
    YWindows::Get()->ClearForcedCursor();

    // A link control shows the link cursor; a passive one its parent's.
    field->SetFlag(cf::kLink, true);
    void* custom = nullptr;
    EXPECT_EQ(field->GetCursor(YPoint{}, custom), 4);

    // Outside the window: the resize cursor while its borders are dragged, else the default.
    fake->pointer = YPoint{500, 500};
    window->resizeBorders = 2 | 8;
    window->UpdateMouseCursor();
    EXPECT_EQ(fake->cursor, 10);
    window->resizeBorders = 4;
    window->UpdateMouseCursor();
    EXPECT_EQ(fake->cursor, 11);
    window->resizeBorders = 0;
    window->UpdateMouseCursor();
    EXPECT_EQ(fake->cursorResets, 1);
    // Inside: the deepest enabled control under the pointer answers.
    window->SetFlag(cf::kHasSystemFocus, true);
    fake->pointer = YPoint{25, 115};
    window->UpdateMouseCursor();
    EXPECT_EQ(fake->cursor, 4);
}

TEST_F(YControlEventsTest, WarpCursorMovesThePointerUnlessInTabletMode)
{
    EXPECT_EQ(field->WarpCursor(YPoint{5, 5}, YPoint{1, 1}, false), (YPoint{5, 5}));
    ASSERT_EQ(fake->pointerMovesTo.size(), 1u);
    EXPECT_EQ(fake->pointerMovesTo[0], (YPoint{field->windowOrigin.x + 5, field->windowOrigin.y + 5}));
    EXPECT_EQ(field->WarpCursor(YPoint{5, 5}, YPoint{1, 1}, true), (YPoint{1, 1}));
    GetGPUSettings().tabletMode.store(true);
    EXPECT_EQ(field->WarpCursor(YPoint{5, 5}, YPoint{1, 1}, false), (YPoint{1, 1}));
    GetGPUSettings().tabletMode.store(false);
    fake->pointerMoves = false;
    EXPECT_EQ(field->WarpCursor(YPoint{5, 5}, YPoint{1, 1}, false), (YPoint{1, 1}));
    EXPECT_EQ(fake->pointerMovesTo.size(), 2u);
}

TEST_F(YControlEventsTest, LosingTheSystemFocusClosesADeactivatedModalPopup)
{
    field->SetFocus();
    // Gained: the window has the system focus.
    window->SetFlag(cf::kHasSystemFocus, false);
    YControlEvent gained = Event(window, E::kWindowFocus);
    gained.sender = 1;
    window->DispatchEvent(gained);
    EXPECT_TRUE(window->HasFlag(cf::kHasSystemFocus));

    // Lost: the focus control hears it, every child gets the event, and a modal window that
    // closes when deactivated posts its close with result 2.
    window->SetFlag(cf::kCloseWhenDeactivated, true);
    window->SetFlag(cf::kModalLoop, true);
    log.clear();
    YControlEvent lost = Event(window, E::kWindowFocus);
    window->DispatchEvent(lost);
    EXPECT_FALSE(window->HasFlag(cf::kHasSystemFocus));
    EXPECT_EQ(log.front(), "field:17");
    EXPECT_TRUE(std::find(log.begin(), log.end(), "panel:18") != log.end());
    ASSERT_EQ(fake->modalEnds.size(), 1u);
    EXPECT_EQ(fake->modalEnds[0], std::make_pair(static_cast<YControl*>(window), 2));
}

TEST_F(YControlEventsTest, EscapeClosesAModalWindowWithCloseOnEscape)
{
    window->SetFlag(cf::kModalLoop, true);
    EXPECT_EQ(Key(27), 1);
    ASSERT_EQ(fake->modalEnds.size(), 1u);
    EXPECT_EQ(fake->modalEnds[0].second, 2);
}

TEST_F(YControlEventsTest, LosingTheNativeCaptureEndsTheHoverAndCaptureChains)
{
    fake->kind = 0;
    fake->pointer = YPoint{20, 20};
    Send(E::kLeftDown, {20, 20});
    ASSERT_EQ(window->capturedChild, left);
    ASSERT_TRUE(left->HasFlag(cf::kHovered));
    fake->pointer = YPoint{80, 20}; // where the pointer is when the capture goes
    log.clear();
    window->ClearHoverChain();
    EXPECT_EQ(window->capturedChild, nullptr);
    EXPECT_FALSE(left->HasFlag(cf::kHovered));
    EXPECT_TRUE(std::find(log.begin(), log.end(), "window:12") != log.end());
    // The hover is evaluated again at the pointer.
    EXPECT_EQ(window->hoveredChild, right);
}

} // namespace control_events_test
} // namespace corvale
