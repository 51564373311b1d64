/*
 * Drives the envelope graph directly: input events, hit tests and painting run on a small editor
 * whose plot has round pixel numbers, so that expected values can be worked out by hand. The
 * fixture ties one envelope, its lock, the graph and the editor together. Tests replace the
 * envelope's points, send presses, moves and releases to the graph, then read the points, the
 * pointer state, the recorded change events or the pixels of a bitmap. Pointer state lasts from a
 * press to its release, so most tests finish each gesture before starting the next.
 */
#include "gui/graphs/envelopes/YEnvelopeGraph.h"

#include "gui/YControlBehaviourFixture.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace corvale
{
namespace envelope_graph_test
{

namespace cf = control_flags;
using Ev = YControlEvent;
using G = YEnvelopeGraph;
using P = YEnvelopePoint;

constexpr uint8_t kLeft = Ev::kLeftButton;
constexpr uint8_t kShift = Ev::kShiftKey;
constexpr uint8_t kCtrl = Ev::kControlKey;
constexpr uint32_t kBlack = 0xFF000000u;

// Brace lists fill the fields in this order, and trailing ones left out keep their defaults. The
// curvature c comes before cx, so {0.2, 0.2, flags, type, 0.6} sets c and leaves cx at 0.
struct PointSpec
{
    double x;
    double y;
    uint8_t flags = P::kDefaultFlags;
    int32_t type = P::kQuartic;
    double c = 0.0;
    double cx = 0.0;
};

// An editor of 201 x 101 pixels at (20, 10) of the window, without zoomers, labels or axis lines,
// so that its plot is the whole editor: x = 0 .. 1 maps onto columns 0 .. 200 and y = 0 .. 1 onto
// rows 100 .. 0. The graph edits the test's envelope, which has a lock of its own.
class EnvelopeGraphTest : public test::YControlBehaviourFixture
{
protected:
    // The lock is given to the envelope before the graph receives the envelope, and the listener
    // subscribes last. All these objects are members, so the editor and the graph work on pointers
    // into this fixture.
    EnvelopeGraphTest()
    {
        editor = new YGraphEditor(window, YString("Graph"));
        editor->position = YPoint{20, 10};
        // The pixel arithmetic of the tests rests on this size: 201 x 101 pixels span distances of
        // 200 and 100, so one column is 0.005 in x and one row is 0.01 in y while the ranges are 0
        // .. 1.
        editor->size = YSize{201, 101};
        editor->SetFlag(cf::kSizePassSetsSize, false);
        editor->HideZoomers();
        OpenWindow();
        envelope.SetLock(&lock);
        graph.SetEnvelope(&envelope, false);
        editor->AddGraph(&graph, true);
        // Only the point index of each event is kept, in order of arrival. An index of -1 stands
        // for a change not tied to one point, such as a removal.
        envelope.changeEvent.Subscribe(&listener, [this](const YEnvelopeEventPayload& payload) {
            changes.push_back(payload.pointIndex);
        });
    }
    // A destructor's body runs before the members are destroyed, so the window is closed while the
    // graph, the envelope and the lock that the editor was given still exist.
    ~EnvelopeGraphTest() override { CloseWindow(); }

    // Replaces all points and leaves the fixture ready for input. Points are built one by one
    // because the P constructor takes only x, y and c; flags, type and cx have to be set before
    // the point is handed to the envelope.
    void SetPoints(const std::vector<PointSpec>& specs)
    {
        envelope.GetPoints().Clear();
        for (const PointSpec& spec : specs)
        {
            auto* point = new P(spec.x, spec.y, spec.c);
            point->flags = spec.flags;
            point->type = spec.type;
            point->cx = spec.cx;
            envelope.AddPoint(point);
        }
        envelope.Update();
        // Many tests hit-test or press without painting first, so the graph's own evaluator is
        // prepared here with the new points.
        graph.GetEvaluator().Prepare(envelope, true, true);
        // Cleared last, so that events raised while the points are put in do not count in a test's
        // expected list.
        changes.clear();
    }
    P& Point(int32_t index) { return *envelope.GetPoint(index); }

    // Calls the graph's handler without going through the window's dispatch. The position is
    // relative to the editor, not the window, and the result is the handler's own: 1 where the
    // tests expect the event to be taken, 0 where not.
    int32_t Input(int32_t kind, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t touch = 0, int32_t wheel = 0,
                  int32_t key = 0)
    {
        YControlEvent event;
        event.target = editor;
        event.kind = kind;
        event.position = YPoint{x, y};
        event.modifiers = modifiers;
        event.touch = touch;
        event.wheel = wheel;
        event.key = key;
        return graph.HandleEvent(*editor, event);
    }
    // A press, moves through the positions with the left button held, and the release.
    void Drag(std::vector<YPoint> path, uint8_t modifiers = 0)
    {
        // The path needs at least one position; a path of one gives a press and a release on the
        // spot. The held left button is added to the modifiers of the moves only, while Shift or
        // Ctrl go with every event.
        Input(Ev::kLeftDown, path[0].x, path[0].y, modifiers);
        for (size_t i = 1; i < path.size(); ++i)
            Input(Ev::kMouseMove, path[i].x, path[i].y, uint8_t(modifiers | kLeft));
        Input(Ev::kLeftUp, path.back().x, path.back().y, modifiers);
    }
    // Starts from opaque black each time, so a pixel that is still black was not drawn on and a
    // white line at alpha 200 reads as 200 in each channel. The returned bitmap is the shared
    // canvas, which the next call overwrites.
    YBitmap& Paint()
    {
        canvas.Fill(kBlack);
        YControlDrawerToYBitmap drawer(editor, &style, 0, &canvas);
        graph.Paint(*editor, drawer);
        return canvas;
    }
    // Reads the last painted canvas by row offset without a bounds check, so x has to stay within
    // 0 .. 200 and y within 0 .. 100.
    uint32_t Pixel(int32_t x, int32_t y) const { return canvas.GetPixels()[x + y * canvas.GetWidth()]; }
    // Takes bits 8 to 15 of the pixel. For white or grey drawing on black one channel is enough to
    // measure the blended strength.
    static int32_t Green(uint32_t pixel) { return int32_t((pixel >> 8) & 0xFF); }

    // Members are destroyed in reverse order: the graph goes before the envelope it edits, and the
    // envelope before the lock it points to. Keep this order when adding members.
    YSharedExclusiveLock lock;
    YEnvelope envelope;
    YEnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    YBitmap canvas{201, 101};
    YEventSubscriber listener;
    std::vector<int32_t> changes;
};

// --- Mapping -----------------------------------------------------------------------------------

TEST_F(EnvelopeGraphTest, MapsTheEnvelopeRangesOntoThePlotAndTheView)
{
    ASSERT_EQ(editor->plotRect, (YRect{0, 0, 200, 100}));
    // With the range 2 .. 4 over 200 columns, x = 2.5 is a quarter of the way and lands on column
    // 50; column 150 is three quarters and reads back as 3.5. Rows run downwards, so y = 0.25
    // lands on row 75.
    envelope.minX = 2.0;
    envelope.maxX = 4.0;
    graph.UpdateMapping(*editor);
    ASSERT_TRUE(graph.HasMapping());
    EXPECT_DOUBLE_EQ(graph.XToPixel(2.5), 50.0);
    EXPECT_DOUBLE_EQ(graph.YToPixel(0.25), 75.0);
    EXPECT_DOUBLE_EQ(graph.PixelToXValue(150.0), 3.5);

    // The view window applies through the item flags 0x20 and 0x40.
    editor->SetView(0.5, 1.0, 0.0, 0.5);
    graph.UpdateMapping(*editor);
    EXPECT_DOUBLE_EQ(graph.XToPixel(3.0), 0.0);
    EXPECT_DOUBLE_EQ(graph.YToPixel(0.25), 50.0);
    double visible[4];
    // The four values are in envelope units, not in view fractions: the first is the left x, 2 +
    // 0.5 * 2 = 3, and the last the upper y, 0.5.
    graph.GetVisibleRange(*editor, visible);
    EXPECT_DOUBLE_EQ(visible[0], 3.0);
    EXPECT_DOUBLE_EQ(visible[3], 0.5);
    // Clearing both bits makes the graph ignore the view that the editor still has, so x = 3.0
    // returns to column 100 and y = 0.25 to row 75.
    graph.flags = uint8_t(graph.flags & ~0x60);
    graph.UpdateMapping(*editor);
    EXPECT_DOUBLE_EQ(graph.XToPixel(3.0), 100.0);
    EXPECT_DOUBLE_EQ(graph.YToPixel(0.25), 75.0);
}

TEST_F(EnvelopeGraphTest, GridDivisionsFromThreeToAHundredBecomeTheEditorsItemScales)
{
    EXPECT_NE(editor->scaleLock, nullptr);
    // The limits are tested on both sides: 2 and 101 are just outside, 3 and 100 just inside.
    // Since 101 follows 100, the last case also checks that a scale set earlier is taken away
    // again.
    const struct
    {
        int32_t units;
        bool scale;
    } cases[] = {{0, false}, {2, false}, {3, true}, {100, true}, {101, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.units);
        envelope.OverrideUnitsX = c.units;
        envelope.OverrideUnitsY = c.units;
        graph.UpdateMapping(*editor);
        EXPECT_EQ(editor->itemXScale != nullptr, c.scale);
        EXPECT_EQ(editor->itemYScale != nullptr, c.scale);
    }
}

// An empty value range or a plot of one column maps nothing: no pixel is drawn, no input taken.
TEST_F(EnvelopeGraphTest, NoMappingPaintsNothingAndTakesNoInput)
{
    const struct
    {
        const char* name;
        double minX, maxX, minY, maxY;
        int32_t width;
    } cases[] = {
        {"empty x range", 0.5, 0.5, 0.0, 1.0, 201},
        {"empty y range", 0.0, 1.0, 0.3, 0.3, 201},
        {"plot of one column", 0.0, 1.0, 0.0, 1.0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetPoints({{0.5, 0.5}, {0.5, 0.5}});
        envelope.minX = c.minX;
        envelope.maxX = c.maxX;
        envelope.minY = c.minY;
        envelope.maxY = c.maxY;
        // The size has to pass through the layout before the mapping is updated, because the
        // mapping is built from the laid-out plot rectangle.
        editor->size = YSize{c.width, 101};
        window->LayoutWindow();
        graph.UpdateMapping(*editor);
        EXPECT_FALSE(graph.HasMapping());
        Paint();
        // Gathers the whole canvas into one flag, so that a failing case reports once and not for
        // each of its 20301 pixels.
        bool untouched = true;
        for (int32_t i = 0; i < canvas.GetWidth() * canvas.GetHeight(); ++i)
            untouched = untouched && canvas.GetPixels()[i] == kBlack;
        EXPECT_TRUE(untouched);
        EXPECT_EQ(Input(Ev::kLeftDown, 0, 50), 0);
        // In a mapped graph a double click adds or removes a point, so the count of 2 checked
        // below shows that it had no effect here.
        EXPECT_EQ(Input(Ev::kLeftDoubleClick, 0, 50), 0);
        EXPECT_EQ(graph.GetCursor(*editor, YPoint{0, 50}), -1);
        EXPECT_EQ(envelope.GetPointCount(), 2);
    }
}

// --- Notifications -----------------------------------------------------------------------------

TEST_F(EnvelopeGraphTest, TheChangeCounterNeverReachesMinusOne)
{
    // A counter of 0 or more is incremented, with INT_MAX wrapping to INT_MIN; the negative
    // counters in the table go to 0. That is how -2 skips -1, which a plain increment would reach.
    const struct
    {
        int32_t before;
        int32_t after;
    } cases[] = {{5, 6}, {INT_MAX, INT_MIN}, {INT_MIN, 0}, {-2, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before);
        envelope.SetChangeCounter(c.before);
        graph.NotifyEnvelopeChanged();
        EXPECT_EQ(envelope.GetChangeCounter(), c.after);
    }
    // The vector holds five entries of -1, one for each case above: a change of the whole envelope
    // names no point.
    EXPECT_EQ(changes, (std::vector<int32_t>(5, -1)));
    graph.NotifyPointChanged(3);
    EXPECT_EQ(changes.back(), 3);
    YEnvelopeHolder& holder = graph;
    EXPECT_EQ(holder.GetEnvelope(), &envelope);
    EXPECT_EQ(holder.GetEnvelopeLock(), &lock);
}

// --- Geometry and hit tests --------------------------------------------------------------------

TEST_F(EnvelopeGraphTest, CurvatureHandlesFollowTheSegmentTypes)
{
    // For the segment (0.2, 0.2) to (0.6, 0.8) the middle is (0.4, 0.5) and the half extents are
    // 0.2 and 0.3. The Bezier row therefore expects 0.4 + 0.5 * 0.2 = 0.5 and 0.5 - 0.5 * 0.3 =
    // 0.35; the stairs row ignores cx and gets 0.5 + 0.5 * 0.3 = 0.65.
    const struct
    {
        int32_t type;
        double cx, c;
        bool handle;
        double x, y;
    } cases[] = {
        {P::kQuadraticBezier, 0.5, -0.5, true, 0.5, 0.35},
        // Stairs: at the horizontal middle, the curvature moving it vertically.
        {P::kStairs, 0.0, 0.5, true, 0.4, 0.65},
        {P::kSmoothSlopes, 0.0, 0.0, false, 0.0, 0.0},
        {P::kSmoothPoints, 0.0, 0.0, false, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The curvature is passed as c, then cx, to match PointSpec, although the table lists cx
        // first.
        SetPoints({{0.2, 0.2, P::kDefaultFlags, c.type, c.c, c.cx}, {0.6, 0.8}});
        EXPECT_EQ(G::HasCurvatureHandle(c.type), c.handle);
        if (!c.handle)
        {
            // Column 80 and row 50 are the middle of the segment, where a handle would sit if the
            // type had one.
            EXPECT_EQ(graph.HitTestCurvatureHandle(*editor, false, 80, 50), -1);
            continue;
        }
        double x = 0.0;
        double y = 0.0;
        graph.GetCurvatureHandle(0, x, y);
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
        const auto px = int32_t(x * 200.0);
        const auto py = int32_t(100.0 - y * 100.0);
        // The handle takes an offset of 4 pixels in both axes at once and refuses 5 in one axis,
        // which fixes the radius without touch.
        EXPECT_EQ(graph.HitTestCurvatureHandle(*editor, false, px + 4, py - 4), 0);
        EXPECT_EQ(graph.HitTestCurvatureHandle(*editor, false, px + 5, py), -1);
    }

    // A handle on the curve sits on the curve's value at the middle; a zero-width segment at the
    // middle of its two levels.
    SetPoints({{0.2, 0.2, P::kDefaultFlags, P::kQuartic, 0.6}, {0.6, 0.8}, {0.6, 0.4}});
    double x = 0.0;
    double y = 0.0;
    graph.GetCurvatureHandle(0, x, y);
    EXPECT_DOUBLE_EQ(x, 0.4);
    EXPECT_DOUBLE_EQ(y, envelope.GetValue(0.4));
    // The level halfway between the two points is 0.5. The curvature of 0.6 bends the curve away
    // from it, so this tells a handle on the curve from one on the straight line.
    EXPECT_NE(y, 0.5);
    // Segment 1 runs from 0.8 to 0.4 at the same x = 0.6, where the curve has no single value; the
    // handle takes the mean, 0.6.
    graph.GetCurvatureHandle(1, x, y);
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(y, 0.6);
}

TEST_F(EnvelopeGraphTest, SmoothingLimitsAndRodEnds)
{
    const uint8_t centred = P::kDefaultFlags;
    const uint8_t halfway = P::kDefaultFlags & ~P::kCenteredSmoothing;
    // A side reaches halfway to its neighbour: for point 1 that is 0.15 to the left and 0.05 to
    // the right, giving 0.35 and 0.55. Centred smoothing uses the smaller reach on both sides, so
    // 0.45 and 0.55. An end point has one neighbour and mirrors that reach, even outside the range
    // of the points.
    const struct
    {
        int32_t index;
        uint8_t flags;
        double left, right;
    } cases[] = {
        {1, centred, 0.45, 0.55}, {1, halfway, 0.35, 0.55}, {0, halfway, 0.05, 0.35},
        {2, halfway, 0.55, 0.65}, {0, centred, 0.05, 0.35},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " " << int(c.flags));
        SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.6, 0.5}});
        Point(c.index).flags = c.flags;
        double left = 0.0;
        double right = 0.0;
        graph.GetSmoothingLimits(c.index, left, right);
        EXPECT_NEAR(left, c.left, 1e-12);
        EXPECT_NEAR(right, c.right, 1e-12);
    }
    // With "lock sides" (0x04) the right end follows the left size.
    SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.6, 0.5}});
    // The limits are 0.05 on each side, so half of the left one puts the end at 0.475. The right
    // size of 1.0 is ignored and the right end sits at 0.525 until the symmetric flag is cleared,
    // which moves it to 0.55.
    Point(1).SmoothX1 = 0.5;
    Point(1).SmoothX2 = 1.0;
    double left = 0.0;
    double right = 0.0;
    graph.GetSmoothingHandles(1, left, right);
    EXPECT_NEAR(left, 0.475, 1e-12);
    EXPECT_NEAR(right, 0.525, 1e-12);
    Point(1).flags = uint8_t(Point(1).flags & ~P::kSymmetricSmoothing);
    graph.GetSmoothingHandles(1, left, right);
    EXPECT_NEAR(right, 0.55, 1e-12);
}

