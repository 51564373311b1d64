/*
 * Tests the OpenGL drawer by reading back the GL calls it makes instead of looking at pixels. The
 * fixture opens a frame and empties the recording. Each drawing test then calls the drawer and
 * compares recorded arguments, call counts or vertex arrays with values worked out by hand. Some
 * tests also look at the texture descriptors, cached masks and normals that the drawer leaves
 * behind. The limits in the shared OpenGL state outlive a single drawer, so tests that change them
 * rely on the fixture, or on themselves, to put them back. One test near the end needs no drawer
 * and checks mask coverage bytes directly.
 */
#include "gui/opengl/YDrawerOpenGL.h"

#include "core/YException.h"
#include "gui/YBitmap.h"
#include "gui/fonts/YFont.h"
#include "io/streams/YFileStream.h"
#include "module/YFreeTypeLibrary.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/YGLRecorder.h"
#include "gui/opengl/YOpenGLTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace drawer_open_gl_test
{

using namespace corvale;
using corvale::test::GLCall;
using corvale::test::GLRecorder;
namespace gl = corvale::platform::gl;

using GLArgList = std::vector<std::vector<double>>;

// A drawer inside a 200 x 100 frame whose OpenGL calls are recorded.
class YDrawerOpenGLTest : public testing::Test
{
protected:
    // BeginFrame makes GL calls of its own (projection, translation, clear), so the recording is
    // emptied afterwards and every count in a test starts from zero. The shared limits are set
    // first, so the frame starts with odd texture sizes allowed and practically no size limit.
    void SetUp() override
    {
        shared.nonPowerOfTwoTextures = true;
        shared.maxTextureSize = 2147483647;
        drawer.BeginFrame(200, 100);
        recorder.Clear();
    }
    // The shared state is reached by reference and is not rebuilt with the fixture. Without this
    // reset a test that lowers maxTextureSize or turns off non-power-of-two textures would change
    // the results of tests run after it.
    void TearDown() override
    {
        shared.nonPowerOfTwoTextures = true;
        shared.maxTextureSize = 2147483647;
    }

    // The last call of that name.
    GLCall Last(const std::string& name)
    {
        // A missing call is reported with the whole recording as the message. ASSERT macros need a
        // void function, so this uses EXPECT and hands back an empty GLCall.
        const auto calls = recorder.Named(name);
        EXPECT_FALSE(calls.empty()) << name << "\n" << recorder.Text();
        return calls.empty() ? GLCall{} : calls.back();
    }
    // Gives one inner list per call, in call order, so a test can compare a complete vertex
    // sequence in a single EXPECT_EQ.
    std::vector<std::vector<double>> Args(const std::string& name)
    {
        std::vector<std::vector<double>> result;
        for (const GLCall& call : recorder.Named(name))
            result.push_back(call.args);
        return result;
    }

    // Members are destroyed in reverse order, so the recorder, declared first, outlives the
    // drawer.
    GLRecorder recorder;
    YOpenGLShared& shared = GetOpenGLShared();
    YDrawerOpenGL drawer;
};

// The tests depend on the size of this bitmap and not on its picture, so one opaque colour is
// enough.
YBitmap DrawerOpenGLBitmap(int32_t width, int32_t height)
{
    YBitmap bitmap(width, height);
    bitmap.Fill(0xFF336699u);
    return bitmap;
}

// Five modes have factors of their own. The other values listed, including the unknown -1, must
// all end at ordinary alpha blending, so an unexpected mode still draws something sensible.
TEST_F(YDrawerOpenGLTest, BlendModesMapToTheirFactors)
{
    struct Case
    {
        int32_t mode;
        uint32_t source, destination;
    };
    const Case cases[] = {
        {3, gl::kZero, gl::kSrcColor},          {12, gl::kOne, gl::kZero},
        {14, gl::kOneMinusDstColor, gl::kZero}, {15, gl::kSrcAlpha, gl::kOne},
        {16, gl::kZero, gl::kOneMinusSrcColor}, {0, gl::kSrcAlpha, gl::kOneMinusSrcAlpha},
        {1, gl::kSrcAlpha, gl::kOneMinusSrcAlpha}, {2, gl::kSrcAlpha, gl::kOneMinusSrcAlpha},
        {13, gl::kSrcAlpha, gl::kOneMinusSrcAlpha}, {26, gl::kSrcAlpha, gl::kOneMinusSrcAlpha},
        {27, gl::kSrcAlpha, gl::kOneMinusSrcAlpha}, {-1, gl::kSrcAlpha, gl::kOneMinusSrcAlpha},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        drawer.FillRectangle(YRect{1, 2, 3, 4}, 0x80102030u, c.mode);
        EXPECT_EQ(Last("BlendFunc").args, (std::vector<double>{double(c.source), double(c.destination)}));
    }
    // Colours go to OpenGL as red, green, blue, alpha without arithmetic.
    EXPECT_EQ(Last("Color4ub").args, (std::vector<double>{0x10, 0x20, 0x30, 0x80}));
}

// The rectangle comes with left 10 > right 5 and top 20 > bottom 8 and is sorted to 5..10 by
// 8..20. Both ends are inclusive pixels, so a fill reaches from 5 - 0.5 = 4.5 to 10 + 0.5 = 10.5,
// which is six pixels wide. Together with the half-pixel translation of the frame this puts the
// edges on pixel borders.
TEST_F(YDrawerOpenGLTest, RectanglesAreNormalisedAndFillsPushEdgesHalfAPixelOut)
{
    drawer.FillRectangle(YRect{10, 20, 5, 8}, 0xFFFFFFFFu, 1);
    EXPECT_EQ(Args("Vertex2f"), (GLArgList{{4.5, 7.5}, {10.5, 7.5}, {10.5, 20.5}, {4.5, 20.5}}));
    recorder.Clear();
    // The wide line leaves a GL line width of 5 behind. The outline that follows must set the
    // width back to 1 itself, or it would inherit the pen of the line.
    YPen wide{0xFF000000u, 5, 1};
    drawer.Line(YPoint{0, 0}, YPoint{1, 1}, wide);
    drawer.Rectangle(YRect{10, 20, 5, 8}, 0xFFFFFFFFu, 1);
    EXPECT_EQ(Last("LineWidth").args[0], 1.0);
    EXPECT_EQ(Last("Begin").args[0], gl::kLineLoop);
    // The line drawn before also emits integer vertices, so only the last four belong to the
    // outline. An outline runs through pixel centres and therefore has no half-pixel offset.
    const GLArgList vertices = Args("Vertex2i");
    EXPECT_EQ(GLArgList(vertices.end() - 4, vertices.end()), (GLArgList{{5, 8}, {10, 8}, {10, 20}, {5, 20}}));
}

// Unlike FillRectangle, the gradient does not sort its corners: left 10 with right 5 draws
// nothing. Sorting would silently swap which side gets the first colour.
TEST_F(YDrawerOpenGLTest, GradientRunsLeftToRightOnlyForDirectionOneAndSkipsInvertedRectangles)
{
    drawer.FillRectangleGradient(YRect{10, 0, 5, 5}, 0xFF000000u, 0xFFFFFFFFu, 1, 1);
    EXPECT_EQ(recorder.Count("Begin"), 0);
    // Every direction other than 1 starts with the top edge, so the first colour is on top and the
    // second at the bottom.
    for (int32_t direction : {0, 2, -1})
    {
        recorder.Clear();
        drawer.FillRectangleGradient(YRect{0, 0, 9, 4}, 0xFF000000u, 0xFFFFFFFFu, direction, 1);
        EXPECT_EQ(Args("Vertex2f"), (GLArgList{{-0.5, -0.5}, {9.5, -0.5}, {9.5, 4.5}, {-0.5, 4.5}})) << direction;
    }
    recorder.Clear();
    drawer.FillRectangleGradient(YRect{0, 0, 9, 4}, 0xFF000000u, 0xFFFFFFFFu, 1, 1);
    // Only two colour calls are made for four vertices, so the vertex order decides the direction.
    // Starting with the two left corners puts the first colour on the left edge.
    EXPECT_EQ(Args("Vertex2f"), (GLArgList{{-0.5, -0.5}, {-0.5, 4.5}, {9.5, 4.5}, {9.5, -0.5}}));
    EXPECT_EQ(Args("Color4ub"), (GLArgList{{0, 0, 0, 255}, {255, 255, 255, 255}}));
}

// OpenGL accepts neither a line width nor a blend change between glBegin and glEnd. The first pen
// therefore fixes width 3 and mode 15 for the whole run, and the 7 and 12 of the later pens have
// no effect. Colour may change per vertex, so each point keeps its own.
TEST_F(YDrawerOpenGLTest, LineToRunIsOneStripWithTheFirstPensWidthAndEndsBeforeAnotherCall)
{
    drawer.LineTo(YPoint{0, 0}, YPen{0xFF0000FFu, 3, 15});
    drawer.LineTo(YPoint{10, 0}, YPen{0xFFFF0000u, 7, 12});
    drawer.LineToF(YPointF{10.5, 10.5}, YPen{0xFFFF0000u, 7, 12});
    drawer.EndLineTo();
    EXPECT_EQ(recorder.Count("Begin"), 1);
    EXPECT_EQ(recorder.Count("End"), 1);
    EXPECT_EQ(Args("LineWidth"), (GLArgList{{3}}));
    EXPECT_EQ(Args("BlendFunc"), (GLArgList{{double(gl::kSrcAlpha), double(gl::kOne)}}));
    EXPECT_EQ(Args("Color4ub"), (GLArgList{{0, 0, 255, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}}));
    // The points mix integer and fractional coordinates, so both vertex calls are added up; the
    // test fixes the number of points and not which call carries them.
    EXPECT_EQ(recorder.Count("Vertex2i") + recorder.Count("Vertex2f"), 3);

    // Another drawing call while a run is open ends the run first.
    recorder.Clear();
    drawer.LineTo(YPoint{0, 0}, YPen{});
    drawer.FillRectangle(YRect{0, 0, 1, 1}, 0xFFFFFFFFu, 1);
    std::vector<std::string> names;
    for (const GLCall& call : recorder.Calls())
        if (call.name == "Begin" || call.name == "End")
            names.push_back(call.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Begin", "End", "Begin", "End"})) << recorder.Text();
    // Ending the run also resets its count. That is what makes a later EndLineTo harmless: with no
    // open run it must not emit an End that has no Begin.
    EXPECT_EQ(drawer.runCount, 0);
    recorder.Clear();
    drawer.EndLineTo();
    EXPECT_EQ(recorder.Count("End"), 0);
}

// A clip equal to the current one, here the full frame, does not count as a change. A real change
// is only noted, and the next drawing call passes it on, so two fills give one Scissor call.
TEST_F(YDrawerOpenGLTest, ClipReachesOpenGLOnceAfterItChanged)
{
    drawer.SetClipRect(YRect{0, 0, 199, 99});
    EXPECT_FALSE(drawer.IsClipChanged());
    drawer.SetClipRect(YRect{10, 20, 59, 39});
    EXPECT_TRUE(drawer.IsClipChanged());
    drawer.FillRectangle(YRect{0, 0, 5, 5}, 0xFFFFFFFFu, 1);
    drawer.FillRectangle(YRect{0, 0, 5, 5}, 0xFFFFFFFFu, 1);
    // Scissor boxes are measured from the bottom of the window, while clip rectangles count from
    // the top with inclusive ends. Bottom 39 in a frame 100 high gives y = 100 - 1 - 39 = 60, the
    // width is 59 - 10 + 1 = 50 and the height 39 - 20 + 1 = 20.
    EXPECT_EQ(Args("Scissor"), (GLArgList{{10, 100 - 1 - 39, 50, 20}}));
}

TEST_F(YDrawerOpenGLTest, BitBltCutsToTheBitmapAndIgnoresSourcePointsOutsideIt)
{
    YBitmap bitmap = DrawerOpenGLBitmap(100, 50);
    YRect destination{0, 0, 99, 99};
    // From source x 90 only 100 - 90 = 10 columns remain, and the bitmap has 50 rows, so the 100 x
    // 100 destination shrinks to 10 x 50. The caller's rectangle is changed in place to what was
    // really drawn. The texture coordinates start at 90 / 100 = 0.9.
    drawer.BitBlt(destination, bitmap, YPoint{90, 0}, 255, 1);
    EXPECT_EQ(destination, (YRect{0, 0, 9, 49}));
    EXPECT_EQ(Args("TexCoord2f"), (GLArgList{{0.9f, 0}, {1, 0}, {1, 1}, {0.9f, 1}}));
    EXPECT_EQ(Args("Vertex2f"), (GLArgList{{-0.5, -0.5}, {9.5, -0.5}, {9.5, 49.5}, {-0.5, 49.5}}));
    EXPECT_EQ(Last("Color4ub").args, (std::vector<double>{255, 255, 255, 255}));

    // Valid source points run from 0 to size - 1, so x = 100 and y = 50 are the first ones
    // outside. Such a call draws nothing and leaves the destination as it was.
    for (YPoint outside : {YPoint{100, 0}, YPoint{0, 50}, YPoint{-1, 0}})
    {
        recorder.Clear();
        YRect again{0, 0, 99, 99};
        drawer.BitBlt(again, bitmap, outside, 255, 1);
        EXPECT_EQ(recorder.Count("Begin"), 0);
        EXPECT_EQ(again, (YRect{0, 0, 99, 99}));
    }
}

// The clip test comes before any texture work. Even the pending clip change is not sent, which is
// why the recording must be completely empty and the mask must still have no texture.
TEST_F(YDrawerOpenGLTest, AlphaMaskOutsideTheClipMakesNoTexture)
{
    YAlphaMask mask;
    mask.SetSize(8, 8);
    mask.Fill(255);
    drawer.SetClipRect(YRect{0, 0, 49, 49});
    YRect destination{60, 60, 67, 67};
    drawer.AlphaMask(destination, mask, YPoint{0, 0}, 0xFF00FF00u, 1);
    EXPECT_TRUE(recorder.Calls().empty()) << recorder.Text();
    EXPECT_EQ(mask.GetTexture(), nullptr);
    EXPECT_EQ(destination, (YRect{60, 60, 67, 67}));
    // Inside: the mask's coverage texture in the colour.
    YRect inside{0, 0, 7, 7};
    drawer.AlphaMask(inside, mask, YPoint{0, 0}, 0x8000FF00u, 1);
    EXPECT_EQ(Last("Color4ub").args, (std::vector<double>{0, 255, 0, 128}));
    EXPECT_EQ(Last("TexImage2D").args[2], double(gl::kAlpha));
}

TEST_F(YDrawerOpenGLTest, RepeatingBlitsShowThePatternAtItsOwnSize)
{
    YBitmap pattern = DrawerOpenGLBitmap(16, 16);
    // The destination is 40 x 20 and the pattern 16 x 16, so the coordinates run to 40 / 16 = 2.5
    // and 20 / 16 = 1.25. Values above 1 repeat the picture only if the wrap mode is repeat, hence
    // the check on the parameters below.
    drawer.PatBlt(YRect{0, 0, 39, 19}, pattern, YRect{0, 0, 15, 15}, 255, 1);
    EXPECT_EQ(Args("TexCoord2f"), (GLArgList{{0, 0}, {2.5, 0}, {2.5, 1.25}, {0, 1.25}}));
    EXPECT_EQ(Last("TexParameteri").args[2], double(gl::kLinear));
    const GLArgList parameters = Args("TexParameteri");
    EXPECT_NE(std::find(parameters.begin(), parameters.end(),
                        std::vector<double>{double(gl::kTexture2D), double(gl::kTextureWrapS), double(gl::kRepeat)}),
              parameters.end());

    YBitmap strip = DrawerOpenGLBitmap(10, 4);
    recorder.Clear();
    // One axis stretches and the other repeats. The strip is 10 x 4: across 100 pixels it is
    // stretched once (u ends at 1), while 10 rows show it 10 / 4 = 2.5 times.
    drawer.StretchBltH(YRect{0, 0, 99, 9}, strip, YRect{0, 0, 9, 3}, 255, 1);
    EXPECT_EQ(Args("TexCoord2f"), (GLArgList{{0, 0}, {1, 0}, {1, 2.5}, {0, 2.5}}));
    recorder.Clear();
    // Here the axes are swapped: 25 columns repeat the strip 25 / 10 = 2.5 times, and 40 rows
    // stretch it once.
    drawer.StretchBltV(YRect{0, 0, 24, 39}, strip, YRect{0, 0, 9, 3}, 255, 1);
    EXPECT_EQ(Args("TexCoord2f"), (GLArgList{{0, 0}, {2.5, 0}, {2.5, 1}, {0, 1}}));
}

// In OpenGL the wrap mode is stored in the texture object, and here blits and patterns share one
// texture. Each draw must therefore set the mode it needs when the last draw left the other one,
// or a blit would bleed in pixels from the opposite edge.
TEST_F(YDrawerOpenGLTest, WholeBitmapTakesTheWrapModeOfEachDraw)
{
    const std::vector<double> repeat{double(gl::kTexture2D), double(gl::kTextureWrapS), double(gl::kRepeat)};
    const std::vector<double> clamp{double(gl::kTexture2D), double(gl::kTextureWrapS),
                                    double(gl::kClampToEdge)};
    YBitmap pattern = DrawerOpenGLBitmap(16, 16);
    YRect destination{0, 0, 15, 15};
    drawer.BitBlt(destination, pattern, YPoint{0, 0}, 255, 1);
    // The same texture as a pattern repeats, and clamps again for the next blit; nothing is
    // uploaded again.
    recorder.Clear();
    drawer.PatBlt(YRect{0, 0, 39, 19}, pattern, YRect{0, 0, 15, 15}, 255, 1);
    EXPECT_EQ(Args("TexParameteri")[0], repeat);
    EXPECT_TRUE(recorder.Named("TexImage2D").empty());
    recorder.Clear();
    drawer.BitBlt(destination, pattern, YPoint{0, 0}, 255, 1);
    EXPECT_EQ(Args("TexParameteri")[0], clamp);
    recorder.Clear();
    drawer.BitBlt(destination, pattern, YPoint{0, 0}, 255, 1);
    // The wrap mode already fits, so the two remaining calls set the minifying and the magnifying
    // filter.
    EXPECT_EQ(Args("TexParameteri").size(), 2u) << "only the filter";

    // Padded to power-of-two sides, a pattern needs the resampled pixels: uploaded again.
    shared.nonPowerOfTwoTextures = false;
    YBitmap odd = DrawerOpenGLBitmap(10, 6);
    drawer.BitBlt(destination, odd, YPoint{0, 0}, 255, 1);
    recorder.Clear();
    // Repeat wraps at the edge of the texture, not of the picture, so a 10 x 6 image padded into a
    // larger texture would show its padding between the tiles. Once the pixels are resampled to
    // fill the texture, coordinates count whole patterns again: 40 / 10 = 4 and 20 / 6 = 3.333,
    // the latter rounded to float.
    drawer.PatBlt(YRect{0, 0, 39, 19}, odd, YRect{0, 0, 9, 5}, 255, 1);
    ASSERT_EQ(recorder.Named("TexImage2D").size(), 1u);
    EXPECT_EQ(Last("TexImage2D").args[3], 16.0);
    EXPECT_EQ(Args("TexCoord2f"),
              (GLArgList{{0, 0}, {4, 0}, {4, 3.3333332538604736}, {0, 3.3333332538604736}}));
}

TEST_F(YDrawerOpenGLTest, PixelExactBitmapsTakeNearestPixelsOnlyWhenMagnifiedBothWays)
{
    YBitmap bitmap = DrawerOpenGLBitmap(10, 10);
    bitmap.SetPixelExact(true);
    struct Case
    {
        YRect destination;
        uint32_t filter;
    };
    // The source is 10 x 10. Equal size stays linear, 20 x 20 is nearest, and 20 x 10 stays linear
    // because only one side grows. The last rectangle has inclusive ends, so 0..10 is 11 pixels,
    // which already counts as magnified both ways.
    const Case cases[] = {{{0, 0, 9, 9}, gl::kLinear}, {{0, 0, 19, 19}, gl::kNearest}, {{0, 0, 19, 9}, gl::kLinear},
                          {{0, 0, 10, 10}, gl::kNearest}};
    for (const Case& c : cases)
    {
        recorder.Clear();
        drawer.StretchBlt(c.destination, bitmap, YRect{0, 0, 9, 9}, 255, 1);
        const GLArgList parameters = Args("TexParameteri");
        EXPECT_EQ(parameters.back()[2], double(c.filter)) << c.destination.right;
    }
    recorder.Clear();
    // A YRectF has no inclusive last pixel: 0.0 to 10.0 is exactly 10 wide, the size of the
    // source, so the same numbers that gave nearest as integers give linear here.
    drawer.StretchBlt(YRectF{0.0, 0.0, 10.0, 10.0}, bitmap, YRect{0, 0, 9, 9}, 255, 1);
    EXPECT_EQ(Args("TexParameteri").back()[2], double(gl::kLinear));
    // Without the flag nothing is nearest.
    bitmap.SetPixelExact(false);
    bitmap.SetChanged(true);
    recorder.Clear();
    drawer.StretchBlt(YRect{0, 0, 19, 19}, bitmap, YRect{0, 0, 9, 9}, 255, 1);
    EXPECT_EQ(Args("TexParameteri").back()[2], double(gl::kLinear));
}

// A part of a bitmap cannot repeat inside the texture of the whole, since wrapping happens at the
// texture's edges. Each source part used as a pattern therefore gets its own texture, kept under
// the whole bitmap's descriptor and reused when the same part is asked for again.
TEST_F(YDrawerOpenGLTest, TextureIsUploadedOncePerChangeAndDropsItsPartsWhenChanged)
{
    // Names are queued for deletion while a global context exists.
    shared.globalContextExists = true;
    YBitmap bitmap = DrawerOpenGLBitmap(20, 20);
    YRect destination{0, 0, 19, 19};
    drawer.BitBlt(destination, bitmap, YPoint{0, 0}, 255, 1);
    drawer.BitBlt(destination, bitmap, YPoint{0, 0}, 255, 1);
    EXPECT_EQ(recorder.Count("TexImage2D"), 1);
    drawer.PatBlt(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 4, 4}, 255, 1);
    drawer.PatBlt(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 4, 4}, 255, 1);
    drawer.PatBlt(YRect{0, 0, 9, 9}, bitmap, YRect{5, 0, 9, 4}, 255, 1);
    drawer.PatBlt(YRect{0, 0, 9, 9}, bitmap, YRect{0, 5, 4, 9}, 255, 1);
    // The parts are kept sorted and not in order of use: {0, 5} was drawn last but stands before
    // {5, 0}, so left is compared before top. The total of 4 uploads is one for the whole bitmap
    // and one for each of the three parts, with the repeated part adding none.
    auto* descriptor = static_cast<YOpenGLTexture*>(bitmap.GetTexture());
    ASSERT_EQ(descriptor->subTextures.size(), 3u);
    EXPECT_EQ(descriptor->subTextures[0]->rect, (YRect{0, 0, 4, 4}));
    EXPECT_EQ(descriptor->subTextures[1]->rect, (YRect{0, 5, 4, 9}));
    EXPECT_EQ(descriptor->subTextures[2]->rect, (YRect{5, 0, 9, 4}));
    EXPECT_EQ(recorder.Count("TexImage2D"), 4);

    // Writing pixels does not by itself cause an upload; SetChanged does. The next draw then
    // uploads the whole bitmap and drops the parts, whose pixels are out of date. The descriptor
    // read earlier is used again afterwards, so it has to be kept and not replaced.
    bitmap.GetPixels()[0] = 0xFF000000u;
    bitmap.SetChanged(true);
    drawer.BitBlt(destination, bitmap, YPoint{0, 0}, 255, 1);
    EXPECT_EQ(recorder.Count("TexImage2D"), 5);
    EXPECT_TRUE(descriptor->subTextures.empty());
    // The textures that went are deleted the next time a context is current.
    drawer.EndFrame();
    recorder.Clear();
    drawer.BeginFrame(200, 100);
    // Three arguments for the three dropped parts. Deletion waits for BeginFrame because
    // glDeleteTextures needs a current context.
    EXPECT_EQ(Last("DeleteTextures").args.size(), 3u);
    // TearDown does not cover this flag, so the test puts it back itself.
    shared.globalContextExists = false;
}

