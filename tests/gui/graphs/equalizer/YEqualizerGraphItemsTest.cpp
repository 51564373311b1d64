/*
 * Runs the equalizer's display part as a whole: the installed factory supplies it when an
 * equalizer is constructed, and AddTo puts its graphs into an editor. Drags go to the band handles
 * or the pass filter marker, change the target values and are carried on to the applied ones. A
 * later paint of the curves rebuilds the responses and clears needsUpdate. The factory is global
 * state, so the fixture restores it after each test.
 */
#include "gui/graphs/equalizer/YEqualizerGraphItems.h"

#include "gui/YGraphItemTestSupport.h"
#include "eq/YBandParameter.h"
#include "eq/YIntegratedEqualizer.h"
#include "eq/YLogFrequencyParameter.h"
#include "gui/windows/YControlEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace corvale
{
namespace equalizer_graph_items_test
{

// The display part the installed factory makes, shown in a test editor of 301 x 241 pixels; the
// factory installed before (the GUI composition's) goes back at the end.
class YEqualizerGraphItemsTest : public test::YGraphItemFixture
{
protected:
    YEqualizerGraphItemsTest() : YGraphItemFixture(301, 241) { YEqualizerGraphItems::Install(); }
    ~YEqualizerGraphItemsTest() override { SetEqualizerDisplayFactory(installed); }

    // Initialised before the constructor's body calls Install, so it holds the earlier factory and
    // not the one under test.
    const YEqualizerDisplayFactory installed = GetEqualizerDisplayFactory();
};

TEST_F(YEqualizerGraphItemsTest, WithoutAFactoryAnEqualizerHasNoDisplay)
{
    // This has to come before the equalizer is constructed, since its display is already settled
    // by then. The fixture's destructor undoes it.
    SetEqualizerDisplayFactory(nullptr);
    YIntegratedEqualizer plain;
    EXPECT_EQ(plain.display, nullptr);
}

TEST_F(YEqualizerGraphItemsTest, DraggingABandMovesItsCurveAndTheOverallOne)
{
    YIntegratedEqualizer equalizer;
    ASSERT_NE(equalizer.display, nullptr);
    // The cast relies on the fixture having installed the factory that makes this type.
    auto& items = static_cast<YEqualizerGraphItems&>(*equalizer.display);
    equalizer.bandCount = 3;
    equalizer.SetBandCount(true);
    ASSERT_EQ(items.bandCurves.size(), 3u) << "one curve per band";
    // Without Setup the curves would draw nothing and have no response to compare.
    equalizer.Setup(1, 48000.0);
    YEqualizerBand& band = *equalizer.bands[1];
    band.type = kPlainPeak;
    band.X = 3.0;
    band.Y = 0.0;
    band.Enabled = true;
    items.AddTo(*editor);
    // Three band curves and seven other graphs.
    EXPECT_EQ(editor->GetGraphs().Count(), 10);

    // Paint once so that the handles have their radius, then drag band 1 from 0 dB up by 12 dB.
    target.Fill(kBackground);
    editor->Paint(drawer);
    YControlEvent event;
    event.kind = YControlEvent::kLeftDown;
    // 1 kHz lies (3.0 - 1.301) * 100 = 170 pixels from the left and 0 dB on row 120, so this hits
    // band 1's handle. Moving to row 60 is 60 pixels up at 5 pixels per dB, hence 12 dB.
    event.position = YPoint{170, 120};
    ASSERT_EQ(items.points.HandleEvent(*editor, event), 1);
    event.kind = YControlEvent::kMouseMove;
    event.position = YPoint{170, 60};
    items.points.HandleEvent(*editor, event);
    event.kind = YControlEvent::kLeftUp;
    items.points.HandleEvent(*editor, event);
    EXPECT_NEAR(band.Y, 12.0, 1e-9);
    EXPECT_NEAR(band.AppliedY, 12.0, 1e-9) << "without parameters the targets are taken over";
    EXPECT_TRUE(equalizer.needsUpdate);

    target.Fill(kBackground);
    editor->Paint(drawer);
    EXPECT_FALSE(equalizer.needsUpdate) << "the curves' paint applied the edit";
    EXPECT_NEAR(items.bandCurves[1]->shape.ResponseAt(3.0), 12.0, 0.05);
    // The overall curve matches the single band at 1 kHz, because the other bands add next to
    // nothing there.
    EXPECT_NEAR(items.left.shape.ResponseAt(3.0), 12.0, 0.05);
    EXPECT_NE(At(170, 60), kBackground) << "the handle at its new place";

    // With the band parameters defined the drag goes through them: they apply the new target.
    equalizer.bandParameters.DefineParameters(equalizer, YString());
    // Binding follows definition, as it ties the parameters just created to the existing band
    // records; parameter 1 must hold band 1's own record, not a copy.
    equalizer.bandParameters.BindBands();
    ASSERT_EQ(equalizer.bandParameters[1]->GetBoundBand(), &band);
    // An empty subscriber is enough: it only gives the subscriptions an owner, and the lambda does
    // the recording.
    struct Listener : YEventSubscriber
    {
    } listener;
    std::vector<std::pair<YParameterBase*, intptr_t>> gestures;
    YBandParameter& parameter = *equalizer.bandParameters[1];
    // The three parameters are cast to their common base so that one list can hold them.
    for (YParameter* row : {static_cast<YParameter*>(&parameter.frequency), static_cast<YParameter*>(&parameter.gain),
                            static_cast<YParameter*>(&parameter.width)})
        row->GestureRequested.Subscribe(&listener, [&gestures](const YParameterGesturePayload& p) {
            gestures.emplace_back(p.parameter, p.gesture);
        });
    event.kind = YControlEvent::kLeftDown;
    event.position = YPoint{170, 60};
    ASSERT_EQ(items.points.HandleEvent(*editor, event), 1);
    event.kind = YControlEvent::kMouseMove;
    event.position = YPoint{170, 90};
    items.points.HandleEvent(*editor, event);
    EXPECT_NEAR(band.Y, 6.0, 1e-9);
    EXPECT_NEAR(band.AppliedY, 6.0, 1e-9);
    // A second move within the same drag shows that gestures are not repeated for each move.
    event.position = YPoint{170, 100};
    items.points.HandleEvent(*editor, event);
    event.kind = YControlEvent::kLeftUp;
    items.points.HandleEvent(*editor, event);
    // One gesture per drag: each parameter the drag can change pressed once and released once.
    const std::vector<std::pair<YParameterBase*, intptr_t>> expected{
        {&parameter.frequency, 0}, {&parameter.gain, 0}, {&parameter.width, 0},
        {&parameter.frequency, 3}, {&parameter.gain, 3}, {&parameter.width, 3}};
    // Gesture 0 comes with the press and 3 with the release. Width is included although this drag
    // only changes the gain.
    EXPECT_EQ(gestures, expected);

    // Fewer bands: the band curves follow and the removed ones leave the editor.
    equalizer.bandCount = 2;
    equalizer.SetBandCount(false);
    EXPECT_EQ(items.bandCurves.size(), 2u);
    // One curve fewer than before: two band curves and the same seven other graphs.
    EXPECT_EQ(editor->GetGraphs().Count(), 9);
}

TEST_F(YEqualizerGraphItemsTest, PassFilterMarkersDragTheirParameters)
{
    YIntegratedEqualizer equalizer;
    auto& items = static_cast<YEqualizerGraphItems&>(*equalizer.display);
    equalizer.bandCount = 2;
    equalizer.SetBandCount(true);
    equalizer.Setup(1, 48000.0);
    items.AddTo(*editor);
    EXPECT_EQ(items.highPassMarker.value, nullptr) << "no parameter yet: the marker shows nothing";

    equalizer.DefineHighPassParameters(nullptr, YString("EQ"));
    // Defining the parameters does not by itself fill the marker here; this call connects it.
    items.BindMarkers();
    YHighPassFrequencyParameter& cutoff = *equalizer.highPassFrequency;
    // The marker points at the parameter's own storage, so dragging the line edits the parameter
    // directly.
    ASSERT_EQ(items.highPassMarker.value, cutoff.property.holder.pointer);
    // A drag of the line from 20 Hz at x = 0 to x = 100 (one decade): 200 Hz, applied.
    target.Fill(kBackground);
    editor->Paint(drawer);
    YControlEvent event;
    event.kind = YControlEvent::kLeftDown;
    // GetPosition returns 0 to 1, and the plot's last column is 300, so the product is the line's
    // pixel column.
    const double start = items.highPassMarker.GetPosition(*items.highPassMarker.value);
    event.position = YPoint{int32_t(std::lround(start * 300)), 120};
    ASSERT_EQ(items.highPassMarker.HandleEvent(*editor, event), 1);
    event.kind = YControlEvent::kMouseMove;
    event.position.x += 100;
    items.highPassMarker.HandleEvent(*editor, event);
    event.kind = YControlEvent::kLeftUp;
    items.highPassMarker.HandleEvent(*editor, event);
    EXPECT_NEAR(*cutoff.GetAppliedAddress(), *items.highPassMarker.value, 1e-9);
    // Half a decade above 20 Hz is about 63 Hz, a loose bound that the full decade of the drag
    // clears easily.
    EXPECT_GT(*cutoff.GetAppliedAddress(), kBandXMin + 0.5);
}

} // namespace equalizer_graph_items_test
} // namespace corvale
