/*
 * Builds a caption bar over a test window and checks which buttons it holds, in which order, what
 * they paint and what their clicks do. Most tests first set flags and items on the window, then
 * call BuildWindowFrame and use the bar it returns; the last two reach the bar through
 * PrepareControl or by opening the window. Outcomes are read back from the window, its items and
 * the fixture's fake, not from the bar alone. Tests that install a local style or dialog object
 * put the former one back or close the window before they end.
 */
#include "gui/standard/containers/YCaptionBar.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlItem.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/look/YLookIds.h"
#include "gui/styles/YTexturedStyle.h"
#include "gui/windows/YControlEvent.h"

#include "gui/drawing/YStandardNames.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

namespace corvale
{
namespace caption_bar_test
{

namespace cf = control_flags;

class YCaptionBarTest : public test::YControlBehaviourFixture
{
protected:
    // Makes the window one that qualifies for a bar: PrepareControl builds none when captionType
    // is 0, and CaptionedStyle gives a caption height only for a nonzero type.
    YCaptionBarTest()
    {
        window->SetFlag(cf::kNativeWindow, true);
        window->SetFlag(cf::kResizableX, true);
        window->captionType = 2;
        YWindows::Get()->AddWindow(window);
    }
    // Lists the children in their order in the bar, so a comparison with the result checks the
    // order of the buttons as well as their presence.
    static std::vector<std::string> ButtonNames(const YCaptionBar* bar)
    {
        std::vector<std::string> names;
        for (YControl* child : bar->GetChildren())
        {
            const std::u16string name = child->GetName().ToU16String();
            // Narrows each UTF-16 unit to one char, which keeps the text intact only for ASCII
            // names such as those used here.
            names.emplace_back(name.begin(), name.end());
        }
        return names;
    }
    // Runs the handlers of onClick directly instead of calling YButton::Click, so nothing that
    // Click itself does to the button takes part. A missing button fails the test, but the
    // assertion returns only from this helper and the calling test goes on.
    static void Click(YCaptionBar* bar, const char* button)
    {
        YButton* found = bar->GetButton(button);
        ASSERT_NE(found, nullptr) << button;
        found->onClick.ExecuteImmediately(YButtonValuePayload{nullptr, found, 0, 0});
    }
    // Called directly to build frames; the window's own windowLook stays the fixture's unless a
    // test changes it.
    YTexturedStyle textured;
};

TEST_F(YCaptionBarTest, ButtonsFollowTheWindowsCollapseAndMinimizeAnswers)
{
    struct Case
    {
        bool collapsible, asksCollapseButton, fixedOrigin;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {false, false, false, {"Minimize", "Maximize", "Close"}},
        {true, true, false, {"Collapse", "Minimize", "Maximize", "Close"}},
        // Collapsible alone, or asking without being collapsible, gives no collapse button.
        {true, false, false, {"Minimize", "Maximize", "Close"}},
        {false, true, false, {"Minimize", "Maximize", "Close"}},
        // Hosted in a host's window: no minimising.
        {true, true, true, {"Collapse", "Maximize", "Close"}},
    };
    for (const Case& c : cases)
    {
        // A trace of 4 means the second case; the other four cases each expect 3 names.
        SCOPED_TRACE(c.names.size());
        window->SetFlag(cf::kCollapsable, c.collapsible);
        window->SetFlag(cf::kCollapseButton, c.asksCollapseButton);
        window->SetFlag(cf::kFixedOrigin, c.fixedOrigin);
        // Every pass builds over the same window, so the flags of all three kinds are set anew
        // each time and the names are taken from the bar just returned.
        EXPECT_EQ(ButtonNames(textured.BuildWindowFrame(window)), c.names);
    }
}

TEST_F(YCaptionBarTest, FrameButtonsShowTheirStandardPicturesAndNoName)
{
    // Both flags are needed for the "Collapse" button; with only one of them the lookup below
    // would give null and stop the test.
    window->SetFlag(cf::kCollapsable, true);
    window->SetFlag(cf::kCollapseButton, true);
    YCaptionBar* bar = textured.BuildWindowFrame(window);
    for (const char* name : {"Collapse", "Minimize", "Maximize", "Close"})
    {
        SCOPED_TRACE(name);
        YButton* button = bar->GetButton(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->controlType, 9); // the "captionbutton" element
        const YSharedCaption shown = button->GetShownCaption();
        const YCaption* caption = shown.Get();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->imageType, YCaption::kImageStdIcon);
        // The standard icon is looked up by the button's name in lower case: "Close" becomes
        // "close". The cast to unsigned char is needed because tolower is undefined for negative
        // char values.
        std::string icon(name);
        for (char& c : icon)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(caption->imageIndex, YStandardNames::FindIcon(YString(icon.c_str())));
        EXPECT_TRUE(shown.GetText().IsEmpty());
    }
}

// The frame buttons paint the look's picture of their action over their client rectangle, in the
// state the drawer paints them in; an item's button paints its own caption.
TEST_F(YCaptionBarTest, FrameButtonsPaintTheLooksPictureOfTheirAction)
{
    // Keeps a copy of each picture it is asked to paint, then lets the textured style paint as
    // usual.
    struct RecordingStyle : YTexturedStyle
    {
        void PaintCaptionPicture(YDrawer& drawer, const YCaptionPicture& picture) override
        {
            pictures.push_back(picture);
            YTexturedStyle::PaintCaptionPicture(drawer, picture);
        }
        std::vector<YCaptionPicture> pictures;
    } recording;
    auto* const fixtureStyle = window->windowLook;
    window->windowLook = &recording;
    window->SetFlag(cf::kCollapsable, true);
    window->SetFlag(cf::kCollapseButton, true);
    // Gives the bar a fifth button, which must not ask for a caption picture: five children are
    // painted but four pictures are expected.
    window->AddItem(new YControlItem(window, YString("Lock"), YSharedCaption(YString("Lock"), 24),
                                     YControlItem::kFlagShown));
    YCaptionBar* bar = recording.BuildWindowFrame(window);
    std::vector<YControl*> painted;
    for (YControl* button : bar->GetChildren())
    {
        // The rectangle is set by hand so that the picture's rectangle can be compared with known
        // numbers; it fits in the 16 x 16 bitmap.
        button->clientRect = YRect{1, 2, 14, 13};
        YBitmap target(16, 16);
        YControlDrawerToYBitmap drawer(button, &recording, paint_state::kHover, &target);
        // A count that grew during Paint shows that this button asked for a picture. A button
        // asking twice would be listed once in painted, but would break the total of 4.
        const size_t before = recording.pictures.size();
        button->Paint(drawer);
        if (recording.pictures.size() > before)
            painted.push_back(button);
    }
    // Must hold before the loop below, which indexes the pictures from 0 to 3.
    ASSERT_EQ(recording.pictures.size(), 4u);
    EXPECT_EQ(painted, (std::vector<YControl*>{bar->GetButton("Collapse"), bar->GetButton("Minimize"),
                                               bar->GetButton("Maximize"), bar->GetButton("Close")}));
    const int32_t actions[] = {caption_pictures::kCollapse, caption_pictures::kMinimize, caption_pictures::kMaximize,
                               caption_pictures::kClose};
    for (size_t i = 0; i < 4; ++i)
    {
        const YCaptionPicture& picture = recording.pictures[i];
        EXPECT_EQ(picture.control, painted[i]);
        EXPECT_EQ(picture.action, actions[i]);
        EXPECT_EQ(picture.rect, (YRect{1, 2, 14, 13}));
        EXPECT_EQ(picture.state, paint_state::kHover);
    }
    // The recording style ends with this test, so the window must not keep pointing at it.
    window->windowLook = fixtureStyle;
}

TEST_F(YCaptionBarTest, EachButtonRunsItsFrameAction)
{
    window->SetFlag(cf::kCollapsable, true);
    window->SetFlag(cf::kCollapseButton, true);
    YCaptionBar* bar = textured.BuildWindowFrame(window);

    Click(bar, "Minimize");
    EXPECT_EQ(fake->minimized, (std::vector<YControl*>{window}));

    // Maximize and Collapse both toggle: the first click turns the state on and the second turns
    // it off, so the window is back in its plain state before the close button is tried.
    Click(bar, "Maximize");
    EXPECT_TRUE(fake->IsMaximized(window));
    Click(bar, "Maximize");
    EXPECT_FALSE(fake->IsMaximized(window));

    Click(bar, "Collapse");
    EXPECT_TRUE(window->IsCollapsed());
    Click(bar, "Collapse");
    EXPECT_FALSE(window->IsCollapsed());

    // The close button asks the window whether it may close.
    struct AskingDialogs : YControlDialogs
    {
        // Notes who asked and answers no. If askedBy is still null afterwards, no question was
        // put.
        bool AskQuestion(YControl* asked, const YSharedCaption&, bool, const YString&) override
        {
            askedBy = asked;
            return false;
        }
        YControl* askedBy = nullptr;
    } dialogs;
    // The dialogs object is local, so the previous one is kept and put back right after the click,
    // before the result is checked.
    YControlDialogs* const previous = SetControlDialogs(&dialogs);
    window->SetFlag(cf::kConfirmClose, true);
    Click(bar, "Close");
    SetControlDialogs(previous);
    EXPECT_NE(dialogs.askedBy, nullptr);
}

TEST_F(YCaptionBarTest, DoubleClickOnTheBarMaximizesThenRestores)
{
    YCaptionBar* bar = textured.BuildWindowFrame(window);
    // The event is run on the bar itself, so the point is not used to find a target here; the last
    // test sends a double click through the window instead.
    const YControlClickPayload click{nullptr, bar, YPoint{5, 5}};
    bar->onLeftDoubleClick.ExecuteImmediately(click);
    EXPECT_TRUE(fake->IsMaximized(window));
    bar->onLeftDoubleClick.ExecuteImmediately(click);
    EXPECT_FALSE(fake->IsMaximized(window));
}

TEST_F(YCaptionBarTest, ShownItemsGetButtonsThatReportTheirBoundValue)
{
    auto* shown = new YControlItem(window, YString("Lock"), YSharedCaption(YString("Lock"), 24),
                                   YControlItem::kFlagShown | YControlItem::kFlagCheckable);
    window->AddItem(shown);
    // With no flags the item is not shown, and it must get no button.
    window->AddItem(new YControlItem(window, YString("Hidden"), YSharedCaption(YString("Hidden"), 24), 0));
    YCaptionBar* bar = textured.BuildWindowFrame(window);
    // Buttons of items come before the frame buttons.
    EXPECT_EQ(ButtonNames(bar), (std::vector<std::string>{"Lock", "Minimize", "Maximize", "Close"}));

    YButton* lock = bar->GetButton("Lock");
    std::vector<int64_t> values;
    std::vector<YControl*> senders;
    struct Listener : YEventSubscriber
    {
    } listener;
    auto* valuesOut = &values;
    auto* sendersOut = &senders;
    lock->onChange.Subscribe(&listener, [valuesOut, sendersOut](const YControlNotifyPayload& payload) {
        valuesOut->push_back(payload.value);
        sendersOut->push_back(payload.control);
    });
    // The value reported is the item's: 0 while unchecked, then 1 after SetChecked. The sender is
    // the window, not the button.
    Click(bar, "Lock");
    shown->SetChecked(true);
    Click(bar, "Lock");
    EXPECT_EQ(values, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(senders, (std::vector<YControl*>{window, window}));
}

TEST_F(YCaptionBarTest, ACheckableItemsButtonIsSwitchedAsTheItemsValueSaysNotByItsOwnToggle)
{
    // "Lock" over a flag that its click toggles; "Mode" checked while the int holds 1, which
    // its click leaves alone.
    auto* lock = new YControlItem(window, YString("Lock"), YSharedCaption(YString("Lock"), 24),
                                  YControlItem::kFlagShown | YControlItem::kFlagCheckable);
    auto* mode = new YControlItem(window, YString("Mode"), YSharedCaption(YString("Mode"), 24),
                                  YControlItem::kFlagShown | YControlItem::kFlagCheckable);
    int32_t modeValue = 2;
    // Ties the item to the variable's address with 1 as its selecting value, so the item counts as
    // checked exactly while modeValue is 1, and plain assignments to the variable are seen.
    mode->ShareValueCell(&modeValue, 1);
    window->AddItem(lock);
    window->AddItem(mode);
    struct Listener : YEventSubscriber
    {
    } listener;
    lock->onClick.Subscribe(&listener, [lock](const YControlItemPayload&) { lock->ChangeChecked(!lock->IsChecked()); });
    // Checked before the bar is built, so the button must start switched on.
    lock->SetChecked(true);
    YCaptionBar* bar = textured.BuildWindowFrame(window);
    YButton* lockButton = bar->GetButton("Lock");
    YButton* modeButton = bar->GetButton("Mode");
    ASSERT_TRUE(lockButton->IsSwitchable());
    EXPECT_TRUE(lockButton->IsSwitched());
    EXPECT_FALSE(modeButton->IsSwitched());

    // Uses the button's own Click, not the helper above, because the toggle that Click brings is
    // what the item's value has to overrule.
    lockButton->Click();
    EXPECT_FALSE(lock->IsChecked());
    EXPECT_FALSE(lockButton->IsSwitched());
    lockButton->Click();
    EXPECT_TRUE(lockButton->IsSwitched());
    // Its toggle would switch "Mode" on, but the int does not hold 1.
    modeButton->Click();
    EXPECT_FALSE(modeButton->IsSwitched());
    modeValue = 1;
    modeButton->Click();
    EXPECT_TRUE(modeButton->IsSwitched());
    // The opposite case: a toggle would now switch the button off, but the int still holds 1.
    modeButton->Click();
    EXPECT_TRUE(modeButton->IsSwitched());
    // Checking writes the selecting value; an item bound to an int cannot uncheck itself.
    modeValue = 3;
    mode->ChangeChecked(true);
    EXPECT_EQ(modeValue, 1);
    mode->ChangeChecked(false);
    EXPECT_EQ(modeValue, 1);
    EXPECT_TRUE(mode->IsChecked());
    listener.UnsubscribeAll();
}

TEST_F(YCaptionBarTest, BuildingAgainReplacesTheBarAndDeletesTheWindowsLayouts)
{
    (void)new YSideLayout(window, 0);
    textured.BuildWindowFrame(window);
    (void)new YSideLayout(window, 0);
    // The layout added since the first build shows that a rebuild deletes layouts too, not just
    // the first build.
    YCaptionBar* second = textured.BuildWindowFrame(window);
    int32_t bars = 0;
    // Counts every bar among the children, since Find returns one bar and would not reveal a
    // leftover second one.
    for (YControl* child : window->GetChildren())
        bars += dynamic_cast<YCaptionBar*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(YCaptionBar::Find(window), second);
    EXPECT_TRUE(window->GetLayouts().IsEmpty());
}

TEST_F(YCaptionBarTest, PreparingAWindowBuildsItsBarOnceAndOnlyForCaptionedNativeWindows)
{
    textured.PrepareControl(window);
    YCaptionBar* bar = YCaptionBar::Find(window);
    ASSERT_NE(bar, nullptr);
    textured.PrepareControl(window);
    EXPECT_EQ(YCaptionBar::Find(window), bar);

    // No caption, a window with layouts of its own, and a control inside a window: left alone.
    YControl* inner = Child(window, "inner", {0, 0, 9, 9});
    // Gives the inner control the same caption type as the window, so its caption cannot be the
    // reason it gets no bar.
    inner->captionType = 2;
    textured.PrepareControl(inner);
    EXPECT_EQ(YCaptionBar::Find(inner), nullptr);
    // The existing bar has to go first, or Find would return it and the checks below would say
    // nothing about PrepareControl.
    delete bar;
    (void)new YSideLayout(window, 0);
    textured.PrepareControl(window);
    EXPECT_EQ(YCaptionBar::Find(window), nullptr);
    // Clears the layouts so that the missing caption is the only thing left to prevent a bar.
    window->DeleteLayouts();
    window->captionType = 0;
    textured.PrepareControl(window);
    EXPECT_EQ(YCaptionBar::Find(window), nullptr);
}

// The textured style with a caption of 16 and window borders of 3, as a definition would give
// them, without the fonts a loaded definition needs.
class CaptionedStyle : public YTexturedStyle
{
public:
    int32_t GetCaptionSize(int32_t, int32_t captionType, bool) override { return captionType != 0 ? 16 : 0; }
    // Fills the caller's object and returns that same reference. Only control type 2 has borders,
    // which is why the test below gives the window that type.
    YSize& GetElementBorders(YSize& borders, int32_t controlType, int32_t) override
    {
        return borders = controlType == 2 ? YSize{3, 3} : YSize{};
    }
};

TEST_F(YCaptionBarTest, LayingOutAWindowOfTheStylePutsTheBarOverItsCaption)
{
    CaptionedStyle captioned;
    window->windowLook = &captioned;
    window->controlType = 2;
    OpenWindow();
    YCaptionBar* bar = YCaptionBar::Find(window);
    ASSERT_NE(bar, nullptr);
    // Over the caption, between the side borders, outside the client area.
    EXPECT_EQ(bar->position, (YPoint{3, 0}));
    // The width loses a border of 3 on each side, and the height is the caption's 16.
    EXPECT_EQ(bar->size, (YSize{window->size.width - 6, 16}));
    EXPECT_GE(window->clientArea.top, 16);
    // Square buttons in a row from the right end of the bar, "Close" outermost.
    int32_t right = bar->fullClientArea.right + 1;
    for (int32_t i = bar->GetChildCount() - 1; i >= 0; --i)
    {
        const YControl* button = bar->GetChild(i);
        EXPECT_EQ(button->size, (YSize{16, 16}));
        EXPECT_LE(button->position.x + button->size.width, right);
        EXPECT_GE(button->position.x + button->size.width, right - 2);
        right = button->position.x;
    }
    EXPECT_EQ(bar->GetChild(bar->GetChildCount() - 1)->GetName(), "Close");
    // A double click on the caption, left of the buttons, reaches the bar.
    Send(YControlEvent::kLeftDoubleClick, YPoint{40, 5});
    Tick();
    EXPECT_TRUE(fake->IsMaximized(window));
    CloseWindow();
}

} // namespace caption_bar_test
} // namespace corvale