TEST_F(EnvelopeGraphTest, HitTestsAnswerTheFirstMatchAndDoubleTheirRadiiForTouch)
{
    // Two points within the radius of the position: the earlier one wins; a locked point is
    // still found.
    SetPoints({{0.5, 0.5, P::kDefaultFlags | P::kFixed}, {0.52, 0.5}, {0.9, 0.1}});
    // The points lie on columns 100 and 104. Column 103 is nearer to the second, but the search
    // stops at the first point in range, not at the closest.
    EXPECT_EQ(graph.HitTestPoint(*editor, false, 103, 50), 0);
    EXPECT_EQ(graph.HitTestPoint(*editor, false, 107, 56), 1);
    // Column 112 is 12 pixels from the first point and 8 from the second, out of reach for both.
    // With the doubled touch radius both are in reach, and the earlier one wins again.
    EXPECT_EQ(graph.HitTestPoint(*editor, false, 112, 50), -1);
    EXPECT_EQ(graph.HitTestPoint(*editor, true, 112, 50), 0);
    EXPECT_EQ(graph.HitTestPoint(*editor, false, 180, 90), 2);

    // A segment within r(2) of the curve; past the last point nothing.
    SetPoints({{0.2, 0.3}, {0.8, 0.3}});
    // The curve runs along row 70 here. A distance of 2 rows hits and 3 misses; touch doubles the
    // radius to 4, so row 74 hits. Column 190 lies beyond the last point on column 160.
    EXPECT_EQ(graph.HitTestSegment(*editor, false, 70, 72), 0);
    EXPECT_EQ(graph.HitTestSegment(*editor, false, 70, 73), -1);
    EXPECT_EQ(graph.HitTestSegment(*editor, true, 70, 74), 0);
    EXPECT_EQ(graph.HitTestSegment(*editor, false, 190, 70), -1);

    // A rod: r(6) in rows, r(8) in columns or along the rod; the side from the point's column.
    SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}});
    // The default flags lock the sides together, so this one size stretches the rod to both
    // limits, 0.35 and 0.65, which are columns 70 and 130. The point's own row is 50, so rows 44
    // and 56 are still within 6 and row 43 is not.
    Point(1).SmoothX1 = 1.0;
    bool leftSide = false;
    EXPECT_EQ(graph.HitTestSmoothingHandle(*editor, false, 75, 56, leftSide), 1);
    EXPECT_TRUE(leftSide);
    EXPECT_EQ(graph.HitTestSmoothingHandle(*editor, false, 108, 44, leftSide), 1);
    EXPECT_FALSE(leftSide);
    EXPECT_EQ(graph.HitTestSmoothingHandle(*editor, false, 108, 43, leftSide), -1);
}

