#include "gui/graphs/generators/YSignalGeneratorEditor.h"

#include "gui/YControlBehaviourFixture.h"
#include "generators/YSignalGenerator.h"
#include "generators/YSignalShapeTables.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/controls/YListItem.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/generators/YSignalGeneratorPreview.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/scales/YScaleItem.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "io/xml/YXMLNode.h"
#include "modulators/YLFOShape.h"
#include "plugin/parameters/YParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace signal_generator_editor_test
{

using Ev = YControlEvent;

std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

YControl* Find(YControl* root, const char* name)
{
    if (Text(root->GetName()) == name)
        return root;
    for (YControl* child : root->GetChildren())
        if (YControl* found = Find(child, name))
            return found;
    return nullptr;
}

YButton* Button(YControl* root, const char* name) { return dynamic_cast<YButton*>(Find(root, name)); }

// The editor fills the fixture's window; generators are the editor's own unless a test gives one.
class SignalGeneratorEditorTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    SignalGeneratorEditorTest()
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
    }
    ~SignalGeneratorEditorTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }
    YSignalGeneratorEditor* Open(YSignalGenerator* given = nullptr)
    {
        auto* editor = new YSignalGeneratorEditor(window, YString("Editor"), given);
        YControl::SetClientControl(window, editor);
        window->LayoutWindow();
        editor->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        return editor;
    }
    // Sends a mouse event to the control at a point relative to it.
    static int32_t Mouse(YControl* control, int32_t kind, YPoint at, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        YControlEvent event;
        event.target = control;
        event.kind = kind;
        event.position = YPoint{control->windowOrigin.x + at.x, control->windowOrigin.y + at.y};
        event.modifiers = modifiers;
        event.wheel = wheel;
        return control->HandleEvent(event);
    }

    int32_t changes = 0;
};

TEST_F(SignalGeneratorEditorTest, BuildsOnItsOwnGeneratorWithTheKnobsBoundToIt)
{
    YSignalGeneratorEditor* editor = Open();
    YSignalGenerator& generator = editor->GetGenerator();
    EXPECT_EQ(editor->GetShapeProperty().Get(), 5.0);
    EXPECT_EQ(editor->GetCustomDepthProperty().Get(), 0.0);
    EXPECT_EQ(editor->GetStepDepthProperty().Get(), 0.0);
    EXPECT_EQ(editor->GetSmoothnessProperty().Get(), 0.0);
    EXPECT_EQ(editor->GetShapeProperty().holder.pointer, &generator.editedShape.position);
    EXPECT_EQ(editor->GetCustomDepthProperty().holder.pointer, &generator.editedShape.envelopeDepth);
    EXPECT_EQ(editor->GetStepDepthProperty().holder.pointer, &generator.editedShape.stepDepth);
    EXPECT_EQ(editor->GetSmoothnessProperty().holder.pointer, &generator.editedShape.smoothness);
    for (const char* name : {"ModeShape", "ModeHarmonics", "ConvertToHarmonics", "ModeNormal", "Trackers", "Shape",
                             "CustomShapeDepth", "StepDepth", "Smooth", "Advanced", "Viewer", "sin", "tri", "rect",
                             "saw", "Magnitudes", "Phases", "Generator", "Random", "Presets", "Randomize"})
        EXPECT_NE(Find(editor, name), nullptr) << name;
    EXPECT_EQ(editor->GetPreview()->phase, &generator.editedShape.Phase);
    EXPECT_EQ(editor->GetPreview()->minimalClientSize.height, 170);
    EXPECT_EQ(editor->controlType, 5);
    // Icon captions: the convert arrow, the edit buttons' pictures, the preset buttons.
    const auto icon = [&](const char* name) { return Button(editor, name)->GetShownCaption().Get()->imageIndex; };
    EXPECT_EQ(icon("ConvertToHarmonics"), YStandardNames::FindIcon(YString("down")));
    EXPECT_EQ(icon("Presets"), YStandardNames::FindIcon(YString("presets")));
    EXPECT_EQ(icon("Random"), YStandardNames::FindIcon(YString("randomize")));
    EXPECT_FALSE(editor->HasFlag(control_flags::kTabStop));
    EXPECT_TRUE(editor->HasFlag(control_flags::kDocumentationPicture));
    // The shape knob's long shape names stay inside its text area; the other knobs may run past.
    EXPECT_EQ(editor->GetShapeKnob()->knobFlags & YKnob::kValueTextOverflow, 0);
    EXPECT_NE(editor->GetSmoothnessKnob()->knobFlags & YKnob::kValueTextOverflow, 0);
    EXPECT_EQ(editor->GetMagnitudesGraph().values, generator.editedHarmonics.magnitudes);
    EXPECT_EQ(editor->GetPhasesGraph().values, generator.editedHarmonics.phases);
    EXPECT_EQ(editor->GetMagnitudesGraph().count, &generator.HarmonicCount);
    for (int32_t slot = 0; slot < YSignalGeneratorEditor::kSubWindowCount; ++slot)
        EXPECT_EQ(editor->GetSubWindow(YSignalGeneratorEditor::SubWindow(slot)), nullptr);

    // A loaded preset re-lays the editor out and announces the change.
    YPresetManager& presets = generator.GetPresetManager();
    presets.PresetLoaded.ExecuteImmediately(YPresetManagerEventPayload{nullptr, &presets});
    EXPECT_EQ(changes, 1);
}

