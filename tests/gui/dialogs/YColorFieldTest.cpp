#include "gui/dialogs/YColorField.h"

#include "gui/YControlBehaviourFixture.h"
#include "dsp/colors/YColor.h"
#include "gui/controls/YControlDrawerToYBitmap.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace color_field_test
{

using Ev = YControlEvent;

uint32_t HSV(int32_t h, int32_t s, int32_t v)
{
    uint32_t pixel = 0xFF000000u;
    HSVToRGB(pixel, uint8_t(h), uint8_t(s), uint8_t(v));
    return pixel;
}

// A field at (20, 10) of the fixture's window, painted into a bitmap of its own size over a
// background that no square, bar or mark pixel has.
class YColorFieldTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    static constexpr uint32_t kBackground = 0xFF123456u;
    static constexpr uint32_t kMark = 0xFF00FF00u;

    YColorFieldTest()
    {
        window->size = YSize{400, 300};
        style.colors[1] = kMark;
        field = new YColorField(window, YString("field"));
        field->position = YPoint{20, 10};
        field->size = YSize{YColorField::kWidth, YColorField::kSide};
        field->SetFlag(control_flags::kSizePassSetsSize, false);
        field->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        OpenWindow();
    }
    ~YColorFieldTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }

    uint32_t Painted(int32_t x, int32_t y)
    {
        if (bitmap.GetWidth() == 0)
        {
            bitmap.SetSize(YColorField::kWidth, YColorField::kSide);
            bitmap.Fill(kBackground);
            YControlDrawerToYBitmap drawer(field, &bitmap);
            field->Paint(drawer);
        }
        return bitmap.GetPixels()[y * YColorField::kWidth + x];
    }
    void Repaint() { bitmap.Free(); }
    int32_t Press(int32_t x, int32_t y, int32_t kind = Ev::kLeftDown)
    {
        return Send(kind, YPoint{20 + x, 10 + y});
    }

    YColorField* field = nullptr;
    YBitmap bitmap;
    int32_t changes = 0;
};

TEST_F(YColorFieldTest, TheSquareAndTheBarShowTheComponentsOfEachMode)
{
    field->SetHSV(40, 200, 150);
    struct Case
    {
        int32_t mode;
        // The square's pixel at (x, y) with u = 255 - y, and the bar's component j.
        uint32_t (*square)(int32_t x, int32_t u);
        uint32_t (*bar)(int32_t j);
    };
    const Case cases[] = {
        {0, [](int32_t x, int32_t u) { return HSV(40, x, u); }, [](int32_t j) { return HSV(j, 255, 255); }},
        {1, [](int32_t x, int32_t u) { return HSV(x, 200, u); }, [](int32_t j) { return HSV(40, j, 150); }},
        {2, [](int32_t x, int32_t u) { return HSV(x, u, 150); }, [](int32_t j) { return HSV(40, 200, j); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        field->SetMode(c.mode);
        Repaint();
        // Away from the cursor ring.
        for (const YPoint p : {YPoint{0, 0}, YPoint{255, 0}, YPoint{0, 255}, YPoint{128, 17}, YPoint{250, 250}})
        {
            const int32_t u = 255 - p.y;
            if (std::abs(p.x - field->GetSquareX()) <= 5 && std::abs(p.y - (255 - field->GetSquareUp())) <= 5)
                continue;
            EXPECT_EQ(Painted(p.x, p.y), c.square(p.x, u)) << p.x << "," << p.y;
        }
        for (const int32_t j : {0, 1, 100, 254, 255})
            for (const int32_t column : {YColorField::kBarLeft, YColorField::kBarLeft + 23})
                if (j != field->GetBarComponent())
                {
                    EXPECT_EQ(Painted(column, 255 - j), c.bar(j)) << j;
                }
        // Nothing in the gaps beside the bar but the two marks.
        EXPECT_EQ(Painted(260, 100), kBackground);
        EXPECT_EQ(Painted(310, 100), kBackground);
    }
}

TEST_F(YColorFieldTest, TheCursorRingIsWhiteOnDarkAndBlackOnLightAndTheMarksFollowTheBar)
{
    // Mode 0: x is saturation, upwards value. Black under the cursor at (0, 255).
    field->SetHSV(0, 0, 0);
    field->Render();
    EXPECT_EQ(Painted(4, 255), 0xFFFFFFFFu);
    EXPECT_EQ(Painted(0, 251), 0xFFFFFFFFu);
    // White under the cursor at (0, 0).
    field->SetHSV(0, 0, 255);
    field->Render();
    Repaint();
    EXPECT_EQ(Painted(4, 0), 0xFF000000u);
    // The marks at y = 255 - hue, left and right of the bar, in the style's colour 1.
    field->SetHSV(55, 0, 255);
    Repaint();
    for (const int32_t x : {264, 268, 271, 296, 300, 304})
        EXPECT_EQ(Painted(x, 200), kMark) << x;
    EXPECT_NE(Painted(264, 201), kMark);
}

TEST_F(YColorFieldTest, PressesAndDragsMoveTheSquareOrTheBarComponents)
{
    field->SetHSV(10, 20, 30);
    // x 256 to 263 still belongs to the square: held to 255.
    Press(260, 5);
    EXPECT_EQ(field->GetSaturation(), 255);
    EXPECT_EQ(field->GetValue(), 250);
    EXPECT_EQ(field->GetHue(), 10);
    // Dragged above the field: u is held to 255.
    Press(100, -5, Ev::kMouseMove);
    EXPECT_EQ(field->GetSaturation(), 100);
    EXPECT_EQ(field->GetValue(), 255);
    // A move while the button is held follows; from 264 on the bar takes it.
    Press(264, 55, Ev::kMouseMove);
    EXPECT_EQ(field->GetHue(), 200);
    EXPECT_EQ(field->GetSaturation(), 100);
    // The square re-rendered from the new hue.
    EXPECT_EQ(field->GetSquare().GetPixels()[0], HSV(200, 0, 255));
    Press(264, 55, Ev::kLeftUp);
    // Released: moves change nothing.
    Press(5, 5, Ev::kMouseMove);
    EXPECT_EQ(field->GetHue(), 200);
    Tick();
    EXPECT_EQ(changes, 3);

    // Mode 1 moves hue (x) and value (up), mode 2 hue and saturation; the bar their third.
    field->SetMode(1);
    Press(100, 155);
    EXPECT_EQ(field->GetHue(), 100);
    EXPECT_EQ(field->GetValue(), 100);
    EXPECT_EQ(field->GetSaturation(), 100);
    Press(100, 155, Ev::kLeftUp);
    field->SetMode(2);
    Press(300, 250);
    EXPECT_EQ(field->GetValue(), 5);
    EXPECT_EQ(field->GetBar().GetPixels()[0], HSV(100, 100, 255));
    Press(300, 250, Ev::kLeftUp);
    Tick();
    EXPECT_EQ(changes, 5);
}

} // namespace color_field_test
} // namespace corvale