TEST_F(YDrawerOpenGLTest, WithoutNonPowerOfTwoTexturesSidesArePadded)
{
    struct Case
    {
        int32_t width, height, textureWidth, textureHeight;
    };
    for (const Case& c : {Case{3, 5, 4, 8}, Case{2, 1, 2, 1}, Case{100, 30, 128, 32}})
    {
        SCOPED_TRACE(c.width);
        // The previous round ended with the flag cleared, so it is set again here. The queued
        // error then makes the first upload fail, which must clear the flag and lead to a second
        // try with padded sides.
        shared.nonPowerOfTwoTextures = true;
        recorder.QueueError(gl::kInvalidValue); // the driver refuses the odd size once
        YBitmap bitmap = DrawerOpenGLBitmap(c.width, c.height);
        auto* texture = YOpenGLTexture::Get(bitmap, drawer, false);
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(shared.nonPowerOfTwoTextures);
        EXPECT_EQ(texture->textureWidth, c.textureWidth);
        EXPECT_EQ(texture->textureHeight, c.textureHeight);
        // The scale is the share of the texture that the picture fills: 3 / 4 = 0.75 across and 5
        // / 8 = 0.625 down for the 3 x 5 bitmap. Without it a draw would show the padding as well.
        EXPECT_DOUBLE_EQ(texture->scaleU, double(c.width) / c.textureWidth);
        EXPECT_DOUBLE_EQ(texture->scaleV, double(c.height) / c.textureHeight);
    }
    // The flag is still off from the loop above. Masks round up like bitmaps but to no less than 4
    // per side, so 1 x 1 becomes 4 x 4 and 5 x 2 becomes 8 x 4, while the 2 x 1 bitmap above kept
    // its size.
    for (const Case& c : {Case{3, 3, 4, 4}, Case{1, 1, 4, 4}, Case{5, 2, 8, 4}})
    {
        YAlphaMask mask;
        mask.SetSize(c.width, c.height);
        mask.Fill(9);
        auto* texture = YOpenGLTexture::Get(mask, drawer);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->textureWidth, c.textureWidth) << c.width;
        EXPECT_EQ(texture->textureHeight, c.textureHeight) << c.height;
    }
}

