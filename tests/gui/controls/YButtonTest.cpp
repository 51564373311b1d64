#include "gui/controls/YButton.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YTestStyle.h"
#include "core/YException.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YWindowPainter.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace button_test
{

namespace cf = control_flags;

struct Recorder : YEventSubscriber
{
    std::vector<int64_t> values;
    std::vector<YControl*> senders;
};

// Takes drops of one text and counts repaint requests.
class DropTarget : public YControl
{
public:
    using YControl::YControl;
    bool AcceptsDrop(YControl*, const YString& text, YPoint) override { return text == "yes"; }
    bool Drop(YControl*, const YString& text, YPoint point) override
    {
        dropped = point;
        return text == "yes";
    }
    void Invalidate() override { ++invalidations; }
    YPoint dropped{-1, -1};
    int32_t invalidations = 0;
};

class NotedStatic : public YStatic
{
public:
    using YStatic::YStatic;
    void OnCaptionChanged(const YSharedCaption& caption) override
    {
        seen.push_back(caption.GetText());
        YStatic::OnCaptionChanged(caption);
    }
    std::vector<YString> seen;
};

TEST(YButtonTest, ClickSubscriptionResetAndValueEvents)
{
    YControl window;
    Recorder recorder;
    YButton plain(&window, YString("Plain"), YSharedCaption("Plain", 0x18));
    EXPECT_FALSE(plain.onClick.HasSubscribers());
    EXPECT_EQ(plain.controlType, YButton::kControlTypeButton);
    EXPECT_EQ(plain.unswitchedValue, -1);
    EXPECT_EQ(plain.sharedCaption.GetText(), "Plain");

    YButtonClickSubscription subscription;
    subscription.subscriber = &recorder;
    subscription.handler = [](YEventSubscriber* subscriber, const YButtonValuePayload& payload) {
        auto* r = static_cast<Recorder*>(subscriber);
        r->senders.push_back(payload.button);
        r->values.push_back(payload.value);
    };
    YSharedCaption caption("Go", 0x18);
    YButton button(&window, YString("Go"), caption, subscription);
    EXPECT_EQ(caption.GetReferenceCount(), 2); // the button holds a new reference to the caption
    button.onClick.ExecuteImmediately(YButtonValuePayload{nullptr, &button, 7, 0});
    EXPECT_EQ(recorder.values, std::vector<int64_t>{7});
    EXPECT_EQ(recorder.senders, std::vector<YControl*>{&button});

    // Reset: the reset event runs before ResetState returns.
    bool reset = false;
    button.onReset.Subscribe(&recorder, [flag = &reset](const YButtonResetPayload& payload) {
        *flag = payload.button != nullptr && payload.value == 0;
    });
    button.ResetState();
    EXPECT_TRUE(reset);

    // A value goes to the value event at once; without subscribers nothing answers.
    EXPECT_EQ(plain.OnValue(3), 0);
    button.onValueEvent.Subscribe(&recorder, [r = &recorder](const YButtonValuePayload& payload) {
        r->values.push_back(payload.value * 100 + payload.extra);
    });
    EXPECT_EQ(button.OnValue(4), 1);
    EXPECT_EQ(recorder.values.back(), 400);
}

TEST(YButtonTest, DefaultButtonAndCaptionReplacement)
{
    YControl root;
    root.SetFlag(cf::kWindowContainer, true);
    YControl window(&root, YString("W"));
    auto* button = new YButton(&window, YString("Ok"), YSharedCaption("Ok", 0x18));
    button->MakeDefaultButton();
    EXPECT_TRUE(button->IsDefaultButton());
    EXPECT_EQ(button->GetFontIndex(), YButton::kFontBold);
    ASSERT_EQ(window.auxiliaryControls.Count(), 1);
    delete button; // a destroyed default button leaves its window's list
    EXPECT_EQ(window.auxiliaryControls.Count(), 0);

    NotedStatic text(&window, YString("Text"), YSharedCaption("old", 0));
    YSharedCaption replacement("new", 0);
    text.SetCaption(replacement);
    EXPECT_EQ(text.seen, std::vector<YString>{YString("new")});
    EXPECT_EQ(text.GetCaptionCopy().GetText(), "new");
    EXPECT_EQ(replacement.GetReferenceCount(), 2);
    uint8_t axes = 0;
    text.GetResizableAxes(axes);
    EXPECT_EQ(axes, 3);
    EXPECT_EQ(text.GetStaticCaption(), &text.sharedCaption);
}

TEST(YButtonTest, DefaultControlBehaviours)
{
    YControl root;
    root.SetFlag(cf::kWindowContainer, true);
    auto* window = new YControl(&root, YString("W"));
    auto* target = new DropTarget(window, YString("Target"));
    auto* inner = new YControl(target, YString("Inner"));
    auto* leaf = new YControl(inner, YString("Leaf"));

    // Drops climb to the nearest ancestor with a handler, with the point unchanged; the
    // top-level window without one refuses.
    EXPECT_TRUE(leaf->AcceptsDrop(nullptr, YString("yes"), YPoint{3, 4}));
    EXPECT_FALSE(leaf->AcceptsDrop(nullptr, YString("no"), YPoint{3, 4}));
    EXPECT_TRUE(leaf->Drop(nullptr, YString("yes"), YPoint{3, 4}));
    EXPECT_EQ(target->dropped, (YPoint{3, 4}));
    auto* sibling = new YControl(window, YString("Sibling"));
    EXPECT_FALSE(sibling->AcceptsDrop(nullptr, YString("yes"), YPoint{}));
    EXPECT_FALSE(sibling->Drop(nullptr, YString("yes"), YPoint{}));

    // Plastic sizing is a service the base does not offer.
    try
    {
        leaf->ComputePlasticControlSize(0, 10);
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& exception)
    {
        EXPECT_EQ(exception.GetMessage(), "Service \"compute plastic control size\" is not implemented.");
        EXPECT_EQ(exception.GetCode(), 1);
    }
    int32_t width = 5;
    int32_t height = 6;
    leaf->ComputeOwnSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(window->AdjustDragSize(YSize{33, 44}), (YSize{33, 44}));
    target->Actualise();
    EXPECT_EQ(target->invalidations, 1);
    delete window;
}

// A window painter that hands out one drawer and counts the hand-backs.
class CountingPainter : public YWindowPainter
{
public:
    YDrawer* CreateDrawer(YControl*) override { return &drawer; }
    void ReleaseDrawer(YDrawer* released) override { released == &drawer ? ++releases : --releases; }
    YDrawerToYBitmap drawer;
    int32_t releases = 0;
};

TEST(YButtonTest, PaintContextOfAControlAsksTheWindowsStyle)
{
    test::YTestStyle style;
    YFont font;
    style.font = &font;
    YControl root;
    root.SetFlag(cf::kWindowContainer, true);
    auto* window = new YControl(&root, YString("W"));
    window->windowLook = &style;
    auto* control = new YControl(window, YString("C"));
    control->SetFont(3);
    control->size = YSize{4, 3};
    window->focusedControl = control;

    YBitmap bitmap(6, 5);
    bitmap.Fill(0xFF000000u);
    YControlDrawerToYBitmap context(control, &bitmap);
    EXPECT_EQ(context.style, &style);
    EXPECT_EQ(context.control, control);
    uint8_t state = 0;
    EXPECT_EQ(context.GetState(state), 3); // enabled in the tree and focused
    EXPECT_EQ(context.GetFont(-1), &font);
    EXPECT_EQ(context.controlFontIndex, 3);
    EXPECT_EQ(context.ScaleValue(10), 10);

    // The base background asks the style to paint the control by its type.
    EXPECT_TRUE(control->PaintBackground(context));
    EXPECT_EQ(style.painted, 1);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(bitmap.GetPixels()[y * 6 + x], x < 4 && y < 3 ? style.fillColor : 0xFF000000u) << x << "," << y;

    // Without a native window the context measures on its own; with one the window painter's
    // drawer serves and goes back at the end of the scope, also when an exception leaves it.
    {
        YControlPaintContext measuring(control);
        EXPECT_EQ(measuring.GetDrawer().control, control);
    }
    auto* painter = new CountingPainter;
    window->windowPainter = painter;
    window->SetFlag(cf::kNativeWindow, true);
    try
    {
        YControlPaintContext painting(control);
        EXPECT_EQ(&painting.GetDrawer(), &painter->drawer);
        throw YException(YString("stop"), 0);
    }
    catch (const YException&)
    {
    }
    EXPECT_EQ(painter->releases, 1);
    window->SetFlag(cf::kNativeWindow, false);
    delete window;
}

// A window with a switchable button over a bool the test owns.
class YButtonInputTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YButtonInputTest()
    {
        button = new YButton(window, YString("B"), YSharedCaption("Off", 0x18));
        button->position = YPoint{10, 10};
        button->size = YSize{60, 20};
        button->SetFlag(cf::kSizePassSetsSize, false);
        button->onClick.Subscribe(this, [this](const YButtonValuePayload& payload)
                                  { clicks.push_back(payload.value); });
        button->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        OpenWindow();
    }
    ~YButtonInputTest() override { UnsubscribeAll(); }

    YButton* button = nullptr;
    std::vector<int64_t> clicks;
    int32_t changes = 0;
};

