/*
 * Checks the knob from loading to painting. Loading works out frame count, frame height and
 * control size from the picture and the attributes, and the fillers that can replace frames;
 * painting turns the value, or the pressed flag where no value is used, into draw calls. A rig
 * bundles window, value, pictures and knob so that a case can start fresh, and its paint method
 * sets the value first. Some tests compare recorded call strings, in which a copied picture ends
 * with a colour; others render to a bitmap and compare pixels.
 */
#include "gui/skin/YSkinKnob.h"

#include "gui/YSkinControlTestSupport.h"
#include "gui/YSkinTestSupport.h"
#include "core/YException.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YToggleParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace skin_knob_test
{

using test::BandedPicture;
using test::ParseSkin;
using test::PlainPicture;
using test::YSkinRecordingDrawer;

using CountingWindow = test::YSkinCountingWindow;
using WindowRoot = test::YSkinWindowRoot;
using test::ExceptionText;

// A knob in a window, bound to a number on 0 .. 1, with pictures registered by name.
struct KnobRig
{
    // Declaration order matters: the window is built on the root, and the knob on the window and
    // the value.
    WindowRoot root;
    CountingWindow window{&root};
    YNumberProperty value;
    test::YSkinTestImages images;
    YSkinKnob knob{&window, YString("Knob"), &value, false};

    // The node is local to the call, so the knob has to take what it needs while loading.
    void Load(const std::string& element)
    {
        YXMLNode node;
        ParseSkin(node, element);
        knob.LoadSkin(node, images.Source());
    }
    // Sets the value and paints into a recorder of the knob's size, so load first. It also checks
    // that the return value is false, which means the plain value display does not run.
    std::vector<std::string> Paint(double position)
    {
        value.SetNormalized(position);
        YSkinRecordingDrawer drawer(knob.size.width, knob.size.height);
        EXPECT_FALSE(knob.PaintBackground(drawer));
        return drawer.calls;
    }
};

TEST(YSkinKnobTest, FramesAndSizesComeFromTheImageCountAndHeight)
{
    struct Case
    {
        const char* element;
        YSize image; // 0 x 0: no image registered
        int32_t frames;
        int32_t frameHeight;
        YSize size;
        const char* error;
    };
    // With neither count nor height the frames are square: 4096 / 64 = 64 frames. A count of 0
    // acts as 1. With a height the count follows, 100 / 50 = 2, and a remainder, as with 120 and
    // 50, is an error. A size without a picture gives two frames. With a picture, size sets the
    // width and the frame sets the height, so 30,20 becomes 30 x 64. An automatic filler leaves
    // one frame, since count then means steps.
    const Case cases[] = {
        {"<k image='i'/>", {64, 4096}, 64, 64, {64, 64}, nullptr},
        {"<k image='i' count='3'/>", {30, 90}, 3, 30, {30, 30}, nullptr},
        {"<k image='i' count='0'/>", {30, 90}, 1, 90, {30, 90}, nullptr},
        {"<k image='i' height='50'/>", {40, 100}, 2, 50, {40, 50}, nullptr},
        {"<k image='i' height='50'/>", {40, 120}, 0, 0, {}, "Incorrect image size 40,120 not vertically divisible by ImageHeight 50."},
        {"<k image='i' height='0'/>", {40, 120}, 0, 0, {}, "Height not available."},
        {"<k/>", {}, 0, 0, {}, "Height not available."},
        {"<k image='missing'/>", {}, 0, 0, {}, "Height not available."},
        {"<k size='30,20'/>", {}, 2, 20, {30, 20}, nullptr},
        {"<k image='i' size='30,20'/>", {64, 128}, 2, 64, {30, 64}, nullptr},
        // The arc alone: one frame, sized by the arc image.
        {"<k imagearc='i'/>", {50, 50}, 1, 50, {50, 50}, nullptr},
        {"<k image='i' count='4' autofillerx='1'/>", {100, 40}, 1, 40, {100, 40}, nullptr},
        {"<k image='i' count='2' autofillery='1'/>", {10, 30}, 1, 30, {10, 30}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        KnobRig rig;
        if (c.image.width > 0)
            rig.images.Add("i", PlainPicture(c.image.width, c.image.height, 0xFF112233u));
        if (c.error != nullptr)
        {
            try
            {
                rig.Load(c.element);
                ADD_FAILURE() << "no exception";
            }
            catch (const YException& e)
            {
                EXPECT_EQ(ExceptionText(e), c.error);
            }
            continue;
        }
        rig.Load(c.element);
        EXPECT_EQ(rig.knob.frameCount, c.frames);
        EXPECT_EQ(rig.knob.frameHeight, c.frameHeight);
        EXPECT_EQ(rig.knob.size, c.size);
    }
}

TEST(YSkinKnobTest, FillerPositionsFromListsAndAutomaticSteps)
{
    struct Case
    {
        const char* element;
        std::vector<int32_t> x;
        std::vector<int32_t> y;
    };
    // Four steps over 100 columns need five edges, 0 to 100. The y edges run from the bottom up,
    // 40 down to 0. An autofillerx of 2 leaves the single position 0.
    const Case cases[] = {
        {"<k image='i' count='4' autofillerx='1'/>", {0, 25, 50, 75, 100}, {}},
        {"<k image='i' count='4' autofillerx='2'/>", {0}, {}},
        {"<k image='i' count='2' autofillery='1'/>", {}, {40, 20, 0}},
        // An explicit list, with a negative and an unreadable piece; "fillery" skips the automatic ones.
        {"<k image='i' fillerx='3,-2,x' fillery='5' autofillerx='1'/>", {3, -2, 0}, {5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        KnobRig rig;
        rig.images.Add("i", PlainPicture(100, 40, 0xFF112233u));
        rig.Load(c.element);
        EXPECT_EQ(rig.knob.fillerX, c.x);
        EXPECT_EQ(rig.knob.fillerY, c.y);
        // Listed or automatic, a filler makes the whole picture one frame.
        EXPECT_EQ(rig.knob.frameCount, 1);
    }
}

TEST(YSkinKnobTest, FilmstripShowsTheRoundedFrameOrCrossFadesTwo)
{
    struct Case
    {
        const char* element;
        double position;
        std::vector<std::string> calls;
    };
    // Each frame of the strips has its own colour: frame k is 0xFF0000kk.
    const Case cases[] = {
        // 64 frames: 0.5 shows frame round(31.5) = 32 (ties to even).
        {"<k image='tall'/>", 0.5, {"BitBlt(0,0,63,63)(0,2048)a255 FF000020"}},
        {"<k image='tall'/>", 1.0, {"BitBlt(0,0,63,63)(0,4032)a255 FF00003F"}},
        // f = 0.5: frame 0 whole, frame 1 at round(127.5) = 128.
        {"<k image='three' count='3' blend='1'/>",
         0.25,
         {"BitBlt(0,0,63,63)(0,0)a255 FF000000", "BitBlt(0,0,63,63)(0,64)a128 FF000001"}},
        // At the end the last pair is used: frame 1 hidden, frame 2 whole.
        {"<k image='three' count='3' blend='1'/>",
         1.0,
         {"BitBlt(0,0,63,63)(0,64)a255 FF000001", "BitBlt(0,0,63,63)(0,128)a255 FF000002"}},
        {"<k image='three' count='3' blend='1' bitmapalpha='127'/>",
         0.25,
         {"BitBlt(0,0,63,63)(0,0)a127 FF000000", "BitBlt(0,0,63,63)(0,64)a64 FF000001"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        KnobRig rig;
        // One colour per frame, so the colour in a record names the frame: 0x20 is frame 32, taken
        // from row 32 x 64 = 2048.
        std::vector<uint32_t> tall;
        for (uint32_t k = 0; k < 64; ++k)
            tall.push_back(0xFF000000u | k);
        YBitmap strip(64, 64 * 64);
        for (int32_t y = 0; y < 64 * 64; ++y)
            for (int32_t x = 0; x < 64; ++x)
                strip.GetPixels()[y * 64 + x] = tall[size_t(y / 64)];
        rig.images.Add("tall", strip);
        // Three frames leave two steps: 0.25 x 2 = 0.5 lies halfway between frames 0 and 1. With
        // bitmapalpha 127 the second frame gets ((127 + 1) x 128) >> 8 = 64.
        rig.images.Add("three", BandedPicture(64, 64, {0xFF000000u, 0xFF000001u, 0xFF000002u}));
        rig.Load(c.element);
        EXPECT_EQ(rig.Paint(c.position), c.calls);
    }
}

TEST(YSkinKnobTest, DisabledKnobsDrawTheirDisabledStripOrTheStripAtTheDisabledOpacity)
{
    for (const bool withDisabledImage : {true, false})
    {
        SCOPED_TRACE(withDisabledImage);
        KnobRig rig;
        rig.images.Add("on", BandedPicture(8, 8, {0xFF00FF00u, 0xFF00FF01u}));
        rig.images.Add("off", BandedPicture(8, 8, {0xFF808080u, 0xFF808081u}));
        rig.Load(withDisabledImage ? "<k image='on' imagedisabled='off' count='2'/>" : "<k image='on' count='2'/>");
        // The disabled strip is drawn at full opacity; the normal strip stands in at 30, the value
        // used when no disabledalpha is set. Value 1 picks frame 1 at y 8 in both cases.
        rig.knob.SetFlag(control_flags::kEnabled, false);
        const std::string expected =
            withDisabledImage ? "BitBlt(0,0,7,7)(0,8)a255 FF808081" : "BitBlt(0,0,7,7)(0,8)a30 FF00FF01";
        EXPECT_EQ(rig.Paint(1.0), std::vector<std::string>{expected});
    }
}

TEST(YSkinKnobTest, WithoutAValueOrMomentaryTheKnobShowsItsPressedState)
{
    WindowRoot root;
    CountingWindow window(&root);
    test::YSkinTestImages images;
    images.Add("i", BandedPicture(8, 8, {0xFF000000u, 0xFF000001u}));
    // No value is bound here, so the frame can come from the pressed flag alone.
    YSkinKnob knob(&window, YString("Presets"), nullptr, false);
    YXMLNode node;
    ParseSkin(node, "<k image='i' count='2'/>");
    knob.LoadSkin(node, images.Source());
    YSkinRecordingDrawer idle(8, 8);
    knob.PaintBackground(idle);
    EXPECT_EQ(idle.calls, std::vector<std::string>{"BitBlt(0,0,7,7)(0,0)a255 FF000000"});
    knob.SetFlag(control_flags::kDragPressed, true);
    YSkinRecordingDrawer pressed(8, 8);
    knob.PaintBackground(pressed);
    EXPECT_EQ(pressed.calls, std::vector<std::string>{"BitBlt(0,0,7,7)(0,8)a255 FF000001"});

    // A momentary knob ignores its value and shows the pressed state too.
    KnobRig rig;
    rig.images.Add("i", BandedPicture(8, 8, {0xFF000000u, 0xFF000001u}));
    rig.Load("<k image='i' count='2'/>");
    rig.knob.momentary = true;
    // The value is at 1.0 and would give frame 1; frame 0 shows that the flag, still clear,
    // decides.
    EXPECT_EQ(rig.Paint(1.0), std::vector<std::string>{"BitBlt(0,0,7,7)(0,0)a255 FF000000"});
}

TEST(YSkinKnobTest, FillersClipTheDrawing)
{
    struct Case
    {
        const char* element;
        double position;
        const char* clip; // null: nothing drawn
    };
    // With several positions the nearest index is used, 2.4 giving 2, and x 0 to 50 is shown, or
    // 50 to 99 when inverted. With one position the edge moves smoothly: 99 x (1 - 0.25) = 74.25
    // gives 74, and 39 x 0.75 = 29.25 gives 29. Two positions of -5 put the right edge left of the
    // picture.
    const Case cases[] = {
        // Index round(4 x 0.6) = 2 of 0, 25, 50, 75, 100.
        {"<k image='i' count='4' autofillerx='1'/>", 0.6, "SetClipRect(0,0,50,39)"},
        {"<k image='i' count='4' autofillerx='1' fillerinverted='1'/>", 0.6, "SetClipRect(50,0,99,39)"},
        // One position follows 1 - v: the x filler narrows from the full width.
        {"<k image='i' fillerx='0'/>", 0.25, "SetClipRect(0,0,74,39)"},
        {"<k image='i' fillery='0'/>", 0.25, "SetClipRect(0,29,99,39)"},
        {"<k image='i' fillery='0' fillerinverted='1'/>", 0.25, "SetClipRect(0,0,99,29)"},
        // Revealing nothing draws nothing.
        {"<k image='i' count='4' autofillerx='1' fillerinverted='1'/>", 0.0, "SetClipRect(0,0,99,39)"},
        {"<k image='i' fillerx='-5,-5'/>", 1.0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        KnobRig rig;
        rig.images.Add("i", PlainPicture(100, 40, 0xFF112233u));
        rig.Load(c.element);
        const std::vector<std::string> calls = rig.Paint(c.position);
        if (c.clip == nullptr)
        {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // The clip, the frame, and the clip put back.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0], c.clip);
        // The frame is drawn whole; the clip alone decides what is seen.
        EXPECT_EQ(calls[1], "BitBlt(0,0,99,39)(0,0)a255 FF112233");
        // Without this call whatever is painted next would stay clipped.
        EXPECT_EQ(calls[2], "SetClipRect(0,0,99,39)");
    }
}

TEST(YSkinKnobTest, ArcAndRotatedImagesSweepFromTheBaseAngle)
{
    KnobRig rig;
    rig.images.Add("ring", PlainPicture(40, 40, 0xFF0000FFu));
    rig.images.Add("pointer", PlainPicture(40, 40, 0xFFFF0000u));
    // At 0.5 the arc runs from 40 to 40 + 140 = 180, and the pointer turns by 0.5 x 280 = 140 with
    // a negative sign.
    rig.Load("<k imagearc='ring' imagerotated='pointer'/>");
    // 280 degrees of sweep from 40 degrees; the pointer turns by -280 v.
    EXPECT_EQ(rig.Paint(0.5), (std::vector<std::string>{"Arc(0,0,39,39)(0,0,39,39)40.000..180.000a255",
                                                        "Rotated(0,0,39,39)(0,0,39,39)-140.000a255"}));

    // With "alwaysshowarc" an arc at the origin keeps pi / W radians (4.5 degrees at W = 40).
    KnobRig thin;
    thin.images.Add("ring", PlainPicture(40, 40, 0xFF0000FFu));
    thin.Load("<k imagearc='ring' alwaysshowarc='1' baseangle='30'/>");
    // 180 / 40 = 4.5 degrees, centred on the base angle 30: 27.75 to 32.25.
    EXPECT_EQ(thin.Paint(0.0), std::vector<std::string>{"Arc(0,0,39,39)(0,0,39,39)27.750..32.250a255"});
}

TEST(YSkinKnobTest, HighlightIsRevealedBetweenOriginAndValue)
{
    struct Case
    {
        YSize image;
        double position;
        const char* call; // null: not drawn
    };
    // Along x, 0.5 x 100 gives columns 0 to 50. Upwards, source and target are cut separately: the
    // source starts at 100 - 25 = 75 and the target at 19 - round(0.25 x 19) = 14, which is why
    // that one is a stretch.
    const Case cases[] = {
        // Wider than tall: along x.
        {{101, 20}, 0.5, "BitBlt(0,0,50,19)(0,0)a255 FF00FF00"},
        // Taller: upwards from the bottom (five square frames make the knob 20 x 20).
        {{20, 101}, 0.25, "StretchBlt(0,14,19,19)(0,75,19,100)a255 FF00FF00"},
        // Closer than 0.001 to the origin: nothing.
        {{101, 20}, 0.0005, nullptr},
    };
    for (const Case& c : cases)
    {
        KnobRig rig;
        rig.images.Add("lit", PlainPicture(c.image.width, c.image.height, 0xFF00FF00u));
        rig.Load("<k imagehighlight='lit'/>");
        const std::vector<std::string> calls = rig.Paint(c.position);
        if (c.call == nullptr)
        {
            EXPECT_TRUE(calls.empty());
        }
        else
        {
            EXPECT_EQ(calls, std::vector<std::string>{c.call});
        }
    }
}

TEST(YSkinKnobTest, WithoutPicturesThePlainValueDisplayPaints)
{
    KnobRig rig;
    rig.Load("<k size='20,20'/>");
    YSkinRecordingDrawer drawer(20, 20);
    // True asks for the plain value display; the knob itself has drawn nothing.
    EXPECT_TRUE(rig.knob.PaintBackground(drawer));
    EXPECT_TRUE(drawer.calls.empty());
    // Hidden or without size: nothing, and the value display does not run either.
    rig.images.Add("i", PlainPicture(20, 40, 0xFF000000u));
    rig.Load("<k image='i' count='2'/>");
    rig.knob.SetFlag(control_flags::kVisible, false);
    EXPECT_TRUE(rig.Paint(0.0).empty());
}

TEST(YSkinKnobTest, EndingADragRepaintsTheWholeWindowOnce)
{
    KnobRig rig;
    rig.Load("<k size='20,20'/>");
    rig.knob.EndDrag(false);
    // No drag was running, so nothing is repainted.
    EXPECT_EQ(rig.window.invalidations, 0);
    // The flag is set by hand in place of a real mouse drag.
    rig.knob.skinFlags |= YSkinValueControl::kDragging;
    rig.knob.EndDrag(false);
    EXPECT_EQ(rig.window.invalidations, 1);
    EXPECT_FALSE(rig.knob.IsDragging());
}

// The software drawer at exact pixels: a strip of three solid frames of 4 x 4.
TEST(YSkinKnobTest, SoftwareDrawerShowsTheFrameAndTheFillerAtExactPixels)
{
    const uint32_t red = 0xFFFF0000u;
    const uint32_t green = 0xFF00FF00u;
    const uint32_t blue = 0xFF0000FFu;
    const uint32_t grey = 0xFF404040u;
    // Grey marks pixels the knob left alone. The target has exactly the knob's size, so the
    // returned pixels are indexed by y x width + x.
    auto paint = [&](KnobRig& rig, double position) {
        rig.value.SetNormalized(position);
        YBitmap target(rig.knob.size.width, rig.knob.size.height);
        target.Fill(grey);
        YDrawerToYBitmap drawer(&target);
        rig.knob.PaintBackground(drawer);
        return std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + target.GetWidth() * target.GetHeight());
    };
    KnobRig frames;
    frames.images.Add("rgb", BandedPicture(4, 4, {red, green, blue}));
    frames.Load("<k image='rgb' count='3'/>");
    EXPECT_EQ(paint(frames, 0.5), std::vector<uint32_t>(16, green));

    // A filler makes the whole strip one frame; at 0.5 it shows columns 0 to round(3 x 0.5) = 2.
    KnobRig filled;
    filled.images.Add("rgb", BandedPicture(4, 4, {red, green, blue}));
    filled.Load("<k image='rgb' count='3' fillerx='0'/>");
    // The loop below reads 4 x 12 pixels, so a wrong size has to stop the test here.
    ASSERT_EQ(filled.knob.size, (YSize{4, 12}));
    const std::vector<uint32_t> pixels = paint(filled, 0.5);
    // Columns 0 to 2 show the red, green and blue bands of four rows each; column 3 lies outside
    // the clip and stays grey.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixels[size_t(y * 4 + x)], x == 3 ? grey : y < 4 ? red : y < 8 ? green : blue) << x << "," << y;

    // A cross-fade composes exactly as the two frames drawn one over the other.
    KnobRig fade;
    fade.images.Add("rb", BandedPicture(4, 4, {red, blue}));
    fade.Load("<k image='rb' count='2' blend='1'/>");
    fade.value.SetNormalized(0.5);
    YBitmap faded(4, 4);
    faded.Fill(grey);
    YDrawerToYBitmap fadeDrawer(&faded);
    fade.knob.PaintBackground(fadeDrawer);
    // The same two frames are drawn by hand with the same drawer, at 255 and round(127.5) = 128,
    // so rounding inside the blend cannot cause a difference.
    YBitmap reference(4, 4);
    reference.Fill(grey);
    YDrawerToYBitmap referenceDrawer(&reference);
    YBitmap redFrame = PlainPicture(4, 4, red);
    YBitmap blueFrame = PlainPicture(4, 4, blue);
    referenceDrawer.BitBlt(YRect{0, 0, 3, 3}, redFrame, YPoint{}, 255, 1);
    referenceDrawer.BitBlt(YRect{0, 0, 3, 3}, blueFrame, YPoint{}, 128, 1);
    EXPECT_EQ(std::vector<uint32_t>(faded.GetPixels(), faded.GetPixels() + 16),
              std::vector<uint32_t>(reference.GetPixels(), reference.GetPixels() + 16));
    // Guards against both bitmaps agreeing because the second frame had no effect.
    EXPECT_NE(faded.GetPixels()[0], red);
}

TEST(YSkinKnobTest, ADownwardMeterShowsTheSpanFromTheTopEndDownByTheValue)
{
    // Five different colours, so one pixel is enough to tell the frame.
    const uint32_t colors[5] = {0xFF000000u, 0xFF400000u, 0xFF800000u, 0xFFC00000u, 0xFFFF0000u};
    const uint32_t grey = 0xFF404040u;
    struct Case
    {
        bool down;
        double value;
        int32_t frame;
    };
    // Five frames: the value 0.25 shows frame 1 upwards and frame 3 (1 - 0.25) as a downward meter.
    const Case cases[] = {{false, 0.25, 1}, {true, 0.25, 3}, {true, 0.0, 4}, {true, 1.0, 0}};
    for (const Case& c : cases)
    {
        KnobRig rig;
        rig.images.Add("five", BandedPicture(4, 4, {colors[0], colors[1], colors[2], colors[3], colors[4]}));
        rig.Load("<k image='five' count='5'/>");
        rig.knob.meterDown = c.down;
        rig.value.SetNormalized(c.value);
        YBitmap target(4, 4);
        target.Fill(grey);
        YDrawerToYBitmap drawer(&target);
        rig.knob.PaintBackground(drawer);
        // Index 5 is the pixel (1, 1), inside the 4 x 4 frame.
        EXPECT_EQ(target.GetPixels()[5], colors[c.frame]) << c.down << " " << c.value;
    }

    // The highlight of a downward meter is revealed from the top end down by the value: at 0.25
    // it covers the last quarter along x, where an upward one covers the first.
    for (const bool down : {false, true})
    {
        KnobRig lit;
        lit.images.Add("lit", PlainPicture(101, 20, 0xFF00FF00u));
        lit.Load("<k imagehighlight='lit'/>");
        lit.knob.meterDown = down;
        // Source and target move together, 75 to 100, so the picture is uncovered and does not
        // slide.
        EXPECT_EQ(lit.Paint(0.25), std::vector<std::string>{down ? "BitBlt(75,0,100,19)(75,0)a255 FF00FF00"
                                                                 : "BitBlt(0,0,25,19)(0,0)a255 FF00FF00"})
            << down;
    }
}

// Text needs the font fixture. The knobs are locals of the test bodies, so they are gone before
// its TearDown runs.
class YSkinKnobTextTest : public test::YSkinFontTest
{
};

TEST_F(YSkinKnobTextTest, UnitsInsideDrawTheTextSourceOrTheValueText)
{
    KnobRig rig;
    // The border cuts 40 x 20 to 2,3,37,16, and the font shift 1,-1 moves that to 3,2,38,15.
    // Background and text share the box.
    rig.Load("<k size='40,20' unitsinside='1' unitsinsidecolor='FFFFFF80' unitsinsidebgcolor='00000040'"
             " unitsinsideborder='2,3' fontshift='1,-1' unitsinsidedepthwhennotdragging='128' fontlayout='Left'/>");
    rig.value.SetNormalized(0.5);
    YSkinRecordingDrawer drawer(40, 20);
    EXPECT_FALSE(rig.knob.PaintBackground(drawer));
    // Depth 128 when not dragging: text (0x81 x 128) >> 8 = 64, background (0x41 x 128) >> 8 = 32.
    ASSERT_EQ(drawer.calls.size(), 2u);
    EXPECT_EQ(drawer.calls[0], "Fill(3,2,38,15)20000000");
    // Just the start is compared here; the text itself is checked in the dragging case.
    EXPECT_EQ(drawer.calls[1].rfind("Text(3,2,38,15)40FFFFFF/8 ", 0), 0u) << drawer.calls[1];

    // While dragging the depth is full.
    rig.knob.skinFlags |= YSkinValueControl::kDragging;
    YSkinRecordingDrawer dragging(40, 20);
    rig.knob.PaintBackground(dragging);
    ASSERT_EQ(dragging.calls.size(), 2u);
    // The alphas are now those of the skin, 0x40 and 0x80.
    EXPECT_EQ(dragging.calls[0], "Fill(3,2,38,15)40000000");
    EXPECT_EQ(dragging.calls[1], "Text(3,2,38,15)80FFFFFF/8 0.50");

    // The text source's display text wins over the value's.
    YToggleParameter source;
    // The knob's own value stays at 0.5, so Off can come from the source alone.
    rig.knob.textSource = &source;
    YSkinRecordingDrawer sourced(40, 20);
    rig.knob.PaintBackground(sourced);
    ASSERT_EQ(sourced.calls.size(), 2u);
    EXPECT_EQ(sourced.calls[1], "Text(3,2,38,15)80FFFFFF/8 Off");
}

TEST_F(YSkinKnobTextTest, UnitsInsideWhenDraggingShowOnlyWhileTheKnobOrItsLinkedControlDrags)
{
    KnobRig rig;
    rig.Load("<k size='40,20' unitsinside='1' unitsinsidewhendragging='1'/>");
    KnobRig other;
    other.Load("<k size='40,20'/>");
    // The other knob's drag makes this one show its text, while this knob's own drag flag stays
    // clear.
    rig.knob.linkedControl = &other.knob;
    // Paint expects false here too, so hiding the text must not bring up the plain value display.
    EXPECT_TRUE(rig.Paint(0.5).empty());
    other.knob.skinFlags |= YSkinValueControl::kDragging;
    const std::vector<std::string> calls = rig.Paint(0.5);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("Text(0,0,39,19)FFFFFFFF/9 ", 0), 0u) << calls[0];
}

} // namespace skin_knob_test
} // namespace corvale
