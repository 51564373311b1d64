/*
 * Opens the sub-windows of a signal generator editor on a real control tree and checks what they
 * show, what they write back into the generator and how they are closed and reopened. The window
 * tests open a window through the editor, fetch it from its slot, find controls in it by name and
 * compare them with the generator's own fields. Those fields are set before a window opens,
 * because opening reads them and pulls some into range. The fixture shares one generator, one
 * editor and one destroy counter among its helpers. The tests of random changes fix the random
 * state first, so that the expected result can be worked out beforehand.
 */
#include "gui/graphs/generators/YSignalGeneratorEditor.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "core/numbers/YRandomGenerator.h"
#include "audiofiles/YSampleBuffer.h"
#include "generators/YSignalGenerator.h"
#include "gui/graphs/generators/YAudioFileAnalysis.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlItem.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/generators/YSignalGeneratorCustomShapeEditor.h"
#include "gui/graphs/generators/YSignalGeneratorSettingsWindow.h"
#include "gui/graphs/envelopes/YStepSequenceEditor.h"
#include "gui/standard/edits/YEdit.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace signal_generator_editor_windows_test
{

// Records error boxes instead of showing them.
class RecordingDialogs : public YControlDialogs
{
public:
    // Keeps the caption alone and drops the control and the message text, so a test can count
    // errors but cannot check their details.
    void ShowErrorMessage(YControl*, const YSharedCaption& caption, const YString&) override
    {
        errors.push_back(caption.GetText());
    }
    std::vector<YString> errors;
};

// A started GUI module with a window holding an editor over the fixture's generator, and a
// private data root for the generator's presets.
class SignalGeneratorEditorWindowsTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    // The order matters: the style needs its font before the GUI starts, the editor needs the
    // window as its parent, and the dialogs are swapped before the editor exists so that errors
    // from its construction are recorded too.
    SignalGeneratorEditorWindowsTest()
    {
        font = test::MakeFakeFont();
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        previousDialogs = SetControlDialogs(&dialogs);
        // The editor gets the address of the fixture's generator, so a test can set generator
        // fields directly and the editor works on the same values.
        editor = new YSignalGeneratorEditor(window, YString("Editor"), &generator);
    }
    ~SignalGeneratorEditorWindowsTest() override
    {
        // Handlers in the tests capture local variables by reference, and those are gone once this
        // destructor runs. Unsubscribing first keeps events raised by CloseWindow from writing
        // into them.
        UnsubscribeAll();
        // The installed pointer refers to the member dialogs, so the previous dialogs must be back
        // before that member is destroyed.
        SetControlDialogs(previousDialogs);
        CloseWindow();
        // style holds a raw pointer to a font that this class owns and destroys right after this
        // body. It is cleared after CloseWindow, so the style still has its font while the window
        // is torn down.
        style.font = nullptr;
    }
    // Null means that the slot holds no window. A settings or harmonics window that is merely
    // hidden still occupies its slot.
    YControl* Slot(YSignalGeneratorEditor::SubWindow slot) const { return editor->GetSubWindow(slot); }
    // Counts how many windows were destroyed.
    void WatchDestroy(YControl* control)
    {
        // The subscription belongs to one control, so each newly built window has to be watched
        // again. The count is shared and keeps adding up until a test resets it.
        control->onDestroy.Subscribe(this, [this](const YControlNotifyPayload&) { ++destroyed; });
    }
    // The first control of that name below root, depth first.
    static YControl* Find(YControl* root, const char* name)
    {
        // Each child is compared before its own subtree, and that subtree before the next sibling,
        // so a name used twice gives the one reached first. The root itself is not compared.
        for (int32_t i = 0; i < root->GetChildCount(); ++i)
        {
            YControl* child = root->GetChild(i);
            if (child->name == name)
                return child;
            if (YControl* found = Find(child, name))
                return found;
        }
        return nullptr;
    }

    std::unique_ptr<YFont> font;
    // Declared before the generator, so the private data root exists before the generator is
    // constructed and is removed only after it is destroyed.
    test::DataRootSandbox sandbox{"sgwindows"};
    YSignalGenerator generator;
    YSignalGeneratorEditor* editor = nullptr;
    RecordingDialogs dialogs;
    YControlDialogs* previousDialogs = nullptr;
    int32_t destroyed = 0;
};