TEST_F(SignalGeneratorEditorTest, ShapeButtonsSetExactPositionsAndTheKnobNamesTheShape)
{
    YSignalGeneratorEditor* editor = Open();
    YSignalGenerator& generator = editor->GetGenerator();
    int32_t positionEvents = 0;
    generator.settingChanged[YSignalGenerator::kSettingPosition].Subscribe(
        this, [&](const YSignalGeneratorSettingPayload&) { ++positionEvents; });
    const struct
    {
        const char* button;
        double position;
        const char* text;
    } kCases[] = {{"tri", 1.0, "Triangle"}, {"sin", 5.0, "Sine"}, {"rect", 11.0, "Rectangle"}, {"saw", 13.0, "Saw"}};
    generator.editedShape.position = 5.37;
    for (const auto& entry : kCases)
    {
        Button(editor, entry.button)->Click();
        EXPECT_EQ(generator.editedShape.position, entry.position) << entry.button;
        EXPECT_EQ(generator.renderingShape.position, entry.position) << entry.button;
        EXPECT_EQ(Text(editor->GetShapeProperty().FormatValue()), entry.text);
    }
    EXPECT_EQ(positionEvents, 4);
    EXPECT_EQ(changes, 4);
}

// The four embedded symbols decode at 32 x 22 with an opaque outline over a translucent fill, and
// the shape buttons show them as mask captions in colour 1.
TEST_F(SignalGeneratorEditorTest, ShapeButtonsShowTheirEmbeddedSymbolMasks)
{
    YSignalGeneratorEditor* editor = Open();
    const struct
    {
        const char* button;
        uint8_t fill;
    } kSymbols[] = {{"sin", 64}, {"tri", 77}, {"rect", 77}, {"saw", 77}};
    for (int32_t i = 0; i < 4; ++i)
    {
        const YAlphaMask& mask = editor->GetSymbolMask(i);
        ASSERT_EQ(mask.GetWidth(), 32) << i;
        ASSERT_EQ(mask.GetHeight(), 22) << i;
        int32_t opaque = 0, filled = 0, empty = 0;
        for (int32_t p = 0; p < 32 * 22; ++p)
        {
            const uint8_t c = mask.GetCoverage()[p];
            opaque += c == 255;
            filled += c == kSymbols[i].fill;
            empty += c == 0;
        }
        // An outline about two pixels wide along the symbol, a fill area, and empty space.
        EXPECT_GT(opaque, 30) << i;
        EXPECT_GT(filled, 40) << i;
        EXPECT_GT(empty, 250) << i;
        const YCaption* caption = Button(editor, kSymbols[i].button)->GetShownCaption().Get();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->imageType, YCaption::kImageMask) << i;
        EXPECT_EQ(caption->imagePointer, &mask) << i;
        EXPECT_EQ(caption->maskColorIndex, 1) << i;
        EXPECT_EQ(caption->alignment, 0) << i;
    }

    // The sine through the software drawer: it starts on the centre row rising, peaks a quarter
    // in, fills between the curve and the centre line and leaves the other side empty.
    // White over opaque black: the blue byte shows the coverage.
    YBitmap bitmap(32, 22);
    bitmap.Fill(0xFF000000u);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.AlphaMask(YRect{0, 0, 31, 21}, editor->symbolMasks[0], YPoint{}, 0xFFFFFFFFu, 1);
    const auto alpha = [&](int32_t x, int32_t y) { return bitmap.GetPixels()[y * 32 + x] & 0xFFu; };
    EXPECT_GE(alpha(2, 10), 128u);
    EXPECT_GE(alpha(9, 3), 240u);
    EXPECT_GE(alpha(23, 18), 240u);
    EXPECT_NEAR(double(alpha(9, 7)), 64.0, 2.0);
    EXPECT_NEAR(double(alpha(23, 14)), 64.0, 2.0);
    EXPECT_EQ(alpha(9, 15), 0u);
    EXPECT_EQ(alpha(23, 7), 0u);
    EXPECT_EQ(alpha(0, 0), 0u);
}

