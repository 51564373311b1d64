#include "gui/YControlBehaviourFixture.h"
#include "gui/YTestDisplay.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/edits/YSelector.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YWindows.h"
#include "gui/windows/YX11WindowSystem.h"
#include "io/xml/YXMLNode.h"
#include "platform/MonotonicClock.h"
#include "platform/x11/XDisplay.h"
#include "platform/x11/XWindowControl.h"
#include "plugin/properties/YListProperty.h"

#include <gtest/gtest.h>

// After every other header: Xlib's macros (None, Bool, Status) would rename their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace selector_test
{

using test::YControlBehaviourFixture;

const char* const kNames[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six"};

// The test style with a settable brightness shift of the selected option (metric 34).
class SelectorStyle : public test::YTestStyle
{
public:
    int32_t GetMetric(int32_t index) override { return index == 34 ? brightnessShift : index; }
    int32_t brightnessShift = 0;
};

// A selector of 30 x 20 pixels at (10, 10) of the window, bound to a list value of three options.
class YSelectorTest : public YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YSelectorTest()
    {
        window->windowLook = &selectorStyle;
        // Colour 1: the base and, with no tint, the selection colour.
        selectorStyle.colors[1] = 0xFF80C0FFu;
        value.SetOptions(kNames, 3);
        value.Write(1);
        selector = new YSelector(window, YString("Sync"), &value, true);
        selector->position = YPoint{10, 10};
        selector->size = YSize{30, 20};
        selector->SetFlag(control_flags::kSizePassSetsSize, false);
        selector->selectionTint = 0;
        selector->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        OpenWindow();
    }
    ~YSelectorTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }

    YPoint At(int32_t x, int32_t y) const { return YPoint{selector->windowOrigin.x + x, selector->windowOrigin.y + y}; }
    int32_t Key(int32_t kind, int32_t key) { return Send(kind, At(1, 1), key); }
    void PaintInto(YBitmap& bitmap)
    {
        bitmap.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(selector, &bitmap);
        selector->Paint(drawer);
    }
    static uint32_t Pixel(const YBitmap& bitmap, int32_t x, int32_t y) { return bitmap.GetPixels()[x + y * bitmap.GetWidth()]; }
    static bool Near(uint32_t a, uint32_t b, int32_t tolerance)
    {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }

    SelectorStyle selectorStyle;
    YListProperty value;
    YSelector* selector = nullptr;
    int changes = 0;
};

TEST_F(YSelectorTest, FollowsAndSetsTheBoundListValue)
{
    ASSERT_EQ(selector->GetOptionCount(), 3);
    EXPECT_EQ(selector->GetOption(2).caption.GetText(), "Two");
    EXPECT_EQ(selector->GetSelection(), 1);

    // A click on the third cell selects it and writes the value; the change event is deferred.
    Send(YControlEvent::kLeftDown, At(25, 5), 0, YControlEvent::kLeftButton);
    EXPECT_EQ(selector->GetSelection(), 2);
    EXPECT_EQ(value.Get(), 2);
    EXPECT_EQ(changes, 0);
    Tick();
    EXPECT_EQ(changes, 1);

    // The value changed elsewhere: Actualise follows it.
    value.Write(0);
    selector->Actualise();
    EXPECT_EQ(selector->GetSelection(), 0);

    // Ctrl + right click resets the value, and the selection follows.
    value.defaultIndex = 2;
    Send(YControlEvent::kRightDown, At(5, 5), 0, YControlEvent::kRightButton | YControlEvent::kControlKey);
    Send(YControlEvent::kRightUp, At(5, 5), 0, YControlEvent::kControlKey);
    EXPECT_EQ(value.Get(), 2);
    EXPECT_EQ(selector->GetSelection(), 2);

    // A selection borrowed from another variable.
    int32_t shared = 1;
    selector->SetSelection(YBoundValue<int32_t>::Bind(&shared), false);
    EXPECT_EQ(selector->GetSelection(), 1);
    EXPECT_EQ(value.Get(), 1);
    selector->SetSelection(0, false);
    EXPECT_EQ(shared, 0);
}

TEST_F(YSelectorTest, ArrowsStopAtTheEndsAndAreConsumed)
{
    selector->SetFocus();
    EXPECT_EQ(Key(YControlEvent::kKeyDown, virtual_keys::kRight), 1);
    EXPECT_EQ(selector->GetSelection(), 2);
    EXPECT_EQ(Key(YControlEvent::kKeyDown, virtual_keys::kRight), 1);
    EXPECT_EQ(selector->GetSelection(), 2);
    EXPECT_EQ(Key(YControlEvent::kKeyUp, virtual_keys::kRight), 1);
    selector->SetSelection(0, false);
    EXPECT_EQ(Key(YControlEvent::kKeyDown, virtual_keys::kLeft), 1);
    EXPECT_EQ(selector->GetSelection(), 0);
    Tick();
    EXPECT_EQ(changes, 1);

    // Without options the arrows change nothing.
    selector->ClearOptions();
    selector->SetValue(nullptr, false);
    EXPECT_EQ(Key(YControlEvent::kKeyDown, virtual_keys::kLeft), 1);
    EXPECT_EQ(Key(YControlEvent::kKeyDown, virtual_keys::kRight), 1);
    EXPECT_EQ(selector->GetSelection(), 0);
    YControlPaintContext context(selector);
    EXPECT_EQ(selector->MeasureOptions(context.GetDrawer(), 0, -1), (YSize{16, 16}));
}