// --- Painting ----------------------------------------------------------------------------------

// The curve's columns lie on the evaluator's ramp of the same columns, and nothing is drawn far
// from it.
TEST_F(EnvelopeGraphTest, TheCurveFollowsTheRampOfItsColumns)
{
    SetPoints({{0.0, 0.2, P::kDefaultFlags, P::kQuartic, 0.7}, {0.4, 0.9, P::kDefaultFlags, P::kPower, -0.4},
               {0.7, 0.5, P::kDefaultFlags, P::kSines, 0.3}, {1.0, 0.1}});
    // The test demands black pixels more than 3 rows from the curve. The filled area and the rod
    // caps, which reach 5 rows from a point, would break that, so both the interactive bit and the
    // fill are switched off.
    graph.flags = uint8_t(graph.flags & ~0x01);
    graph.SetOption(G::kFillArea, false);
    Paint();

    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, true);
    double samples[201];
    // The increment works out at 1 / 201, the plot's x span of 1 divided among 201 samples, so
    // sample 100 is taken at about 0.4975.
    evaluator.EvaluateRamp(samples, 0.0, 200.0 * (1.0 / 200.0) / 201.0, 201);
    // The first and last column are left out because each column also looks at its two neighbours,
    // and the samples end at index 200.
    for (int32_t column = 1; column < 200; ++column)
    {
        SCOPED_TRACE(column);
        // Start values outside the rows 0 .. 100, so that the first neighbour replaces both.
        int32_t low = 1000;
        int32_t high = -1000;
        for (int32_t k = column - 1; k <= column + 1; ++k)
        {
            // Rounds to the nearest row: a sample of 0.2 gives 100 - 20 + 0.5, whose floor is 80.
            // The range over three columns allows for steep parts, where the line covers many rows
            // between one column and the next.
            const auto row = int32_t(std::floor(100.0 - samples[k] * 100.0 + 0.5));
            low = std::min(low, row);
            high = std::max(high, row);
        }
        const auto expected = int32_t(std::floor(100.0 - samples[column] * 100.0 + 0.5));
        bool lit = false;
        // One row of tolerance covers rounding and antialiasing; the clamps keep the pixel read
        // inside the canvas when the curve runs along an edge.
        for (int32_t row = std::max(0, expected - 1); row <= std::min(100, expected + 1); ++row)
            lit = lit || Pixel(column, row) != kBlack;
        EXPECT_TRUE(lit);
        for (int32_t row = 0; row <= 100; ++row)
        {
            if (row < low - 3 || row > high + 3)
            {
                ASSERT_EQ(Pixel(column, row), kBlack) << row;
            }
        }
    }
}