TEST_F(SignalGeneratorEditorWindowsTest, EditWindowsCloseOnTheSecondClickAndComeBackFreshAfterTheirOwnClose)
{
    using W = YSignalGeneratorEditor;
    struct Case
    {
        W::SubWindow slot;
        const char* name;
    };
    const Case cases[] = {{W::kStepSequencerWindow, "SignalGenerator_StepSequencer"},
                          {W::kCustomShapeWindow, "SignalGenerator_EnvelopeEditor"}};
    for (const Case& item : cases)
    {
        // A local copy lets the lambda capture the editor pointer without capturing this.
        W* const shown = editor;
        const auto toggle = [shown, &item] {
            if (item.slot == W::kStepSequencerWindow)
                shown->ToggleStepSequencer();
            else
                shown->ToggleCustomShapeEditor();
        };
        // Both cases share the counter, so each starts from zero. Within a case it then reaches 1
        // when the second click closes the window, 2 when the hidden window is replaced and 3 when
        // the slot is deleted.
        destroyed = 0;
        toggle();
        YControl* first = Slot(item.slot);
        ASSERT_NE(first, nullptr) << item.name;
        EXPECT_EQ(first->name, item.name);
        EXPECT_TRUE(first->IsShownWithSize()) << item.name;
        WatchDestroy(first);
        // The second click closes and deletes it; the third builds a new one.
        toggle();
        EXPECT_EQ(Slot(item.slot), nullptr);
        EXPECT_EQ(destroyed, 1);
        toggle();
        YControl* second = Slot(item.slot);
        ASSERT_NE(second, nullptr);
        WatchDestroy(second);
        // Closed by its own close: the next click replaces the hidden window.
        second->HideWindow();
        toggle();
        EXPECT_EQ(destroyed, 2) << item.name;
        ASSERT_NE(Slot(item.slot), nullptr);
        EXPECT_TRUE(Slot(item.slot)->IsShownWithSize());
        // Deleting the slot hides and deletes the window.
        WatchDestroy(Slot(item.slot));
        editor->DeleteSubWindow(item.slot);
        EXPECT_EQ(Slot(item.slot), nullptr);
        EXPECT_EQ(destroyed, 3);
    }
}

TEST_F(SignalGeneratorEditorWindowsTest, TheStepSequencerEditsTheGeneratorsSequenceAndTheShapeWindowHasBarsOneToFive)
{
    editor->ToggleStepSequencer();
    auto* steps = dynamic_cast<YStepSequenceEditor*>(Slot(YSignalGeneratorEditor::kStepSequencerWindow));
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->GetStepGraph().steps, generator.editedShape.steps);
    // Compares addresses, not values: the graph refers to the generator's own step count, so an
    // edit in the window needs no copying back.
    EXPECT_EQ(steps->GetStepGraph().stepCount, &generator.StepCount);
    // Only the first 55 characters count, which ends the comparison inside a word. The rest of the
    // help text can change without failing the test.
    EXPECT_EQ(steps->help.Left(55), "<name>Signal generator step sequencer editor</name> con");

    editor->ToggleCustomShapeEditor();
    auto* shape = dynamic_cast<YSignalGeneratorCustomShapeEditor*>(Slot(YSignalGeneratorEditor::kCustomShapeWindow));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetGraph().Envelope, &generator.customShape);
    EXPECT_EQ(shape->GetPresets().GetTypeName(), "YOscillatorCustomShape");
    YGraphEditor& graphs = *shape->GetGraphEditor();
    // The x axis uses the window's own scale and starts at 1 instead of 0, so the range from 1 to
    // 5 is four units wide. Positions are printed with two decimals.
    EXPECT_EQ(graphs.scaleX, &shape->musicalScale);
    EXPECT_DOUBLE_EQ(graphs.rangeX[0], 1.0);
    EXPECT_DOUBLE_EQ(graphs.rangeX[1], 5.0);
    EXPECT_EQ(graphs.GetXText(1.0), "1.00");
    EXPECT_EQ(graphs.GetXText(5.0), "5.00");
    EXPECT_GT(shape->musicalScale.GetCount(), 0);
}