TEST_F(SignalGeneratorEditorTest, ModeButtonsSwitchPagesAndConvertStaysOnHarmonics)
{
    YSignalGeneratorEditor* editor = Open();
    YSignalGenerator& generator = editor->GetGenerator();
    const auto expectMode = [&](bool harmonics) {
        EXPECT_EQ(editor->normalPage->IsVisible(), !harmonics);
        EXPECT_EQ(editor->harmonicsPage->IsVisible(), harmonics);
        EXPECT_EQ(editor->normalModeButton->IsSwitched(), !harmonics);
        EXPECT_EQ(editor->harmonicsModeButton->IsSwitched(), harmonics);
        EXPECT_EQ(editor->convertButton->IsEnabled(), !harmonics);
    };
    expectMode(false);
    editor->harmonicsModeButton->Click();
    EXPECT_EQ(generator.mode, YSignalGenerator::kHarmonicsMode);
    expectMode(true);
    // A click on the switched-on button keeps the mode it stands for.
    editor->harmonicsModeButton->Click();
    EXPECT_EQ(generator.mode, YSignalGenerator::kHarmonicsMode);
    expectMode(true);
    editor->normalModeButton->Click();
    EXPECT_EQ(generator.mode, YSignalGenerator::kShapeMode);
    expectMode(false);

    editor->convertButton->Click();
    EXPECT_EQ(generator.mode, YSignalGenerator::kHarmonicsMode);
    expectMode(true);
    EXPECT_GE(changes, 4);
}

TEST_F(SignalGeneratorEditorTest, HarmonicsScaleHasATickPerHarmonicAndTheCountIsHeldInRange)
{
    YSignalGenerator given;
    given.HarmonicCount = 300;
    YSignalGeneratorEditor* editor = Open(&given);
    EXPECT_EQ(given.HarmonicCount, 256);
    EXPECT_EQ(editor->GetMagnitudesEditor()->scaleX, &editor->GetHarmonicsScale());
    EXPECT_EQ(editor->GetPhasesEditor()->scaleX, &editor->GetHarmonicsScale());
    EXPECT_EQ(editor->GetHarmonicsScale().GetCount(), 257);

    for (int32_t count : {32, 1})
    {
        given.HarmonicCount = count;
        editor->OnHarmonicsCount();
        const YScale& scale = editor->GetHarmonicsScale();
        ASSERT_EQ(scale.GetCount(), count + 1);
        for (int32_t i = 0; i <= count; ++i)
        {
            EXPECT_EQ(Text(scale.GetItem(i).caption.GetText()), std::to_string(i));
            EXPECT_DOUBLE_EQ(scale.GetItem(i).position, double(i) / count);
        }
    }
    EXPECT_EQ(editor->GetHarmonicsScale().GetItem(1).position, 1.0);
    delete editor;
}

