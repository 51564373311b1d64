/*
 * Covers knobs, value buttons and vertical sliders: where the value text lies, creation from
 * definitions and in code, help, dragging, step intervals, labels and painting. Place fixes a
 * control's rectangle, and OpenWindow then lays out the window before tests read client
 * rectangles, send input or paint. At turns a point in a control into a window point, and EditLog
 * collects the events of a drag. Tests that look at fields alone skip the window and work on the
 * new control directly.
 */
#include "gui/YControlBehaviourFixture.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/buttons/YValueButton.h"
#include "gui/standard/buttons/YVerticalSlider.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "plugin/properties/YIntegerProperty.h"
#include "plugin/parameters/YNumberProperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace knob_test
{

using test::YControlBehaviourFixture;

void Parse(YXMLNode& root, const std::string& text)
{
    YMemoryStream stream;
    // The stream is given the string's own bytes and length. The text lives until the parse below
    // has finished, even when the caller passes a temporary.
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    ParseXML(root, stream);
}

// Records the gesture payloads and counts the change events of a control.
struct EditLog : YEventSubscriber
{
    // Gestures are kept in order, since a drag is checked for its exact sequence; for changes a
    // count is enough.
    void OnGesture(const YControlGesturePayload& payload) { gestures.push_back(payload.gesture); }
    void OnChange(const YControlNotifyPayload&) { ++changes; }
    std::vector<int32_t> gestures;
    int changes = 0;
};

class YKnobTest : public YControlBehaviourFixture
{
protected:
    // Closes the window while the fixture's base part still exists, as the base destructor runs
    // after this body.
    ~YKnobTest() override { CloseWindow(); }

    template <typename Control>
    Control* Place(Control* control, YRect rect)
    {
        control->position = YPoint{rect.left, rect.top};
        // The rectangle's corners are inclusive, hence the + 1: 0..119 is 120 wide. The flag
        // cleared below keeps this size when the window is laid out.
        control->size = YSize{rect.right - rect.left + 1, rect.bottom - rect.top + 1};
        control->SetFlag(control_flags::kSizePassSetsSize, false);
        return control;
    }
    YPoint At(const YControl* control, int32_t x, int32_t y) const
    {
        // Adds the control's origin in the window, so it is used after OpenWindow has placed the
        // control.
        return YPoint{control->windowOrigin.x + x, control->windowOrigin.y + y};
    }
};

TEST_F(YKnobTest, TheKnobsTextLiesRightOfItsSquareAndTheValueButtonHasNone)
{
    auto* knob = Place(new YKnob(window, YString("Knob"), nullptr, false), YRect{0, 0, 119, 39});
    auto* button = Place(new YValueButton(window, YString("Button"), nullptr, false), YRect{0, 50, 119, 89});
    auto* slider = Place(new YVerticalSlider(window, YString("Slider"), nullptr, false), YRect{0, 100, 39, 199});
    OpenWindow();
    ASSERT_EQ(knob->clientRect, (YRect{0, 0, 119, 39}));
    struct Case
    {
        YPoint point;
        bool onText;
    };
    // The knob is 120 x 40 and its square takes the left 40 pixels. Column 40 still does not count
    // as text, column 41 does, and the text runs to the inclusive corner 119,39. The last two
    // points are just outside the control.
    for (const Case c : {Case{{30, 20}, false}, Case{{40, 20}, false}, Case{{41, 20}, true}, Case{{60, 20}, true},
                         Case{{119, 39}, true}, Case{{120, 20}, false}, Case{{60, 40}, false}})
        EXPECT_EQ(knob->IsOnValueText(c.point), c.onText) << c.point.x << "," << c.point.y;
    for (const YPoint point : {YPoint{0, 0}, YPoint{60, 20}, YPoint{119, 39}})
    {
        EXPECT_FALSE(button->IsOnValueText(point));
        // The style lays out no text rectangle for the slider yet.
        EXPECT_FALSE(slider->IsOnValueText(point));
    }
    // The hand over the knob's text, the vertical arrows over its square.
    void* custom = nullptr;
    EXPECT_EQ(knob->GetCursor(At(knob, 60, 20), custom), YSkinValueControl::kCursorHand);
    EXPECT_EQ(knob->GetCursor(At(knob, 20, 20), custom), YSkinValueControl::kCursorVertical);
}

TEST_F(YKnobTest, DefinitionsMakeKnobsRotatorsValueButtonsAndSliders)
{
    YXMLNode definition;
    // The children are fetched by index below, so their order in this text matters. The second
    // slider differs from the first by its minimum height alone.
    Parse(definition, "<window><knob id=\"k\" label=\"Gain\"><value type=\"double\"/></knob>"
                      "<rotator id=\"r\"/><valuebutton id=\"b\"/><vtracker id=\"v\"/><vtracker id=\"w\" "
                      "minclientsizey=\"30\"/></window>");
    window->LoadDefinition(definition);
    ASSERT_EQ(window->GetChildCount(), 5);
    auto* knob = dynamic_cast<YKnob*>(window->GetChild(0));
    // A rotator is the same class as a knob; the control type, 13 against 14, tells them apart.
    auto* rotator = dynamic_cast<YKnob*>(window->GetChild(1));
    auto* button = dynamic_cast<YValueButton*>(window->GetChild(2));
    auto* slider = dynamic_cast<YVerticalSlider*>(window->GetChild(3));
    auto* shortSlider = dynamic_cast<YVerticalSlider*>(window->GetChild(4));
    // Stops the test here if any cast failed, because the checks below use all five pointers.
    ASSERT_TRUE(knob != nullptr && rotator != nullptr && button != nullptr && slider != nullptr && shortSlider != nullptr);

    EXPECT_EQ(knob->GetLabel().GetText(), "Gain");
    // The nested value element gives this knob a value, while the rotator, defined without one,
    // has none.
    EXPECT_NE(knob->GetValue(), nullptr);
    EXPECT_EQ(knob->controlType, 14);
    EXPECT_EQ(knob->layoutRatio, (YPoint{100, 0}));
    // Compared whole rather than masked, so any additional flag would fail the test.
    EXPECT_EQ(knob->knobFlags, YKnob::kKnobLabelled | YKnob::kValueTextOverflow);
    EXPECT_EQ(knob->secondSkinFlags, YSkinValueControl::kMadeAsStandardControl);
    EXPECT_EQ(button->secondSkinFlags, YSkinValueControl::kMadeAsStandardControl);
    EXPECT_EQ(knob->skinFlags & 0x1F, 0);
    EXPECT_TRUE(knob->HasFlag(control_flags::kHoverState));
    // Read again without "label", the knob keeps its label.
    YXMLNode unlabelled;
    Parse(unlabelled, "<knob id=\"k\"/>");
    knob->LoadDefinition(unlabelled);
    EXPECT_EQ(knob->GetLabel().GetText(), "Gain");

    // The knob's own size is the style's size for its control type.
    style.layoutBorder = YSize{32, 48};
    int32_t width = 0;
    int32_t height = 0;
    knob->ComputeOwnSize(width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 48);
    // Reset so that the rest of the test runs with an empty border again.
    style.layoutBorder = YSize{};

    EXPECT_EQ(rotator->controlType, 13);
    EXPECT_EQ(rotator->GetFontIndex(), 4);
    EXPECT_EQ(rotator->GetValue(), nullptr);

    EXPECT_EQ(button->controlType, 19);
    EXPECT_EQ(button->layoutRatio.y, 0);
    EXPECT_EQ(button->styleIndexes[0], 43);
    EXPECT_EQ(button->styleIndexes[1], 47);
    EXPECT_EQ(button->valueBarColorize, -1);
    EXPECT_EQ(button->valueBarAlpha, 180);

    EXPECT_EQ(slider->controlType, 12);
    EXPECT_EQ(slider->layoutRatio.x, 0);
    EXPECT_EQ(slider->minimalClientSize.height, 80);
    EXPECT_EQ(shortSlider->minimalClientSize.height, 30); // the definition reads over the preset
    EXPECT_EQ(slider->GetStepInterval(), 1);
}

TEST_F(YKnobTest, HelpListsTheSkinnedLinesThenNamesTheControl)
{
    auto* knob = new YKnob(window, YString("Knob"), nullptr, false);
    auto* button = new YValueButton(window, YString("Button"), nullptr, false);
    auto* slider = new YVerticalSlider(window, YString("Slider"), nullptr, false);
    struct Case
    {
        YControl* control;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {knob, "Knob", "Knob simulates physical knobs used to edit various values."},
        {button, "Value button",
         "Value button is an alternative to the knobs and its main advantage is that it is very small. In some cases "
         "the button simply serves as a clickable item and a menu is shown when clicked. However the mouse wheel and "
         "other controls still do work."},
        {slider, "Vertical slider",
         "Vertical slider is used in special cases, where the value has vertical meaning. It's operated the same way "
         "as knobs and value buttons, mainly using vertical dragging."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new node for each control keeps the lines of one from being counted for the next.
        YXMLNode help("help");
        c.control->BuildHelp(help);
        EXPECT_EQ(help.GetAttributeString(YHashedName("controlname"), YString()), c.name);
        EXPECT_EQ(help.GetAttributeString(YHashedName("control"), YString()), c.description);
        std::vector<YString> lines;
        for (const YXMLNode* child = help.GetFirstSubItem(); child != nullptr; child = child->GetNext())
            if (child->GetName() == "controlitem")
                lines.push_back(child->GetValue().GetString());
        // An assertion, because front and back below would be undefined on an empty list. The
        // count and the two end lines are the same for all three kinds of control.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines.front(), "<control>Click and drag using the left mouse button</control> to change the value.");
        EXPECT_EQ(lines.back(), "<control>Alt + press then release</control> measures the time between the press and "
                                "the release and applies it as time/frequency tap. Usable only for certain values of "
                                "course.");
    }
}

TEST_F(YKnobTest, AKnobDragIsOneGestureFromPressToRelease)
{
    YNumberProperty value;
    auto* knob = Place(new YKnob(window, YString("Knob"), &value, false), YRect{10, 10, 49, 49});
    EditLog edits;
    knob->onEditGesture.Subscribe(&edits, &EditLog::OnGesture);
    knob->onChange.Subscribe(&edits, &EditLog::OnChange);
    OpenWindow();

    // The press is at the middle of the 40 x 40 knob. The four moves go up 5 pixels each, from y =
    // 20 to y = 0, with the button held, and the release is at the last point.
    Send(YControlEvent::kLeftDown, At(knob, 20, 20), 0, YControlEvent::kLeftButton);
    for (int32_t step = 1; step <= 4; ++step)
        Send(YControlEvent::kMouseMove, At(knob, 20, 20 - 5 * step), 0, YControlEvent::kLeftButton);
    Send(YControlEvent::kLeftUp, At(knob, 20, 0));
    // The moves in between add no gestures, so the whole drag stays a single edit.
    EXPECT_EQ(edits.gestures, (std::vector<int32_t>{YValueControl::kGestureBegin, YValueControl::kGestureEnd}));
    EXPECT_GT(value.Get(), 0.0);
    // A lower bound, since the number of change events may depend on how the moves are handled.
    EXPECT_GE(edits.changes, 1);
    EXPECT_FALSE(knob->IsDragging());
}

TEST_F(YKnobTest, StepIntervalFollowsTheBoundValuesSteps)
{
    struct Case
    {
        int32_t maximum; // integer range from 0: maximum + 1 steps
        int32_t interval;
    };
    // The intervals agree with 1000 divided by the number of steps, rounded down: 1000 / 100 = 10,
    // 1000 / 600 = 1 and 1000 / 2 = 500.
    for (const Case c : {Case{99, 10}, Case{599, 1}, Case{1, 500}})
    {
        YIntegerProperty steps;
        // The range is set before the controls are made. They are declared after the property, so
        // they are destroyed before the value they point to.
        steps.SetRange(0, c.maximum);
        YKnob knob(window, YString("Stepped"), &steps, false);
        EXPECT_EQ(knob.GetStepInterval(), c.interval) << c.maximum;
        YValueButton button(window, YString("SteppedButton"), &steps, false);
        EXPECT_EQ(button.GetStepInterval(), c.interval) << c.maximum;
    }
    YNumberProperty continuous;
    YKnob knob(window, YString("Continuous"), &continuous, false);
    // A value without steps gives the smallest interval seen in the table, 1.
    EXPECT_EQ(knob.GetStepInterval(), 1);
}

TEST_F(YKnobTest, KnobsMadeInCodeFillATwoColumnGridRowByRow)
{
    auto* panel = new YControl(window, YString("Panel"));
    YKnob* knobs[3] = {};
    const YSharedCaption given("Knob", 0);
    for (int32_t i = 0; i < 3; ++i)
        knobs[i] = AddKnob(*panel, given, YString("K"), nullptr, false);
    // Each knob's label is a copy of its own, centred both ways on one line; the given caption
    // keeps its alignment.
    EXPECT_EQ(knobs[0]->GetLabel().Get()->alignment, 0x19);
    // Compares the caption pointers and not the text: the knob must hold another object, or
    // changing its alignment would alter the caller's caption.
    EXPECT_NE(knobs[0]->GetLabel().Get(), given.Get());
    EXPECT_EQ(given.Get()->alignment, 0);
    ASSERT_EQ(panel->GetLayouts().Count(), 1);
    auto* grid = dynamic_cast<YGridLayout*>(panel->GetLayouts()[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 2);
    for (int32_t row = 0; row < 3; ++row)
    {
        EXPECT_EQ(grid->GetCell(row, 0), knobs[row]) << row;
        // Each knob spans both columns, so the next one starts a new row and column 0 holds all
        // three.
        EXPECT_EQ(knobs[row]->horizontalSpan, 2);
        EXPECT_EQ(knobs[row]->GetLabel().GetText(), "Knob");
    }

    YKnob* labelled = AddKnobToLastLayout(*panel, YString("Freq"), YString("F"), nullptr, false);
    EXPECT_EQ(labelled->GetLabel().GetText(), "Freq");
    // This call also continues the existing grid, in row 3 after the three knobs, but with a span
    // of one column.
    EXPECT_EQ(grid->GetCell(3, 0), labelled);
    EXPECT_EQ(labelled->horizontalSpan, 1);
    // The label that is already the knob's own can be given again.
    labelled->SetLabel(labelled->GetLabel());
    EXPECT_EQ(labelled->GetLabel().GetText(), "Freq");
    EXPECT_EQ(labelled->GetLabel().Get()->alignment, 0x19);
    const YSharedCaption again = labelled->GetLabel();
    labelled->SetLabel(again);
    EXPECT_EQ(labelled->GetLabel().GetText(), "Freq");
    EXPECT_EQ(labelled->GetLabel().Get()->alignment, 0x19);
}

TEST_F(YKnobTest, TheKnobAnswersItsOwnLabelAndOtherValueControlsAnEmptyOne)
{
    YKnob* knob = CreateKnob(window, YString("Gain"), YString("K"), nullptr, false);
    auto* plain = new YValueControl(window, YString("V"), nullptr, false);
    plain->SetLabel(YSharedCaption("Drive", uint8_t(24)));
    // Through the value control's query, as callers that do not know the kind ask.
    YValueControl* asked[] = {knob, plain};
    EXPECT_EQ(asked[0]->GetLabel().GetText(), "Gain");
    EXPECT_TRUE(asked[1]->GetLabel().GetText().IsEmpty());
    // The knob's answer is its own caption, and its slot replaces it.
    EXPECT_EQ(knob->GetLabel().Get(), knob->GetLabelSlot()->Get());
    *knob->GetLabelSlot() = YSharedCaption("Level", uint8_t(24));
    EXPECT_EQ(knob->GetLabel().GetText(), "Level");
    EXPECT_EQ(knob->GetLabelText(), "Level");
}

TEST_F(YKnobTest, WithoutTheOverflowFlagTheValueDisplayStaysInsideTheClientRectangle)
{
    YNumberProperty value;
    // A full value makes the bar reach the right end, so the place where it stops shows the limit
    // that was applied.
    value.SetNormalized(1.0);
    auto* knob = Place(new YKnob(window, YString("Knob"), &value, false), YRect{0, 0, 39, 9});
    knob->valueBarAlpha = 255;
    OpenWindow();
    // A client rectangle narrower than the control, as a style's borders leave it.
    knob->clientRect = YRect{0, 0, 19, 9};
    const uint32_t grey = 0xFF404040u;
    for (const bool overflow : {true, false})
    {
        // The other flag bits are kept, and the cast brings the integer result back to the field's
        // 8 bits.
        knob->knobFlags = overflow ? uint8_t(knob->knobFlags | YKnob::kValueTextOverflow)
                                   : uint8_t(knob->knobFlags & ~YKnob::kValueTextOverflow);
        YBitmap target(40, 10);
        target.Fill(grey);
        YDrawerToYBitmap drawer(&target);
        knob->Paint(drawer);
        // The full value bar runs across the whole control unless it is held to the client area.
        EXPECT_NE(target.GetPixels()[5 * 40 + 10], grey) << overflow;
        EXPECT_EQ(target.GetPixels()[5 * 40 + 30] != grey, overflow) << overflow;
    }
}

} // namespace knob_test
} // namespace corvale