TEST_F(SignalGeneratorEditorWindowsTest, TheSettingsWindowHoldsValuesInRangeAndIsHiddenAndShownAgainNotRebuilt)
{
    // Set before the window opens, since opening is what limits them: 12.0 becomes 10.0, -3.0
    // becomes -1.0 and the phase 1.5 becomes 1.0. Fundamental at 0.25 already lies in range and
    // must come through unchanged.
    generator.editedShape.PostScale = 12.0;
    generator.editedShape.Skew = -3.0;
    generator.editedShape.harmonicPhases[3] = 1.5;
    generator.Fundamental = 0.25;
    generator.TransformEnable = false;
    generator.AmplitudeTransformEnable = false;
    editor->OpenSettings();
    YControl* settings = Slot(YSignalGeneratorEditor::kSettingsWindow);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->name, "SignalGenerator_AdvancedSettings");
    EXPECT_EQ(static_cast<YSignalGeneratorSettingsWindow*>(settings)->presets.GetTypeName(),
              "YOscillator_AdvancedSettings");
    EXPECT_TRUE(settings->IsShownWithSize());
    // Written back into the range; values inside it stay.
    EXPECT_DOUBLE_EQ(generator.editedShape.PostScale, 10.0);
    EXPECT_DOUBLE_EQ(generator.editedShape.Skew, -1.0);
    EXPECT_DOUBLE_EQ(generator.editedShape.harmonicPhases[3], 1.0);
    EXPECT_DOUBLE_EQ(generator.Fundamental, 0.25);
    // Without a custom sample its controls are disabled; both enables off collapse the envelopes.
    ASSERT_NE(Find(settings, "Depth"), nullptr);
    EXPECT_FALSE(Find(settings, "Depth")->IsEnabled());
    EXPECT_FALSE(Find(settings, "Clear")->IsEnabled());
    EXPECT_TRUE(Find(settings, "Load")->IsEnabled());
    ASSERT_NE(Find(settings, "Transformations"), nullptr);
    EXPECT_TRUE(Find(settings, "Transformations")->IsCollapsed());
    // Only a generator that shows a position has the position switch.
    EXPECT_EQ(Find(settings, "Position") != nullptr, generator.GetDisplayPosition() >= 0.0);

    // Harmonic 5's phase runs the phase event with index 3; its level the level event.
    std::vector<std::pair<int32_t, int32_t>> events;
    // setting is captured by value so that each handler remembers its own event. events is
    // captured by reference, so both handlers fill one list that keeps the order of firing.
    for (int32_t setting : {YSignalGenerator::kIndexedHarmonicLevels, YSignalGenerator::kIndexedHarmonicPhases})
        generator.indexedSettingChanged[setting].Subscribe(this, [&events, setting](const YSignalGeneratorSettingPayload& p) {
            events.emplace_back(setting, p.index);
        });
    int32_t windowChanges = 0;
    settings->onChange.Subscribe(this, [&windowChanges](const YControlNotifyPayload&) { ++windowChanges; });
    // Runs the change handlers without altering a value. The phase goes first, so its entry leads
    // the expected list; the index is the harmonic number minus two, here 5 giving 3.
    Find(settings, "5phase")->ExecuteOnChange();
    Find(settings, "5")->ExecuteOnChange();
    EXPECT_EQ(events, (std::vector<std::pair<int32_t, int32_t>>{{YSignalGenerator::kIndexedHarmonicPhases, 3},
                                                                 {YSignalGenerator::kIndexedHarmonicLevels, 3}}));
    // Each control's change also reaches the window's own onChange exactly once, which makes two
    // for the two controls.
    EXPECT_EQ(windowChanges, 2);

    // The button hides the shown window and shows the same one again.
    WatchDestroy(settings);
    // OpenSettings works as a toggle: on a shown window it hides it. The pointer stays the same
    // and nothing is destroyed, unlike the step sequencer and shape windows, which are deleted
    // when their button closes them.
    editor->OpenSettings();
    EXPECT_FALSE(settings->IsShown());
    EXPECT_EQ(Slot(YSignalGeneratorEditor::kSettingsWindow), settings);
    editor->OpenSettings();
    EXPECT_TRUE(settings->IsShown());
    EXPECT_EQ(Slot(YSignalGeneratorEditor::kSettingsWindow), settings);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(SignalGeneratorEditorWindowsTest, HeaderItemsSwitchTheGeneratorsFlagsAndTheirControlsLook)
{
    // One flag starts on and three start off, so the loop below covers switching in both
    // directions.
    generator.editedShape.PostWrap = false;
    generator.editedShape.PostEnable = false;
    generator.TransformEnable = true;
    generator.AmplitudeTransformEnable = false;
    editor->OpenSettings();
    YControl* settings = Slot(YSignalGeneratorEditor::kSettingsWindow);
    ASSERT_NE(settings, nullptr);
    // Looks through the control's own items only. Find cannot reach these, because it walks child
    // controls. The result is null when no item has the name.
    const auto itemOf = [](YControl* control, const char* name) -> YControlItem* {
        for (YControlItem* item : control->GetItems())
            if (item->name == name)
                return item;
        return nullptr;
    };
    struct Case
    {
        const char* control;
        const char* item;
        // Points at the generator's live field, so reading it again after a change gives the new
        // value.
        bool* flag;
        // True when the item also drives the switched-off look of its control. For "Wrap" it is
        // false and the look is left unchecked.
        bool enable;
    };
    const Case cases[] = {{"PostProcessing", "Wrap", &generator.editedShape.PostWrap, false},
                          {"PostProcessing", "Enable", &generator.editedShape.PostEnable, true},
                          {"Transform", "Enable", &generator.TransformEnable, true},
                          {"AmplitudeTransform", "Enable", &generator.AmplitudeTransformEnable, true}};
    int32_t windowChanges = 0;
    settings->onChange.Subscribe(this, [&windowChanges](const YControlNotifyPayload&) { ++windowChanges; });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.control << " " << c.item);
        YControl* control = Find(settings, c.control);
        ASSERT_NE(control, nullptr);
        YControlItem* item = itemOf(control, c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsCheckable());
        // Shows the generator's value; an "Enable" keeps the control's look (never its enabling).
        EXPECT_EQ(item->IsChecked(), *c.flag);
        // Switching off is a matter of look here: the control must stay enabled in both states,
        // while kSwitchedOff is set exactly when the flag is off.
        const auto expectLook = [&](bool on) {
            EXPECT_TRUE(control->IsEnabled());
            if (c.enable)
            {
                EXPECT_EQ(control->HasFlag(control_flags::kSwitchedOff), !on);
            }
        };
        expectLook(*c.flag);
        // A user's change writes the generator's flag, commits it and runs the window's change.
        const bool before = *c.flag;
        const int32_t changesBefore = windowChanges;
        item->ChangeChecked(!before);
        EXPECT_EQ(*c.flag, !before);
        // A change is written to editedShape and reaches renderingShape when it is committed, so
        // equal values show that the commit took place. Both fields are compared in each case,
        // also when the flag under test lies outside the shape.
        EXPECT_EQ(generator.renderingShape.PostWrap, generator.editedShape.PostWrap);
        EXPECT_EQ(generator.renderingShape.PostEnable, generator.editedShape.PostEnable);
        EXPECT_EQ(windowChanges, changesBefore + 1);
        expectLook(!before);
    }
    if (YControlItem* wrap = itemOf(Find(settings, "PostProcessing"), "Wrap"))
    {
        EXPECT_EQ(wrap->caption.GetText(), "Wrap");
    }
    if (YControlItem* enable = itemOf(Find(settings, "Transform"), "Enable"))
    {
        ASSERT_NE(enable->caption.Get(), nullptr);
        EXPECT_EQ(enable->caption.GetText(), "Enable");
        EXPECT_EQ(enable->caption.Get()->imagePosition, YCaption::kImageLeft);
    }
}