TEST_F(EnvelopeGraphTest, PointsRodsAndHandlesTakeTheirColours)
{
    // Selected: green; locked: red, unless selected; the others and the rods in the line colour
    // (the white item colour at alpha 200).
    SetPoints({{0.1, 0.5, P::kDefaultFlags | P::kSelected},
               {0.5, 0.5, P::kDefaultFlags | P::kFixed},
               {0.9, 0.5},
               {1.0, 0.1, P::kDefaultFlags | P::kFixed | P::kSelected}});
    graph.SetOption(G::kFillArea, false);
    Paint();
    EXPECT_EQ(Pixel(20, 50), 0xFF00FF00u);
    EXPECT_EQ(Pixel(100, 50), 0xFFFF0000u);
    EXPECT_EQ(Pixel(200, 90), 0xFF00FF00u);
    // Three rows above the centre of the plain point is still inside its mark; white at alpha 200
    // over black gives 200.
    EXPECT_NEAR(Green(Pixel(180, 47)), 200, 1);
    // The rod of the third point: a bar of r(3) / 2 around its row over at least r(8) each side,
    // with caps r(10) / 2 high at its ends.
    EXPECT_NEAR(Green(Pixel(176, 51)), 200, 1);
    // No smoothing is set, so the rod has its smallest length of 8 columns each side, from 172 to
    // 188. The caps reach 5 rows up and down; the black pixels checked next lie above the thin bar
    // and just outside the left cap.
    EXPECT_NEAR(Green(Pixel(172, 45)), 200, 1);
    EXPECT_NEAR(Green(Pixel(188, 55)), 200, 1);
    EXPECT_EQ(Pixel(176, 45), kBlack);
    EXPECT_EQ(Pixel(170, 45), kBlack);

    // Handle fills: black for a white item, white for a black one; outlined in the line colour.
    EXPECT_EQ(G::GetHandleFillColor(0xC8FFFFFFu), 0xC8000000u);
    EXPECT_EQ(G::GetHandleFillColor(0xC8000000u), 0xC8FFFFFFu);
    // Alpha is kept and the colour is scaled until its largest channel is 255: 0x20, 0x40 and 0x60
    // times 255 / 96 become 0x55, 0xAA and 0xFF. A black item has no channel to scale and takes
    // white; a white one takes black.
    EXPECT_EQ(G::GetHandleFillColor(0x80204060u), 0x8055AAFFu);
    // Column 60 is halfway between the points at 20 and 100, on the centre of the first curvature
    // handle. The white item fills it dark; after the change to black below, the same pixel has to
    // be bright.
    EXPECT_LT(Green(Pixel(60, 50)), 60);
    graph.color = 0xFF000000u;
    Paint();
    EXPECT_GT(Green(Pixel(60, 50)), 190);
    EXPECT_EQ(Pixel(60, 44), kBlack);
}

TEST_F(EnvelopeGraphTest, TheRubberBandIsDrawnAndColoursThePointsInside)
{
    SetPoints({{0.1, 0.5}, {0.5, 0.5}, {0.9, 0.5}});
    graph.SetOption(G::kFillArea, false);
    for (const bool reversed : {false, true})
    {
        SCOPED_TRACE(reversed);
        // The band is set up in the pointer state itself, without input, and on pointer 3, to show
        // that painting does not look at pointer 0 alone. Target has to be other than -1, which
        // marks a free pointer.
        G::PointerState& pointer = graph.GetPointer(3);
        pointer.Target = 0;
        pointer.Kind = G::kBandSelect;
        // The same rectangle is given from opposite corners: columns 10 to 120 and rows 40 to 60
        // either way. It holds the first two points and leaves out the one on column 180.
        graph.BandStart[0] = reversed ? 0.6 : 0.05;
        graph.BandStart[1] = reversed ? 0.6 : 0.4;
        graph.BandEnd[0] = reversed ? 0.05 : 0.6;
        graph.BandEnd[1] = reversed ? 0.4 : 0.6;
        Paint();
        // The band in the drawer's colour 3, outlined opaque.
        EXPECT_EQ(Pixel(10, 45), 0xFF030000u);
        EXPECT_EQ(Pixel(120, 55), 0xFF030000u);
        // The points inside turn green while the band is still open, although none of them carries
        // the selected flag yet.
        EXPECT_EQ(Pixel(20, 50), 0xFF00FF00u);
        EXPECT_EQ(Pixel(100, 50), 0xFF00FF00u);
        EXPECT_NE(Pixel(180, 50), 0xFF00FF00u);
    }
    // The band's corners as the read-out; a free mouse over a point reads the point.
    graph.GetPointer(0).Target = 0;
    graph.GetPointer(0).Kind = G::kBandSelect;
    graph.BandStart[0] = 0.05;
    graph.BandStart[1] = 0.4;
    graph.BandEnd[0] = 0.6;
    graph.BandEnd[1] = 0.6;
    Paint();
    EXPECT_EQ(editor->hintText, "5.0%, 40.0%\n60.0%, 60.0%");
    graph.GetPointer(0).Reset();
    // The fake pointer is in window coordinates, so the editor's offset of (20, 10) is added to
    // the local position (101, 52). That is near the point at (100, 50), and the read-out gives
    // the point's 50.0% and not the pointer's own values.
    fake->pointer = YPoint{20 + 101, 10 + 52};
    Paint();
    EXPECT_EQ(editor->hintText, "50.0%\n50.0%");

    // Drawing mode shows only the curve.
    graph.GetPointer(3).Reset();
    envelope.DrawingMode = 1;
    Paint();
    EXPECT_NE(Pixel(100, 50), kBlack);
    // A point's mark reaches 3 rows from its centre, so black here shows that the marks are left
    // out while the curve on row 50 stays.
    EXPECT_EQ(Pixel(100, 53), kBlack);
}

TEST_F(EnvelopeGraphTest, TheFilledAreaReachesFromTheCurveToTheBaseLevel)
{
    SetPoints({{0.0, 0.8}, {1.0, 0.8}});
    // The owner value is the base level of the fill. The level 0.8 is row 20 and 0.2 is row 80, so
    // rows 50 and 75 are filled while row 90 below the base and row 10 above the curve stay black.
    envelope.ownerValue = 0.2;
    graph.flags = uint8_t(graph.flags & ~0x01);
    ASSERT_TRUE((graph.GetOptions() & G::kFillArea) != 0);
    Paint();
    // The white item colour at alpha ((255 + 1) * 100) >> 8 between the rows of 0.8 and 0.2.
    EXPECT_NEAR(Green(Pixel(100, 50)), 100, 1);
    EXPECT_NEAR(Green(Pixel(30, 75)), 100, 1);
    EXPECT_EQ(Pixel(100, 90), kBlack);
    EXPECT_EQ(Pixel(100, 10), kBlack);
    graph.SetOption(G::kFillArea, false);
    Paint();
    EXPECT_EQ(Pixel(100, 50), kBlack);
}

// --- Editing -----------------------------------------------------------------------------------

