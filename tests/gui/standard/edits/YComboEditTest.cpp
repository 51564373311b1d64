/*
 * Drives a combo edit, a text field with a drop-down list, in two ways. The first fixture hands
 * made-up events straight to the field and its list, and covers opening, choosing, closing without
 * a choice, typing and loading entries from a definition. The second shows a real window on an X
 * display and sends pointer and key input through XTest, so it also covers where the list appears
 * on the screen. Real input arrives asynchronously, so that part pumps events until a condition
 * holds instead of checking at once.
 */
#include "gui/standard/edits/YComboEdit.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "gui/YFakeFontFace.h"
#include "gui/YTestDisplay.h"
#include "gui/YTestStyle.h"
#include "core/YException.h"
#include "gui/controls/YButton.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"
#include "gui/windows/YX11WindowSystem.h"
#include "io/xml/YXMLNode.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/XDisplay.h"

#include <gtest/gtest.h>

#include "gui/YX11TestInput.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace combo_edit_test
{

namespace cf = control_flags;
using E = YControlEvent;
using namespace virtual_keys;

// Reads the entries back from the list window's rows, in order. The cast to a reference throws if
// a row is not a combo item, so a wrong row type cannot pass unnoticed.
std::vector<std::u16string> ComboEntries(YComboEdit& combo)
{
    std::vector<std::u16string> entries;
    YComboListWindow& list = combo.GetListWindow();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        entries.push_back(dynamic_cast<YComboEdit::Item&>(*list.GetListItem(i)).text.ToU16String());
    return entries;
}

// A combo edit 150 x 20 at (10, 10) of the fixture's window, with the focus; its list's rows are
// 20 pixels high.
class YComboEditTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YComboEditTest()
    {
        // The style gets only a raw pointer; the fixture owns the font. The destructor's body
        // closes the window before the members are destroyed, so the font is still there while the
        // window exists.
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        combo = new YComboEdit(window, YString("Combo"), YString("typed"));
        combo->position = YPoint{10, 10};
        combo->size = YSize{150, 20};
        combo->SetFlag(cf::kSizePassSetsSize, false);
        // ClickRow computes its points from this height, so the two have to change together.
        combo->GetListWindow().fixedItemHeight = 20;
        combo->GetListWindow().listFlags = YListControl::kPhysicalItemHeight;
        combo->SetItems({YString("one"), YString("two"), YString("three")});
        window->LayoutWindow();
        combo->SetFocus();
    }
    ~YComboEditTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }
    // Sends one key event to the combo and returns the answer of its handler. The tests expect 1
    // when the combo keeps the key for itself.
    int32_t Key(int32_t key, int32_t kind = E::kKeyDown)
    {
        YControlEvent event = Event(combo, kind, YPoint{}, key);
        return combo->HandleEvent(event);
    }
    // A move, press and release on a row of the open list.
    void ClickRow(int32_t row)
    {
        YComboListWindow& list = combo->GetListWindow();
        // Aims at the middle of the row: row 1 covers 20 to 39 below the top of the client area,
        // and the point lies at 1 * 20 + 10 = 30.
        const YPoint at{list.clientRect.left + 3, list.clientRect.top + row * 20 + 10};
        // The move comes first because it makes the row under the pointer current; the release
        // then picks the current row.
        for (const int32_t kind : {E::kMouseMove, E::kLeftDown, E::kLeftUp})
        {
            YControlEvent event = Event(&list, kind, at);
            list.HandleEvent(event);
        }
    }

    std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    YComboEdit* combo = nullptr;
};

TEST_F(YComboEditTest, DownOpensTheListAndTheReleasesOfUpAndDownStayWithTheCombo)
{
    YComboListWindow& list = combo->GetListWindow();
    EXPECT_FALSE(list.IsVisible());
    // A release alone is consumed but opens nothing; it is the press that opens the list.
    EXPECT_EQ(Key(kUp, E::kKeyUp), 1);
    EXPECT_FALSE(list.IsVisible());
    EXPECT_EQ(Key(kDown), 1);
    EXPECT_TRUE(list.IsVisible());
    EXPECT_TRUE(list.HasFlag(cf::kModelessRun));
    EXPECT_EQ(list.ownerControl, combo);
    EXPECT_EQ(list.ownerWindow, window);
    EXPECT_EQ(list.controlType, 23);
    EXPECT_TRUE(list.HasFlag(cf::kShownAsPopup));
    // The release that follows the opening press still reaches the combo. It is consumed and
    // leaves both the list and the text alone.
    EXPECT_EQ(Key(kDown, E::kKeyUp), 1);
    EXPECT_EQ(combo->GetText(), "typed");
}