TEST_F(SignalGeneratorEditorWindowsTest, TheHarmonicsWindowHoldsTheModeAndHidesTheSampleControlsWithoutASample)
{
    // A stored mode beyond the list shows as the last and is written back; a stored path naming
    // a pipe is never opened (it would block) and counts as missing.
    const std::filesystem::path pipe = std::filesystem::temp_directory_path() / "sgwindows_sample.wav";
    // mkfifo fails when the path exists. A failed ASSERT returns before the removal at the end of
    // this test and leaves the pipe behind, so a leftover has to go first. Nothing writes to the
    // pipe, so code that opened it for reading would hang here.
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Both values lie outside their range before the window opens. The mode 5 must come back as 2,
    // the index of the last entry, and the averaging of 400.0 as 256.0.
    generator.DetectionMode = 5;
    generator.SampleAveraging = 400.0;
    generator.SampleAvailable = false;
    generator.SampleFilePath = YString(pipe.string().c_str());
    editor->OpenHarmonicsGenerator();
    auto* harmonics = dynamic_cast<YAudioFileAnalysis*>(Slot(YSignalGeneratorEditor::kHarmonicsGeneratorWindow));
    ASSERT_NE(harmonics, nullptr);
    EXPECT_EQ(harmonics->name, "SignalGenerator_Harmonics_Generator");
    EXPECT_EQ(harmonics->presets.GetTypeName(), "YOscillator_HarmonicGenerator");
    EXPECT_TRUE(harmonics->IsShownWithSize());
    EXPECT_EQ(generator.DetectionMode, 2);
    EXPECT_DOUBLE_EQ(generator.SampleAveraging, 256.0);
    EXPECT_FALSE(harmonics->HasSample());
    // These controls are built even without a sample and are only made invisible, so each must be
    // found first and then be hidden. A missing control would be a different error from a visible
    // one.
    for (const char* name : {"SampleRatio", "SampleAveraging", "DetectionMode", "Sample", "SamplePeriod", "Log"})
    {
        ASSERT_NE(Find(harmonics, name), nullptr) << name;
        EXPECT_FALSE(Find(harmonics, name)->IsVisible()) << name;
    }
    for (const char* name : {"Harmonicity", "Slope", "Fullness", "FundamentalMinimum", "Sharpen", "Harmonize", "NewSeed",
                             "File"})
    {
        ASSERT_NE(Find(harmonics, name), nullptr) << name;
        EXPECT_TRUE(Find(harmonics, name)->IsVisible()) << name;
    }
    // Hidden and shown again, never rebuilt.
    WatchDestroy(harmonics);
    editor->OpenHarmonicsGenerator();
    EXPECT_FALSE(harmonics->IsShown());
    editor->OpenHarmonicsGenerator();
    EXPECT_TRUE(harmonics->IsShown());
    EXPECT_EQ(Slot(YSignalGeneratorEditor::kHarmonicsGeneratorWindow), harmonics);
    EXPECT_EQ(destroyed, 0);
    std::filesystem::remove(pipe);
}