TEST_F(YDrawerOpenGLTest, FailedUploadDrawsNothingAndIsRetriedAtTheNextDraw)
{
    // With padding already in force there is no other size to fall back to, so the queued error
    // fails the upload for good in this draw. The descriptor remains but is not marked as
    // uploaded, and that is what makes the second draw try again.
    shared.nonPowerOfTwoTextures = false;
    YBitmap bitmap = DrawerOpenGLBitmap(8, 8);
    recorder.QueueError(gl::kOutOfMemory);
    YRect destination{0, 0, 7, 7};
    drawer.BitBlt(destination, bitmap, YPoint{0, 0}, 255, 1);
    EXPECT_EQ(recorder.Count("Begin"), 0);
    ASSERT_NE(bitmap.GetTexture(), nullptr);
    EXPECT_FALSE(static_cast<YOpenGLTexture*>(bitmap.GetTexture())->IsUploaded());
    drawer.BitBlt(destination, bitmap, YPoint{0, 0}, 255, 1);
    EXPECT_EQ(recorder.Count("TexImage2D"), 2);
    EXPECT_EQ(recorder.Count("Begin"), 1);
}

// At 5000 pixels wide the bitmap exceeds the limit of 4096 and cannot become one texture. Only the
// source parts asked for are uploaded, each 100 wide, and the third draw finds the part of the
// first, so three draws need two uploads.
TEST_F(YDrawerOpenGLTest, LargeBitmapsAreDrawnFromOneTexturePerPart)
{
    shared.maxTextureSize = 4096;
    YBitmap bitmap = DrawerOpenGLBitmap(5000, 100);
    YRect first{0, 0, 99, 99};
    drawer.StretchBlt(YRect{0, 0, 99, 99}, bitmap, first, 255, 1);
    drawer.StretchBlt(YRect{0, 0, 99, 99}, bitmap, YRect{4900, 0, 4999, 99}, 255, 1);
    drawer.StretchBlt(YRect{0, 0, 99, 99}, bitmap, YRect{0, 0, 99, 99}, 255, 1);
    const auto uploads = Args("TexImage2D");
    ASSERT_EQ(uploads.size(), 2u);
    for (const auto& upload : uploads)
        EXPECT_EQ(upload[3], 100.0);
    EXPECT_EQ(static_cast<YOpenGLTexture*>(bitmap.GetTexture())->subTextures.size(), 2u);
    // The part is drawn whole from its own texture.
    EXPECT_EQ(Args("TexCoord2f").back(), (std::vector<double>{0, 1}));
}