TEST_F(EnvelopeGraphTest, APressMovesTheUnselectedPointAloneAndASelectedOneWithTheSelection)
{
    SetPoints({{0.2, 0.5, P::kDefaultFlags | P::kSelected}, {0.5, 0.5}, {0.8, 0.5, P::kDefaultFlags | P::kSelected}});
    // The pressed point is not selected, so the press drops the selection of the other two and
    // moves this point alone. Ten columns right and twenty rows up add 0.05 and 0.2.
    EXPECT_EQ(Input(Ev::kLeftDown, 100, 50), 1);
    EXPECT_EQ(graph.GetPointer(0).Kind, G::kMovePoint);
    EXPECT_EQ(envelope.CountSelectedPoints(), 0);
    Input(Ev::kMouseMove, 110, 30, kLeft);
    Input(Ev::kLeftUp, 110, 30);
    EXPECT_DOUBLE_EQ(Point(1).x, 0.55);
    EXPECT_DOUBLE_EQ(Point(1).y, 0.7);
    EXPECT_EQ(graph.GetPointer(0).Target, -1);

    Point(0).flags |= P::kSelected;
    Point(2).flags |= P::kSelected;
    // This point belongs to the selection, so the press keeps the selection and moves both
    // selected points by 0.05 and 0.1. The unselected one between them stays at 0.55.
    Input(Ev::kLeftDown, 40, 50);
    EXPECT_EQ(graph.GetPointer(0).Kind, G::kMoveSelection);
    Input(Ev::kMouseMove, 50, 40, kLeft);
    Input(Ev::kLeftUp, 50, 40);
    EXPECT_DOUBLE_EQ(Point(0).x, 0.25);
    EXPECT_DOUBLE_EQ(Point(2).x, 0.85);
    EXPECT_DOUBLE_EQ(Point(2).y, 0.6);
    EXPECT_DOUBLE_EQ(Point(1).x, 0.55);

    // Past its neighbour the point is re-sorted and stays the one dragged.
    Point(0).flags &= uint8_t(~P::kSelected);
    // Column 130 is x = 0.65, past the neighbour at 0.55, so the points swap places. The target
    // index has to follow to 1; otherwise the next move would drag the neighbour.
    Input(Ev::kLeftDown, 50, 40);
    Input(Ev::kMouseMove, 130, 40, kLeft);
    EXPECT_EQ(graph.GetPointer(0).Target, 1);
    Input(Ev::kMouseMove, 140, 40, kLeft);
    Input(Ev::kLeftUp, 140, 40);
    EXPECT_DOUBLE_EQ(Point(1).x, 0.7);
    EXPECT_DOUBLE_EQ(Point(0).x, 0.55);

    // A point with both axes fixed is not grabbed (its rod is); a locked one not at all.
    Point(1).flags |= P::kLockedX | P::kLockedY;
    Input(Ev::kLeftDown, 140, 40);
    EXPECT_EQ(graph.GetPointer(0).Kind, G::kDragSmoothingRight);
    Input(Ev::kLeftUp, 140, 40);
    // The locked flag takes the point and its rod out of reach, so the same press now starts a
    // band selection.
    Point(1).flags = P::kDefaultFlags | P::kFixed;
    Input(Ev::kLeftDown, 140, 40);
    EXPECT_EQ(graph.GetPointer(0).Kind, G::kBandSelect);
    Input(Ev::kLeftUp, 140, 40);
}

TEST_F(EnvelopeGraphTest, AFineDragMovesByATenThousandthOfTheViewPerPixelAndWarpsThePointerBack)
{
    SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}});
    // With half of the x range in view, the point at 0.2 is on column 80, and a fine move of one
    // pixel is worth 0.5 * 0.0001 in x but a full 0.0001 in y.
    editor->SetView(0.0, 0.5, 0.0, 1.0);
    graph.UpdateMapping(*editor);
    Input(Ev::kLeftDown, 80, 50);
    fake->pointerMovesTo.clear();
    Input(Ev::kMouseMove, 90, 40, kLeft | kShift);
    EXPECT_NEAR(Point(0).x, 0.2 + 0.5 * 10 * 0.0001, 1e-12);
    EXPECT_NEAR(Point(0).y, 0.5 + 10 * 0.0001, 1e-12);
    ASSERT_EQ(fake->pointerMovesTo.size(), 1u);
    // The pointer is sent back to the press position (80, 50) in window coordinates, (100, 60).
    // The last position stays at the press as well, so the distance of the warp is not counted as
    // movement.
    EXPECT_EQ(fake->pointerMovesTo[0], (YPoint{100, 60}));
    EXPECT_EQ(graph.GetPointer(0).LastPosition, (YPoint{80, 50}));
    EXPECT_TRUE(graph.GetPointer(0).WarpBack);
    EXPECT_EQ(graph.GetCursor(*editor, YPoint{80, 50}), 13);
    // The pointer is back where it was: the next fine move counts from there.
    Input(Ev::kMouseMove, 75, 50, kLeft | kShift);
    // The first move gave +10 columns and this one -5, counted from column 80 again, which leaves
    // 5 in total.
    EXPECT_NEAR(Point(0).x, 0.2 + 0.5 * 5 * 0.0001, 1e-12);
    // An unmoved pointer is not warped again; a touch pointer is never warped.
    Input(Ev::kMouseMove, 80, 50, kLeft | kShift);
    EXPECT_EQ(fake->pointerMovesTo.size(), 2u);
    Input(Ev::kLeftUp, 80, 50);
    Input(Ev::kLeftDown, 40, 50, 0, 2);
    Input(Ev::kMouseMove, 50, 50, kLeft | kShift, 2);
    // Still the two warps of the mouse moves: the touch pointer uses state 2, and its last
    // position follows the finger.
    EXPECT_EQ(fake->pointerMovesTo.size(), 2u);
    EXPECT_EQ(graph.GetPointer(2).LastPosition, (YPoint{50, 50}));
}