TEST_F(SignalGeneratorEditorTest, ResetGivesTheEditorsDepthsWhateverTheGeneratorDefaults)
{
    YSignalGeneratorEditor* editor = Open();
    YSignalGenerator& generator = editor->GetGenerator();
    generator.editedShape.position = 9.0;
    generator.editedShape.Phase = 0.5;
    editor->ResetState();
    EXPECT_EQ(generator.editedShape.position, 5.0);
    EXPECT_EQ(generator.editedShape.Phase, 0.0);
    EXPECT_EQ(generator.editedShape.envelopeDepth, 0.25);
    EXPECT_EQ(generator.editedShape.stepDepth, 0.25);
    EXPECT_EQ(generator.editedShape.smoothness, 0.5);
}

TEST_F(SignalGeneratorEditorTest, HelpCarriesTheGeneratorTextOnlyAfterTheEditorsOwn)
{
    YSignalGeneratorEditor* editor = Open();
    YXMLNode bare;
    editor->BuildHelp(bare);
    EXPECT_EQ(bare.FindAttribute("info"), nullptr);
    editor->SetHelp(YString("Own help."));
    YXMLNode help;
    editor->BuildHelp(help);
    ASSERT_NE(help.FindAttribute("info"), nullptr);
    const std::string info = Text(help.FindAttribute("info")->GetValue().GetString());
    EXPECT_EQ(info.rfind("Own help.<p>", 0), 0u) << info;
    EXPECT_GT(info.size(), std::string("Own help.").size() + 10);
}

TEST_F(SignalGeneratorEditorTest, UpdatePathCommitsOnlyWhenAnOwnerRendersAssignableGenerators)
{
    // Without an owner every knob change renders at once.
    YSignalGeneratorEditor* standalone = Open();
    YSignalGenerator& own = standalone->GetGenerator();
    own.editedShape.envelopeDepth = 0.5;
    standalone->GetCustomDepthKnob()->ExecuteOnChange();
    EXPECT_EQ(own.renderingShape.envelopeDepth, 0.5);
    EXPECT_FALSE(own.IsUpdatePending());
    EXPECT_EQ(changes, 1);
    delete standalone;

    // An owner's generator with "Assignable" on is only committed: the owner's block renders it.
    // Off, the editor renders at once as for a stand-alone generator.
    for (const bool assignable : {true, false})
    {
        YSignalGenerator owned;
        YLFOShape owner;
        owned.parameterSet = &owner;
        owned.Assignable = assignable;
        owned.Update();
        // The owner's parameters bring their enabling and visibility to the knobs at once.
        owner.smoothness.Flags &= ~uint32_t(YParameter::kEnabled);
        owner.stepSequencer.ViewFlags &= uint8_t(~YParameter::kVisible);
        YSignalGeneratorEditor* editor = Open(&owned);
        EXPECT_FALSE(editor->GetSmoothnessKnob()->IsEnabled());
        EXPECT_TRUE(editor->GetShapeKnob()->IsEnabled());
        EXPECT_FALSE(editor->GetStepDepthKnob()->IsVisible());
        EXPECT_TRUE(editor->GetCustomDepthKnob()->IsVisible());
        owned.editedShape.stepDepth = 0.75;
        editor->GetStepDepthKnob()->ExecuteOnChange();
        EXPECT_EQ(owned.renderingShape.stepDepth, 0.75);
        EXPECT_EQ(owned.IsUpdatePending(), assignable);
        if (assignable)
        {
            EXPECT_TRUE(owned.changed.load());
        }
        // The shape buttons leave the render to the owner whatever the flag.
        owned.Update();
        Button(editor, "saw")->Click();
        EXPECT_EQ(owned.editedShape.position, 13.0);
        EXPECT_EQ(owned.renderingShape.position, 5.0);
        delete editor;
    }
}

