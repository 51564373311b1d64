#include "gui/graphs/envelopes/YCustomShapeEditor.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlItem.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/scales/YScaleItem.h"
#include "gui/windows/YControlEvent.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace custom_shape_editor_test
{

using Ev = YControlEvent;
using Points = std::vector<std::pair<double, double>>;

std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

void SetPoints(YEnvelope& envelope, const Points& points)
{
    envelope.GetPoints().Clear();
    for (const auto& [x, y] : points)
        envelope.AddPoint(new YEnvelopePoint(x, y, 0.0));
    envelope.Update();
}

Points PointsOf(const YEnvelope& envelope)
{
    Points points;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        points.emplace_back(envelope.GetPoint(i)->x, envelope.GetPoint(i)->y);
    return points;
}

// The labels of the scale's major ticks.
std::vector<std::string> MajorLabels(const YScale& scale)
{
    std::vector<std::string> labels;
    for (int32_t i = 0; i < scale.GetCount(); ++i)
        if (scale.GetItem(i).level == 0)
            labels.push_back(Text(scale.GetItem(i).caption.GetText()));
    return labels;
}

// A started GUI module with a window that owns the editors, a private data root for the
// "yenvelope" index, a naming dialog that names every preset "Rise", and modal runs handed to the
// script. The fixture's shape is flat at 0.5 with a point in the middle.
class CustomShapeEditorTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    CustomShapeEditorTest()
    {
        font = test::MakeFakeFont();
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        fake->modalScript = [this](YControl* running) {
            if (script)
                script(running);
        };
        previousNaming = SetPresetNameDialog([](YString& name, YString&, void*) {
            name = YString("Rise");
            return true;
        });
        shape.SetLock(&lock);
        SetPoints(shape, kFlat);
    }
    ~CustomShapeEditorTest() override
    {
        UnsubscribeAll();
        fake->modalScript = nullptr;
        SetPresetNameDialog(previousNaming);
        CloseWindow();
        style.font = nullptr;
    }
    std::unique_ptr<YCustomShapeEditor> Open(YEnvelope& envelope)
    {
        return std::make_unique<YCustomShapeEditor>(window, YString("SignalGenerator_EnvelopeEditor"),
                                                    YString("Edit the signal shape"), envelope);
    }
    static YControlItem* Item(YControl& owner, const char* name)
    {
        for (YControlItem* item : owner.GetItems())
            if (item->name == name)
                return item;
        return nullptr;
    }
    // A click on the item as the owner's caption-bar button gives it.
    static void Click(YControl& owner, const char* name)
    {
        YControlItem* item = Item(owner, name);
        ASSERT_NE(item, nullptr) << name;
        YButton button(&owner, YString("ItemButton"), YSharedCaption());
        owner.OnCaptionItemClick(item, &button);
    }
    // A left drag in the editor's graph from one envelope position to another.
    static void Drag(YCustomShapeEditor& editor, std::pair<double, double> from, std::pair<double, double> to)
    {
        YEnvelopeGraph& graph = editor.GetGraph();
        YGraphEditor& graphs = *editor.GetGraphEditor();
        const auto send = [&](int32_t kind, std::pair<double, double> at, uint8_t modifiers) {
            YControlEvent event;
            event.target = &graphs;
            event.kind = kind;
            event.position = YPoint{int32_t(std::lround(graph.XToPixel(at.first))),
                                    int32_t(std::lround(graph.YToPixel(at.second)))};
            event.modifiers = modifiers;
            graph.HandleEvent(graphs, event);
        };
        send(Ev::kLeftDown, from, 0);
        send(Ev::kMouseMove, to, Ev::kLeftButton);
        send(Ev::kLeftUp, to, 0);
    }
    // Counts the window's change events in windowChanges.
    void CountChanges(YControl& control)
    {
        control.onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++windowChanges; });
    }

    static inline const Points kFlat{{0.0, 0.5}, {0.5, 0.5}, {1.0, 0.5}};
    test::DataRootSandbox sandbox{"custom_shape_editor"};
    std::unique_ptr<YFont> font;
    YPresetNameDialog previousNaming = nullptr;
    YSharedExclusiveLock lock;
    YEnvelope shape;
    std::function<void(YControl*)> script;
    int32_t windowChanges = 0;
};