// Angle 0 points down and growing angles pass the left side before the top. The sector covers a
// rectangle, so the fan must visit each corner it passes; going straight from the bottom middle to
// the left middle would cut the corner off.
TEST_F(YDrawerOpenGLTest, ArcBlitFansThroughTheCornersOfItsSector)
{
    YBitmap bitmap = DrawerOpenGLBitmap(10, 10);
    drawer.StretchBltArc(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 9, 9}, 0.0, std::numbers::pi, 255, 1);
    EXPECT_EQ(Last("Begin").args[0], gl::kTriangleFan);
    const GLArgList vertices = Args("Vertex2f");
    ASSERT_EQ(vertices.size(), 7u) << recorder.Text();
    EXPECT_EQ(vertices[0], (std::vector<double>{4.5, 4.5}));   // centre
    EXPECT_EQ(vertices[1], (std::vector<double>{5.0, 9.5}));   // bottom middle
    EXPECT_EQ(vertices[2], (std::vector<double>{-0.5, 9.5}));  // bottom-left corner
    EXPECT_EQ(vertices[3], (std::vector<double>{-0.5, 4.5}));  // left middle
    EXPECT_EQ(vertices[4], (std::vector<double>{-0.5, -0.5})); // top-left corner
    EXPECT_EQ(vertices[5], (std::vector<double>{4.5, -0.5}));  // top middle
    recorder.Clear();
    drawer.StretchBltArc(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 9, 9}, 0.0, 2 * std::numbers::pi, 255, 1);
    // A full turn takes the centre, the four side middles, the four corners and one more vertex to
    // close the fan: 1 + 8 + 1 = 10. Equal start and end angles give an empty sector and draw
    // nothing.
    EXPECT_EQ(recorder.Count("Vertex2f"), 10);
    recorder.Clear();
    drawer.StretchBltArc(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 9, 9}, 1.0, 1.0, 255, 1);
    EXPECT_EQ(recorder.Count("Begin"), 0);
}

