#include "gui/graphs/envelopes/YEnvelopeEditor.h"

#include "gui/YControlBehaviourFixture.h"
#include "dsp/envelopes/YEnvelopePoint.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/controls/YCaption.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace envelope_editor_test
{

std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

std::vector<std::string> Labels(const YScale& scale)
{
    std::vector<std::string> labels;
    for (int32_t i = 0; i < scale.GetCount(); ++i)
        labels.push_back(Text(scale.GetItem(i).caption.GetText()));
    return labels;
}

void SetPoints(YEnvelope& envelope, const std::vector<std::pair<double, double>>& points)
{
    envelope.GetPoints().Clear();
    for (const auto& [x, y] : points)
    {
        auto* point = new YEnvelopePoint;
        point->x = x;
        point->y = y;
        envelope.AddPoint(point);
    }
    envelope.Update();
}

class EnvelopeEditorTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    EnvelopeEditorTest() { envelope.SetLock(&lock); }
    ~EnvelopeEditorTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }

    YSharedExclusiveLock lock;
    YEnvelope envelope;
};

TEST_F(EnvelopeEditorTest, ConstructionBuildsTheGraphEditorScalesAndEnvelopePresets)
{
    envelope.minX = 0.25;
    envelope.maxX = 0.75;
    auto* editor = new YEnvelopeEditor(window, YString("Shape"), &envelope, YString("Shape curve"), 200, true);

    YGraphEditor* graphs = editor->GetGraphEditor();
    ASSERT_NE(graphs, nullptr);
    EXPECT_EQ(graphs->parent, editor);
    EXPECT_EQ(Text(graphs->name), "EnvelopeEditorGraph");
    EXPECT_EQ(graphs->controlType, 1);
    EXPECT_EQ(editor->controlType, 5);
    EXPECT_EQ(graphs->minimalClientSize, (YSize{200, 200}));
    EXPECT_EQ(graphs->scaleX, &editor->GetPercentScaleX());
    EXPECT_EQ(graphs->scaleY, &editor->GetPercentScaleY());
    ASSERT_EQ(graphs->GetGraphs().Count(), 1);
    EXPECT_EQ(graphs->GetGraphs()[0], &editor->GetGraph());
    EXPECT_EQ(editor->GetGraph().Envelope, &envelope);
    EXPECT_EQ(Text(editor->GetCaptionText()), "Shape curve");
    EXPECT_TRUE(editor->IsEnabled());

    const std::vector<std::string> x = Labels(editor->GetPercentScaleX());
    ASSERT_FALSE(x.empty());
    EXPECT_EQ(x.front(), "25%");
    EXPECT_EQ(x.back(), "75%");
    EXPECT_EQ(Labels(editor->GetPercentScaleY()).front(), "0%");
    EXPECT_EQ(Labels(editor->GetPercentScaleY()).back(), "100%");

    YPresetManager& presets = editor->GetPresets();
    EXPECT_EQ(Text(presets.GetTypeName()), "yenvelope");
    EXPECT_EQ(presets.GetTarget(), &editor->GetGraph());
    EXPECT_EQ(presets.GetDataControl(), editor);
}

TEST_F(EnvelopeEditorTest, EnvelopeChangesAreChangesOfTheWindow)
{
    auto* editor = new YEnvelopeEditor(window, YString("Shape"), &envelope, YString(), 0, false);
    int32_t changes = 0;
    editor->onChange.Subscribe(this, [&changes](const YControlNotifyPayload&) { ++changes; });
    editor->GetGraph().NotifyEnvelopeChanged();
    EXPECT_EQ(changes, 1);
    envelope.changeEvent.ExecuteImmediately(YEnvelopeEventPayload{nullptr, &envelope, 0});
    EXPECT_EQ(changes, 2);

    // A change delivered by a queue is passed on through the queue, once.
    envelope.changeEvent.ExecuteLater(&GetGlobalEventQueue(), YEnvelopeEventPayload{nullptr, &envelope, 0});
    Tick();
    EXPECT_EQ(changes, 2);
    Tick();
    Tick();
    EXPECT_EQ(changes, 3);
}