TEST_F(SignalGeneratorEditorTest, WindowStateCarriesTheWholeGenerator)
{
    YSignalGeneratorEditor* editor = Open();
    editor->GetGenerator().editedShape.position = 7.25;
    YXMLNode state;
    EXPECT_TRUE(editor->SaveWindowState(state));
    ASSERT_NE(state.FindSubItem("value"), nullptr);

    YSignalGenerator other;
    YSignalGeneratorEditor* second = Open(&other);
    second->LoadWindowState(state);
    EXPECT_EQ(other.editedShape.position, 7.25);
    EXPECT_EQ(other.renderingShape.position, 7.25);
    delete second;
}

TEST_F(SignalGeneratorEditorTest, PreviewDragWheelAndDoubleClickMoveThePhaseWithinRange)
{
    YSignalGeneratorEditor* editor = Open();
    YSignalGenerator& generator = editor->GetGenerator();
    YSignalGeneratorPreview* preview = editor->GetPreview();
    const int32_t width = preview->GetEffectiveSize().width;
    ASSERT_GT(width, 20);
    fake->pointerMoves = true;
    void* custom = nullptr;
    EXPECT_EQ(preview->GetCursor(YPoint{}, custom), YSignalGeneratorPreview::kHorizontalCursor);

    // A drag by the control's width moves the phase by exactly 1; the pointer goes back each move.
    generator.editedShape.Phase = -0.5;
    EXPECT_EQ(Mouse(preview, Ev::kLeftDown, YPoint{10, 10}), 1);
    EXPECT_EQ(preview->GetCursor(YPoint{}, custom), YSignalGeneratorPreview::kNoCursor);
    EXPECT_EQ(Mouse(preview, Ev::kMouseMove, YPoint{10 + width, 10}, Ev::kLeftButton), 1);
    EXPECT_EQ(generator.editedShape.Phase, 0.5);
    ASSERT_FALSE(fake->pointerMovesTo.empty());
    EXPECT_EQ(fake->pointerMovesTo.back(), (YPoint{preview->windowOrigin.x + 10, preview->windowOrigin.y + 10}));
    EXPECT_EQ(Mouse(preview, Ev::kMouseMove, YPoint{10 + width, 10}, Ev::kLeftButton), 1);
    EXPECT_EQ(generator.editedShape.Phase, 1.0);
    EXPECT_EQ(Mouse(preview, Ev::kLeftUp, YPoint{10, 10}), 1);
    EXPECT_EQ(generator.renderingShape.Phase, 1.0);
    EXPECT_EQ(Mouse(preview, Ev::kMouseMove, YPoint{0, 10}), 0);
    EXPECT_EQ(generator.editedShape.Phase, 1.0);

    // Wheel: below 120 units counts one step; 360 in one event three.
    generator.editedShape.Phase = 0.0;
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Mouse(preview, Ev::kWheel, YPoint{5, 5}, 0, 40), 1);
    EXPECT_NEAR(generator.editedShape.Phase, 0.03, 1e-12);
    EXPECT_EQ(Mouse(preview, Ev::kWheel, YPoint{5, 5}, 0, -360), 1);
    EXPECT_NEAR(generator.editedShape.Phase, 0.0, 1e-12);
    EXPECT_EQ(Mouse(preview, Ev::kWheel, YPoint{5, 5}, Ev::kShiftKey, 120), 0);
    EXPECT_NEAR(generator.editedShape.Phase, 0.0, 1e-12);

    generator.editedShape.Phase = 0.7;
    const int32_t before = changes;
    EXPECT_EQ(Mouse(preview, Ev::kLeftDoubleClick, YPoint{5, 5}), 1);
    EXPECT_EQ(generator.editedShape.Phase, 0.0);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(editor->GetSubWindow(YSignalGeneratorEditor::kSignalTypeMenu), nullptr);

    // Without a phase the preview leaves the mouse to the control base.
    preview->phase = nullptr;
    EXPECT_EQ(Mouse(preview, Ev::kWheel, YPoint{5, 5}, 0, 120), 0);
}