TEST_F(CustomShapeEditorTest, TheWindowIsATopLevelEnvelopeEditorWithEnvelopePresetsOkAndCancel)
{
    shape.minY = -1.0;
    auto editor = Open(shape);

    EXPECT_EQ(editor->GetParent(), nullptr);
    EXPECT_EQ(editor->GetWindow(), editor.get());
    EXPECT_EQ(editor->ownerWindow, window);
    EXPECT_TRUE(editor->HasFlag(control_flags::kNativeWindow));
    EXPECT_EQ(Text(editor->GetCaptionText()), "Edit the signal shape");
    EXPECT_EQ(editor->captionType, 2);
    EXPECT_EQ(Text(editor->name), "SignalGenerator_EnvelopeEditor");

    YGraphEditor* graphs = editor->GetGraphEditor();
    ASSERT_NE(graphs, nullptr);
    EXPECT_EQ(Text(graphs->name), "EnvelopeEditorGraph");
    EXPECT_EQ(Text(graphs->help), "<name>Graph editor</name> lets you edit the envelope graph.");
    EXPECT_EQ(graphs->minimalClientSize, (YSize{400, 400}));
    ASSERT_EQ(graphs->GetGraphs().Count(), 1);
    EXPECT_EQ(graphs->GetGraphs()[0], &editor->GetGraph());
    EXPECT_EQ(editor->GetGraph().Envelope, &shape);
    EXPECT_EQ(editor->GetPreviewGraph().editor, nullptr);

    // The x range 0 to 1 gives 0% to 100% in steps of 20; y follows its own range.
    EXPECT_EQ(MajorLabels(editor->GetPercentScaleX()),
              (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
    const std::vector<std::string> y = MajorLabels(editor->GetPercentScaleY());
    ASSERT_FALSE(y.empty());
    EXPECT_EQ(y.front(), "-100%");
    EXPECT_EQ(y.back(), "100%");

    YPresetManager& presets = editor->GetPresets();
    EXPECT_EQ(Text(presets.GetTypeName()), "yenvelope");
    EXPECT_EQ(presets.GetTarget(), &editor->GetGraph());
    EXPECT_EQ(presets.GetDataControl(), editor.get());
    EXPECT_TRUE(presets.showName);
    for (const char* name : {"Presets", "Previous", "Next", "Random", "Copy", "Paste"})
        EXPECT_NE(Item(*editor, name), nullptr) << name;

    ASSERT_NE(editor->GetOkButton(), nullptr);
    ASSERT_NE(editor->GetCancelButton(), nullptr);
    EXPECT_EQ(editor->GetOkButton()->modalValue, 1);
    EXPECT_EQ(editor->GetCancelButton()->modalValue, 2);
    EXPECT_EQ(PointsOf(editor->GetBackup()), kFlat);
    EXPECT_EQ(editor->GetBackup().minY, -1.0);

    // Shown, the graph editor takes the window above the button row.
    script = [](YControl* running) { running->CloseWindow(1); };
    EXPECT_EQ(editor->ShowModal(), 1);
    EXPECT_GE(graphs->size.width, 400);
    EXPECT_GE(graphs->size.height, 400);
    EXPECT_LT(graphs->windowOrigin.y + graphs->size.height, editor->GetOkButton()->windowOrigin.y + 1);
}

// Two windows at once share the "yenvelope" index: a preset one saves is listed by the other once
// the file changed. Loading it through the bar is an edit like any other, and Cancel puts back the
// shape of the moment the window opened.
TEST_F(CustomShapeEditorTest, AnEditAndAPresetFromTheOtherWindowAreUndoneByCancel)
{
    YSharedExclusiveLock rampLock;
    YEnvelope ramp;
    ramp.SetLock(&rampLock);
    SetPoints(ramp, {{0.0, 0.0}, {1.0, 1.0}});
    auto saving = Open(ramp);
    auto editor = Open(shape);
    EXPECT_EQ(saving->GetPresets().GetIndexPath(false), editor->GetPresets().GetIndexPath(false));
    EXPECT_EQ(test::DataRootSandbox::Native(editor->GetPresets().GetIndexPath(false)).filename(),
              std::filesystem::path("yenvelope.presets"));
    editor->GetPresets().LoadXML();
    ASSERT_TRUE(saving->GetPresets().AddPreset(saving.get(), YString()));

    CountChanges(*editor);
    const int32_t counter = shape.GetChangeCounter();
    std::vector<Points> seen;
    script = [&](YControl* running) {
        ASSERT_EQ(running, editor.get());
        Drag(*editor, {0.5, 0.5}, {0.5, 0.8});
        seen.push_back(PointsOf(shape));
        Click(*editor, "Next");
        seen.push_back(PointsOf(shape));
        editor->GetCancelButton()->Click();
    };
    EXPECT_EQ(editor->ShowModal(), 2);

    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(seen[0].size(), 3u);
    EXPECT_NEAR(seen[0][1].second, 0.8, 0.02) << "the drag moved the middle point";
    EXPECT_EQ(seen[1], PointsOf(ramp)) << "the other window's preset was loaded";
    EXPECT_EQ(Text(editor->GetPresets().GetCurrentPreset().name), "Rise");
    EXPECT_EQ(PointsOf(shape), kFlat);
    EXPECT_NE(shape.GetChangeCounter(), counter);
    // The drag, the preset and Cancel each announced a change of the window.
    EXPECT_GE(windowChanges, 3);
    EXPECT_FALSE(editor->IsShown());
}

TEST_F(CustomShapeEditorTest, OkKeepsTheEditsAndALaterCancelStillRestoresTheOpeningShape)
{
    auto editor = Open(shape);
    script = [&](YControl*) {
        Drag(*editor, {0.5, 0.5}, {0.5, 0.2});
        editor->GetOkButton()->Click();
    };
    EXPECT_EQ(editor->ShowModal(), 1);
    const Points edited = PointsOf(shape);
    ASSERT_EQ(edited.size(), 3u);
    EXPECT_NEAR(edited[1].second, 0.2, 0.02);

    // The backup is the opening shape, whatever came after: a later Cancel still restores it.
    CountChanges(*editor);
    editor->OnCancel();
    EXPECT_EQ(PointsOf(shape), kFlat);
    EXPECT_EQ(windowChanges, 1);

    // Whatever counter the copy draws, the restored shape's counter moves on from the one before
    // (so that evaluators rebuild): two steps, and a negative counter restarts at 0.
    const uint64_t savedRandom = YRandomGenerator::GetState();
    for (const int32_t before : {1, 0, -7})
        for (uint64_t state = 1; state <= 8; ++state)
        {
            YRandomGenerator::SetState(state * 0x9E3779B97F4Aull);
            shape.SetChangeCounter(before);
            editor->OnCancel();
            EXPECT_EQ(shape.GetChangeCounter(), before < 0 ? 1 : before + 2) << before << " state " << state;
        }
    YRandomGenerator::SetState(savedRandom);
}

} // namespace custom_shape_editor_test
} // namespace corvale
