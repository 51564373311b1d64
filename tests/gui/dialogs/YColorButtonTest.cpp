/*
 * Drives a colour button through painting, saving, loading and its modal colour editor. The
 * fixture stands in for the user: a click on the button runs modalScript, which notes the running
 * editor in shown and passes it to the action the test has set. That action edits the colour and
 * clicks Ok or Cancel while the button's Click is still on the stack. Change events are queued, so
 * a test has to Tick before it counts them.
 */
#include "gui/dialogs/YColorButton.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "gui/YFakeFontFace.h"
#include "core/maps/YHashedName.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/dialogs/YColorEditor.h"
#include "gui/dialogs/YColorField.h"
#include "gui/standard/buttons/YColorSwatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvale
{
namespace color_button_test
{

class YColorButtonTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YColorButtonTest()
    {
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        button = new YColorSelectButton(window, YString("Pick"), YBoundColor(0xFF204060u));
        button->position = YPoint{10, 10};
        button->size = YSize{40, 20};
        // The paint test reads fixed pixel positions, so the button has to keep the 40 by 20 set
        // above when the window is laid out.
        button->SetFlag(control_flags::kSizePassSetsSize, false);
        button->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        OpenWindow();
        // This runs inside button->Click(). A failed ASSERT here leaves just the lambda, not the
        // test, so the test checks shown again after the click.
        fake->modalScript = [this](YControl* running) {
            shown = dynamic_cast<YColorEditor*>(running);
            ASSERT_NE(shown, nullptr);
            if (action)
                action(*shown);
        };
    }
    // The script and the subscription both capture this, so they go before the window closes. The
    // style's font pointer is cleared in the body because the font itself is destroyed right after
    // it, with the members.
    ~YColorButtonTest() override
    {
        fake->modalScript = nullptr;
        UnsubscribeAll();
        CloseWindow();
        style.font = nullptr;
    }
    // The window's Ok (1) or Cancel (2) button.
    static YButton* FindButton(YControl& parent, int32_t result)
    {
        for (YControl* child : parent.GetChildren())
            if (auto* found = dynamic_cast<YButton*>(child); found != nullptr && found->modalValue == result)
                return found;
        return nullptr;
    }
    // Delivers the queued events, then returns the count since the last reset and starts again
    // from 0.
    int32_t Changes()
    {
        Tick();
        const int32_t counted = changes;
        changes = 0;
        return counted;
    }

    std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    YColorSelectButton* button = nullptr;
    YColorEditor* shown = nullptr;
    // Set this before clicking the button. While it is empty, the script just records the editor.
    std::function<void(YColorEditor&)> action;
    int32_t changes = 0;
};

TEST_F(YColorButtonTest, TheColourShowsInsideTheFrameAtTheStyleColoursAlpha)
{
    style.colors[1] = 0x80FFFFFFu;
    // Paints over opaque black, so a half transparent colour shows up as about half its channel
    // value: 255 * 128 / 255 = 128.
    const auto paint = [this](uint32_t color) {
        button->SetColor(color);
        YBitmap bitmap(40, 20);
        bitmap.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(button, &bitmap);
        button->Paint(drawer);
        return bitmap;
    };
    const YBitmap opaque = paint(0xFFFF0000u);
    const YBitmap clear = paint(0x00FF0000u);
    const auto at = [](const YBitmap& bitmap, int32_t x, int32_t y) { return bitmap.GetPixels()[y * 40 + x]; };
    for (const YPoint p : {YPoint{3, 3}, YPoint{36, 10}, YPoint{20, 16}})
        EXPECT_EQ(at(opaque, p.x, p.y), 0xFF000000u) << p.x << "," << p.y;
    // The frame 4 pixels inside, half white over black.
    const uint32_t frame = at(opaque, 4, 4);
    EXPECT_EQ(frame, at(opaque, 35, 15));
    EXPECT_NEAR(double(frame & 0xFFu), 128.0, 2.0);
    // Inside: red at half alpha, whatever the colour's own alpha.
    const uint32_t inside = at(opaque, 5, 5);
    EXPECT_NEAR(double((inside >> 16) & 0xFFu), 128.0, 2.0);
    // Green and blue stay 0, so none of the white frame colour is mixed into the fill.
    EXPECT_EQ(inside & 0xFFFFu, 0u);
    for (int32_t y = 5; y <= 14; ++y)
        for (int32_t x = 5; x <= 34; ++x)
            ASSERT_EQ(at(clear, x, y), at(opaque, x, y)) << x << "," << y;
}

TEST_F(YColorButtonTest, WindowStateAndDefinitionCarryTheColour)
{
    YXMLNode saved;
    button->SaveWindowState(saved);
    // The text puts alpha last while the packed colour has it in the top byte: 0xFF204060 is
    // written as 204060FF.
    EXPECT_EQ(saved.GetAttributeString(YHashedName("color"), YString()), "204060FF");
    YXMLNode missing;
    button->LoadWindowState(missing);
    // A state without the attribute leaves the colour as it was.
    EXPECT_EQ(button->GetColor(), 0xFF204060u);
    YXMLNode state;
    state.SetAttribute(YHashedName("color"), YVariant(YString("01020304")));
    button->LoadWindowState(state);
    EXPECT_EQ(button->GetColor(), 0x04010203u);

    YXMLNode definition;
    test::ParseDefinitionText(definition, "<window><colorselectbutton color=\"ABCDEF\"/><colorselectbutton/></window>");
    YControl owner(window, YString("Owner"));
    owner.LoadDefinition(definition);
    ASSERT_EQ(owner.GetChildCount(), 2);
    auto* made = dynamic_cast<YColorSelectButton*>(owner.GetChild(0));
    ASSERT_NE(made, nullptr);
    // Six digits carry no alpha, so the colour comes out opaque.
    EXPECT_EQ(made->GetColor(), 0xFFABCDEFu);
    EXPECT_EQ(dynamic_cast<YColorButton*>(owner.GetChild(1))->GetColor(), YColorButton::kDefaultColor);

    // Outside a GUI module a click opens nothing.
    YControl orphanRoot;
    // This root is not connected to the fixture's module, so the button finds no GUI module above
    // it.
    orphanRoot.SetFlag(control_flags::kWindowContainer, true);
    auto* orphanWindow = new YControl(&orphanRoot, YString("W"));
    auto* orphan = new YColorSelectButton(orphanWindow, YString("Orphan"), YBoundColor());
    orphan->Click();
    EXPECT_TRUE(fake->modalRuns.empty());
    EXPECT_EQ(orphan->GetColor(), YColorButton::kDefaultColor);
    delete orphanWindow;
}

TEST_F(YColorButtonTest, SelectAColorPreviewsLiveAndCancelPutsTheColourBack)
{
    uint32_t previewed = 0;
    // previewed is read during the run, because by the time Click returns Cancel has already put
    // the old colour back.
    action = [this, &previewed](YColorEditor& editor) {
        EXPECT_EQ(editor.GetName(), "ColorEditor");
        EXPECT_EQ(editor.GetColor(), 0xFF204060u);
        EXPECT_EQ(editor.GetPreviousSwatch()->GetColor(), 0xFF204060u);
        // Laid out: the field at its own size, the two swatches beside it.
        const YColorField* field = editor.GetField();
        EXPECT_EQ(field->size, (YSize{YColorField::kWidth, YColorField::kSide}));
        EXPECT_GT(editor.GetCurrentSwatch()->position.x, field->position.x + field->size.width);
        EXPECT_GT(editor.GetCurrentSwatch()->size.width, 0);
        changes = 0;
        editor.PickSwatch(*editor.GetSwatches()[9]);
        // The first Tick brings the editor's change to the button, which takes the colour and
        // queues its own change. The second Tick delivers that one to the counter.
        Tick();
        previewed = button->GetColor();
        Tick();
        EXPECT_EQ(changes, 1);
        FindButton(editor, 2)->Click();
    };
    button->Click();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(fake->created.back().title, "Select a color");
    // Swatch 9, the first after the nine greys, is pure red.
    EXPECT_EQ(previewed, 0xFFFF0000u);
    EXPECT_EQ(button->GetColor(), 0xFF204060u);
    // The live preview's change (counted in the run), then the restore.
    EXPECT_EQ(Changes(), 2);

    // Ok keeps the editor's colour.
    action = [this](YColorEditor& editor) {
        // The action does not Tick, yet the button must hold this colour as soon as Click returns.
        editor.SetColor(YBoundColor(0x80112233u), true, false);
        FindButton(editor, 1)->Click();
    };
    button->Click();
    EXPECT_EQ(button->GetColor(), 0x80112233u);
    EXPECT_GE(Changes(), 1);
}

} // namespace color_button_test
} // namespace corvale