TEST_F(SignalGeneratorEditorWindowsTest, TheSampleDisplayLeadsWithThePositionMarkerAndBothShowThePercentScale)
{
    generator.SamplePosition = 0.4;
    generator.SampleFilePath = YString();
    editor->OpenHarmonicsGenerator();
    auto* harmonics = dynamic_cast<YAudioFileAnalysis*>(Slot(YSignalGeneratorEditor::kHarmonicsGeneratorWindow));
    ASSERT_NE(harmonics, nullptr);
    auto* sample = dynamic_cast<YGraphEditor*>(Find(harmonics, "Sample"));
    auto* period = dynamic_cast<YGraphEditor*>(Find(harmonics, "SamplePeriod"));
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(period, nullptr);

    // The marker comes first, bound to the generator's position, and gives the x range 0 to 1.
    const YValueGraph& marker = harmonics->positionMarker;
    ASSERT_EQ(sample->GetGraphs().Count(), 2);
    EXPECT_EQ(sample->GetGraphs()[0], &harmonics->positionMarker);
    EXPECT_EQ(sample->GetGraphs()[1], &harmonics->sampleGraph);
    // The period display has no marker, so it holds a single graph.
    EXPECT_EQ(period->GetGraphs().Count(), 1);
    EXPECT_EQ(marker.form, YValueGraph::Form::Vertical);
    // The marker holds a pointer to the generator's position, so moving it changes SamplePosition
    // itself with no copy to keep in step.
    EXPECT_EQ(marker.value, &generator.SamplePosition);
    EXPECT_EQ(marker.colorIndex, 2);
    EXPECT_FLOAT_EQ(marker.alphaFactor, 0.9f);
    EXPECT_DOUBLE_EQ(sample->rangeX[0], 0.0);
    EXPECT_DOUBLE_EQ(sample->rangeX[1], 1.0);
    // Both displays use the same y range and the same scale object, which belongs to the harmonics
    // window.
    for (YGraphEditor* display : {sample, period})
    {
        EXPECT_DOUBLE_EQ(display->rangeY[0], -1.0);
        EXPECT_DOUBLE_EQ(display->rangeY[1], 1.0);
        EXPECT_EQ(display->scaleY, &harmonics->percentScale);
    }
    // -100% to 100%, the steps of 50 major.
    const YScale& scale = harmonics->percentScale;
    // Positions on the scale run from 0 to 1, not from -1 to 1 as the displays' y range does:
    // -100% sits at 0.0 and 100% at 1.0. Five major steps need at least five items.
    ASSERT_GT(scale.GetCount(), 4);
    EXPECT_EQ(scale.GetItem(0).caption.GetText(), "-100%");
    EXPECT_DOUBLE_EQ(scale.GetItem(0).position, 0.0);
    EXPECT_EQ(scale.GetItem(scale.GetCount() - 1).caption.GetText(), "100%");
    EXPECT_DOUBLE_EQ(scale.GetItem(scale.GetCount() - 1).position, 1.0);
    std::vector<YString> majors;
    // Level 0 marks a major step. Items of other levels are passed over, so the number of finer
    // steps in between is left open.
    for (int32_t i = 0; i < scale.GetCount(); ++i)
        if (scale.GetItem(i).level == 0)
            majors.push_back(scale.GetItem(i).caption.GetText());
    const char* const expected[] = {"-100%", "-50%", "0%", "50%", "100%"};
    // Must stop the test on a mismatch, because the loop below indexes majors up to 4.
    ASSERT_EQ(majors.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(majors[i], expected[i]);

    // A move of the marker analyses again at the new position: without a sample that is the
    // report's complaint, shown in the two-line read-only log.
    int32_t changes = 0;
    editor->onChange.Subscribe(this, [&changes](const YControlNotifyPayload&) { ++changes; });
    // Raises the marker's event directly in place of a drag, leaving SamplePosition as it is. The
    // checks then follow the effect along its path: the generator's status text, the same text in
    // the log, and one onChange on the editor.
    harmonics->positionMarker.changeEvent.ExecuteImmediately(YValueGraphPayload{nullptr, sample,
                                                                                 &harmonics->positionMarker});
    EXPECT_EQ(generator.GetStatusText(), "Sample was not loaded or is too short.");
    ASSERT_NE(harmonics->reportEdit, nullptr);
    EXPECT_EQ(harmonics->reportEdit->GetText(), generator.GetStatusText());
    EXPECT_TRUE(harmonics->reportEdit->IsReadOnly());
    EXPECT_TRUE(harmonics->reportEdit->IsMultiline());
    EXPECT_EQ(harmonics->reportEdit->GetVisibleLineCount(), 2);
    EXPECT_EQ(changes, 1);
}

TEST_F(SignalGeneratorEditorWindowsTest, ThePositionSwitchFollowsTheDisplayPosition)
{
    // The switch is expected from zero upwards, so -1.0 must give none and 0.25 must give one. The
    // settings test accepts either outcome for its generator; here both are forced.
    for (double position : {-1.0, 0.25})
    {
        // Each pass needs its own generator and editor: a settings window is kept once built, so
        // opening it again at another position would not build it anew. The position is set before
        // OpenSettings for the same reason.
        YSignalGenerator shown;
        shown.SetDisplayPosition(position);
        auto* other = new YSignalGeneratorEditor(window, YString("Other"), &shown);
        other->OpenSettings();
        ASSERT_NE(other->GetSubWindow(YSignalGeneratorEditor::kSettingsWindow), nullptr);
        EXPECT_EQ(Find(other->GetSubWindow(YSignalGeneratorEditor::kSettingsWindow), "Position") != nullptr,
                  position >= 0.0);
        // The editor points at a generator that goes out of scope with this pass, so it has to be
        // deleted first.
        delete other;
    }
}

TEST_F(SignalGeneratorEditorWindowsTest, HarmonicsRandomWalksWithCtrlAndDrawsANewSetWithout)
{
    for (const uint8_t modifiers : {uint8_t(0x10), uint8_t(0)})
    {
        // The twin supplies the expected result: it gets the same harmonics, seed and random
        // state, and is randomized directly with strength 0.1 when a modifier is held or 1.0 when
        // none is. It is copied anew in each pass, since the pass before has already changed the
        // generator.
        YSignalGenerator twin;
        twin.editedHarmonics = generator.editedHarmonics;
        twin.Seed = generator.Seed;
        YRandomGenerator::SetState(777);
        twin.Randomize(modifiers != 0 ? 0.1 : 1.0);
        int32_t changes = 0;
        editor->onChange.Subscribe(this, [&changes](const YControlNotifyPayload&) { ++changes; });
        fake->inputFlags = modifiers;
        // The twin's draw has moved the shared random state on. Without setting it again the
        // editor would draw other numbers and the two could not be compared.
        YRandomGenerator::SetState(777);
        editor->RandomizeHarmonics();
        fake->inputFlags = 0;
        EXPECT_DOUBLE_EQ(generator.editedHarmonics.Harmonicity, twin.editedHarmonics.Harmonicity) << int(modifiers);
        EXPECT_DOUBLE_EQ(generator.editedHarmonics.Noise, twin.editedHarmonics.Noise) << int(modifiers);
        EXPECT_EQ(generator.Seed, twin.Seed) << int(modifiers);
        EXPECT_EQ(changes, 1);
        // changes lives only for this pass and is captured by reference. A handler left subscribed
        // would write to a dead variable when the next pass raises onChange.
        editor->onChange.RemoveSubscriber(this);
    }
}

TEST_F(SignalGeneratorEditorWindowsTest, RandomSettingsComeFromTheGeneratorsPresetsAndAFailureIsShown)
{
    YXMLNode index(YTextRef("YSignalGeneratorpresets"));
    index.SetAttribute("Iterations", YVariant(int32_t(0)));
    // The presets differ in Skew, which later tells which one was loaded: the first gives 0.25,
    // the second 0.75.
    for (double skew : {0.25, 0.75})
    {
        YSignalGenerator source;
        source.editedShape.Skew = skew;
        source.SavePreset(*index.AddSubItem(YTextRef("preset")), 0, nullptr, true, YString("P"));
    }
    // Written into the sandbox before this test first asks the generator for its preset manager,
    // so the presets can be picked without a reload.
    YXMLNode::SaveToFile(index, test::DataRootSandbox::UserFile("YSignalGenerator.presets"), false);
    int32_t loaded = 0;
    generator.GetPresetManager().PresetLoaded.Subscribe(this, [&loaded](const YPresetManagerEventPayload&) { ++loaded; });
    for (uint32_t pick = 0; pick < 2; ++pick)
    {
        // Tries seeds from 1 upwards until the step's result, shifted right by 16 bits and taken
        // modulo the two presets, equals the wanted pick. Setting that seed as the state makes the
        // editor's random choice known in advance.
        uint64_t seed = 1;
        while ((YRandomGenerator::Step(seed) >> 16) % 2 != pick)
            ++seed;
        YRandomGenerator::SetState(seed);
        // A name is planted so that the check for an empty one proves that the random load cleared
        // it, not that it was never set.
        generator.GetPresetManager().GetCurrentPreset().name = YString("Old");
        editor->OnRandomizeButton();
        EXPECT_DOUBLE_EQ(generator.editedShape.Skew, pick == 0 ? 0.25 : 0.75);
        EXPECT_TRUE(generator.GetPresetManager().GetCurrentPreset().name.IsEmpty());
    }
    // One PresetLoaded event for each of the two picks, and no error box so far.
    EXPECT_EQ(loaded, 2);
    EXPECT_TRUE(dialogs.errors.empty());

    // Presets whose packed payload does not decode: nothing loads and the message is shown.
    index.FreeSubItems();
    // Both presets are marked as compressed but carry no payload, so decoding fails whichever one
    // is picked and no particular seed is needed.
    for (int32_t i = 0; i < 2; ++i)
        index.AddSubItem(YTextRef("preset"))->SetAttribute("compressed", YVariant(int32_t(1)));
    YXMLNode::SaveToFile(index, test::DataRootSandbox::UserFile("YSignalGenerator.presets"), false);
    // The manager has already read the first index and would go on using it, so the rewritten file
    // has to be loaded explicitly.
    generator.GetPresetManager().ReloadIndex();
    editor->OnRandomizeButton();
    // Exactly one box for the one attempt. The load count stays at 2 from the picks above, so a
    // failed load raises no PresetLoaded.
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(loaded, 2);
}

} // namespace signal_generator_editor_windows_test
} // namespace corvale
