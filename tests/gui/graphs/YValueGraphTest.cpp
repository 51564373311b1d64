/*
 * Tests a draggable value line by sending it pointer events and by painting it into the fixture's
 * picture. The subclass maps values 0..10 to positions 0..1, so the starting value 5 puts the
 * vertical line at x = 50, and many expected numbers follow from that. A press within reach starts
 * a drag, moves write through the value pointer and fire the change event, and a release ends the
 * drag. The tag tests repaint before they read the tag's box.
 */
#include "gui/graphs/YValueGraph.h"

#include "gui/YGraphItemTestSupport.h"
#include "gui/windows/YControlEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace value_graph_test
{

using Ev = YControlEvent;

// An owner's mapping: values 0..10 at positions 0..1.
class YTenthsGraph : public YValueGraph
{
public:
    double GetPosition(double shown) override { return shown / 10.0; }
    double GetValue(double position) override { return position * 10.0; }
};

// A vertical value line in a plot of 101 x 61 pixels at the window's top-left corner, so that a
// position p lies at x = 100 p (and y = 60 - 60 p for the horizontal form).
class YValueGraphTest : public test::YGraphItemFixture
{
protected:
    YValueGraphTest() : YGraphItemFixture(101, 61)
    {
        editor->SetFlag(control_flags::kSizePassSetsSize, false);
        editor->size = YSize{101, 61};
        line.form = YValueGraph::Form::Vertical;
        line.value = &value;
        line.changeEvent.Subscribe(&listener, [this](const YValueGraphPayload& payload) {
            // Records what the owner's variable holds when the event fires, which shows that the
            // value is written before the change is announced.
            changes.push_back(*payload.item->value);
        });
        editor->AddGraph(&line, false);
    }
    int32_t Send(int32_t kind, YPoint at, uint8_t modifiers = 0, int32_t touch = 0)
    {
        // Goes straight to the item, past the editor's own dispatch; the result is 1 for an event
        // the item took and 0 for one it left.
        YControlEvent event;
        event.kind = kind;
        event.position = at;
        event.modifiers = modifiers;
        event.touch = touch;
        return line.HandleEvent(*editor, event);
    }

    struct Listener : YEventSubscriber
    {
    } listener;
    double value = 5.0;
    std::vector<double> changes;
    YTenthsGraph line;
};

TEST_F(YValueGraphTest, APressNearerThanEightStylePixelsToTheLineStartsADrag)
{
    struct Case
    {
        double scale;
        int32_t touch;
        int32_t offset;
        bool taken;
    };
    // At scale 1 the mouse reaches 7 pixels to either side and misses at 8; at scale 2 the limit
    // is 16, so 15 hits and 16 misses. A touch at scale 1 has that doubled limit as well.
    for (const Case c : {Case{1.0, 0, 5, true}, Case{1.0, 0, -7, true}, Case{1.0, 0, 8, false},
                         Case{1.0, 0, -9, false}, Case{2.0, 0, 15, true}, Case{2.0, 0, 16, false},
                         Case{1.0, 1, 15, true}, Case{1.0, 1, -16, false}})
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " touch " << c.touch << " offset " << c.offset);
        style.scale = c.scale;
        const YPoint at{50 + c.offset, 30};
        if (c.touch == 0)
        {
            EXPECT_EQ(line.GetCursor(*editor, at), c.taken ? 12 : -1);
        }
        EXPECT_EQ(Send(Ev::kLeftDown, at, 0, c.touch), c.taken ? 1 : 0);
        EXPECT_EQ(line.IsDragging(), c.taken);
        EXPECT_EQ(Send(Ev::kLeftUp, at, 0, c.touch), c.taken ? 1 : 0);
    }
}

