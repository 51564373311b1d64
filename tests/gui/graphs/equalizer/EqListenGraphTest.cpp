/*
 * Sends pointer events straight to a listen graph and checks what they leave in the equalizer it
 * refers to. A press that is accepted sets the listening flag, frequency, position and
 * needsUpdate; moves then rewrite frequency and position, and the release clears the flag and
 * marks the equalizer changed again. Painting the graph writes the editor's hint text and adjusts
 * the view options of the band graph it was given.
 */
#include "gui/graphs/equalizer/EqListenGraph.h"

#include "gui/YGraphItemTestSupport.h"
#include "eq/YIntegratedEqualizer.h"
#include "gui/graphs/equalizer/YEqualizerGraph.h"
#include "gui/windows/YControlEvent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace eq_listen_graph_test
{

using Ev = YControlEvent;

// The listen probe in a plot of 301 x 241 pixels: 20 Hz at x = 0, 20 kHz at x = 300.
class EqListenGraphTest : public test::YGraphItemFixture
{
protected:
    EqListenGraphTest() : YGraphItemFixture(301, 241) { editor->AddGraph(&listen, false); }
    int32_t Send(YGraph& item, int32_t kind, YPoint at, uint8_t modifiers = 0)
    {
        YControlEvent event;
        event.kind = kind;
        event.position = at;
        event.modifiers = modifiers;
        return item.HandleEvent(*editor, event);
    }

    // Declaration order matters: both graphs take a reference to the equalizer in their
    // initialisers, and listen also takes the address of points.
    YIntegratedEqualizer equalizer;
    YEqualizerGraph points{equalizer};
    EqListenGraph listen{equalizer, &points};
};

TEST_F(EqListenGraphTest, TheListenProbeFollowsThePointerAndItsReleaseOnlyMarksTheEqualizerChanged)
{
    EXPECT_EQ(Send(listen, Ev::kLeftDown, YPoint{150, 120}), 0) << "auto-listen off and no Shift";
    EXPECT_EQ(Send(listen, Ev::kMouseMove, YPoint{150, 120}), 0);
    EXPECT_EQ(Send(listen, Ev::kLeftUp, YPoint{150, 120}), 0);
    EXPECT_EQ(Send(listen, Ev::kLeftDown, YPoint{400, 120}, Ev::kShiftKey), 0) << "outside the editor";

    // Cleared so that the check after the press proves the press itself set it.
    equalizer.needsUpdate = false;
    EXPECT_EQ(Send(listen, Ev::kLeftDown, YPoint{0, 240}, Ev::kShiftKey), 1);
    EXPECT_TRUE(equalizer.listening);
    EXPECT_NEAR(equalizer.listenFrequency, 20.0, 1e-9);
    EXPECT_NEAR(equalizer.listenPosition, 0.0, 1e-12);
    EXPECT_TRUE(equalizer.needsUpdate);
    Send(listen, Ev::kMouseMove, YPoint{150, 0});
    // Column 150 is half of three decades: 20 Hz * 10^1.5 = 20 * sqrt(1000), about 632 Hz. Row 0
    // gives position 1, as row 240 gave 0.
    EXPECT_NEAR(equalizer.listenFrequency, 20.0 * std::sqrt(1000.0), 1e-6);
    EXPECT_NEAR(equalizer.listenPosition, 1.0, 1e-12);
    Send(listen, Ev::kMouseMove, YPoint{-80, 300});
    EXPECT_NEAR(equalizer.listenFrequency, 20.0, 1e-9) << "held at the range's end";
    Send(listen, Ev::kMouseMove, YPoint{300, 120});
    EXPECT_NEAR(equalizer.listenFrequency, 20000.0, 1e-6);

    // While listening the read-out shows the frequency; the band graph's rubber band follows
    // auto-listen.
    PaintItem(listen);
    // The read-out reaches the editor as hint text, so the plot itself stays without a drawn
    // pixel.
    EXPECT_TRUE(IsBlank());
    EXPECT_GT(editor->hintText.GetLength(), 0);
    EXPECT_NE(points.viewOptions & point_view_options::kRubberBand, 0);
    equalizer.autoListenEnabled = true;
    PaintItem(listen);
    // The relation is inverse: the rubber band is available while auto-listen is off and is taken
    // away when it is on.
    EXPECT_EQ(points.viewOptions & point_view_options::kRubberBand, 0);

    equalizer.needsUpdate = false;
    EXPECT_EQ(Send(listen, Ev::kLeftUp, YPoint{300, 120}), 1);
    EXPECT_FALSE(equalizer.listening);
    EXPECT_TRUE(equalizer.needsUpdate) << "the next Process rebuilds without listening";
    EXPECT_EQ(Send(listen, Ev::kLeftDown, YPoint{10, 10}), 1) << "with auto-listen a plain press listens";
}

} // namespace eq_listen_graph_test
} // namespace corvale