TEST_F(YDrawerOpenGLTest, RotatedBlitAtZeroCoversTheDestinationAndTurnsCounterClockwise)
{
    YBitmap bitmap = DrawerOpenGLBitmap(10, 10);
    drawer.RotatedBlt(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 9, 9}, 0.0f, 255, 1);
    EXPECT_EQ(Args("Vertex2f"), (GLArgList{{-0.5, -0.5}, {9.5, -0.5}, {9.5, 9.5}, {-0.5, 9.5}}));
    recorder.Clear();
    // The picture turns about its centre (4.5, 4.5). The top-right corner lies at (5, -5) from
    // there, and a quarter turn counter-clockwise moves it to (-5, -5), which is (-0.5, -0.5). The
    // comparison allows a tolerance because the float angle is not exactly a quarter turn.
    drawer.RotatedBlt(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 9, 9}, float(std::numbers::pi / 2), 255, 1);
    // The image's top-right corner (second vertex) ends at the top-left.
    const GLArgList vertices = Args("Vertex2f");
    EXPECT_NEAR(vertices[1][0], -0.5, 1e-4);
    EXPECT_NEAR(vertices[1][1], -0.5, 1e-4);
}

TEST_F(YDrawerOpenGLTest, RoundedRectanglesChooseOutlineMaskOrStrip)
{
    drawer.RoundRectangle(YRect{0, 0, 9, 9}, 0, 0xFFFFFFFFu, 1);
    EXPECT_EQ(Last("Begin").args[0], gl::kLineLoop);
    recorder.Clear();
    drawer.RoundRectangle(YRect{0, 0, 19, 19}, 3, 0xFFFFFFFFu, 1);
    EXPECT_EQ(Last("DrawArrays").args, (std::vector<double>{double(gl::kLineLoop), 0, 4 * 3 + 8}));

    // 10 x 4 with radius 10 uses radius 1: a 2 x 2 corner mask, four corners and three strips.
    recorder.Clear();
    YRect small{9, 3, 0, 0};
    drawer.FillRoundRectangle(small, 10, 0xFFFFFFFFu, 1);
    EXPECT_EQ(small, (YRect{0, 0, 9, 3}));
    // Corner masks are cached by radius, with radius r at index r - 1 and sides of 2r: index 0 is
    // 2 wide, and index 63 below is 128 wide.
    EXPECT_EQ(drawer.cornerMasks[0].GetWidth(), 2);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(drawer.cornerMasks[0].GetCoverage()[i], 255);
    // Each corner is a quad from the one mask, and the strips fill what lies between them: 4 + 3 =
    // 7 Begin calls.
    EXPECT_EQ(recorder.Count("Begin"), 7);

    recorder.Clear();
    // Radius 64 is still drawn from a cached mask, without DrawArrays. Radius 65 is past the cache
    // and is drawn as a triangle strip instead.
    YRect big{0, 0, 130, 130};
    drawer.FillRoundRectangle(big, 64, 0xFFFFFFFFu, 1);
    EXPECT_EQ(recorder.Count("DrawArrays"), 0);
    EXPECT_EQ(drawer.cornerMasks[63].GetWidth(), 128);
    drawer.FillRoundRectangle(big, 65, 0xFFFFFFFFu, 1);
    EXPECT_EQ(Last("DrawArrays").args, (std::vector<double>{double(gl::kTriangleStrip), 0, 264}));
}