TEST_F(EnvelopeEditorTest, TheGraphEditorFillsTheWindow)
{
    auto* editor = new YEnvelopeEditor(window, YString("Shape"), &envelope, YString(), 0, false);
    editor->position = YPoint{0, 0};
    editor->size = YSize{300, 200};
    editor->SetFlag(control_flags::kSizePassSetsSize, false);
    OpenWindow();
    const YGraphEditor& graphs = *editor->GetGraphEditor();
    EXPECT_GT(graphs.size.width, 200);
    EXPECT_GT(graphs.size.height, 100);
    EXPECT_LE(graphs.size.width, 300);
    EXPECT_LE(graphs.size.height, 200);
}

TEST_F(EnvelopeEditorTest, SetEnvelopeSubscribesTheRepaintOnceAndNoneDisables)
{
    auto* editor = new YEnvelopeEditor(window, YString("Shape"), &envelope, YString(), 0, false);
    YGraphEditor* graphs = editor->GetGraphEditor();
    const int32_t subscribed = graphs->GetSubscribedEventCount();
    editor->SetEnvelope(&envelope);
    EXPECT_EQ(graphs->GetSubscribedEventCount(), subscribed);

    YEnvelope other;
    editor->SetEnvelope(&other);
    EXPECT_EQ(editor->GetGraph().Envelope, &other);
    EXPECT_EQ(graphs->GetSubscribedEventCount(), subscribed);
    EXPECT_FALSE(envelope.editEvent.HasSubscribers());
    EXPECT_TRUE(other.editEvent.HasSubscribers());

    editor->SetEnvelope(nullptr);
    EXPECT_NE(editor->GetGraph().Envelope, &other);
    EXPECT_NE(editor->GetGraph().Envelope, nullptr);
    EXPECT_NE(editor->GetGraph().GetOptions() & YEnvelopeGraph::kOwnsEnvelope, 0);
    EXPECT_FALSE(editor->IsEnabled());
    EXPECT_FALSE(other.editEvent.HasSubscribers());
}

TEST_F(EnvelopeEditorTest, DefinitionElementMakesAnEnabledWindowWithARampEnvelope)
{
    YXMLNode element(YTextRef("grapheditor"));
    YControl* made = YEnvelopeEditor::CreateFromDefinition(window, element);
    auto* editor = dynamic_cast<YEnvelopeEditor*>(made);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsEnabled());
    EXPECT_EQ(Text(editor->GetCaptionText()), "0");
    const YEnvelope& own = *editor->GetGraph().Envelope;
    ASSERT_EQ(own.GetPointCount(), 2);
    EXPECT_EQ(own.GetPoint(0)->y, 0.0);
    EXPECT_EQ(own.GetPoint(1)->y, 1.0);
}

// The envelope graph's preset operations, with or without the window.
class EnvelopePresetTest : public EnvelopeEditorTest
{
protected:
    EnvelopePresetTest()
    {
        graph.SetEnvelope(&envelope, false);
        asking = new YControl(window, YString("Asking"));
    }

    YEnvelopeGraph graph;
    YControl* asking = nullptr;
};