TEST_F(YComboEditTest, OtherKeysKeepTheirEditBehaviour)
{
    struct Case
    {
        int32_t key;
        int32_t caret;
    };
    // The caret starts at the end of "typed".
    const Case cases[] = {{kHome, 0}, {kRight, 1}, {kEnd, 5}, {kLeft, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Key(c.key), 1);
        EXPECT_EQ(combo->GetCaret(), c.caret);
    }
    // Typed text comes as a character event, apart from the key presses above.
    YControlEvent typed = Event(combo, E::kCharacter);
    typed.character = u'x';
    combo->HandleEvent(typed);
    EXPECT_EQ(combo->GetText(), "typexd");
    EXPECT_FALSE(combo->GetListWindow().IsVisible());
}

TEST_F(YComboEditTest, AChoiceReplacesTheTextAndCloseKeepsWhatWasTyped)
{
    YComboListWindow& list = combo->GetListWindow();
    std::vector<YString> changes;
    // Records the text as it stands when the event fires, so the check below also shows that the
    // field is updated before its subscribers are told, and that one choice raises one event.
    combo->onTextChanged.Subscribe(this, [&](const YEditTextPayload& payload) { changes.push_back(payload.edit->GetText()); });
    combo->GetMenuButton()->Click();
    ASSERT_TRUE(list.IsVisible());
    ClickRow(1);
    EXPECT_EQ(combo->GetText(), "two");
    EXPECT_EQ(changes, std::vector<YString>{YString("two")});
    EXPECT_FALSE(list.IsVisible());

    // The next opening forgets that choice: its Close button, and Escape, leave the text alone.
    combo->SetText(YString("mine"));
    for (const bool escape : {false, true})
    {
        SCOPED_TRACE(escape);
        EXPECT_EQ(Key(kDown), 1);
        ASSERT_TRUE(list.IsVisible());
        // An item left over from the first opening would make it impossible to tell closing
        // without a choice from choosing "two" again.
        EXPECT_EQ(list.chosenItem, nullptr);
        if (escape)
        {
            YControlEvent event = Event(&list, E::kKeyDown, YPoint{}, kEscape);
            list.HandleEvent(event);
        }
        else
        {
            // The Close button is looked up as the list's last child. The check of its name
            // catches a change in the order of the children.
            auto* close = dynamic_cast<YButton*>(list.GetChild(list.GetChildCount() - 1));
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->GetName(), "Close");
            close->Click();
        }
        // Lets work that was put off to the GUI tick run before the list is checked.
        Tick();
        EXPECT_FALSE(list.IsVisible());
        EXPECT_EQ(combo->GetText(), "mine");
    }
    // Choosing the entry the field already shows changes nothing.
    combo->SetText(YString("three"));
    // Drops what was recorded so far, so that an empty vector speaks for the click on row 2 alone.
    changes.clear();
    Key(kDown);
    ClickRow(2);
    EXPECT_EQ(combo->GetText(), "three");
    EXPECT_TRUE(changes.empty());
}