TEST_F(YSelectorTest, IndexesAreBoundedUnlessFreeAndStateLoadsAreBounded)
{
    selector->SetSelection(7, false);
    EXPECT_EQ(selector->GetSelection(), 2);
    selector->selectorFlags = YSelector::kFreeIndex;
    selector->SetSelection(9, false);
    EXPECT_EQ(selector->GetSelection(), 9);
    selector->selectorFlags = 0;

    YXMLNode state;
    selector->SetSelection(0, false);
    ASSERT_TRUE(selector->SaveWindowState(state));
    EXPECT_EQ(state.GetAttributeString(YHashedName("selected"), YString()), "0");
    state.SetAttribute(YHashedName("selected"), YVariant(int32_t(12)));
    selector->LoadWindowState(state);
    EXPECT_EQ(selector->GetSelection(), 2);
    EXPECT_EQ(value.Get(), 2);
    Tick();
    EXPECT_EQ(changes, 0);
}

TEST_F(YSelectorTest, AGridOfThreeColumnsAndSevenOptionsHasThreeRows)
{
    selector->ClearOptions();
    for (const char* name : kNames)
        selector->AddOption(YSharedCaption(name, 24));
    selector->selectorFlags = YSelector::kGrid;
    selector->columnCount = 3;
    selector->size = YSize{31, 30};
    window->LayoutWindow();
    // Cells of 31 / 3 and 30 / 3 pixels, filled row by row; the last row holds one cell.
    EXPECT_EQ(selector->GetOption(0).rect, (YRect{0, 0, 9, 9}));
    EXPECT_EQ(selector->GetOption(1).rect, (YRect{10, 0, 19, 9}));
    EXPECT_EQ(selector->GetOption(2).rect, (YRect{20, 0, 30, 9}));
    EXPECT_EQ(selector->GetOption(4).rect, (YRect{10, 10, 19, 19}));
    EXPECT_EQ(selector->GetOption(6).rect, (YRect{0, 20, 9, 29}));
    // One option of a grid is a row of three cells; seven take three rows.
    YControlPaintContext context(selector);
    const YSize one = selector->MeasureOptions(context.GetDrawer(), 0, 0);
    EXPECT_EQ(selector->MeasureOptions(context.GetDrawer(), 0, 6), (YSize{one.width, one.height * 3}));
    uint8_t axes = 0;
    selector->GetResizableAxes(axes);
    EXPECT_EQ(axes, 3);
}

TEST_F(YSelectorTest, OnlyTheCurrentGroupIsShownAndHeadersSwitchIt)
{
    selector->ClearOptions();
    selector->AddGroup(YSharedCaption("Left", 24));
    selector->AddOption(YSharedCaption("a", 24));
    selector->AddOption(YSharedCaption("b", 24));
    selector->AddGroup(YSharedCaption("Right", 24));
    selector->AddOption(YSharedCaption("c", 24));
    selector->AddOption(YSharedCaption("d", 24));
    selector->SetValue(nullptr, false);
    selector->size = YSize{100, 20};
    selector->SetSelection(0, false);
    window->LayoutWindow();
    // Headers are the caption margin wide (captions measure nothing without a font).
    EXPECT_EQ(selector->GetGroup(0).rect, (YRect{0, 0, 9, 19}));
    EXPECT_EQ(selector->GetGroup(1).rect, (YRect{90, 0, 99, 19}));
    EXPECT_EQ(selector->GetOption(0).rect, (YRect{10, 0, 49, 19}));
    EXPECT_EQ(selector->GetOption(1).rect, (YRect{50, 0, 89, 19}));
    EXPECT_TRUE(selector->GetOption(2).rect.right < selector->GetOption(2).rect.left);

    // The other header switches the shown options; the selection stays.
    Send(YControlEvent::kLeftDown, At(95, 5), 0, YControlEvent::kLeftButton);
    window->LayoutWindow();
    EXPECT_EQ(selector->GetCurrentGroup(), 1);
    EXPECT_EQ(selector->GetSelection(), 0);
    EXPECT_EQ(selector->GetGroup(1).rect, (YRect{10, 0, 19, 19}));
    EXPECT_EQ(selector->GetOption(2).rect, (YRect{20, 0, 59, 19}));
    EXPECT_TRUE(selector->GetOption(0).rect.right < selector->GetOption(0).rect.left);

    // Selecting an option of the first group shows that group again.
    selector->SetSelection(1, false);
    window->LayoutWindow();
    EXPECT_EQ(selector->GetCurrentGroup(), 0);
}