TEST_F(YDrawerOpenGLTest, CirclesDrawLoopsMasksOrPolygonWithRim)
{
    drawer.Circle(YPoint{50, 50}, 5, 0xFFFFFFFFu, 1);
    const GLCall loop = Last("DrawArrays");
    // The array holds x and y in turn, so 48 floats are 24 points, 6 per quarter for radius 5.
    // Point 0 is the top (50, 45), and point 6, at index 12, is the rightmost one.
    ASSERT_EQ(loop.vertices.size(), 48u);
    EXPECT_EQ(loop.vertices[0], 50.0f);
    EXPECT_EQ(loop.vertices[1], 45.0f);
    EXPECT_EQ(loop.vertices[12], 55.0f); // (cx + 5, cy) after five arc points
    EXPECT_EQ(loop.vertices[13], 50.0f);

    recorder.Clear();
    // A radius of 0 has no arc to walk, so both the outline and the filled form become a single
    // point at the centre.
    drawer.Circle(YPoint{7, 8}, 0, 0xFFFFFFFFu, 1);
    drawer.FillCircle(YPoint{7, 8}, 0, 0xFFFFFFFFu, 1);
    EXPECT_EQ(Args("Vertex2i"), (GLArgList{{7, 8}, {7, 8}}));
    EXPECT_EQ(Args("BlendFunc").back(), (std::vector<double>{double(gl::kSrcAlpha), double(gl::kOneMinusSrcAlpha)}));

    recorder.Clear();
    drawer.FillCircle(YPoint{50, 50}, 100, 0x80FF0000u, 1);
    const auto draws = recorder.Named("DrawArrays");
    ASSERT_EQ(draws.size(), 2u);
    // At r + 1 points per quarter, radius 100 gives 4 * 101 = 404 polygon points. The rim has two
    // vertices for each of them plus the first pair once more to close the ring: 2 * 405 = 810.
    EXPECT_EQ(draws[0].args, (std::vector<double>{double(gl::kPolygon), 0, 404}));
    EXPECT_EQ(draws[1].args, (std::vector<double>{double(gl::kTriangleStrip), 0, 810}));
    const GLCall& rim = draws[1];
    // The closing pair is vertices 808 and 809, so its floats start at 2 * 808 = 1616. It must
    // equal the first pair exactly, or a gap would show in the rim.
    EXPECT_EQ(rim.vertices[1616], rim.vertices[0]);
    EXPECT_EQ(rim.vertices[1619], rim.vertices[3]);
    // Array colours are packed with red in the lowest byte, so 0x80FF0000 turns into 0x800000FF.
    // The second vertex of each pair has the same red with alpha 0, which fades the edge out.
    EXPECT_EQ(rim.colors[808], 0x800000FFu);
    EXPECT_EQ(rim.colors[809], 0x000000FFu);
    EXPECT_EQ(rim.colors[808], rim.colors[0]);

    // A cached disc is rendered and uploaded once.
    recorder.Clear();
    drawer.FillCircle(YPoint{50, 50}, 6, 0xFFFFFFFFu, 1);
    drawer.FillCircle(YPoint{20, 20}, 6, 0xFFFFFFFFu, 1);
    EXPECT_EQ(recorder.Count("TexImage2D"), 1);
    // Discs are cached at index r - 1 and are 2r + 1 wide, as the centre pixel is counted once: 13
    // for radius 6.
    EXPECT_EQ(drawer.discMasks[5].GetWidth(), 13);
}

TEST_F(YDrawerOpenGLTest, TrianglesPushCornersOutAndIgnoreZeroEdges)
{
    // A zero-length edge has no direction, and dividing by its length would spoil the vertices.
    // Corner a is pushed only by its edge to c, to -0.5, while c is pushed by two edges: 10 + 0.5
    // + 0.5 = 11.
    drawer.FillTriangle(YPoint{0, 0}, YPoint{0, 0}, YPoint{10, 0}, 0xFFFFFFFFu, 1);
    // a = b: the edge a-b pushes nothing; c moves out by half of each neighbouring edge's direction.
    EXPECT_EQ(Args("Vertex2f"), (GLArgList{{-0.5, 0}, {-0.5, 0}, {11, 0}}));
}