TEST_F(YComboEditTest, TheDefinitionGivesTheEntriesInOrderAndAnItemWithoutTextKeepsTheOldOnes)
{
    YXMLNode definition;
    // Only item nodes become entries: the other node is passed over. An empty text is still an
    // entry, unlike a missing text attribute, which is an error.
    test::ParseDefinitionText(definition, "<window><comboedit text=\"start\"><items><item text=\"a\"/>"
                                          "<item text=\"b c\"/><other/><item text=\"\"/></items></comboedit>"
                                          "<comboedit/></window>");
    window->LoadDefinition(definition);
    // The window already holds the fixture's combo, and loading adds to its children, so that one
    // has to be left out of the search.
    std::vector<YComboEdit*> made;
    for (YControl* child : window->GetChildren())
        if (auto* loaded = dynamic_cast<YComboEdit*>(child); loaded != nullptr && loaded != combo)
            made.push_back(loaded);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetText(), "start");
    EXPECT_EQ(ComboEntries(*made[0]), (std::vector<std::u16string>{u"a", u"b c", u""}));
    EXPECT_TRUE(ComboEntries(*made[1]).empty());

    YXMLNode broken;
    // The first item is valid and the second is not. This shows that entries read before the error
    // are dropped as well: neither "x" alone nor a mixture may remain.
    test::ParseDefinitionText(broken, "<comboedit><items><item text=\"x\"/><item/></items></comboedit>");
    try
    {
        combo->LoadDefinition(broken);
        // Reached only if nothing was thrown. It leaves the test at once, so the checks below are
        // not run on a changed list.
        FAIL() << "an item without text must fail";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage().ToU16String(), u"Could not find required attribute (text).");
    }
    EXPECT_EQ(ComboEntries(*combo), (std::vector<std::u16string>{u"one", u"two", u"three"}));
    // The combo stays usable.
    Key(kDown);
    ClickRow(0);
    EXPECT_EQ(combo->GetText(), "one");
}

} // namespace combo_edit_test

namespace combo_edit_test
{

namespace p = corvale::platform;

Display* ComboTestDisplay() { return static_cast<Display*>(p::GetNativeDisplay()); }

// A top-level window at (300, 200) over the X11 service with a combo edit; XTest moves the
// pointer and clicks.
class YComboEditDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        // Without a display this fails instead of skipping. It also leaves the set-up early, so
        // the service pointer stays null and the clean-up can tell.
        if (!test::KeepTestDisplay(reason))
            FAIL() << "this test needs an X display; run it under ./test.sh, which starts its own Xvfb (" << reason
                   << ")";
        // These settings are shared by the whole process. They are reset before OpenGL is turned
        // off, and again in the clean-up, so that other tests do not inherit the change.
        ResetGPUSettings();
        GetGPUSettings().enableOpenGL = 0;
        service = new YX11WindowSystem;
        // The service is in place before the GUI starts and before any window is made. The fixture
        // keeps the pointer for its own calls but does not delete it.
        YWindows::Get()->EnsureNativeWindowSystem(service);
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        root.SetFlag(cf::kWindowContainer, true);
        root.SetModule(&module);
        window = new YControl(&root, YString("window"));
        window->windowLook = &style;
        window->SetFlag(cf::kSkipResizeQuery, true);
        window->SetFlag(cf::kAutoSaveState, false);
        window->SetFlag(cf::kMoveToScreenCenter, false);
        window->InitTopLevelWindow(nullptr, YString("Combo"), 0, YPoint{300, 200}, YSize{200, 120}, false);
        combo = new YComboEdit(window, YString("Combo"), YString("typed"));
        combo->position = YPoint{10, 10};
        combo->size = YSize{150, 24};
        combo->SetFlag(cf::kSizePassSetsSize, false);
        // The test style draws no icons: the button gets its size from here.
        combo->GetMenuButton()->minimalClientSize = YSize{20, 20};
        combo->GetListWindow().fixedItemHeight = 20;
        combo->GetListWindow().listFlags = YListControl::kPhysicalItemHeight;
        combo->SetItems({YString("one"), YString("two"), YString("three")});
    }
    void TearDown() override
    {
        // Without a display the set-up stopped before the service was made.
        if (service == nullptr)
            return;
        if (window != nullptr)
        {
            // The native window goes first, because the service finds it through the control,
            // which must still exist.
            service->DestroyNativeWindow(window);
            delete window;
        }
        // Parks the pointer far from where the window stood, so a window opened there later does
        // not start with the pointer over it.
        XTestFakeMotionEvent(ComboTestDisplay(), -1, 1900, 1060, CurrentTime);
        p::SyncDisplay();
        ResetGPUSettings();
    }
    // Handles X events until the condition holds, and the result tells whether it did.
    bool Pump(const std::function<bool()>& condition) { return test::PumpX11Until(*service, condition, true); }
    static void Click(int32_t x, int32_t y) { test::ClickX11At(x, y); }
    // Gives the place of a control's native window on the screen, to which the tests add offsets
    // to get click points.
    YRect Rectangle(YControl* control)
    {
        YRect rectangle;
        service->GetWindowRectangle(rectangle, control);
        return rectangle;
    }

    // The root and the window refer to the module and the style, so these are declared before the
    // root and destroyed after it.
    YWindowsModule module;
    YX11WindowSystem* service = nullptr;
    test::YTestStyle style;
    YControl root;
    YControl* window = nullptr;
    YComboEdit* combo = nullptr;
};

