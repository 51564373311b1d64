/*
 * Tests an editor that holds a 2D direction, either as its own value or bound to a shared one.
 * Values arrive from definition text, SetVector, mouse events and saved window state, and in each
 * case the tests expect a vector of length 1, or (0, 0) where there is no direction. The fixture
 * places one editor at a known position so that mouse points can be given relative to it, and
 * counts its change notifications. The painting test draws into a bitmap and reads single pixels
 * back.
 */
#include "gui/dialogs/YVectorEditor.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "core/maps/YHashedName.h"
#include "gui/controls/YControlDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvale
{
namespace vector_editor_test
{

using Ev = YControlEvent;

// An editor of 65 x 65 at (30, 20) (centre (32, 32) in its own coordinates) with its own value.
class YVectorEditorTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YVectorEditorTest()
    {
        editor = new YVectorEditor(window, YString("Direction"), YBoundValue<YVector2D>());
        editor->position = YPoint{30, 20};
        editor->size = YSize{65, 65};
        // The mouse tests rely on the centre being at (32, 32), so the size of 65 x 65 set above
        // must survive the layout when the window opens.
        editor->SetFlag(control_flags::kSizePassSetsSize, false);
        editor->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        OpenWindow();
    }
    ~YVectorEditorTest() override
    {
        // The handler captures this and writes to changes, so it is removed before the window is
        // closed.
        UnsubscribeAll();
        CloseWindow();
    }
    // Adds the editor's position to a point in its own coordinates: At(kind, 32, 50) sends (62,
    // 70).
    int32_t At(int32_t kind, int32_t x, int32_t y) { return Send(kind, YPoint{30 + x, 20 + y}); }

    YVectorEditor* editor = nullptr;
    int32_t changes = 0;
};

TEST_F(YVectorEditorTest, DefinitionValuesAreReadWithCommaOrSemicolonAndKeptAtUnitLength)
{
    EXPECT_EQ(editor->controlType, 5);
    EXPECT_EQ(editor->layoutRatio, (YPoint{0, 0}));
    struct Case
    {
        const char* value;
        double x;
        double y;
    };
    const double half = std::sqrt(0.5);
    // "3,4" has length 5 and becomes (0.6, 0.8). A lone "5" is read as (5, 0) and becomes (1, 0),
    // while "0,0" has no length to divide by and stays zero.
    const Case cases[] = {
        {"3,4", 0.6, 0.8}, {"1;1", half, half}, {"-2;0", -1.0, 0.0}, {"0,0", 0.0, 0.0}, {"5", 1.0, 0.0},
        {"0.5,-0.5", half, -half},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        YXMLNode definition;
        test::ParseDefinitionText(definition, std::string("<window><vector2deditor value=\"") + c.value + "\"/></window>");
        YControl owner(window, YString("Owner"));
        owner.LoadDefinition(definition);
        ASSERT_EQ(owner.GetChildCount(), 1);
        auto* made = dynamic_cast<YVectorEditor*>(owner.GetChild(0));
        ASSERT_NE(made, nullptr);
        EXPECT_NEAR(made->GetVector().x, c.x, 1e-12);
        EXPECT_NEAR(made->GetVector().y, c.y, 1e-12);
        // A zero vector is the value before any was set: nothing is stored.
        EXPECT_EQ(made->HasValue(), c.x != 0.0 || c.y != 0.0);
    }
    // Within 1e-10 of the value in use nothing changes.
    ASSERT_TRUE(editor->SetVector(0.0, 1.0));
    // Both components differ by 5e-11, below the limit, so the call reports no change and the
    // exact comparison that follows still finds (0, 1).
    EXPECT_FALSE(editor->SetVector(5e-11, 1.0 - 5e-11));
    EXPECT_EQ(editor->GetVector(), (YVector2D{0.0, 1.0}));
}

TEST_F(YVectorEditorTest, DraggingPointsTheValueAtTheMouseWithYDownOrUp)
{
    // Straight below the centre.
    At(Ev::kLeftDown, 32, 50);
    // (32, 50) less the centre (32, 32) is (0, 18), which at unit length is (0, 1).
    EXPECT_EQ(editor->GetVector(), (YVector2D{0.0, 1.0}));
    // A move while held follows; to the right.
    At(Ev::kMouseMove, 40, 32);
    EXPECT_EQ(editor->GetVector(), (YVector2D{1.0, 0.0}));
    // On the centre itself: (0, 0) unchanged.
    At(Ev::kMouseMove, 32, 32);
    EXPECT_EQ(editor->GetVector(), (YVector2D{0.0, 0.0}));
    At(Ev::kLeftUp, 32, 32);
    At(Ev::kMouseMove, 0, 32);
    // The button is up by now, so the move to the left edge must not turn the value to (-1, 0).
    EXPECT_EQ(editor->GetVector(), (YVector2D{0.0, 0.0}));
    Tick();
    // The press and the two moves while held each changed the value. The release and the move
    // after it add nothing.
    EXPECT_EQ(changes, 3);

    editor->SetYUp(true);
    At(Ev::kLeftDown, 32, 50);
    EXPECT_EQ(editor->GetVector(), (YVector2D{0.0, -1.0}));
    At(Ev::kMouseMove, 29, 28);
    EXPECT_NEAR(editor->GetVector().x, -0.6, 1e-12);
    // (29, 28) is (-3, -4) from the centre. With y up the second part changes sign, and (-3, 4)
    // over its length 5 gives (-0.6, 0.8).
    EXPECT_NEAR(editor->GetVector().y, 0.8, 1e-12);
    At(Ev::kLeftUp, 29, 28);
    EXPECT_TRUE(editor->HasValue());
}

TEST_F(YVectorEditorTest, PaintingUsesHalfTheShorterSideAndTheLineFollowsYUp)
{
    // Pure green on a black bitmap leaves red and blue at 0, so the green byte alone shows how
    // strongly a pixel was covered.
    style.colors[1] = 0xFF00FF00u;
    editor->size = YSize{81, 41};
    editor->SetVector(0.0, 1.0);
    // Each call starts from a fresh bitmap of opaque black, so a line from an earlier paint can't
    // show up in a later one.
    const auto paint = [this]() {
        YBitmap bitmap(81, 41);
        bitmap.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(editor, &bitmap);
        editor->Paint(drawer);
        return bitmap;
    };
    const auto at = [](const YBitmap& bitmap, int32_t x, int32_t y) { return bitmap.GetPixels()[y * 81 + x]; };
    // Centre (40, 20), radius 20: the circle at alpha 120 of the colour, nothing at 30 pixels.
    const YBitmap down = paint();
    const uint32_t ring = at(down, 60, 20);
    EXPECT_EQ(ring & 0x00FF00FFu, 0u);
    // Alpha 120 over black gives about 119.5 in green; the tolerance of 3 leaves room for blending
    // and rounding.
    EXPECT_NEAR(double((ring >> 8) & 0xFFu), 120.0 * 255.0 / 256.0, 3.0);
    EXPECT_EQ(at(down, 70, 20), 0xFF000000u);
    // The circle's left edge is at 40 - 20 = 20, so pixel 19 is just outside and stays black while
    // pixel 20 is touched.
    EXPECT_EQ(at(down, 19, 20), 0xFF000000u);
    EXPECT_NE(at(down, 20, 20), 0xFF000000u);
    // The line in the full colour down to (40, 40) with y down, up to (40, 0) with y up.
    EXPECT_EQ(at(down, 40, 30), 0xFF00FF00u);
    // The line runs from the centre in one direction only, so the opposite side must not have the
    // full colour.
    EXPECT_NE(at(down, 40, 10), 0xFF00FF00u);
    editor->SetYUp(true);
    const YBitmap up = paint();
    EXPECT_EQ(at(up, 40, 10), 0xFF00FF00u);
    EXPECT_NE(at(up, 40, 30), 0xFF00FF00u);
}

TEST_F(YVectorEditorTest, WindowStateKeepsXAndYAndTheHelpNamesTheControl)
{
    editor->SetVector(3.0, -4.0);
    YXMLNode saved;
    editor->SaveWindowState(saved);
    EXPECT_DOUBLE_EQ(saved.FindAttribute(YHashedName("x"))->GetValue().GetDouble(), 0.6);
    EXPECT_DOUBLE_EQ(saved.FindAttribute(YHashedName("y"))->GetValue().GetDouble(), -0.8);

    // A missing component keeps the current one; the pair is normalised again.
    YXMLNode state;
    state.SetAttribute(YHashedName("x"), YVariant(1.6));
    editor->LoadWindowState(state);
    // x becomes 1.6 and y stays -0.8. The length is the root of 2.56 + 0.64, about 1.789, which
    // gives 0.894 and -0.447.
    EXPECT_NEAR(editor->GetVector().x, 0.8944271909999159, 1e-12);
    EXPECT_NEAR(editor->GetVector().y, -0.4472135954999579, 1e-12);
    // A component that is not a finite number is taken as missing.
    YXMLNode broken;
    broken.SetAttribute(YHashedName("x"), YVariant(std::nan("")));
    broken.SetAttribute(YHashedName("y"), YVariant(HUGE_VAL));
    editor->LoadWindowState(broken);
    EXPECT_NEAR(editor->GetVector().x, 0.8944271909999159, 1e-12);
    EXPECT_NEAR(editor->GetVector().y, -0.4472135954999579, 1e-12);
    // A shared value is edited in place.
    YVector2D shared{1.0, 0.0};
    // The editor works on shared through a pointer, so shared is declared first and outlives it.
    // The state saved above must show up in the variable itself.
    YVectorEditor bound(window, YString("Bound"), YBoundValue<YVector2D>::Bind(&shared));
    bound.LoadWindowState(saved);
    EXPECT_DOUBLE_EQ(shared.x, 0.6);
    EXPECT_DOUBLE_EQ(shared.y, -0.8);

    YXMLNode help;
    editor->BuildHelp(help);
    EXPECT_EQ(help.GetAttributeString(YHashedName("controlname"), YString()), "Vector editor");
    EXPECT_EQ(help.GetAttributeString(YHashedName("control"), YString()),
              "Vector editor is a simple control used to specify a 2D vector.");
    const YXMLNode* item = help.GetFirstSubItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue().GetString(),
              "<control>Click and drag using the left mouse button</control> to set the vector direction.");
}

} // namespace vector_editor_test
} // namespace corvale