TEST_F(YButtonInputTest, APressReleasedOverTheButtonClicksOnTheNextTick)
{
    Send(YControlEvent::kLeftDown, {20, 20});
    Send(YControlEvent::kLeftUp, {22, 20});
    EXPECT_TRUE(clicks.empty());
    Tick();
    EXPECT_EQ(clicks, std::vector<int64_t>{0});
    EXPECT_EQ(changes, 1);
    // Released beside it: no click.
    Send(YControlEvent::kLeftDown, {20, 20});
    Send(YControlEvent::kLeftUp, {200, 200});
    Tick();
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(YButtonInputTest, ASwitchableButtonTogglesTheSharedBoolAndShowsItsSwitchedCaption)
{
    bool shared = true;
    button->MakeSwitchable(YBoolReference::Shared(&shared));
    button->SetAlternateCaption(YSharedCaption("On", 0x18));
    EXPECT_TRUE(button->IsSwitched());
    EXPECT_EQ(button->GetShownCaption().GetText(), "On");
    button->Click();
    EXPECT_FALSE(shared);
    EXPECT_EQ(button->GetShownCaption().GetText(), "Off");
    EXPECT_EQ(clicks, std::vector<int64_t>{0});
    // An owner's change shows at once; SetSwitched notifies only when asked.
    shared = true;
    EXPECT_EQ(button->GetShownCaption().GetText(), "On");
    button->SetSwitched(false, false);
    EXPECT_FALSE(shared);
    EXPECT_EQ(changes, 1);
    button->SetSwitched(true, true);
    EXPECT_EQ(changes, 2);

    // Its own bool from a start value; an empty switched caption shows the caption.
    YButton own(window, YString("Own"), YSharedCaption("Plain", 0x18));
    own.MakeSwitchable(YBoolReference::StartValue(true));
    EXPECT_TRUE(own.IsSwitched());
    EXPECT_EQ(own.GetShownCaption().GetText(), "Plain");
    own.Click();
    EXPECT_FALSE(own.IsSwitched());
    EXPECT_TRUE(shared);

    // Without a bool to share: switchable on its own, starting off; a button that shared one
    // goes back to its own.
    YButton lone(window, YString("Lone"), YSharedCaption("Lone", 0x18));
    lone.MakeSwitchable(YBoolReference{});
    EXPECT_TRUE(lone.IsSwitchable());
    EXPECT_FALSE(lone.IsSwitched());
    lone.Click();
    EXPECT_TRUE(lone.IsSwitched());
    button->MakeSwitchable(YBoolReference{});
    button->Click();
    EXPECT_TRUE(button->IsSwitched());
    EXPECT_TRUE(shared);
}

TEST_F(YButtonInputTest, EnterPressesTheFocusedButtonAndTheDefaultButtonAnywhere)
{
    button->SetFocus();
    EXPECT_EQ(Send(YControlEvent::kKeyDown, {}, virtual_keys::kEnter), 1);
    EXPECT_EQ(Send(YControlEvent::kKeyUp, {}, virtual_keys::kEnter), 1);
    EXPECT_EQ(clicks.size(), 1u); // at the press, once
    // Another control has the focus: only the default button takes Enter.
    auto* other = Child(window, "other", {100, 100, 120, 120});
    window->LayoutWindow();
    other->SetFocus();
    EXPECT_EQ(Send(YControlEvent::kKeyDown, {}, virtual_keys::kEnter), 0);
    button->MakeDefaultButton();
    EXPECT_EQ(Send(YControlEvent::kKeyDown, {}, virtual_keys::kEnter), 1);
    EXPECT_EQ(Send(YControlEvent::kKeyUp, {}, virtual_keys::kEnter), 1);
    EXPECT_EQ(clicks.size(), 2u);
    // Other keys still reach the base.
    EXPECT_EQ(Send(YControlEvent::kKeyDown, {}, 'Q'), 0);
}

TEST_F(YButtonInputTest, TheCloseButtonClosesItsWindowWithResultTwo)
{
    auto* close = new YButton(window, YButton::kKindClose);
    EXPECT_EQ(close->GetName(), "Close");
    EXPECT_EQ(close->GetShownCaption().GetText(), "Close");
    EXPECT_EQ(close->controlType, YButton::kControlTypeButton);
    close->Click();
    EXPECT_EQ(window->modalResult, 2);
    EXPECT_THROW(YButton(window, 7), YException);

    button->ShowBackground(false);
    EXPECT_EQ(button->controlType, YButton::kControlTypeNoBackground);
    button->ShowBackground(true);
    EXPECT_EQ(button->controlType, YButton::kControlTypeButton);
}

} // namespace button_test
} // namespace corvale