TEST_F(YSelectorTest, CellsAreFilledFramedAndHovered)
{
    // Cells 0..9, 10..19 and 20..29; the second is selected and filled plainly.
    YBitmap bitmap(30, 20);
    PaintInto(bitmap);
    EXPECT_EQ(Pixel(bitmap, 10, 0), 0xFF80C0FFu);
    EXPECT_EQ(Pixel(bitmap, 19, 19), 0xFF80C0FFu);
    EXPECT_EQ(Pixel(bitmap, 9, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(bitmap, 20, 10), 0xFF000000u);

    // The hover cell: the selection colour at alpha 256 x 30 / 256 over black.
    Send(YControlEvent::kMouseMove, At(25, 5));
    EXPECT_EQ(selector->GetHoverOption(), 2);
    PaintInto(bitmap);
    EXPECT_TRUE(Near(Pixel(bitmap, 25, 10), 0xFF0F161Eu, 1)) << std::hex << Pixel(bitmap, 25, 10);
    Send(YControlEvent::kMouseLeave, At(25, 5));
    EXPECT_EQ(selector->GetHoverOption(), -1);

    // A brightness shift of 64: two bands from the selection colour to the shifted one (x 191/255)
    // at the middle; a frame of 2 pixels keeps the selection colour at the cell's sides.
    selectorStyle.brightnessShift = 64;
    EXPECT_EQ(YSelector::ShiftBrightness(0xFF80C0FFu, 64), 0xFF5F8FBFu);
    PaintInto(bitmap);
    EXPECT_EQ(Pixel(bitmap, 15, 0), 0xFF80C0FFu);
    EXPECT_TRUE(Near(Pixel(bitmap, 15, 10), 0xFF5F8FBFu, 2)) << std::hex << Pixel(bitmap, 15, 10);
    EXPECT_TRUE(Near(Pixel(bitmap, 10, 10), 0xFF5F8FBFu, 2));
    selector->frameWidth = 2;
    PaintInto(bitmap);
    EXPECT_EQ(Pixel(bitmap, 10, 10), 0xFF80C0FFu);
    EXPECT_EQ(Pixel(bitmap, 11, 10), 0xFF80C0FFu);
    EXPECT_TRUE(Near(Pixel(bitmap, 12, 10), 0xFF5F8FBFu, 2));
    EXPECT_EQ(Pixel(bitmap, 19, 10), 0xFF80C0FFu);
}

TEST(YSelectorColorsTest, ShiftsKeepTheHueAndContrastFollowsTheBrightestChannel)
{
    struct Case
    {
        uint32_t color;
        int32_t shift;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFFF8000u, 55, 0xFFC86400u},  // bright: x (255 - 55) / 255
        {0xFF808080u, 200, 0xFF000000u}, // a shift not below the brightest channel gives black
        {0x80402000u, 64, 0x80804000u},  // dark: x min(64 + 64, 255) / 64
        {0xFF000000u, 30, 0xFF1E1E1Eu},  // black becomes grey of the shift
    };
    for (const Case& c : cases)
        EXPECT_EQ(YSelector::ShiftBrightness(c.color, c.shift), c.expected) << std::hex << c.color;
    EXPECT_EQ(YSelector::ContrastColor(0xFF204060u), 0xFF55AAFFu);
    EXPECT_EQ(YSelector::ContrastColor(0xFF000000u), 0xFFFFFFFFu);
    EXPECT_EQ(YSelector::ContrastColor(0xFF80FF00u), 0xFF000000u);
}

TEST(YSelectorDefinitionTest, ItemsBecomeOptionsAndTheStyleReadsTheSelectorsValueBarPair)
{
    YControl root;
    YXMLNode element;
    element.SetName(YString("selector"));
    for (const char* text : {"Left", "Right"})
        element.AddSubItem(YString("item"))->GetValue() = YVariant(YString(text));
    YControl* made = YSelector::CreateFromDefinition(&root, element);
    auto* selector = dynamic_cast<YSelector*>(made);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->controlType, YSelector::kControlTypeSelector);
    ASSERT_EQ(selector->GetOptionCount(), 2);
    EXPECT_EQ(selector->GetOption(1).caption.GetText(), "Right");
    EXPECT_EQ(selector->GetOption(1).caption.Get()->alignment, 24);

    test::YTestStyle style;
    style.colors[1] = 0xFF80C0FFu;
    selector->colorize = 0;
    selector->selectorValueBarColorize = 0;
    selector->selectorValueBarAlpha = 128;
    uint32_t color = 0;
    style.GetSelectorValueColor(color, selector);
    EXPECT_EQ(color, 0x8080C0FFu);
    // The value control's own pair does not apply to the selector colour.
    selector->valueBarAlpha = 64;
    style.GetSelectorValueColor(color, selector);
    EXPECT_EQ(color, 0x8080C0FFu);
    delete made;
}