TEST_F(EnvelopePresetTest, SavedPresetLoadsThePointsBack)
{
    SetPoints(envelope, {{0.0, 0.25}, {0.4, 0.9}, {1.0, 0.5}});
    YXMLNode preset(YTextRef("preset"));
    ASSERT_TRUE(graph.SavePreset(preset, 0, nullptr, true, YString()));
    EXPECT_EQ(preset.GetRequiredAttribute("minx").GetDouble(), 0.0);
    EXPECT_EQ(preset.GetRequiredAttribute("maxx").GetDouble(), 1.0);
    EXPECT_EQ(preset.GetRequiredAttribute("miny").GetDouble(), 0.0);
    EXPECT_EQ(preset.GetRequiredAttribute("maxy").GetDouble(), 1.0);

    YSharedExclusiveLock otherLock;
    YEnvelope other;
    other.SetLock(&otherLock);
    SetPoints(other, {{0.0, 1.0}, {1.0, 1.0}});
    YEnvelopeGraph loader;
    loader.SetEnvelope(&other, false);
    std::vector<int32_t> changes;
    other.changeEvent.Subscribe(this, [&changes](const YEnvelopeEventPayload& payload) {
        changes.push_back(payload.pointIndex);
    });
    const int32_t counter = other.GetChangeCounter();
    ASSERT_TRUE(loader.LoadPreset(preset));
    ASSERT_EQ(other.GetPointCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(other.GetPoint(i)->x, envelope.GetPoint(i)->x) << i;
        EXPECT_DOUBLE_EQ(other.GetPoint(i)->y, envelope.GetPoint(i)->y) << i;
    }
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
    EXPECT_NE(other.GetChangeCounter(), counter);
}

TEST_F(EnvelopePresetTest, NamedSaveWritesTheNameAndACancelStoresNothing)
{
    const YPresetNameDialog previous = SetPresetNameDialog([](YString& name, YString&, void*) {
        name = YString("Rise");
        return true;
    });
    YXMLNode named(YTextRef("preset"));
    EXPECT_TRUE(graph.SavePreset(named, 2, nullptr, false, YString()));
    EXPECT_EQ(Text(named.GetAttributeString("name", YString())), "Rise");
    EXPECT_NE(named.FindAttribute("maxy"), nullptr);

    SetPresetNameDialog([](YString&, YString&, void*) { return false; });
    YXMLNode cancelled(YTextRef("preset"));
    EXPECT_FALSE(graph.SavePreset(cancelled, 2, nullptr, false, YString()));
    EXPECT_EQ(cancelled.GetAttributeCount(), 0);
    EXPECT_EQ(cancelled.GetFirstSubItem(), nullptr);
    SetPresetNameDialog(previous);
}

// Counts the pixels of each row and column that differ from the background.
struct PictureTally
{
    std::vector<int32_t> rows;
    std::vector<int32_t> columns;
};

// The first and last index with a count, -1 for both when none.
std::pair<int32_t, int32_t> Extent(const std::vector<int32_t>& counts)
{
    std::pair<int32_t, int32_t> extent{-1, -1};
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i] > 0)
        {
            extent.second = int32_t(i);
            if (extent.first < 0)
                extent.first = int32_t(i);
        }
    return extent;
}

PictureTally Tally(const YBitmap& bitmap, int32_t inset)
{
    PictureTally tally{std::vector<int32_t>(size_t(bitmap.GetHeight()), 0), std::vector<int32_t>(size_t(bitmap.GetWidth()), 0)};
    // Row 1 in the middle lies off every curve the tests draw.
    const uint32_t background = bitmap.GetPixels()[size_t(bitmap.GetWidth()) + size_t(bitmap.GetWidth() / 2)];
    for (int32_t y = inset; y < bitmap.GetHeight() - inset; ++y)
        for (int32_t x = inset; x < bitmap.GetWidth() - inset; ++x)
            if (bitmap.GetPixels()[size_t(y) * size_t(bitmap.GetWidth()) + size_t(x)] != background)
            {
                ++tally.rows[size_t(y)];
                ++tally.columns[size_t(x)];
            }
    return tally;
}