TEST_F(SignalGeneratorEditorTest, RightClickOnThePreviewOpensTheMenuAndCtrlRightClickResetsThePhase)
{
    YSignalGeneratorEditor* editor = Open();
    YSignalGenerator& generator = editor->GetGenerator();
    YSignalGeneratorPreview* preview = editor->GetPreview();
    const YPoint inside{preview->windowOrigin.x + 20, preview->windowOrigin.y + 20};
    const auto rightClick = [&](uint8_t keys) {
        fake->inputFlags = keys;
        fake->pointer = inside;
        Send(Ev::kRightDown, inside, 0, uint8_t(keys | Ev::kRightButton));
        Send(Ev::kRightUp, inside, 0, keys);
        Tick();
    };
    generator.editedShape.Phase = 0.4;
    rightClick(Ev::kControlKey);
    EXPECT_EQ(generator.editedShape.Phase, 0.0);
    EXPECT_EQ(editor->GetSubWindow(YSignalGeneratorEditor::kSignalTypeMenu), nullptr);
    rightClick(0);
    EXPECT_NE(dynamic_cast<YPopupMenu*>(editor->GetSubWindow(YSignalGeneratorEditor::kSignalTypeMenu)), nullptr);

    // A double click on the Shape knob opens it too, and nothing else. (The test style gives
    // knobs no size, so the knob gets one here.)
    editor->DeleteTypeMenu();
    YKnob* knob = editor->GetShapeKnob();
    knob->size = YSize{40, 40};
    knob->clientRect = YRect{0, 0, 39, 39};
    YControlEvent click = Event(knob, Ev::kLeftDoubleClick, YPoint{knob->windowOrigin.x + 5, knob->windowOrigin.y + 5});
    const size_t windowsBefore = fake->created.size();
    knob->ProcessEvent(click, false);
    EXPECT_EQ(fake->created.size(), windowsBefore);
    Tick();
    EXPECT_NE(dynamic_cast<YPopupMenu*>(editor->GetSubWindow(YSignalGeneratorEditor::kSignalTypeMenu)), nullptr);
}