// A selector of two groups in a hosted window on the test display, clicked through XTest.
class YSelectorXTest : public testing::Test, public YEventSubscriber
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!test::KeepTestDisplay(reason))
            FAIL() << "this test needs an X display (" << reason << ")";
        ResetGPUSettings();
        GetGPUSettings().enableOpenGL = 0;
        service = new YX11WindowSystem;
        YWindows::Get()->EnsureNativeWindowSystem(service);
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
        window = new YControl(&root, YString("window"));
        window->windowLook = &style;
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->size = YSize{200, 120};
        value.SetOptions(kNames, 4);
        selector = new YSelector(window, YString("Sync"), &value, false);
        selector->AddGroup(YSharedCaption("Straight", 24));
        selector->AddOption(YSharedCaption("a", 24));
        selector->AddOption(YSharedCaption("b", 24));
        selector->AddGroup(YSharedCaption("Dotted", 24));
        selector->AddOption(YSharedCaption("c", 24));
        selector->AddOption(YSharedCaption("d", 24));
        selector->position = YPoint{20, 20};
        selector->size = YSize{100, 20};
        selector->SetFlag(control_flags::kSizePassSetsSize, false);
        selector->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
    }
    void TearDown() override
    {
        UnsubscribeAll();
        if (window != nullptr)
        {
            service->DestroyNativeWindow(window);
            delete window;
        }
        window = nullptr;
        if (host != 0)
            platform::DestroyNativeWindow(host);
        ResetGPUSettings();
    }
    // Opens the window in a test host at (600, 500).
    void Open()
    {
        platform::WindowCreation creation;
        creation.x = 600;
        creation.y = 500;
        creation.width = 300;
        creation.height = 200;
        creation.mapped = true;
        host = platform::CreateNativeWindow(creation);
        ASSERT_TRUE(window->InitHostedWindow(0, false));
        window->SetHostWindow(host, 0);
        window->LayoutWindow();
        window->ShowWindow();
        ASSERT_TRUE(Pump([&] { return service->GetNativeHandle(window) != 0; }));
    }
    // Pumps the service and ticks the hub until the condition holds, at most two seconds.
    bool Pump(const std::function<bool()>& condition)
    {
        const int64_t end = platform::GetMonotonicMilliseconds() + 2000;
        while (!condition())
        {
            if (platform::GetMonotonicMilliseconds() > end)
                return false;
            platform::SyncDisplay();
            service->ProcessPendingMessages(0);
            YWindows::Get()->OnTimer();
            if (!condition())
                platform::WaitForGuiWork(5);
        }
        return true;
    }
    static void Click(int32_t x, int32_t y)
    {
        Display* display = static_cast<Display*>(platform::GetNativeDisplay());
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }

    YWindowsModule module;
    YX11WindowSystem* service = nullptr;
    test::YTestStyle style;
    YControl root;
    YControl* window = nullptr;
    YListProperty value;
    YSelector* selector = nullptr;
    platform::NativeWindow host = 0;
    int32_t changes = 0;
};

TEST_F(YSelectorXTest, ClicksPickAnOptionAndSwitchTheShownGroup)
{
    Open();
    // The first group is current: its header at x 0..9, the options at 10..49 and 50..89, the
    // second header at 90..99 of the selector.
    ASSERT_EQ(selector->GetOption(1).rect, (YRect{50, 0, 89, 19}));
    Click(600 + 20 + 60, 500 + 20 + 10);
    ASSERT_TRUE(Pump([&] { return changes > 0; }));
    EXPECT_EQ(selector->GetSelection(), 1);
    EXPECT_EQ(value.Get(), 1);

    // The second header shows the second group's options; the selection stays.
    Click(600 + 20 + 95, 500 + 20 + 10);
    ASSERT_TRUE(Pump([&] { return selector->GetCurrentGroup() == 1 && !selector->GetOption(2).rect.IsEmpty(); }));
    EXPECT_EQ(selector->GetSelection(), 1);
    EXPECT_EQ(selector->GetOption(3).rect, (YRect{60, 0, 99, 19}));
    Click(600 + 20 + 80, 500 + 20 + 10);
    ASSERT_TRUE(Pump([&] { return value.Get() == 3; }));
    EXPECT_EQ(selector->GetSelection(), 3);
    EXPECT_EQ(changes, 2);
}

} // namespace selector_test
} // namespace corvale