TEST_F(YDrawerOpenGLTest, PolyLinesAreStripsOrBandsWithFringes)
{
    const std::vector<YPointF> points{{0, 10}, {10, 10}, {20, 10}};
    // At width 1 the points go out unchanged except for the offset (1, 2): (0, 10) becomes (1,
    // 12).
    drawer.PolyLineF(points, YPen{0xFFFFFFFFu, 1, 1}, YPoint{1, 2});
    EXPECT_EQ(Last("DrawArrays").args[0], gl::kLineStrip);
    EXPECT_EQ(Last("DrawArrays").vertices, (std::vector<float>{1, 12, 11, 12, 21, 12}));

    recorder.Clear();
    drawer.PolyLineF(points, YPen{0xFFFFFFFFu, 2, 1}, YPoint{0, 0});
    const auto strips = recorder.Named("DrawArrays");
    // The first two strips are the fringes on either side, going from alpha 0 outside to the full
    // colour at the core. The third is the core, which has one colour throughout and so needs no
    // colour array.
    ASSERT_EQ(strips.size(), 3u);
    // Width 2: core half-width 0.5, fringes out to 1.5 below and above the line.
    EXPECT_EQ(strips[0].vertices[0], 0.0f);
    EXPECT_EQ(strips[0].vertices[1], 11.5f);
    EXPECT_EQ(strips[0].vertices[3], 10.5f);
    EXPECT_EQ(strips[0].colors[0], 0x00FFFFFFu);
    EXPECT_EQ(strips[0].colors[1], 0xFFFFFFFFu);
    EXPECT_EQ(strips[1].vertices[1], 8.5f);
    EXPECT_TRUE(strips[2].colors.empty());

    // A path that turns back keeps the incoming segment's normal at the turn.
    drawer.ComputeLineNormals(std::vector<YPointF>{{0, 0}, {10, 0}, {0, 0}}, 1.0);
    // Normals are stored as x, y pairs, so indices 2 and 3 belong to the middle point. The two
    // segments run in opposite directions and their normals cancel out, so an average would have
    // no length to scale.
    EXPECT_DOUBLE_EQ(drawer.normals[2], 0.0);
    EXPECT_DOUBLE_EQ(drawer.normals[3], 1.0);

    // Width 1 draws through PolyLineF.
    recorder.Clear();
    drawer.PaintHorizontalPolyLine(points, YPen{0xFFFFFFFFu, 1, 1}, YPoint{1, 2});
    EXPECT_EQ(Last("DrawArrays").vertices, (std::vector<float>{1, 12, 11, 12, 21, 12}));
}

TEST_F(YDrawerOpenGLTest, DenseHorizontalPolyLinesWidenTheirSpans)
{
    // Points one pixel apart with a step: width 4 (h = 1.5) runs three widening passes.
    const std::vector<YPointF> dense{{0, 0}, {1, 10}, {2, 10}};
    // Each point starts with a span of its y plus and minus 1.5. On a steep step between close
    // points a strip through such spans gets very thin, so each span is stretched to meet its
    // neighbour's.
    drawer.PaintHorizontalPolyLine(dense, YPen{0xFFFFFFFFu, 4, 1}, YPoint{0, 0});
    const GLCall core = recorder.Named("DrawArrays").back();
    // Backward pass: point 1 reaches up to point 0's top; forward: point 0 down to point 1's
    // bottom; backward: point 2 up to point 1's top.
    EXPECT_EQ(core.vertices, (std::vector<float>{0, -1.5f, 0, 11.5f, 1, -1.5f, 1, 11.5f, 2, -1.5f, 2, 11.5f}));
    recorder.Clear();
    // The same heights at a spacing of two pixels: no widening takes place and each span stays at
    // y plus and minus 1.5.
    const std::vector<YPointF> sparse{{0, 0}, {2, 10}, {4, 10}};
    drawer.PaintHorizontalPolyLine(sparse, YPen{0xFFFFFFFFu, 4, 1}, YPoint{0, 0});
    EXPECT_EQ(recorder.Named("DrawArrays").back().vertices,
              (std::vector<float>{0, -1.5f, 0, 1.5f, 2, 8.5f, 2, 11.5f, 4, 8.5f, 4, 11.5f}));
}

// A colour source that notes every position it is asked for. Its colour grows with the position,
// so neighbouring points differ and a mix-up of points would show. The list is mutable because the
// overridden method is const.
class DrawerOpenGLPositions : public YColorSource
{
public:
    bool GetFlag() const override { return false; }
    uint32_t& GetColorAt(uint32_t& color, float position) const override
    {
        positions.push_back(position);
        color = 0xFF000000u | uint32_t(position * 100.0f + 0.5f);
        return color;
    }
    uint32_t& GetCurrentColor(uint32_t& color, float) const override { return color = 0xFF123456u; }
    void ScaleAlphas(float) override {}
    mutable std::vector<float> positions;
};

TEST_F(YDrawerOpenGLTest, GraphsAskTheirSourceForEachPositionAndFillTheBaseLineInTheSameColour)
{
    std::vector<YPointF> points;
    for (int32_t i = 0; i < 100; ++i)
        points.push_back(YPointF{double(i), double(i % 7)});
    DrawerOpenGLPositions source;
    // There are 100 points but 200 strip vertices, so the source must be asked once per point.
    // Position i is i / 100, which ends at 0.99 and never reaches 1.
    drawer.PaintHorizontalGraph(points, 50, source, 1, YPoint{0, 0});
    ASSERT_EQ(source.positions.size(), 100u);
    EXPECT_FLOAT_EQ(source.positions[1], 0.01f);
    EXPECT_FLOAT_EQ(source.positions[99], 0.99f);
    const GLCall strip = Last("DrawArrays");
    // Vertices come in pairs, first the graph point and then its foot on the base line. Colours 2
    // and 3 are the second point's pair, and float 3 is the y of the first foot, the base line at
    // 50.
    EXPECT_EQ(strip.colors[2], strip.colors[3]);
    EXPECT_EQ(strip.vertices[3], 50.0f);
    // The last plain colour comes from GetCurrentColor and not from any position.
    EXPECT_EQ(Last("Color4ub").args, (std::vector<double>{0x12, 0x34, 0x56, 255}));

    // Two points draw, as in the software drawer; one draws nothing.
    recorder.Clear();
    drawer.PaintHorizontalIntervalGraph(std::vector<YPointF>{{0, 0}, {5, 0}}, std::vector<YPointF>{{0, 0}, {5, 0}},
                                        0xFFFFFFFFu, 1, YPoint{0, 0});
    EXPECT_EQ(recorder.Count("DrawArrays"), 1);
    drawer.FillPolygon(std::vector<YPoint>{{0, 0}, {5, 0}}, 0xFFFFFFFFu, 1, YPoint{0, 0});
    drawer.PolyLine(std::vector<YPoint>{{0, 0}}, YPen{}, YPoint{0, 0});
    EXPECT_EQ(recorder.Count("Begin"), 0);
    drawer.FillPolygon(std::vector<YPoint>{{0, 0}, {5, 0}, {0, 5}}, 0xFFFFFFFFu, 1, YPoint{0, 0});
    EXPECT_EQ(Last("Begin").args[0], gl::kPolygon);
}