TEST_F(EnvelopeGraphTest, CurvatureDragsByTypeAndModifier)
{
    // Moving 10 rows up changes c by 0.05, negative on a rising segment and positive on a falling
    // one, so that the curve follows the pointer. In the free row the pointer ends at (0.65, 0.7):
    // offsets of 0.15 and 0.2 over half extents of 0.3 give 0.5 and 2 / 3.
    const struct
    {
        const char* name;
        int32_t type;
        double y1;
        uint8_t modifiers;
        YPoint to;
        double cx, c;
        bool warp;
    } cases[] = {
        // On the curve: 0.005 per pixel against the segment's rise, 0.0005 when fine.
        {"on curve", P::kQuartic, 0.8, 0, {100, 40}, 0.0, -0.05, false},
        {"on curve falling", P::kQuartic, 0.2, 0, {100, 40}, 0.0, 0.05, false},
        {"on curve fine", P::kQuartic, 0.8, kShift, {100, 40}, 0.0, -0.005, true},
        // Off the curve the handle follows the pointer in both axes.
        {"free", P::kQuadraticBezier, 0.8, 0, {130, 30}, 0.5, 2.0 / 3.0, false},
        {"free fine", P::kQuadraticBezier, 0.8, kCtrl, {110, 40}, -0.005, -0.005, true},
        // A flat segment gives no curvature from the pointer's row: the curvature stays finite.
        {"free flat", P::kQuadraticBezier, 0.5, 0, {130, 30}, 0.5, 0.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Mirrors the end level around 0.5, so that an end of 0.8 makes a rise, 0.2 a fall and 0.5
        // a flat segment, each with its handle in the middle of the plot.
        const double y0 = c.y1 == 0.5 ? 0.5 : 1.0 - c.y1;
        SetPoints({{0.2, y0, P::kDefaultFlags, c.type}, {0.8, c.y1}});
        double hx = 0.0;
        double hy = 0.0;
        graph.GetCurvatureHandle(0, hx, hy);
        const YPoint at{int32_t(hx * 200.0), int32_t(100.0 - hy * 100.0)};
        Input(Ev::kLeftDown, at.x, at.y);
        ASSERT_EQ(graph.GetPointer(0).Kind, G::kDragCurvature);
        // Relative drags count pixels from the press, so the table's target, written for a handle
        // at (100, 50), is shifted to the actual press position. The free drag without modifiers
        // places the handle under the pointer and uses the table's position unshifted.
        const YPoint to{c.to.x - 100 + at.x, c.to.y - 50 + at.y};
        Input(Ev::kMouseMove, c.type == P::kQuadraticBezier && c.modifiers == 0 ? c.to.x : to.x,
              c.type == P::kQuadraticBezier && c.modifiers == 0 ? c.to.y : to.y, uint8_t(kLeft | c.modifiers));
        EXPECT_EQ(graph.GetPointer(0).WarpBack, c.warp);
        Input(Ev::kLeftUp, to.x, to.y);
        EXPECT_NEAR(Point(0).cx, c.cx, 1e-9);
        EXPECT_NEAR(Point(0).c, c.c, 1e-9);
        // The flat segment has a rise of 0, and dividing the pointer's offset by it would give an
        // infinite or undefined curvature.
        EXPECT_TRUE(std::isfinite(Point(0).c));
    }

    // A double click on the handle resets both parameters.
    SetPoints({{0.2, 0.2, P::kDefaultFlags, P::kQuadraticBezier, 0.4, 0.4}, {0.8, 0.8}});
    double hx = 0.0;
    double hy = 0.0;
    graph.GetCurvatureHandle(0, hx, hy);
    EXPECT_EQ(Input(Ev::kLeftDoubleClick, int32_t(hx * 200.0), int32_t(100.0 - hy * 100.0)), 1);
    EXPECT_EQ(Point(0).c, 0.0);
    EXPECT_EQ(Point(0).cx, 0.0);
    // Resetting both parameters raises a single event, for the point that starts the segment.
    EXPECT_EQ(changes, std::vector<int32_t>{0});
}

TEST_F(EnvelopeGraphTest, SegmentDragsMoveBothPointsAndOnlyCtrlMakesThemFine)
{
    const struct
    {
        uint8_t modifiers;
        double dy;
    } cases[] = {{0, 0.1}, {kShift, 0.1}, {kCtrl, 10 * 0.0001}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.modifiers));
        // The locked third point lies outside the dragged segment; it only makes the curve go on
        // past it.
        SetPoints({{0.2, 0.3}, {0.8, 0.3}, {1.0, 0.3, P::kDefaultFlags | P::kLockedY}});
        // Column 70 is on the curve but 30 columns from both the first point and the curvature
        // handle, so that only the segment can take the press. The modifier is left out here
        // because Ctrl with a press draws points instead.
        Input(Ev::kLeftDown, 70, 70);
        ASSERT_EQ(graph.GetPointer(0).Kind, G::kDragSegment);
        Input(Ev::kMouseMove, 70, 60, uint8_t(kLeft | c.modifiers));
        Input(Ev::kLeftUp, 70, 60);
        EXPECT_NEAR(Point(0).y, 0.3 + c.dy, 1e-9);
        EXPECT_NEAR(Point(1).y, 0.3 + c.dy, 1e-9);
    }
    // A point with its y fixed stays.
    SetPoints({{0.2, 0.3}, {0.8, 0.3, P::kDefaultFlags | P::kLockedY}});
    Input(Ev::kLeftDown, 70, 70);
    Input(Ev::kMouseMove, 70, 60, kLeft);
    Input(Ev::kLeftUp, 70, 60);
    EXPECT_NEAR(Point(0).y, 0.4, 1e-9);
    EXPECT_DOUBLE_EQ(Point(1).y, 0.3);
}

TEST_F(EnvelopeGraphTest, SmoothingDragsWheelStepsAndDoubleClicksOnARod)
{
    SetPoints({{0.2, 0.5}, {0.5, 0.5, P::kDefaultFlags & ~P::kSymmetricSmoothing}, {0.8, 0.5}});
    // Seven columns from the point is outside the point's own radius but still on its rod of 8
    // columns, so the press takes the rod.
    Input(Ev::kLeftDown, 107, 50);
    ASSERT_EQ(graph.GetPointer(0).Kind, G::kDragSmoothingRight);
    // The rod's limit is halfway to the neighbour, 30 columns away; 15 columns from the point
    // therefore set a size of 0.5. The paint has to come before the release, while the drag still
    // supplies the read-out.
    Input(Ev::kMouseMove, 115, 50, kLeft);
    // The read-out shows the size being dragged.
    Paint();
    EXPECT_EQ(editor->hintText, "50.0%");
    Input(Ev::kLeftUp, 115, 50);
    EXPECT_NEAR(Point(1).SmoothX2, 0.5, 1e-12);
    EXPECT_EQ(Point(1).SmoothX1, 0.0);
    Input(Ev::kLeftDown, 93, 50);
    ASSERT_EQ(graph.GetPointer(0).Kind, G::kDragSmoothingLeft);
    // Sixty columns over a limit of 30 would be a size of 2; it stops at 1.
    Input(Ev::kMouseMove, 40, 50, kLeft);
    Input(Ev::kLeftUp, 40, 50);
    EXPECT_EQ(Point(1).SmoothX1, 1.0);

    // A rod without extent (a neighbour at the same x) gives no size from the pointer: the sizes
    // stay finite.
    SetPoints({{0.2, 0.5}, {0.5, 0.5, P::kDefaultFlags & ~P::kSymmetricSmoothing}, {0.5, 0.8}});
    Input(Ev::kLeftDown, 107, 50);
    ASSERT_EQ(graph.GetPointer(0).Kind, G::kDragSmoothingRight);
    // The neighbour at the same x leaves a limit of 0, and the pointer is on the point's own
    // column: 0 / 0 would store a value that is not a number, so the size has to stay as it was.
    Input(Ev::kMouseMove, 100, 50, kLeft);
    Input(Ev::kLeftUp, 100, 50);
    EXPECT_EQ(Point(1).SmoothX2, 0.0);

    SetPoints({{0.2, 0.5}, {0.5, 0.5, P::kDefaultFlags & ~P::kSymmetricSmoothing}, {0.8, 0.5}});
    // Wheel: 60 is one step of 0.05, 360 three; both sizes stop at 0 and 1.
    Point(1).SmoothX1 = 0.5;
    // The rows build on one another, starting from 0.5. A delta of 360 gives three steps, so 120
    // is one step, but 60 and -60 still count as a full one.
    const struct
    {
        int32_t delta;
        double first, second;
    } steps[] = {{60, 0.55, 0.55}, {360, 0.7, 0.7}, {-60, 0.65, 0.65}, {1200, 1.0, 1.0}, {-2400, 0.0, 0.0}};
    Point(1).SmoothX2 = 0.5;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.delta);
        EXPECT_EQ(Input(Ev::kWheel, 107, 50, 0, 0, s.delta), 1);
        EXPECT_NEAR(Point(1).SmoothX1, s.first, 1e-12);
        EXPECT_NEAR(Point(1).SmoothX2, s.second, 1e-12);
    }
    // Neither wheel event is taken: Shift excludes the rod, and the second position is away from
    // any rod.
    EXPECT_EQ(Input(Ev::kWheel, 107, 50, kShift, 0, 120), 0);
    EXPECT_EQ(Input(Ev::kWheel, 150, 20, 0, 0, 120), 0);

    Point(1).SmoothX1 = 0.4;
    Point(1).SmoothX2 = 0.4;
    EXPECT_EQ(Input(Ev::kLeftDoubleClick, 107, 50), 1);
    EXPECT_EQ(Point(1).SmoothX1, 0.0);
    EXPECT_EQ(Point(1).SmoothX2, 0.0);
    // The double click on the rod only resets the sizes; it neither removes the point nor adds
    // one.
    EXPECT_EQ(envelope.GetPointCount(), 3);
}

