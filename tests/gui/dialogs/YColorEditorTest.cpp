/*
 * Edits a colour by all the routes the editor offers: hex text, sliders, field, swatches, random
 * items, presets, window state and definitions. Whichever route is used, the tests expect the
 * packed colour and the parts of the editor they look at to agree afterwards. Hue and saturation
 * are remembered beside the packed colour, since black and greys cannot hold them. The previous
 * swatch is separate state that moves only when asked to or when a colour is loaded. Edits queue
 * change events, which the fixture delivers and counts.
 */
#include "gui/dialogs/YColorEditor.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "gui/YFakeFontFace.h"
#include "core/maps/YHashedName.h"
#include "core/numbers/YRandomGenerator.h"
#include "dsp/colors/YColor.h"
#include "gui/controls/YControlItem.h"
#include "gui/dialogs/YColorField.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/buttons/YColorSwatch.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YTracker.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvale
{
namespace color_editor_test
{

using E = YColorEditor;

// Builds the expected pixel. All three components run from 0 to 255, hue included, and the
// conversion fills in red, green and blue around the alpha already in pixel.
uint32_t HSV(int32_t h, int32_t s, int32_t v, uint32_t alpha = 0xFF000000u)
{
    uint32_t pixel = alpha;
    HSVToRGB(pixel, uint8_t(h), uint8_t(s), uint8_t(v));
    return pixel;
}

YString Text(const char* text) { return YString(text); }

// An editor with its own colour in the fixture's window (laid out), counting its change events.
class YColorEditorTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    // The font is in place before the editor is built, and the window has its size before it
    // opens, so the layout has room for the field that is later pressed with the mouse.
    YColorEditorTest()
    {
        style.font = font.get();
        window->size = YSize{800, 700};
        editor = new YColorEditor(window, YString("Editor"), YBoundColor());
        editor->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        OpenWindow();
    }
    // Events stop before the window closes, and the style lets go of the font before the font
    // member is destroyed.
    ~YColorEditorTest() override
    {
        UnsubscribeAll();
        CloseWindow();
        style.font = nullptr;
    }
    // Sets the starting colour for a test. Tests that call this and then count changes expect just
    // the one from the edit that follows. With updatePrevious the colour also becomes the one the
    // previous swatch offers.
    void Set(uint32_t color, bool updatePrevious = false) { editor->SetColor(YBoundColor(color), true, updatePrevious); }
    // The events queued by now and by what they ran (a field change queues the editor's).
    int32_t Changes()
    {
        Tick();
        Tick();
        const int32_t counted = changes;
        changes = 0;
        return counted;
    }
    // The boxes are indexed by the field's mode number, so mode must be 0, 1 or 2 here.
    YCheckBox* ModeBox(int32_t mode) const { return editor->GetModeGroup().GetBoxes()[size_t(mode)]; }

    std::unique_ptr<YFont> font = test::MakeFakeFont(8, 2, 5, 3);
    YColorEditor* editor = nullptr;
    int32_t changes = 0;
};

TEST_F(YColorEditorTest, AnOwnColourStartsOpaqueWhiteAndASharedOneIsEditedInPlace)
{
    EXPECT_EQ(editor->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(editor->GetHexEdit()->GetText(), "FFFFFFFF");
    EXPECT_EQ(editor->GetPreviousSwatch()->GetColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(editor->HasFlag(control_flags::kSaveSubControlState));
    // The children by their names.
    for (const char* name : {"field", "Red", "Alpha", "Hue", "Valuelabel", "Bluelabel", "hex", "ColorBox",
                             "ColorBoxPrevious"})
    {
        bool found = false;
        for (YControl* child : editor->GetChildren())
            found = found || child->GetName() == name;
        EXPECT_TRUE(found) << name;
    }

    // The bound editor keeps a pointer to this local variable, so the variable has to outlive the
    // binding.
    uint32_t shared = 0x80102030u;
    auto* bound = new YColorEditor(window, YString("Bound"), YBoundColor::Bind(&shared));
    EXPECT_EQ(bound->GetComponent(E::kAlpha), 0x80);
    // The new value is written through the binding into shared; the binding itself stays.
    bound->SetColor(YBoundColor(0xFF405060u), true, false);
    EXPECT_EQ(shared, 0xFF405060u);
    // An empty binding goes back to the own colour (still opaque white).
    bound->SetColor(YBoundColor(), true, false);
    EXPECT_EQ(bound->GetColor(), 0xFFFFFFFFu);
    // Once unbound, the editor no longer writes to the variable, which keeps the last colour it
    // was given.
    EXPECT_EQ(shared, 0xFF405060u);
    delete bound;
}

TEST_F(YColorEditorTest, HexTextsConfirmedWithEnterSetTheColour)
{
    struct Case
    {
        const char* typed;
        uint32_t color;
        const char* shown;
    };
    // Up to six digits are read as a number for red, green and blue with alpha 255; with eight,
    // the last two are alpha, so 80FF0040 becomes 0x4080FF00. The edit then shows the full eight
    // digits, whatever was typed.
    const Case cases[] = {
        {"80FF00", 0xFF80FF00u, "80FF00FF"},
        {"80FF0040", 0x4080FF00u, "80FF0040"},
        // Five digits: 0x080FF0 with alpha 255.
        {"80FF0", 0xFF080FF0u, "080FF0FF"},
        {"", 0xFF000000u, "000000FF"},
        // Digits up to the first other character.
        {"12zz", 0xFF000012u, "000012FF"},
    };
    // Key events go to the focused control, so without this Enter would not reach the hex edit.
    editor->GetHexEdit()->SetFocus();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        editor->GetHexEdit()->SetText(Text(c.typed));
        EXPECT_EQ(Send(YControlEvent::kKeyDown, {}, virtual_keys::kEnter), 1);
        EXPECT_EQ(editor->GetColor(), c.color);
        EXPECT_EQ(editor->GetHexEdit()->GetText(), c.shown);
        EXPECT_EQ(editor->GetCurrentSwatch()->GetColor(), c.color);
        EXPECT_EQ(Changes(), 1);
    }
    // The previous swatch keeps the colour the editor was opened with.
    EXPECT_EQ(editor->GetPreviousSwatch()->GetColor(), 0xFFFFFFFFu);
}

TEST_F(YColorEditorTest, BlackKeepsHueAndSaturationAndGreysKeepTheHue)
{
    // The three channels differ, so hue and saturation are not 0 and a reset to 0 in the steps
    // below would be noticed.
    const uint32_t colour = 0xC03366CCu;
    Set(colour);
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSV(colour, h, s, v);
    EXPECT_EQ(editor->GetComponent(E::kHue), h);
    EXPECT_EQ(editor->GetComponent(E::kSaturation), s);
    EXPECT_EQ(editor->GetComponent(E::kRed), 0x33);
    EXPECT_EQ(editor->GetComponent(E::kAlpha), 0xC0);

    // Black converts to hue 0 and saturation 0. The editor has to keep the earlier two, or pulling
    // the value down to 0 and up again would lose the colour.
    Set(0xFF000000u);
    EXPECT_EQ(editor->GetComponent(E::kValue), 0);
    EXPECT_EQ(editor->GetComponent(E::kHue), h);
    EXPECT_EQ(editor->GetComponent(E::kSaturation), s);
    EXPECT_EQ(editor->GetField()->GetHue(), h);
    EXPECT_EQ(editor->GetField()->GetSaturation(), s);
    EXPECT_EQ(editor->GetField()->GetValue(), 0);

    // A grey has a real saturation of 0, so that one is taken over; just the hue has no meaning
    // and is kept.
    Set(0xFF808080u);
    EXPECT_EQ(editor->GetComponent(E::kValue), 0x80);
    EXPECT_EQ(editor->GetComponent(E::kSaturation), 0);
    EXPECT_EQ(editor->GetComponent(E::kHue), h);
    EXPECT_EQ(editor->GetField()->GetHue(), h);
    // The sliders show the components.
    EXPECT_EQ(editor->GetSlider(E::kHue)->GetValue()->GetStoredText(), YString::FromInteger(h));
}

TEST_F(YColorEditorTest, TheRandomButtonsDrawFourStatesEachAndRandomKeepsAlpha)
{
    // A drawn component is bits 16 to 23 of the generator's state.
    const auto byteOf = [](uint64_t state) { return uint32_t((state >> 16) & 0xFFu); };
    Set(0x7F000000u);
    const uint64_t seed = 0x123456789ABCull;
    uint64_t states[8];
    uint64_t state = seed;
    // Works out the next eight states in advance, without touching the generator's own state: four
    // for each button.
    for (uint64_t& drawn : states)
        drawn = state = YRandomGenerator::Step(state);

    // The generator's state is global, so it is seeded right before use. One extra draw from here
    // on would shift all the expected bytes.
    YRandomGenerator::SetState(seed);
    // Through the "Random" item's caption-bar button.
    YButton itemButton(window, YString("Random"), YSharedCaption());
    // The preset bar's items follow the two random items.
    ASSERT_GE(editor->GetItems().Count(), 2);
    EXPECT_EQ(editor->GetItems()[0]->name, "Random");
    editor->OnCaptionItemClick(editor->GetItems()[0], &itemButton);
    // The first state is left; blue, green, red from the next three; alpha kept.
    EXPECT_EQ(editor->GetColor(),
              0x7F000000u | (byteOf(states[3]) << 16) | (byteOf(states[2]) << 8) | byteOf(states[1]));
    // Ending on states[3] proves that four states were used, even though the first one adds
    // nothing to the colour.
    EXPECT_EQ(YRandomGenerator::GetState(), states[3]);
    EXPECT_EQ(Changes(), 1);

    EXPECT_EQ(editor->GetItems()[1]->name, "RandomizeWithAlpha");
    editor->OnCaptionItemClick(editor->GetItems()[1], &itemButton);
    // Alpha, blue, green, red in this order.
    EXPECT_EQ(editor->GetColor(), (byteOf(states[4]) << 24) | (byteOf(states[7]) << 16) | (byteOf(states[6]) << 8) |
                                      byteOf(states[5]));
    // The second item goes on from states[3] without a new seed, so it ends four states later.
    EXPECT_EQ(YRandomGenerator::GetState(), states[7]);
    EXPECT_EQ(Changes(), 1);
}

TEST_F(YColorEditorTest, SwatchesAreGreysAndAPaletteAndAClickPicksTheirColour)
{
    const std::vector<YColorButton*>& swatches = editor->GetSwatches();
    // Nine greys come first, then four rows of twenty: ten hues at saturation 255, followed by the
    // same ten at 127.
    ASSERT_EQ(swatches.size(), 9u + 80u);
    // The greys are 32 * i - 1 with the first held at 0. Multiplying by 0x010101 copies the byte
    // into all three channels.
    const uint32_t greys[] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(swatches[i]->GetColor(), 0xFF000000u | greys[i] * 0x010101u) << i;
    // Hues are 255 * i / 10 rounded down: for i = 3, 76.5 becomes 76.
    const int32_t hues[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    const int32_t values[] = {255, 191, 127, 63};
    for (size_t row = 0; row < 4; ++row)
        for (size_t i = 0; i < 10; ++i)
        {
            EXPECT_EQ(swatches[9 + row * 20 + i]->GetColor(), HSV(hues[i], 255, values[row])) << row << "," << i;
            EXPECT_EQ(swatches[9 + row * 20 + 10 + i]->GetColor(), HSV(hues[i], 127, values[row])) << row << "," << i;
        }
    EXPECT_EQ(swatches[0]->minimalClientSize.height, 32);

    // Passing true makes this the opening colour as well, which the click on the previous swatch
    // relies on below.
    Set(0x40FFFFFFu, true);
    swatches[10]->Click();
    // Swatch 10 is the second hue of the first row. Its opaque alpha replaces the 0x40 set before.
    EXPECT_EQ(editor->GetColor(), HSV(25, 255, 255));
    EXPECT_EQ(editor->GetHexEdit()->GetText(), ColorToHex(HSV(25, 255, 255)));
    EXPECT_EQ(Changes(), 1);
    // A click on the previous swatch takes the opening colour back.
    editor->GetPreviousSwatch()->onLeftClick.ExecuteImmediately(
        YControlClickPayload{nullptr, editor->GetPreviousSwatch(), YPoint{}});
    EXPECT_EQ(editor->GetColor(), 0x40FFFFFFu);
    EXPECT_EQ(Changes(), 1);
}

TEST_F(YColorEditorTest, TheFieldTheSlidersAndTheModeBoxesEditTheColour)
{
    Set(0x80000000u | (HSV(0, 255, 255) & 0xFFFFFFu));
    // A press on the field's square (mode 0: saturation across, value upwards).
    YColorField* field = editor->GetField();
    // The press below is aimed with the field's window position, which means nothing until the
    // field is laid out.
    ASSERT_TRUE(field->IsShownWithSize());
    // 200 across is saturation 200, and 55 down is value 255 - 55 = 200. The release is sent too,
    // so that the drag ends here.
    Send(YControlEvent::kLeftDown, YPoint{field->windowOrigin.x + 200, field->windowOrigin.y + 55});
    Send(YControlEvent::kLeftUp, YPoint{field->windowOrigin.x + 200, field->windowOrigin.y + 55});
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(editor->GetColor(), HSV(0, 200, 200, 0x80000000u));
    EXPECT_EQ(editor->GetComponent(E::kSaturation), 200);

    // The red slider's value edited: RGBA changed.
    auto* red = editor->GetSlider(E::kRed);
    // The press left 200 in the red channel, so a slider at 0.0 has something to clear.
    red->SetNormalizedValue(0.0, false);
    EXPECT_EQ(editor->GetColor() & 0x00FF0000u, 0u);
    EXPECT_EQ(editor->GetColor() >> 24, 0x80u);
    // The hue slider: HSV changed, alpha kept.
    editor->GetSlider(E::kValue)->SetNormalizedValue(1.0, false);
    EXPECT_EQ(editor->GetComponent(E::kValue), 255);
    EXPECT_EQ(editor->GetColor() >> 24, 0x80u);
    // Both slider edits are still queued at this point and count separately.
    EXPECT_EQ(Changes(), 2);

    // Exactly one mode box is checked; checking "Value" moves the field to mode 2.
    EXPECT_TRUE(ModeBox(0)->IsChecked());
    // The boxes act as one group: checking this one has to uncheck box 0 and switch the field.
    ModeBox(2)->Click();
    EXPECT_EQ(field->GetMode(), 2);
    EXPECT_FALSE(ModeBox(0)->IsChecked());
    EXPECT_TRUE(ModeBox(2)->IsChecked());
    // Clicking the checked box leaves it checked.
    ModeBox(2)->Click();
    EXPECT_TRUE(ModeBox(2)->IsChecked());
    EXPECT_EQ(field->GetMode(), 2);
}

TEST_F(YColorEditorTest, PresetsStoreTheColourAsValueAndAMissingValueIsOpaqueBlack)
{
    Set(0x11223344u);
    YXMLNode preset;
    EXPECT_TRUE(editor->SavePreset(preset, 0, nullptr, false, YString()));
    // Alpha 0x11 moves from the top byte to the end of the text.
    EXPECT_EQ(preset.GetAttributeString(YHashedName("value"), YString()), "22334411");
    EXPECT_EQ(editor->GetPresetManager().GetTypeName(), "ycolor");

    // Applied through the manager: the colour, then the change event.
    YXMLNode other;
    other.SetAttribute(YHashedName("value"), YVariant(YString("A0B0C0")));
    // Going through the manager also raises the change event, which is counted below.
    EXPECT_TRUE(editor->GetPresetManager().LoadPresetNode(other));
    EXPECT_EQ(editor->GetColor(), 0xFFA0B0C0u);
    EXPECT_EQ(Changes(), 1);
    YXMLNode empty;
    // A preset without a value still loads and gives the same colour as an empty hex text.
    EXPECT_TRUE(editor->LoadPreset(empty));
    EXPECT_EQ(editor->GetColor(), 0xFF000000u);

    // The caption is an owned image of the colour, 48 x 24 scaled.
    style.scale = 2.0;
    YSharedCaption caption;
    ASSERT_TRUE(editor->GetPresetCaption(other, caption));
    const auto* image = dynamic_cast<const YBitmap*>(caption.Get()->imagePointer);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 96);
    EXPECT_EQ(image->GetHeight(), 48);
    // The editor is black by now, so this pixel shows that the caption takes its colour from the
    // preset node and not from the editor.
    EXPECT_EQ(image->GetPixels()[0], 0xFFA0B0C0u);
    style.scale = 1.0;
}

TEST_F(YColorEditorTest, WindowStateAndDefinitionsCarryTheColourInHex)
{
    Set(0xFF102030u);
    YXMLNode saved;
    editor->SaveWindowState(saved);
    EXPECT_EQ(saved.GetAttributeString(YHashedName("color"), YString()), "102030FF");

    // Ignored while the sub-control state is off (as built).
    YXMLNode state;
    state.SetAttribute(YHashedName("color"), YVariant(YString("AABBCC80")));
    editor->LoadWindowState(state);
    EXPECT_EQ(editor->GetColor(), 0xFF102030u);
    editor->SetFlag(control_flags::kSaveSubControlState, true);
    // Checks box 1 first and then sets the field back to mode 0, so the two disagree. Loading must
    // bring the field back to the checked box; in the other order the check could already have
    // moved it.
    ModeBox(1)->SetChecked(true, true);
    editor->GetField()->SetMode(0);
    editor->LoadWindowState(state);
    EXPECT_EQ(editor->GetColor(), 0x80AABBCCu);
    // A loaded colour counts as the opening colour, so the previous swatch follows it.
    EXPECT_EQ(editor->GetPreviousSwatch()->GetColor(), 0x80AABBCCu);
    EXPECT_EQ(editor->GetField()->GetMode(), 1);

    YXMLNode definition;
    test::ParseDefinitionText(definition, "<window><coloreditor color=\"11223344\"/></window>");
    YControl owner(window, YString("Owner"));
    owner.LoadDefinition(definition);
    ASSERT_EQ(owner.GetChildCount(), 1);
    auto* made = dynamic_cast<YColorEditor*>(owner.GetChild(0));
    ASSERT_NE(made, nullptr);
    // Definitions use the same digit order, alpha last: 11223344 becomes 0x44112233.
    EXPECT_EQ(made->GetColor(), 0x44112233u);
    EXPECT_EQ(made->GetPreviousSwatch()->GetColor(), 0x44112233u);
}

} // namespace color_editor_test
} // namespace corvale