TEST_F(YComboEditDisplayTest, TheListOpensAtThePointerAndAClickOnAnItemPutsItsTextIntoTheField)
{
    window->LayoutWindow();
    window->ShowWindow();
    combo->SetFocus();
    ASSERT_TRUE(Pump([&] { return service->IsVisible(window) && !Rectangle(window).IsEmpty(); }));
    // Pumping until a point in time, rather than sleeping, keeps events being handled while the
    // new window settles.
    const int64_t settle = p::GetMonotonicMilliseconds() + 200;
    Pump([&] { return p::GetMonotonicMilliseconds() > settle; });
    // Down pressed in the field with the pointer over the window opens the list there.
    Display* display = ComboTestDisplay();
    // Lies inside the window, which covers 300 to 499 across and 200 to 319 down.
    const YPoint pointer{350, 260};
    XTestFakeMotionEvent(display, -1, pointer.x, pointer.y, CurrentTime);
    // XTest takes keycodes, which depend on the keyboard map, so the key symbol is translated
    // first.
    const KeyCode down = XKeysymToKeycode(display, XK_Down);
    XTestFakeKeyEvent(display, down, True, CurrentTime);
    XTestFakeKeyEvent(display, down, False, CurrentTime);
    XSync(display, False);
    YComboListWindow& list = combo->GetListWindow();
    ASSERT_TRUE(Pump([&] { return list.IsVisible() && service->IsVisible(&list); }));
    // Waits for the position separately, since the list can be visible before its final place is
    // reported.
    ASSERT_TRUE(Pump([&] {
        const YRect at = Rectangle(&list);
        return at.left == pointer.x && at.top == pointer.y;
    }));
    EXPECT_EQ(list.ownerControl, combo);
    EXPECT_EQ(combo->GetText(), "typed");

    // A click on the second row chooses "two".
    const YRect at = Rectangle(&list);
    // The middle of the second row, 20 + 10 below the top of the list's client area, turned into a
    // screen position.
    Click(at.left + list.clientRect.left + 5, at.top + list.clientRect.top + 20 + 10);
    ASSERT_TRUE(Pump([&] { return combo->GetText() == YString("two"); }));
    EXPECT_TRUE(Pump([&] { return !list.IsVisible() && !service->IsVisible(&list); }));

    // A click on the Menu button opens it at the click, and the third row chooses "three".
    YButton* button = combo->GetMenuButton();
    // A button without a size would put the press computed below on its corner instead of inside
    // it.
    ASSERT_GT(button->size.width, 0);
    const YRect shown = Rectangle(window);
    const YPoint press{shown.left + button->windowOrigin.x + button->size.width / 2,
                       shown.top + button->windowOrigin.y + button->size.height / 2};
    // Hiding a window suppresses clicks for 100 ms.
    const int64_t calm = p::GetMonotonicMilliseconds() + 300;
    Pump([&] { return p::GetMonotonicMilliseconds() > calm; });
    Click(press.x, press.y);
    ASSERT_TRUE(Pump([&] { return list.IsVisible() && service->IsVisible(&list); }));
    ASSERT_TRUE(Pump([&] {
        const YRect opened = Rectangle(&list);
        return opened.left == press.x && opened.top == press.y;
    }));
    // The list opened with its corner at the press, so the press itself serves as the origin: 40 +
    // 10 is the middle of the third row.
    Click(press.x + list.clientRect.left + 5, press.y + list.clientRect.top + 40 + 10);
    ASSERT_TRUE(Pump([&] { return combo->GetText() == YString("three"); }));
}

} // namespace combo_edit_test
} // namespace corvale