TEST_F(YValueGraphTest, ADragWritesTheOwnersValueKeepingThePressOffsetAndStopsAtTheRangeEnds)
{
    // The press is 2 pixels right of the line at 50, and that offset is kept: the pointer at 70
    // gives x = 68, position 0.68 and value 6.8.
    EXPECT_EQ(Send(Ev::kLeftDown, {52, 30}), 1);
    EXPECT_EQ(Send(Ev::kMouseMove, {70, 30}), 1);
    EXPECT_NEAR(value, 6.8, 1e-12) << "the line follows 2 pixels left of the pointer";
    // While dragging, the paint puts the value's text into the editor's read-out at the mouse.
    editor->hintPosition = YPoint{3, 4};
    PaintItem(line);
    EXPECT_EQ(editor->hintText, line.GetValueText(value));
    EXPECT_EQ(editor->hintPosition, (YPoint{YGraphEditor::kAtMouse, YGraphEditor::kAtMouse}));
    // Both 500 and, below, -80 lie outside the plot; the position is held to 1 and 0, the ends of
    // the range.
    EXPECT_EQ(Send(Ev::kMouseMove, {500, 30}), 1);
    EXPECT_DOUBLE_EQ(value, 10.0);
    EXPECT_EQ(Send(Ev::kMouseMove, {-80, 30}), 1);
    EXPECT_DOUBLE_EQ(value, 0.0);
    EXPECT_EQ(changes.size(), 3u);
    // Only the dragging pointer drives the drag.
    EXPECT_EQ(Send(Ev::kMouseMove, {60, 30}, 0, 2), 0);
    EXPECT_EQ(Send(Ev::kLeftUp, {60, 30}), 1);
    EXPECT_FALSE(line.IsDragging());
    EXPECT_EQ(Send(Ev::kMouseMove, {60, 30}), 0);
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(YValueGraphTest, ACtrlDragMovesFinelyAndPutsThePointerBackWhereTheDragStarted)
{
    OpenWindow();
    fake->pointerMovesTo.clear();
    Send(Ev::kLeftDown, {50, 30});
    // An ordinary drag of 100 pixels would cross the whole plot; with Ctrl a pixel counts 0.0002,
    // which gives 0.02 in position and 0.2 in value.
    Send(Ev::kMouseMove, {150, 30}, Ev::kControlKey);
    EXPECT_NEAR(value, 5.2, 1e-12) << "100 pixels right move the position by 0.02";
    // The pointer counts as put back at 50, so x = 150 is another 100 pixels of travel and adds a
    // second 0.2.
    Send(Ev::kMouseMove, {150, 30}, Ev::kControlKey);
    EXPECT_NEAR(value, 5.4, 1e-12) << "counted from the press point again";
    EXPECT_EQ(fake->pointerMovesTo, (std::vector<YPoint>{{50, 30}, {50, 30}}));
    Send(Ev::kLeftUp, {150, 30});

    // Where the pointer cannot be moved back the drag counts on from where it is.
    fake->pointerMoves = false;
    value = 5.0;
    Send(Ev::kLeftDown, {50, 30});
    Send(Ev::kMouseMove, {150, 30}, Ev::kControlKey);
    // Same coordinates as the move before: with the pointer left at 150 this is no travel, so the
    // value stays at 5.2 instead of reaching 5.4.
    Send(Ev::kMouseMove, {150, 30}, Ev::kControlKey);
    EXPECT_NEAR(value, 5.2, 1e-12);
    Send(Ev::kLeftUp, {150, 30});

    // Horizontal: moving up raises the value.
    fake->pointerMoves = true;
    line.form = YValueGraph::Form::Horizontal;
    value = 5.0;
    EXPECT_EQ(Send(Ev::kLeftDown, {20, 30}), 1);
    // 100 pixels up give the same 0.02 as 100 across, although this plot is 61 rows high: fine
    // travel counts pixels, not a share of the plot.
    Send(Ev::kMouseMove, {20, -70}, Ev::kControlKey);
    EXPECT_NEAR(value, 5.2, 1e-12);
    Send(Ev::kLeftUp, {20, -70});
    EXPECT_EQ(line.GetCursor(*editor, {20, 30}), 11);
}

TEST_F(YValueGraphTest, WithoutAValueOrAMappingTheItemPaintsNothingAndTakesNoInput)
{
    const auto expectInert = [&](const char* why) {
        SCOPED_TRACE(why);
        PaintItem(line);
        EXPECT_TRUE(IsBlank());
        EXPECT_EQ(Send(Ev::kLeftDown, {50, 30}), 0);
        EXPECT_FALSE(line.IsDragging());
        EXPECT_EQ(line.GetCursor(*editor, {50, 30}), -1);
    };
    // A visible line first, so that a blank picture below can be put down to the condition that
    // case sets.
    PaintItem(line);
    EXPECT_FALSE(IsBlank());

    line.value = nullptr;
    expectInert("no value pointer");
    line.value = &value;

    line.minX = line.maxX = 0.5;
    line.UpdateMapping(*editor);
    expectInert("empty x range");
    line.minX = 0.0;
    line.maxX = 1.0;

    // Edges are inclusive: left and right both at 50 leave a single column, over which no range of
    // positions can be spread.
    editor->plotRect = YRect{50, 0, 50, 60};
    line.UpdateMapping(*editor);
    expectInert("plot one pixel wide");
}

TEST_F(YValueGraphTest, TagsSitAlongAndBesideTheLineAsTheirPlaceAndSideSay)
{
    // A vertical tag is the 20 x 10 text plus 2 across the line and 8 along it (22 x 18); a
    // horizontal one adds the 8 to the width instead (28 x 12). The boxes have inclusive edges, so
    // 39..60 is 22 columns.
    const YSize text{20, 10};
    struct Case
    {
        bool vertical;
        double place;
        uint8_t side;
        YRect box;
    };
    // Vertical: 22 x 18 at x 50 from 0 to 60; horizontal: 28 x 12 at y 30 from 0 to 100.
    for (const Case c : {Case{true, 0.0, YValueGraph::kTagCentred, {39, 0, 60, 17}},
                         Case{true, 0.0, YValueGraph::kTagBefore, {29, 0, 50, 17}},
                         Case{true, 0.0, YValueGraph::kTagAfter, {50, 0, 71, 17}},
                         Case{true, 1.0, YValueGraph::kTagCentred, {39, 43, 60, 60}},
                         Case{true, 0.25, YValueGraph::kTagCentred, {39, 6, 60, 23}},
                         Case{false, 0.0, YValueGraph::kTagCentred, {0, 24, 27, 35}},
                         Case{false, 0.0, YValueGraph::kTagBefore, {0, 30, 27, 41}},
                         Case{false, 0.0, YValueGraph::kTagAfter, {0, 19, 27, 30}},
                         Case{false, 1.0, YValueGraph::kTagCentred, {73, 24, 100, 35}}})
    {
        // The box is centred on its place and then moved inside the line's ends: 0.25 of 60 is 15,
        // less half of 18 gives 6; at 1.0 the box would start at 51 and is held to 43..60. For a
        // horizontal line, before means below it and after means above it.
        const YRect box = c.vertical ? YValueGraph::PlaceVerticalTag(50, 0, 60, text, c.place, c.side)
                                     : YValueGraph::PlaceHorizontalTag(30, 0, 100, text, c.place, c.side);
        EXPECT_EQ(box, c.box) << c.vertical << " " << c.place << " " << int32_t(c.side);
    }
}

TEST_F(YValueGraphTest, TheTagTextIsBlackOnLightFillsAndWhiteOnDarkOnesAndTheTagTakesPresses)
{
    EXPECT_EQ(YValueGraph::GetTagTextColor(0xFFFFFFFFu), 0xFF000000u);
    EXPECT_EQ(YValueGraph::GetTagTextColor(0xFF000080u), 0xFFFFFFFFu);
    EXPECT_EQ(YValueGraph::GetTagTextColor(0x80FFFF00u), 0x80000000u) << "yellow is light; the alpha stays";

    test::YGraphTestFont tag;
    if (!tag.loaded)
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    style.font = &tag.font;
    line.tagSide = YValueGraph::kTagAfter;
    line.tagPlace = 0.5;
    for (const uint32_t fill : {0xFFFFFFFFu, 0xFF000080u})
    {
        SCOPED_TRACE(testing::Message() << std::hex << fill);
        style.colors[1] = fill;
        line.name = YString("Gain");
        PaintItem(line);
        const YRect box = line.GetTagRect();
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_EQ(box.left, 50);
        // The box is filled (the line's colour at 0.9 over black) and the text contrasts with it
        // at the fill's alpha: green is 229 on the box, and near 0 or 229 in the text.
        const bool whiteText = YValueGraph::GetTagTextColor(fill) == 0xFFFFFFFFu;
        EXPECT_NEAR(double((At(box.left + 1, box.top) >> 8) & 0xFFu), whiteText ? 0.0 : 229.0, 2.0);
        int32_t textPixels = 0;
        for (int32_t y = box.top; y <= box.bottom; ++y)
            for (int32_t x = box.left + 1; x <= box.right; ++x)
            {
                const uint32_t green = (At(x, y) >> 8) & 0xFFu;
                textPixels += whiteText ? (green > 200 ? 1 : 0) : (green < 40 ? 1 : 0);
            }
        EXPECT_GT(textPixels, 0);
        // A press on the tag far from the line is taken.
        const YPoint onTag{box.right - 1, (box.top + box.bottom) / 2};
        // Beyond the line's reach of 7 pixels, so a press taken here must come from the tag and
        // not from the line.
        ASSERT_GE(onTag.x - 50, 8);
        EXPECT_EQ(Send(Ev::kLeftDown, onTag), 1);
        Send(Ev::kLeftUp, onTag);

        // Without a name there is no tag to hit.
        line.name = YString();
        PaintItem(line);
        EXPECT_TRUE(line.GetTagRect().IsEmpty());
        EXPECT_EQ(Send(Ev::kLeftDown, onTag), 0);
    }

    // A horizontal line's centred tag between the ends is pointed at both ends.
    style.colors[1] = 0xFFFFFFFFu;
    line.form = YValueGraph::Form::Horizontal;
    line.tagSide = YValueGraph::kTagCentred;
    line.name = YString("Gain");
    PaintItem(line);
    style.font = nullptr;
    const YRect box = line.GetTagRect();
    ASSERT_FALSE(box.IsEmpty());
    const int32_t middle = (box.top + box.bottom) / 2;
    // Looks a quarter of the box's height past either end, 3 columns for a box of 12 rows, where
    // the pointed ends still cover the rows beside the line.
    const int32_t reach = (box.bottom - box.top + 1) / 4;
    for (const int32_t x : {box.left - reach, box.right + reach})
    {
        // Off the line's own row, inside the point; the box's corners are cut away.
        EXPECT_NE(At(x, middle - 2), kBackground) << x;
        EXPECT_NE(At(x, middle + 2), kBackground) << x;
        EXPECT_EQ(At(x, box.top), kBackground) << x;
        EXPECT_EQ(At(x, box.bottom), kBackground) << x;
    }
}

} // namespace value_graph_test
} // namespace corvale