TEST_F(EnvelopePresetTest, CaptionPictureShowsThePresetsCurveAndKeepsTheText)
{
    YEnvelope stored;
    SetPoints(stored, {{0.0, 0.0}, {1.0, 1.0}});
    YXMLNode preset(YTextRef("preset"));
    {
        YStoreContext context(YStoreContext::kStoring, &preset);
        stored.Store(context, false);
    }
    // The graph's own envelope is flat: the picture must be drawn from the preset's points.
    SetPoints(envelope, {{0.0, 0.5}, {1.0, 0.5}});

    YSharedCaption caption("Rising", uint8_t(0x18));
    const YSharedCaption shared = caption;
    ASSERT_TRUE(graph.GetPresetCaption(preset, caption, *asking));
    EXPECT_EQ(Text(caption.GetText()), "Rising");
    EXPECT_EQ(shared.Get()->imagePointer, nullptr) << "a shared caption is copied before it changes";
    const auto* picture = static_cast<const YBitmap*>(caption.Get()->imagePointer);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 48);
    ASSERT_EQ(picture->GetHeight(), 48);

    // The outline takes (A + 1) >> 3 of the style colour's alpha; inside, the rising diagonal.
    const uint32_t color = asking->GetStyleColor(4);
    EXPECT_EQ(picture->GetPixels()[0], (color & 0x00FFFFFFu) | ((((color >> 24) + 1) >> 3) << 24));
    const auto [firstRow, lastRow] = Extent(Tally(*picture, 1).rows);
    EXPECT_LE(firstRow, 3);
    EXPECT_GE(lastRow, 44);

    // A second caption replaces the picture the caption owned.
    ASSERT_TRUE(graph.GetPresetCaption(preset, caption, *asking));
    EXPECT_NE(caption.Get()->imagePointer, nullptr);
}

TEST_F(EnvelopePresetTest, PreviewOfValuesLeavingTheRangeIsCutAtTheBitmapsEdges)
{
    // A ramp from -1 to 2 over a 0..1 range (points set without constraining them): only the
    // middle third of the columns lies inside the rows, and nothing is written outside.
    YEnvelope wide;
    for (const auto& [x, y] : {std::pair{0.0, -1.0}, std::pair{1.0, 2.0}})
    {
        auto* point = new YEnvelopePoint;
        point->x = x;
        point->y = y;
        wide.AddPoint(point);
    }
    YBitmap bitmap(32, 32);
    bitmap.Fill(0xFFFFFFFFu);
    YDrawerToYBitmap drawer(&bitmap);
    YEnvelopeGraph::RenderPreview(wide, drawer, 1);
    const PictureTally tally = Tally(bitmap, 0);
    const auto [firstColumn, lastColumn] = Extent(tally.columns);
    ASSERT_GE(firstColumn, 0);
    EXPECT_NEAR(firstColumn, 11, 2);
    EXPECT_NEAR(lastColumn, 21, 2);
    EXPECT_GT(tally.rows[0] + tally.rows[1], 0);
    EXPECT_GT(tally.rows[29] + tally.rows[30], 0);
}

TEST_F(EnvelopePresetTest, PreviewMarkIsClearedAfterTheCaption)
{
    YXMLNode document(YTextRef("presets"));
    YXMLNode* preset = document.AddSubItem(YTextRef("preset"));
    {
        YStoreContext context(YStoreContext::kStoring, preset);
        envelope.Store(context, false);
    }
    YSharedCaption caption;
    ASSERT_TRUE(graph.GetPresetCaption(*preset, caption, *asking));
    EXPECT_FALSE(YStoreContext(0, preset).IsPreviewDocument());
    EXPECT_EQ(document.DocumentFlags, 0);

    // Marks the holder put on the document stay as they were.
    document.DocumentFlags = YStoreContext::kPresetMark;
    ASSERT_TRUE(graph.GetPresetCaption(*preset, caption, *asking));
    EXPECT_EQ(document.DocumentFlags, YStoreContext::kPresetMark);
}

TEST_F(EnvelopePresetTest, RenderPreviewDrawsNothingOnTinyDrawers)
{
    for (const auto& [w, h] : {std::pair{2, 10}, std::pair{10, 2}})
    {
        YBitmap bitmap(w, h);
        bitmap.Fill(0xFFFFFFFFu);
        YDrawerToYBitmap drawer(&bitmap);
        YEnvelopeGraph::RenderPreview(envelope, drawer, 1);
        for (int32_t i = 0; i < w * h; ++i)
            EXPECT_EQ(bitmap.GetPixels()[i], 0xFFFFFFFFu) << w << "x" << h;
    }
}

} // namespace envelope_editor_test
} // namespace corvale