TEST_F(SignalGeneratorEditorTest, TypeMenuChoosesExactShapesAndCtrlResetsThePhaseInstead)
{
    YSignalGeneratorEditor* editor = Open();
    YSignalGenerator& generator = editor->GetGenerator();

    // Ctrl: the phase goes to 0 and no menu opens.
    generator.editedShape.Phase = 0.4;
    fake->inputFlags = Ev::kControlKey;
    editor->ShowSignalTypeMenu();
    EXPECT_EQ(generator.editedShape.Phase, 0.0);
    EXPECT_EQ(generator.renderingShape.Phase, 0.0);
    EXPECT_EQ(editor->GetSubWindow(YSignalGeneratorEditor::kSignalTypeMenu), nullptr);
    fake->inputFlags = 0;

    editor->ShowSignalTypeMenu();
    auto* menu = dynamic_cast<YPopupMenu*>(editor->GetSubWindow(YSignalGeneratorEditor::kSignalTypeMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Text(menu->GetName()), "SignalTypeMenu");
    ASSERT_EQ(menu->GetMenuItems().GetCount(), 16);
    for (int32_t i = 0; i < 16; ++i)
    {
        YListItem* item = menu->GetListItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetValue(), i);
        YSharedCaption caption = item->GetCaption();
        EXPECT_EQ(Text(caption.GetText()), GetSignalShapeName(i));
        EXPECT_EQ(caption.Get()->imagePointer, editor->menuPictures[i]);
        EXPECT_EQ(caption.Get()->imagePosition, YCaption::kImageAbove);
        EXPECT_EQ(caption.Get()->alignment, 25);
    }

    // A second opening replaces the popup and reuses the pictures.
    bool firstGone = false;
    menu->onDestroy.Subscribe(this, [&](const YControlNotifyPayload&) { firstGone = true; });
    YBitmap* picture = editor->menuPictures[3];
    editor->ShowSignalTypeMenu();
    EXPECT_TRUE(firstGone);
    menu = dynamic_cast<YPopupMenu*>(editor->GetSubWindow(YSignalGeneratorEditor::kSignalTypeMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(editor->menuPictures[3], picture);

    // Closing without a choice changes nothing; choosing "Sine" from a blend ends exactly on it.
    generator.editedShape.position = 5.37;
    editor->OnSignalTypeChosen();
    EXPECT_EQ(generator.editedShape.position, 5.37);
    menu->chosenItem = menu->GetListItem(5);
    menu->chosenValue = 5;
    editor->OnSignalTypeChosen();
    EXPECT_EQ(generator.editedShape.position, 5.0);
    EXPECT_EQ(generator.renderingShape.position, 5.0);
    EXPECT_EQ(Text(editor->GetShapeProperty().FormatValue()), "Sine");
}

// Pixels: a stand-alone preview painted by the software drawer in the test style (colour 1
// opaque white) over transparent black.
TEST_F(SignalGeneratorEditorTest, PreviewPaintsCentreLineFillAndCurve)
{
    YSignalGenerator generator;
    auto* preview = new YSignalGeneratorPreview(window, YString("Viewer"), &generator, &generator.editedShape.Phase);
    preview->size = YSize{41, 31};
    YSignalGenerator::ShowHighlightPosition.store(false);
    YBitmap bitmap(41, 31);
    bitmap.Fill(0);
    YControlDrawerToYBitmap drawer(preview, &bitmap);
    preview->Paint(drawer);
    YSignalGenerator::ShowHighlightPosition.store(true);
    const auto pixel = [&](int32_t x, int32_t y) { return bitmap.GetPixels()[y * 41 + x]; };
    // n = 31 points from x = 5; G = 10, H = 15: the sine peaks at y = 5 a quarter in, dips to 25.
    ASSERT_EQ(preview->GetPoints().size(), 31u);
    EXPECT_NEAR(preview->GetPoints()[0].y, 15.0, 0.5);
    double top = 100.0, low = -100.0;
    for (const YPointF& point : preview->GetPoints())
        top = std::min(top, point.y), low = std::max(low, point.y);
    EXPECT_NEAR(top, 5.0, 0.1);
    EXPECT_NEAR(low, 25.0, 0.1);
    // White over transparent black: the blue byte shows the coverage. The fill (alpha 100) gives
    // 99, the centre line (alpha 80) over it 147, the curve (opaque, 3 wide) near 255.
    const auto blue = [&](int32_t x, int32_t y) { return pixel(x, y) & 0xFFu; };
    EXPECT_EQ(pixel(2, 15), 0u);
    EXPECT_EQ(pixel(38, 15), 0u);
    EXPECT_EQ(blue(10, 15), 147u);
    EXPECT_EQ(blue(30, 15), 147u);
    // Fill between the curve and the centre: above it in the first half, below in the second.
    EXPECT_EQ(blue(12, 11), 99u);
    EXPECT_EQ(blue(28, 19), 99u);
    EXPECT_EQ(pixel(12, 20), 0u);
    EXPECT_EQ(pixel(28, 10), 0u);
    EXPECT_EQ(pixel(12, 2), 0u);
    EXPECT_GE(blue(13, 5), 235u);
    EXPECT_GE(blue(28, 25), 235u);
}

TEST_F(SignalGeneratorEditorTest, PreviewTooSmallForACurveStillShowsLineAndMarker)
{
    YSignalGenerator generator;
    generator.SetDisplayPosition(2.25);
    auto* preview = new YSignalGeneratorPreview(window, YString("Viewer"), &generator, nullptr);
    const struct
    {
        YSize size;
        size_t points;
    } kCases[] = {{{10, 40}, 0u}, {{40, 11}, 0u}, {{11, 12}, 1u}};
    for (const auto& entry : kCases)
    {
        preview->size = entry.size;
        YBitmap bitmap(entry.size.width, entry.size.height);
        bitmap.Fill(0);
        YControlDrawerToYBitmap drawer(preview, &bitmap);
        preview->Paint(drawer);
        EXPECT_EQ(preview->GetPoints().size(), entry.points) << entry.size.width << "x" << entry.size.height;
        // The marker column at 5 + round((w - 10) x 0.25), rows 1 .. h - 2.
        const int32_t x = 5 + int32_t(std::lround((entry.size.width - 10) * 0.25));
        EXPECT_NE(bitmap.GetPixels()[1 * entry.size.width + x], 0u);
    }
}

TEST_F(SignalGeneratorEditorTest, MenuPictureIsOddWithTheCurveClosedAtBothEdges)
{
    YSignalGeneratorEditor* editor = Open();
    YBitmap* picture = editor->GetMenuPicture(13);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 61);
    EXPECT_EQ(picture->GetHeight(), 41);
    const auto pixel = [&](int32_t x, int32_t y) { return picture->GetPixels()[y * 61 + x]; };
    // Transparent colour-1 background; the saw's fill and line are white.
    EXPECT_EQ(pixel(30, 0) >> 24, 0u);
    // The centre row (20) is filled by every column's fill span.
    for (int32_t x : {1, 30, 59})
        EXPECT_NE(pixel(x, 20) >> 24, 0u) << x;

    // A drawn table: flat +1 with -1 at its end closes the curve from the end's value at x = 0.
    std::vector<float> table(8192, 0.5f);
    table[8191] = -1.0f;
    std::unique_ptr<YBitmap> drawn(YSignalGeneratorEditor::DrawMenuPicture(table.data(), 9, 7, 2, 0xFFFFFFFFu));
    const auto at = [&](int32_t x, int32_t y) { return drawn->GetPixels()[y * 9 + x]; };
    // c = 3, a = 2: the curve sits at y = 2; the first point (0, 5) makes the left edge climb.
    EXPECT_EQ(at(4, 2) >> 24, 255u);
    EXPECT_NE(at(0, 4) >> 24, 0u);
    EXPECT_EQ(at(8, 5) >> 24, 0u);
    // Fill between the curve and the centre at alpha (255 + 1) / 4.
    EXPECT_EQ(at(4, 3) >> 24, 64u);
    EXPECT_EQ(at(4, 5) >> 24, 0u);
}

// The table read (type 0) against linear interpolation, on the stack and past 1024 samples; a
// shape type with a per-sample parameter ramp limited to [0, 1] against the same constant.
TEST(SignalGeneratorPreviewRampTest, RenderShapeRampReadsTheTableAndLimitsParameterRamps)
{
    std::vector<float> block(8195);
    const float* wave = InitSignalShapeTables().waves[13];
    for (int32_t i = 0; i < 8192; ++i)
        block[size_t(i) + 1] = wave[i];
    block[0] = wave[8191];
    block[8193] = wave[0];
    block[8194] = wave[1];
    const float* table = block.data() + 1;
    for (const int32_t count : {100, 2048})
    {
        std::vector<float> out(static_cast<size_t>(count));
        RenderShapeRamp(table, 0, out.data(), 0.0, 1.0 / count, 0.0, 0.0, count, false);
        for (int32_t i = 0; i < count; i += 7)
        {
            const double position = double(i) / count * 8192.0;
            const int32_t index = int32_t(position);
            const double expected = table[index] + (table[index + 1] - table[index]) * (position - index);
            EXPECT_NEAR(out[size_t(i)], expected, 1e-3) << count << " " << i;
        }
    }
    for (const int32_t count : {64, 1500})
    {
        std::vector<float> constant(static_cast<size_t>(count)), ramp(static_cast<size_t>(count));
        RenderShapeRamp(table, 1, constant.data(), 0.0, 1.0 / count, 1.0, 0.0, count, false);
        RenderShapeRamp(table, 1, ramp.data(), 0.0, 1.0 / count, 2.0, 1e-3, count, false);
        EXPECT_EQ(ramp, constant) << count;
        RenderShapeRamp(table, 1, constant.data(), 0.0, 1.0 / count, 0.3, 0.0, count, false);
        RenderShapeRamp(table, 1, ramp.data(), 0.0, 1.0 / count, 0.3, 1e-10, count, false);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_NEAR(ramp[size_t(i)], constant[size_t(i)], 1e-4) << i;
    }
}

} // namespace signal_generator_editor_test
} // namespace corvale