TEST_F(EnvelopeGraphTest, BandSelectionWithShiftKeepsTheEarlierSelection)
{
    // The first band covers columns 10 to 110 and so the points on 40 and 100, whichever corner it
    // starts from. Without Shift the earlier selection of the third point is lost. The last band
    // covers no point at all, and the third stays selected only because of Shift.
    const struct
    {
        uint8_t modifiers;
        YPoint from, to;
        bool first, second, third;
    } cases[] = {
        {0, {10, 10}, {110, 90}, true, true, false},
        {0, {110, 90}, {10, 10}, true, true, false},
        {kShift, {10, 10}, {110, 90}, true, true, true},
        {kShift, {190, 90}, {170, 10}, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.modifiers) << " " << c.from.x);
        SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5, P::kDefaultFlags | P::kSelected}});
        Drag({c.from, c.to}, c.modifiers);
        EXPECT_EQ((Point(0).flags & P::kSelected) != 0, c.first);
        EXPECT_EQ((Point(1).flags & P::kSelected) != 0, c.second);
        EXPECT_EQ((Point(2).flags & P::kSelected) != 0, c.third);
        // Changing the selection is not a change of the envelope and raises no event.
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(EnvelopeGraphTest, DrawingInsertsAndPrunesAndErasingRemovesFreePoints)
{
    envelope.Reset(0.5, 0.5);
    graph.GetEvaluator().Prepare(envelope, true, true);
    EXPECT_EQ(Input(Ev::kLeftDown, 100, 20, kCtrl), 1);
    ASSERT_EQ(envelope.GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(Point(1).x, 0.5);
    EXPECT_DOUBLE_EQ(Point(1).y, 0.8);
    // The point is inserted by the press itself, and the pointer does not hold on to it as a drag
    // would.
    EXPECT_EQ(graph.GetPointer(0).Target, -1);
    Input(Ev::kMouseMove, 110, 20, kLeft | kCtrl);
    ASSERT_EQ(envelope.GetPointCount(), 4);
    // The third of three collinear positions leaves the middle one out.
    Input(Ev::kMouseMove, 120, 20, kLeft | kCtrl);
    ASSERT_EQ(envelope.GetPointCount(), 4);
    // The points drawn at 0.5, 0.55 and 0.6 share one level, so the one at 0.55 adds nothing to
    // the curve and is dropped: one in, one out, and the count stays at 4.
    EXPECT_DOUBLE_EQ(Point(1).x, 0.5);
    EXPECT_DOUBLE_EQ(Point(2).x, 0.6);
    // Drawing over a point moves it to the pointer's row instead of adding one.
    Input(Ev::kMouseMove, 121, 60, kLeft | kCtrl);
    Input(Ev::kLeftUp, 121, 60, kCtrl);

    // With the x grid on, drawing over a point moves it instead of removing it.
    SetPoints({{0.0, 0.5, P::kDefaultFlags | P::kLockedX}, {0.5, 0.5}, {1.0, 0.5, P::kDefaultFlags | P::kLockedX}});
    envelope.SnapToGridX = 1;
    // The press is one column off the point. The point keeps its x of 0.5 and takes only the level
    // 0.8 from row 20.
    Input(Ev::kLeftDown, 101, 20, kCtrl);
    Input(Ev::kLeftUp, 101, 20, kCtrl);
    ASSERT_EQ(envelope.GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(Point(1).x, 0.5);
    EXPECT_DOUBLE_EQ(Point(1).y, 0.8);
    envelope.SnapToGridX = 0;

    // The middle button draws as Ctrl with the left one; Ctrl with the right erases within r(3).
    graph.SetOption(G::kLiveChanges, false);
    SetPoints({{0.0, 0.5, P::kDefaultFlags | P::kLockedX}, {0.49, 0.5}, {0.5, 0.4},
               {0.51, 0.5, P::kDefaultFlags | P::kFixed}, {0.52, 0.5}, {1.0, 0.5, P::kDefaultFlags | P::kLockedX}});
    EXPECT_EQ(Input(Ev::kRightDown, 100, 10), 0);
    // The free points on columns 98 and 100 go, although the pointer is far above them: only
    // columns count. The one on 102 is within 3 columns but locked, and the one on 104 is too far
    // away.
    EXPECT_EQ(Input(Ev::kRightDown, 100, 10, kCtrl), 1);
    ASSERT_EQ(envelope.GetPointCount(), 4);
    EXPECT_DOUBLE_EQ(Point(1).x, 0.51);
    EXPECT_DOUBLE_EQ(Point(2).x, 0.52);
    EXPECT_EQ(Input(Ev::kRightUp, 100, 10, kCtrl), 1);
    EXPECT_EQ(Input(Ev::kMiddleDown, 50, 30), 1);
    EXPECT_EQ(envelope.GetPointCount(), 5);
    EXPECT_DOUBLE_EQ(Point(1).y, 0.7);
}

TEST_F(EnvelopeGraphTest, DoubleClicksRemoveAndAddPoints)
{
    SetPoints({{0.0, 0.5, P::kDefaultFlags | P::kLockedX}, {0.5, 0.5}, {1.0, 0.5, P::kDefaultFlags | P::kLockedX}});
    EXPECT_EQ(Input(Ev::kLeftDoubleClick, 100, 50), 1);
    EXPECT_EQ(envelope.GetPointCount(), 2);
    EXPECT_EQ(changes.back(), -1);

    // On a point whose x is fixed a new point is inserted after it.
    SetPoints({{0.5, 0.5, P::kDefaultFlags | P::kLockedX}});
    // Row 45 is still within the radius of the point on row 50. A point with a fixed x is not
    // removed, so the click adds a second point at the same column with the pointer's level of
    // 0.55.
    EXPECT_EQ(Input(Ev::kLeftDoubleClick, 100, 45), 1);
    Input(Ev::kLeftUp, 100, 45);
    ASSERT_EQ(envelope.GetPointCount(), 2);
    EXPECT_NEAR(Point(1).x, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(Point(1).y, 0.55);
    EXPECT_EQ(Point(0).flags & P::kLockedX, P::kLockedX);

    // On the curve at the curve's value, elsewhere at the pointer's.
    SetPoints({{0.0, 0.5, P::kDefaultFlags | P::kLockedX}, {1.0, 0.5, P::kDefaultFlags | P::kLockedX}});
    // Row 51 is one row off the curve and counts as on it, so the new point takes 0.5 and the
    // curve keeps its shape. Row 40 is ten rows away and the point takes 0.6 from the pointer.
    EXPECT_EQ(Input(Ev::kLeftDoubleClick, 60, 51), 1);
    Input(Ev::kLeftUp, 60, 51);
    EXPECT_EQ(Input(Ev::kLeftDoubleClick, 140, 40), 1);
    Input(Ev::kLeftUp, 140, 40);
    ASSERT_EQ(envelope.GetPointCount(), 4);
    EXPECT_DOUBLE_EQ(Point(1).x, 0.3);
    EXPECT_DOUBLE_EQ(Point(1).y, 0.5);
    EXPECT_DOUBLE_EQ(Point(2).x, 0.7);
    EXPECT_DOUBLE_EQ(Point(2).y, 0.6);
    // MaxPoints refuses the insertion, MinPoints the removal; outside the editor nothing.
    graph.MaxPoints = 4;
    // A refused insertion still takes the event; only the count shows that nothing was added.
    EXPECT_EQ(Input(Ev::kLeftDoubleClick, 150, 20), 1);
    Input(Ev::kLeftUp, 150, 20);
    EXPECT_EQ(envelope.GetPointCount(), 4);
    graph.MinPoints = 4;
    Input(Ev::kLeftDoubleClick, 60, 50);
    EXPECT_EQ(envelope.GetPointCount(), 4);
    EXPECT_EQ(Input(Ev::kLeftDoubleClick, 300, 40), 0);
}

TEST_F(EnvelopeGraphTest, CtrlASelectsAllAndDeleteRemovesTheSelectionOnKeyRelease)
{
    SetPoints({{0.0, 0.5, P::kDefaultFlags | P::kLockedX}, {0.3, 0.5}, {0.6, 0.5}, {1.0, 0.5}});
    // With nothing selected, Delete is not taken and is left for others to handle.
    EXPECT_EQ(Input(Ev::kKeyUp, 0, 0, 0, 0, 0, virtual_keys::kDelete), 0);
    EXPECT_EQ(Input(Ev::kKeyDown, 0, 0, kCtrl, 0, 0, virtual_keys::kA), 0);
    EXPECT_EQ(envelope.CountSelectedPoints(), 0);
    EXPECT_EQ(Input(Ev::kKeyUp, 0, 0, kCtrl, 0, 0, virtual_keys::kA), 1);
    EXPECT_EQ(envelope.CountSelectedPoints(), 4);
    EXPECT_EQ(Input(Ev::kKeyUp, 0, 0, 0, 0, 0, virtual_keys::kDelete), 1);
    // The first point is selected as well, but its fixed x protects it from removal. Removing the
    // other three raises one event, and selecting them raised none.
    ASSERT_EQ(envelope.GetPointCount(), 1);
    EXPECT_DOUBLE_EQ(Point(0).x, 0.0);
    EXPECT_EQ(changes, std::vector<int32_t>{-1});
}

TEST_F(EnvelopeGraphTest, ChangeEventsFireDuringADragWithLiveChangesAndAtTheReleaseWithout)
{
    for (const bool live : {true, false})
    {
        SCOPED_TRACE(live);
        graph.SetOption(G::kLiveChanges, live);
        SetPoints({{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}});
        const int32_t counter = envelope.GetChangeCounter();
        Input(Ev::kLeftDown, 100, 50);
        Input(Ev::kMouseMove, 100, 40, kLeft);
        Input(Ev::kMouseMove, 100, 30, kLeft);
        EXPECT_EQ(changes, live ? (std::vector<int32_t>{1, 1}) : std::vector<int32_t>{});
        // The counter moves on during the drag in both modes, so it shows the change even while
        // the events are held back until the release.
        EXPECT_NE(envelope.GetChangeCounter(), counter);
        EXPECT_EQ(graph.GetPointer(0).ChangePending, !live);
        Input(Ev::kLeftUp, 100, 30);
        // With live changes the release adds no further event. Without them the two moves are
        // summed up in one event for the whole envelope.
        EXPECT_EQ(changes, live ? (std::vector<int32_t>{1, 1}) : std::vector<int32_t>{-1});
        EXPECT_FALSE(graph.GetPointer(0).ChangePending);

        // A selection fires once per selected point; a segment for both its points.
        changes.clear();
        Point(0).flags |= P::kSelected;
        Point(2).flags |= P::kSelected;
        Drag({{40, 50}, {40, 45}});
        EXPECT_EQ(changes, live ? (std::vector<int32_t>{0, 2}) : std::vector<int32_t>{-1});
    }
}

TEST_F(EnvelopeGraphTest, PointerIndicesPicksCursorsAndTheRightClick)
{
    // The second point has unlocked sides and sits on column 100, row 30, where the presses and
    // the rod positions below are aimed.
    SetPoints({{0.2, 0.3}, {0.5, 0.7, P::kDefaultFlags & ~P::kSymmetricSmoothing}, {0.8, 0.3}});
    // Only the 16 pointer states exist: other indices are not taken.
    EXPECT_EQ(Input(Ev::kLeftDown, 100, 30, 0, 16), 0);
    EXPECT_EQ(Input(Ev::kLeftDown, 100, 30, 0, -1), 0);
    EXPECT_EQ(Input(Ev::kWheel, 107, 30, 0, 99, 120), 0);
    EXPECT_EQ(Input(Ev::kLeftDown, 100, 30, 0, 15), 1);
    EXPECT_EQ(graph.GetPointer(15).Target, 1);
    Input(Ev::kLeftUp, 100, 30, 0, 15);

    double hx = 0.0;
    double hy = 0.0;
    graph.GetCurvatureHandle(0, hx, hy);
    const struct
    {
        const char* name;
        YPoint at;
        uint8_t keys;
        int32_t cursor;
    } cases[] = {
        {"point", {100, 30}, 0, 9},
        {"handle", {int32_t(hx * 200.0), int32_t(100.0 - hy * 100.0)}, 0, 4},
        {"rod", {108, 30}, 0, 12},
        {"segment", {120, int32_t(100.0 - envelope.GetValue(0.6) * 100.0)}, 0, 11},
        {"nothing", {100, 90}, 0, 0},
        {"nothing with Ctrl", {100, 90}, kCtrl, 6},
        {"Alt", {100, 30}, Ev::kAltKey, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cursor requests carry no event, so the keys come from the fake platform's input flags
        // and have to be cleared again after the loop.
        fake->inputFlags = c.keys;
        EXPECT_EQ(graph.GetCursor(*editor, c.at), c.cursor);
    }
    fake->inputFlags = 0;
    envelope.DrawingMode = 1;
    // In drawing mode the position over a point gives the same cursor as Ctrl over an empty place.
    EXPECT_EQ(graph.GetCursor(*editor, YPoint{100, 30}), 6);
    envelope.DrawingMode = 0;

    // The right click is taken (its menu opens nothing yet); with Shift it is left to the editor.
    EXPECT_EQ(Input(Ev::kRightDown, 100, 30), 0);
    EXPECT_EQ(Input(Ev::kRightUp, 100, 30), 1);
    EXPECT_EQ(Input(Ev::kRightUp, 100, 30, kShift), 0);
    EXPECT_EQ(envelope.GetPointCount(), 3);

    // Leaving the editor frees every pointer.
    Input(Ev::kLeftDown, 100, 30, 0, 4);
    // The leave event is reported as not taken, yet it resets pointer 4, whose press never got a
    // release.
    EXPECT_EQ(Input(Ev::kMouseLeave, 0, 0), 0);
    EXPECT_EQ(graph.GetPointer(4).Target, -1);
}

TEST_F(EnvelopeGraphTest, HelpOnlyWhenInteractiveAndTheEnvelopeInTheWindowState)
{
    YXMLNode help(YTextRef("help"));
    graph.BuildHelp(help);
    EXPECT_EQ(help.GetAttributeString(YHashedName("controlname"), YString()), "Envelope graph");
    // The items are counted at any depth below the help node; without the interactive bit the node
    // stays empty.
    EXPECT_EQ(help.CountSubItemsRecursive(YTextRef("controlitem")), 6);
    YXMLNode quiet(YTextRef("help"));
    graph.flags = uint8_t(graph.flags & ~0x01);
    graph.BuildHelp(quiet);
    EXPECT_EQ(quiet.GetSubItemCount(), 0);

    SetPoints({{0.0, 0.25, P::kDefaultFlags | P::kLockedX}, {0.4, 0.75, P::kDefaultFlags, P::kSines, 0.5}, {1.0, 0.5}});
    YXMLNode state(YTextRef("Graph"));
    editor->SaveWindowState(state);
    // This graph is never given an envelope and loads into one of its own, so matching values have
    // to come from the saved state and not from the test's envelope.
    YEnvelopeGraph other;
    // The editor writes its graph as a child element of its own state, under the name graph0.
    YXMLNode* element = state.FindSubItem(YTextRef("graph0"));
    ASSERT_NE(element, nullptr);
    other.LoadState(*element);
    YEnvelope& loaded = *other.GetEnvelope();
    ASSERT_EQ(loaded.GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(loaded.GetPoint(1)->y, 0.75);
    EXPECT_EQ(loaded.GetPoint(1)->type, P::kSines);
}

} // namespace envelope_graph_test
} // namespace corvale