TEST_F(YDrawerOpenGLTest, FrameSetsUpProjectionAndStateAndClearsOnlyWithoutOffscreenBuffer)
{
    drawer.BeginFrame(64, 32);
    // Passing 32 as bottom and 0 as top makes y grow downwards. The half-pixel translation then
    // puts integer coordinates on pixel centres, which points and lines need to hit the intended
    // pixel.
    EXPECT_EQ(Last("Ortho").args, (std::vector<double>{0, 64, 32, 0, 0, 1}));
    EXPECT_EQ(Last("Translatef").args, (std::vector<double>{0.5, 0.5, 0}));
    EXPECT_EQ(recorder.Count("Clear"), 1);
    EXPECT_TRUE(drawer.NeedsFullRepaint());
    YRect clip;
    // A new frame resets the clip to the whole area, with inclusive ends one below the size.
    EXPECT_EQ(drawer.GetClipRect(clip), (YRect{0, 0, 63, 31}));
    // No context current: the screenshot answers 0.
    YBitmap shot;
    EXPECT_EQ(drawer.GetScreenShot(shot), 0);
}

TEST(YAlphaMaskShapesTest, CornerAndDiscMasksFollowTheirCoverageRules)
{
    YAlphaMask disc;
    disc.SetSize(7, 7);
    disc.Fill(0);
    // Coverage is r + 1 minus the distance from the centre, limited to 0..1. The corner pixel is
    // sqrt(18) = 4.24 away from (3, 3), beyond 4, and so stays empty.
    disc.FillCircle(YPoint{3, 3}, 3, 255);
    const uint8_t* c = disc.GetCoverage();
    // Centre row: full inside, the ends by their distance (r + 1 - 3 = 1: full as well).
    EXPECT_EQ(c[3 * 7 + 3], 255);
    EXPECT_EQ(c[3 * 7 + 0], 255);
    // Top row: dx 0 has coverage min(4 - 3, 1) = 1; dx 1: 4 - sqrt(10) = 0.838 -> 214 * 256 >> 8.
    EXPECT_EQ(c[0 * 7 + 3], 255);
    EXPECT_EQ(c[0 * 7 + 4], uint8_t((256 * std::lround(255 * (4 - std::sqrt(10.0)))) >> 8));
    // Outside the run nothing.
    EXPECT_EQ(c[0], 0);

    YAlphaMask corners;
    corners.SetSize(8, 8);
    corners.Fill(0);
    corners.FillRoundRectangle(YRect{0, 0, 7, 7}, 4, 255);
    const uint8_t* k = corners.GetCoverage();
    // Radius 3 (the mask's own corner radius r - 1): the middle rows are full, the corner pixel empty.
    EXPECT_EQ(k[3 * 8 + 0], 255);
    EXPECT_EQ(k[0], 0);
    EXPECT_EQ(k[0 * 8 + 3], 255);
}

std::unique_ptr<YFont> DrawerOpenGLFont()
{
    YFreeTypeLibrary::Start();
    // The text test needs this font file on the machine. The stream ends with this function while
    // the font lives on, so loading must have taken all it needs by then.
    YFileStream file(YString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), YFileStream::kRead);
    auto font = std::make_unique<YFont>();
    font->LoadFromStream(file, false, false, 14.0, 0.0);
    return font;
}

TEST_F(YDrawerOpenGLTest, TextDrawsOneMaskQuadPerVisibleGlyph)
{
    auto font = DrawerOpenGLFont();
    const YString text("AB C");
    drawer.SetClipRect(YRect{0, 0, 199, 99});
    EXPECT_EQ(drawer.AlignedTextOut(*font, YRect{10, 10, 190, 40}, text, 0, 0xFF00FF00u, 1), 1);
    // Three glyphs with masks (the blank has none), each one quad in the colour.
    EXPECT_EQ(recorder.Count("Begin"), 3);
    EXPECT_EQ(recorder.Count("TexImage2D"), 3);
    EXPECT_EQ(Last("Color4ub").args, (std::vector<double>{0, 255, 0, 255}));

    // Outside the clip nothing is drawn and no glyph texture is made.
    YFont other;
    // A second font starts without glyph textures. With the first one, a missing GenTextures call
    // could simply mean that textures were already there.
    auto otherFont = DrawerOpenGLFont();
    recorder.Clear();
    drawer.SetClipRect(YRect{0, 0, 5, 5});
    drawer.AlignedTextOut(*otherFont, YRect{100, 60, 190, 90}, YString("XYZ"), 0, 0xFF00FF00u, 1);
    EXPECT_EQ(recorder.Count("Begin"), 0);
    EXPECT_EQ(recorder.Count("GenTextures"), 0);
    // A font without a face draws nothing.
    EXPECT_EQ(drawer.AlignedTextOut(other, YRect{0, 0, 5, 5}, text, 0, 0xFF00FF00u, 1), 0);
}

TEST_F(YDrawerOpenGLTest, UploadErrorsCarryTheOpenGLErrorText)
{
    EXPECT_STREQ(platform::GLErrorString(gl::kInvalidEnum), "invalid enumerant");
    EXPECT_STREQ(platform::GLErrorString(gl::kOutOfMemory), "out of memory");
    EXPECT_STREQ(platform::GLErrorString(gl::kInvalidFramebufferOperation), "invalid framebuffer operation");
    EXPECT_STREQ(platform::GLErrorString(0x1234), "unknown error");
    YOpenGLTexture texture;
    recorder.QueueError(gl::kOutOfMemory);
    // The message is checked as well as the throw, hence the explicit try. FinishUpload raises the
    // error itself, whereas the same failure inside a BitBlt does not reach the caller and only
    // leaves the draw out.
    try
    {
        texture.FinishUpload(false);
        ADD_FAILURE() << "no error raised";
    }
    catch (const YException& exception)
    {
        EXPECT_EQ(exception.GetMessage(), YString("Error loading OpenGL texture: out of memory"));
    }
}

} // namespace drawer_open_gl_test
