// Build-time tool: draws the product's skin images with the software rasterizer (panel
// backgrounds in three colourings, knob strips of 61 frames, the fader cap, buttons, switches,
// the bypass LED and the level meter) and writes them as YIMG blobs: one binary file holding every
// blob and a C++ source with the product's image table that pulls the file in with the
// assembler's .incbin, so compiling it costs nothing however large the images are.
//
// Usage: DrawProductImages <ProductDescriptor.xml> <ProcessorConfiguration.xml> <caption font>
//                          <output.cpp> <output.bin>
// The descriptor gives the places of the knobs, faders and meters that the backgrounds mark, the
// configuration the multiparameters' names that caption them. Shapes are drawn at twice their
// size and halved, so polygon edges come out smooth. Each background comes in three sizes (full,
// half and quarter: the names "plugin", "plugin2", "plugin3"), its captions set in the font file
// at the pixel size of each, so that they stay sharp where a scaled copy would blur; without the
// font file the backgrounds carry no captions.

#include "ToolDataRoot.h"
#include "core/YException.h"
#include "gui/YBitmap.h"
#include "gui/YBlendMode.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "module/YFreeTypeLibrary.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using corvale::YBitmap;
using corvale::YPoint;
using corvale::YPointF;
using corvale::YRect;

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kKnobFrames = 61;
// The knobs' pointer sweep: from 7:30 to 4:30 o'clock.
constexpr double kSweepStart = -135.0;
constexpr double kSweepEnd = 135.0;

// YIMG storage kinds.
constexpr int32_t kStorePixels = 0;
constexpr int32_t kStoreJpeg = 1;
constexpr int32_t kStoreJpegAlpha = 2;

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const double x = double((a >> shift) & 0xFF), y = double((b >> shift) & 0xFF);
        out |= uint32_t(std::lround(x + (y - x) * t)) << shift;
    }
    return out;
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | alpha << 24; }

// Drawing in final-image pixels on a target that is scale times larger.
class Painter
{
public:
    Painter(YBitmap& target, double factor) : drawer(&target), scale(factor) {}

    int32_t S(double v) const { return int32_t(std::lround(v * scale)); }

    void Rect(double x0, double y0, double x1, double y1, uint32_t colour)
    {
        drawer.FillRectangle(YRect{S(x0), S(y0), S(x1) - 1, S(y1) - 1}, colour, 1);
    }
    // direction 1: left to right, else top to bottom.
    void Gradient(double x0, double y0, double x1, double y1, uint32_t first, uint32_t second, int32_t direction)
    {
        drawer.FillRectangleGradient(YRect{S(x0), S(y0), S(x1) - 1, S(y1) - 1}, first, second, direction, 1);
    }
    void RoundRect(double x0, double y0, double x1, double y1, double radius, uint32_t colour)
    {
        YRect rect{S(x0), S(y0), S(x1) - 1, S(y1) - 1};
        drawer.FillRoundRectangle(rect, S(radius), colour, 1);
    }
    // A rounded rectangle lit from above: bands from the edge inwards, from edge to centre colour.
    void ShadedRoundRect(double x0, double y0, double x1, double y1, double radius, uint32_t edge, uint32_t top,
                         uint32_t bottom)
    {
        RoundRect(x0, y0, x1, y1, radius, edge);
        const double inset = 1.5;
        const int32_t steps = std::max(2, S(y1 - y0 - 2 * inset) / 3);
        RoundRect(x0 + inset, y0 + inset, x1 - inset, y1 - inset, std::max(0.0, radius - inset), bottom);
        for (int32_t i = 0; i < steps; ++i)
        {
            // Shrinking from the bottom only: the top stays, the colour rises towards the top's.
            const double t = double(i + 1) / steps;
            const double yb = y1 - inset - (y1 - y0 - 2 * inset) * t * 0.5;
            RoundRect(x0 + inset, y0 + inset, x1 - inset, yb, std::max(0.0, radius - inset), Mix(bottom, top, t));
        }
    }
    void Disc(double cx, double cy, double r, uint32_t colour)
    {
        drawer.FillCircle(YPoint{S(cx), S(cy)}, std::max(0, S(r)), colour, 1);
    }
    void Polygon(const std::vector<YPointF>& points, uint32_t colour)
    {
        std::vector<YPointF> scaled;
        scaled.reserve(points.size());
        for (const YPointF& p : points)
            scaled.push_back(YPointF{p.x * scale, p.y * scale});
        drawer.FillPolygon(std::span<const YPointF>(scaled.data(), scaled.size()), colour, 1, YPoint{});
    }
    // A thick segment.
    void Bar(double x0, double y0, double x1, double y1, double width, uint32_t colour)
    {
        const double dx = x1 - x0, dy = y1 - y0, length = std::max(1e-9, std::hypot(dx, dy));
        const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
        Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, colour);
    }
    // A ring segment between two radii from angle a0 to a1 (degrees, 0 = up, clockwise).
    void ArcBand(double cx, double cy, double inner, double outer, double a0, double a1, uint32_t colour)
    {
        std::vector<YPointF> points;
        const int32_t steps = std::max(2, int32_t(std::fabs(a1 - a0) / 4.0) + 1);
        for (int32_t i = 0; i <= steps; ++i)
            points.push_back(Polar(cx, cy, outer, a0 + (a1 - a0) * i / steps));
        for (int32_t i = steps; i >= 0; --i)
            points.push_back(Polar(cx, cy, inner, a0 + (a1 - a0) * i / steps));
        Polygon(points, colour);
    }
    static YPointF Polar(double cx, double cy, double r, double degrees)
    {
        const double a = degrees * kPi / 180.0;
        return YPointF{cx + r * std::sin(a), cy - r * std::cos(a)};
    }

private:
    corvale::YDrawerToYBitmap drawer;
    double scale;
};

using DrawFunction = std::function<void(Painter&)>;

// A w x h layer drawn at twice its size over an opaque backdrop and halved.
YBitmap DrawLayer(int32_t w, int32_t h, uint32_t backdrop, const DrawFunction& draw)
{
    YBitmap large(2 * w, 2 * h);
    large.Fill(backdrop);
    Painter painter(large, 2.0);
    draw(painter);
    YBitmap half;
    half.HalveFrom(large);
    return half;
}

// A picture with transparency: the colour layer over its backdrop, the alpha from the mask drawn
// white on black.
YBitmap DrawPicture(int32_t w, int32_t h, uint32_t backdrop, const DrawFunction& colour, const DrawFunction& mask)
{
    YBitmap picture = DrawLayer(w, h, backdrop, colour);
    const YBitmap alpha = DrawLayer(w, h, 0xFF000000u, mask);
    uint32_t* out = picture.GetPixels();
    const uint32_t* in = alpha.GetPixels();
    for (int64_t i = 0, n = int64_t(w) * h; i < n; ++i)
        out[i] = WithAlpha(out[i], in[i] & 0xFF);
    return picture;
}

// Frames drawn one by one, stacked top to bottom.
YBitmap StackFrames(const std::vector<YBitmap>& frames)
{
    const int32_t w = frames.front().GetWidth(), h = frames.front().GetHeight();
    YBitmap strip(w, h * int32_t(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i)
    {
        YRect destination{0, int32_t(i) * h, w - 1, int32_t(i + 1) * h - 1};
        strip.CopyBlit(destination, frames[i], YPoint{0, 0});
    }
    return strip;
}

using StateFunction = std::function<void(Painter&, int32_t state)>;

// A strip of count frames of w x h, frame k showing state k, stacked top to bottom.
YBitmap DrawStates(int32_t count, int32_t w, int32_t h, uint32_t backdrop, const StateFunction& colour,
                   const StateFunction& mask)
{
    std::vector<YBitmap> frames;
    for (int32_t state = 0; state < count; ++state)
        frames.push_back(DrawPicture(
            w, h, backdrop, [&](Painter& p) { colour(p, state); }, [&](Painter& p) { mask(p, state); }));
    return StackFrames(frames);
}

// --- Palette ---------------------------------------------------------------------------------------

struct Theme
{
    uint32_t accent;
    uint32_t accentDim;
};

constexpr uint32_t kPanelTop = 0xFF1C1F26u;
constexpr uint32_t kPanelBottom = 0xFF0F1014u;
constexpr uint32_t kSection = 0xFF181B21u;
constexpr uint32_t kSectionEdge = 0xFF2B303A;
constexpr uint32_t kWell = 0xFF0B0C0Fu;
constexpr uint32_t kGlyph = 0xFFC9CED8u;
constexpr uint32_t kTeal = 0xFF3CC8DCu;
constexpr uint32_t kAmber = 0xFFF0A030u;
constexpr uint32_t kRed = 0xFFFF3B30u;

const Theme kMainTheme{kTeal, 0xFF1D5560u};
const Theme kPinkTheme{0xFFF0609Eu, 0xFF612A44u};
const Theme kGreenTheme{0xFF5CDC8Cu, 0xFF285E3Cu};

// --- Knobs ------------------------------------------------------------------------------------------

struct KnobLook
{
    uint32_t rimTop, rimBottom, capTop, capBottom, pointer;
};

// One frame of a knob of side w at position t (0..1): the body lit from above, the value arc and
// the pointer.
void DrawKnobFrame(Painter& p, double w, const KnobLook& look, double t)
{
    const double c = w / 2, outer = w / 2 - 1;
    const double angle = kSweepStart + (kSweepEnd - kSweepStart) * t;
    // Arc track and value arc around the body.
    p.ArcBand(c, c, outer - 6, outer, kSweepStart, kSweepEnd, 0xFF23272Fu);
    if (t > 0.0)
        p.ArcBand(c, c, outer - 6, outer, kSweepStart, angle, kTeal);
    // Body: shadow, rim and cap, each a stack of discs whose centre climbs as they shrink.
    const double body = outer - 9;
    p.Disc(c, c + 2, body, 0xFF050608u);
    const int32_t rimSteps = 12;
    for (int32_t i = 0; i <= rimSteps; ++i)
    {
        const double f = double(i) / rimSteps;
        p.Disc(c, c - f * 1.5, body - f * 3, Mix(look.rimBottom, look.rimTop, f));
    }
    const double cap = body * 0.8;
    const int32_t capSteps = 16;
    for (int32_t i = 0; i <= capSteps; ++i)
    {
        const double f = double(i) / capSteps;
        p.Disc(c, c - f * cap * 0.12, cap * (1.0 - 0.55 * f), Mix(look.capBottom, look.capTop, f * f));
    }
    // Pointer: a bar from the cap's edge towards the rim and a dot at its tip.
    const YPointF inner = Painter::Polar(c, c, cap * 0.62, angle);
    const YPointF tip = Painter::Polar(c, c, body - 4, angle);
    p.Bar(inner.x, inner.y, tip.x, tip.y, std::max(2.5, w / 40), look.pointer);
}

YBitmap DrawKnobStrip(int32_t w, const KnobLook& look)
{
    const double c = w / 2.0;
    return DrawStates(
        kKnobFrames, w, w, kSection,
        [&](Painter& p, int32_t frame) { DrawKnobFrame(p, w, look, double(frame) / (kKnobFrames - 1)); },
        [&](Painter& p, int32_t) { p.Disc(c, c, w / 2.0 - 0.5, 0xFFFFFFFFu); });
}

// --- Buttons and their glyphs -------------------------------------------------------------------------

void GlyphA(Painter& p, double cx, double cy, double s, uint32_t colour)
{
    p.Bar(cx - s * 0.42, cy + s * 0.5, cx, cy - s * 0.5, s * 0.17, colour);
    p.Bar(cx + s * 0.42, cy + s * 0.5, cx, cy - s * 0.5, s * 0.17, colour);
    p.Bar(cx - s * 0.24, cy + s * 0.14, cx + s * 0.24, cy + s * 0.14, s * 0.14, colour);
}

void GlyphB(Painter& p, double cx, double cy, double s, uint32_t colour)
{
    const double x = cx - s * 0.3, w = s * 0.15;
    p.Bar(x, cy - s * 0.5, x, cy + s * 0.5, w * 1.1, colour);
    p.Bar(x, cy - s * 0.5 + w / 2, cx + s * 0.02, cy - s * 0.5 + w / 2, w, colour);
    p.Bar(x, cy - w * 0.1, cx + s * 0.06, cy - w * 0.1, w, colour);
    p.Bar(x, cy + s * 0.5 - w / 2, cx + s * 0.06, cy + s * 0.5 - w / 2, w, colour);
    p.ArcBand(cx + s * 0.02, cy - s * 0.26, s * 0.24 - w, s * 0.24, 0, 180, colour);
    p.ArcBand(cx + s * 0.06, cy + s * 0.24, s * 0.26 - w, s * 0.26, 0, 180, colour);
}

void GlyphCopy(Painter& p, double cx, double cy, double s, uint32_t colour)
{
    const double w = s * 0.12, h = s * 0.38;
    auto frame = [&](double x, double y)
    {
        p.Bar(x - h, y - h, x + h, y - h, w, colour);
        p.Bar(x - h, y + h, x + h, y + h, w, colour);
        p.Bar(x - h, y - h - w / 2, x - h, y + h + w / 2, w, colour);
        p.Bar(x + h, y - h - w / 2, x + h, y + h + w / 2, w, colour);
    };
    frame(cx - s * 0.14, cy - s * 0.14);
    frame(cx + s * 0.14, cy + s * 0.14);
}

// A curved arrow over the top, its head at the left end pointing down; mirrored for redo.
void GlyphUndo(Painter& p, double cx, double cy, double s, uint32_t colour, bool redo)
{
    const double r = s * 0.4, w = s * 0.14, y = cy + s * 0.1;
    const double m = redo ? -1.0 : 1.0;
    if (redo)
        p.ArcBand(cx, y, r - w, r, -120, 90, colour);
    else
        p.ArcBand(cx, y, r - w, r, -90, 120, colour);
    const double x = cx - m * (r - w / 2);
    p.Polygon({{x - s * 0.2, y - s * 0.02}, {x + s * 0.2, y - s * 0.02}, {x, y + s * 0.26}}, colour);
}

void GlyphTriangle(Painter& p, double cx, double cy, double s, uint32_t colour, bool right)
{
    const double m = right ? 1.0 : -1.0;
    p.Polygon({{cx + m * s * 0.34, cy}, {cx - m * s * 0.26, cy - s * 0.4}, {cx - m * s * 0.26, cy + s * 0.4}}, colour);
}

void GlyphHelp(Painter& p, double cx, double cy, double s, uint32_t colour)
{
    const double w = s * 0.15;
    p.ArcBand(cx, cy - s * 0.2, s * 0.26 - w, s * 0.26, -90, 150, colour);
    p.Bar(cx + s * 0.02, cy - s * 0.02, cx, cy + s * 0.2, w, colour);
    p.Disc(cx, cy + s * 0.42, w * 0.7, colour);
}

using GlyphFunction = std::function<void(Painter&, double cx, double cy, double s, uint32_t colour)>;

// Two frames of w x h: released and pressed (lit glyph, darker face).
YBitmap DrawButton(int32_t w, int32_t h, const GlyphFunction& glyph)
{
    return DrawStates(
        2, w, h, kPanelTop,
        [&](Painter& p, int32_t pressed)
        {
            if (pressed != 0)
                p.ShadedRoundRect(2, 2, w - 2, h - 2, 7, 0xFF3A4150u, 0xFF15181Eu, 0xFF20242Cu);
            else
                p.ShadedRoundRect(2, 2, w - 2, h - 2, 7, 0xFF3A4150u, 0xFF343A46u, 0xFF1E2129u);
            glyph(p, w / 2.0, h / 2.0 + pressed, std::min(w, h) * 0.48, pressed != 0 ? kTeal : kGlyph);
        },
        [&](Painter& p, int32_t) { p.RoundRect(2, 2, w - 2, h - 2, 7, 0xFFFFFFFFu); });
}

// --- Switches, LED, fader, meter ---------------------------------------------------------------------

// The bypass switch: a round push button with a power glyph, dark when off, lit amber when on.
YBitmap DrawBypassSwitch()
{
    return DrawStates(
        2, 80, 80, kSection,
        [](Painter& p, int32_t on)
        {
            p.Disc(40, 41, 37, 0xFF050608u);
            for (int32_t i = 0; i <= 10; ++i)
                p.Disc(40, 40 - i * 0.15, 36 - i * 0.8, Mix(0xFF1A1D23u, 0xFF3A404Cu, i / 10.0));
            p.Disc(40, 40, 27, on != 0 ? 0xFF2A2218u : 0xFF22262Eu);
            const uint32_t glyph = on != 0 ? kAmber : 0xFF7A8090u;
            p.ArcBand(40, 41, 11, 16, 35, 325, glyph);
            p.Bar(40, 21, 40, 37, 5, glyph);
        },
        [](Painter& p, int32_t) { p.Disc(40, 40, 38, 0xFFFFFFFFu); });
}

YBitmap DrawLed()
{
    return DrawStates(
        2, 64, 64, kSection,
        [](Painter& p, int32_t on)
        {
            if (on != 0)
                for (int32_t i = 0; i < 12; ++i)
                    p.Disc(32, 32, 30 - i, Mix(kSection, kRed, 0.05 + i * 0.03));
            p.Disc(32, 32, 14, 0xFF08090Bu);
            p.Disc(32, 32, 12, on != 0 ? kRed : 0xFF3A1512u);
            p.Disc(30, 29, 5, on != 0 ? 0xFFFFB0A0u : 0xFF4E2420u);
        },
        [](Painter& p, int32_t on)
        {
            // The glow fades out around the lit lens.
            if (on != 0)
                for (int32_t i = 0; i < 16; ++i)
                    p.Disc(32, 32, 30 - i, Mix(0xFF000000u, 0xFFFFFFFFu, 0.1 + i * 0.05));
            p.Disc(32, 32, 14, 0xFFFFFFFFu);
        });
}

// A two-position slide switch: the thumb left lit amber, or right lit in the accent.
YBitmap DrawVintageDigital()
{
    return DrawStates(
        2, 125, 125, kSection,
        [](Painter& p, int32_t digital)
        {
            p.RoundRect(12, 40, 113, 86, 23, 0xFF07080Au);
            p.RoundRect(14, 42, 111, 84, 21, digital != 0 ? 0xFF123A42u : 0xFF3F2A10u);
            const double x = digital != 0 ? 88 : 37;
            p.Disc(x, 64, 20, 0xFF050608u);
            for (int32_t i = 0; i <= 8; ++i)
                p.Disc(x, 63 - i * 0.2, 19 - i, Mix(0xFF2A2E37u, 0xFF59606Eu, i / 8.0));
            p.Disc(x, 63, 5, digital != 0 ? kTeal : kAmber);
            // Marks beside the track: one dot for vintage, three for digital.
            p.Disc(37, 104, 3, digital == 0 ? kAmber : 0xFF4A4F5Au);
            for (int32_t i = -1; i <= 1; ++i)
                p.Disc(88 + i * 9, 104, 3, digital != 0 ? kTeal : 0xFF4A4F5Au);
        },
        [](Painter& p, int32_t) { p.RoundRect(8, 32, 117, 114, 16, 0xFFFFFFFFu); });
}

// The three-way model selector: three segments, the chosen one lit, each marked with 1 to 3 dots.
// Without a lit segment it is the selector's background.
YBitmap DrawModelFrame(int32_t lit)
{
    const int32_t w = 206, h = 76;
    return DrawPicture(
        w, h, kSection,
        [&](Painter& p)
        {
            p.RoundRect(3, 8, w - 3, h - 8, 12, 0xFF07080Au);
            for (int32_t k = 0; k < 3; ++k)
            {
                const double x0 = 6 + k * 65.0, x1 = x0 + 62;
                const bool on = k == lit;
                p.ShadedRoundRect(x0, 11, x1, h - 11, 9, on ? 0xFF2F6B75u : 0xFF2C313Bu, on ? 0xFF24545Cu : 0xFF2B303Au,
                                  on ? 0xFF163A40u : 0xFF1A1D23u);
                for (int32_t d = 0; d <= k; ++d)
                    p.Disc((x0 + x1) / 2 + (d - k / 2.0) * 11, h / 2.0, 3.5, on ? kTeal : 0xFF6A7080u);
            }
        },
        [&](Painter& p) { p.RoundRect(3, 8, w - 3, h - 8, 12, 0xFFFFFFFFu); });
}

YBitmap DrawModelSwitch()
{
    return StackFrames({DrawModelFrame(0), DrawModelFrame(1), DrawModelFrame(2)});
}

// The fader cap, centred in its image with a soft shadow; the rest of the image is clear.
YBitmap DrawFaderCap()
{
    const int32_t w = 195, h = 102;
    const double x0 = 66, x1 = 129, y0 = 8, y1 = 94;
    return DrawPicture(
        w, h, kSection,
        [&](Painter& p)
        {
            p.RoundRect(x0 - 2, y0 + 1, x1 + 2, y1 + 4, 9, 0xFF050608u);
            p.ShadedRoundRect(x0, y0, x1, y1, 8, 0xFF5A6170u, 0xFF4A505Cu, 0xFF23262Eu);
            for (int32_t i = -2; i <= 2; ++i)
                p.Rect(x0 + 10, (y0 + y1) / 2 + i * 9 - 1, x1 - 10, (y0 + y1) / 2 + i * 9 + 1,
                       i == 0 ? kTeal : 0xFF1A1D23u);
        },
        [&](Painter& p)
        {
            for (int32_t i = 0; i < 6; ++i)
                p.RoundRect(x0 - 6 + i, y0 - 3 + i, x1 + 6 - i, y1 + 8 - i, 12, Mix(0xFF000000u, 0xFFFFFFFFu, 0.12 * (i + 1)));
            p.RoundRect(x0, y0, x1, y1, 8, 0xFFFFFFFFu);
        });
}

constexpr int32_t kMeterWidth = 659;
constexpr int32_t kMeterHeight = 48;
constexpr int32_t kMeterSegments = 28;

uint32_t MeterColour(int32_t k)
{
    if (k >= kMeterSegments - 3)
        return kRed;
    if (k >= kMeterSegments - 8)
        return 0xFFF4C430u;
    return Mix(0xFF2FBF71u, 0xFF8BE04Eu, double(k) / (kMeterSegments - 8));
}

// The meter's segments at full scale, lit (the meter) or dark (the background under it).
void DrawMeterSegments(Painter& p, double x, double y, bool lit)
{
    for (int32_t k = 0; k < kMeterSegments; ++k)
    {
        const double x0 = x + double(k) * kMeterWidth / kMeterSegments + 2;
        const double x1 = x + double(k + 1) * kMeterWidth / kMeterSegments - 2;
        const uint32_t colour = MeterColour(k);
        p.RoundRect(x0, y + 12, x1, y + kMeterHeight - 12, 3, lit ? colour : Mix(0xFF101216u, colour, 0.16));
        if (lit)
            p.Rect(x0 + 2, y + 14, x1 - 2, y + 18, Mix(colour, 0xFFFFFFFFu, 0.45));
    }
}

YBitmap DrawMeter()
{
    return DrawPicture(
        kMeterWidth, kMeterHeight, 0xFF101216u, [](Painter& p) { DrawMeterSegments(p, 0, 0, true); },
        [](Painter& p)
        {
            for (int32_t k = 0; k < kMeterSegments; ++k)
                p.RoundRect(double(k) * kMeterWidth / kMeterSegments + 2, 12,
                            double(k + 1) * kMeterWidth / kMeterSegments - 2, kMeterHeight - 12, 3, 0xFFFFFFFFu);
        });
}

// --- Backgrounds -------------------------------------------------------------------------------------

struct SkinPlace
{
    std::string image;
    std::string target;
    std::string type;
    int32_t x = 0, y = 0, width = 0;
    int32_t sizeWidth = 0, sizeHeight = 0;
};

struct ImageSize
{
    int32_t width, height, frames;
};

const std::map<std::string, ImageSize> kKnobSizes = {{"KNOBA", {160, 160, 61}}, {"KNOBB", {112, 112, 61}},
                                                     {"KNOBC", {112, 112, 61}}};

std::string Narrow(const corvale::YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

std::string ReadAttribute(corvale::YXMLNode& node, const char* name)
{
    return node.HasAttribute(name) ? Narrow(node.GetAttributeString(name, corvale::YString())) : std::string();
}

void LoadDocument(const char* path, corvale::YXMLNode& root)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        throw corvale::YException(corvale::YString("Cannot read a document."));
    corvale::YMemoryStream source;
    source.AttachBuffer(text.data(), int64_t(text.size()));
    corvale::YXMLNode::LoadFromStream(root, source);
}

// The descriptor's controls with a place: their image (empty for a text field), target, type,
// place, "width" and "size".
std::vector<SkinPlace> ReadPlaces(const char* descriptorPath)
{
    corvale::YXMLNode root;
    LoadDocument(descriptorPath, root);
    std::vector<SkinPlace> places;
    for (corvale::YXMLNode* node = root.GetFirstSubItem(); node != nullptr; node = node->GetNext())
    {
        if (!node->HasAttribute("pos") || (!node->HasAttribute("image") && !node->HasAttribute("size")))
            continue;
        SkinPlace place;
        place.image = ReadAttribute(*node, "image");
        place.target = ReadAttribute(*node, "target");
        place.type = ReadAttribute(*node, "type");
        std::sscanf(ReadAttribute(*node, "pos").c_str(), "%d%*[,;]%d", &place.x, &place.y);
        std::sscanf(ReadAttribute(*node, "size").c_str(), "%d%*[,;]%d", &place.sizeWidth, &place.sizeHeight);
        place.width = std::atoi(ReadAttribute(*node, "width").c_str());
        places.push_back(place);
    }
    return places;
}

// The names of the configuration's multiparameters (the <MultiParameters> below its root) by the
// 1-based number that the descriptor's targets use.
std::map<std::string, std::string> ReadMultiParameterNames(const char* configurationPath)
{
    corvale::YXMLNode root;
    LoadDocument(configurationPath, root);
    std::map<std::string, std::string> names;
    corvale::YXMLNode* list = root.FindSubItem("MultiParameters");
    if (list == nullptr)
        throw corvale::YException(corvale::YString("The configuration has no multiparameters."));
    for (corvale::YXMLNode* node = list->GetFirstSubItem(); node != nullptr; node = node->GetNext())
    {
        const std::string tag = Narrow(node->GetName());
        const std::string prefix = "MultiParameter";
        if (tag.rfind(prefix, 0) != 0 || tag.size() == prefix.size())
            continue;
        names[std::to_string(std::atoi(tag.c_str() + prefix.size()) + 1)] = ReadAttribute(*node, "Name");
    }
    return names;
}

// --- Captions ----------------------------------------------------------------------------------------

// A text set into the backgrounds, in the full size's pixels: the point its alignment refers to
// (the middle of its line height, horizontally its centre, right or left end).
struct Caption
{
    std::string text;
    double x = 0, y = 0;
    int32_t align = 0; // 0 centred, 1 ending at x, -1 starting at x
    bool title = false;
};

// Text heights in the full size's pixels, and the least pixel heights that stay legible when a
// smaller size would scale them below that.
constexpr double kCaptionHeight = 26.0;
constexpr double kTitleHeight = 30.0;
constexpr double kLeastCaptionPixels = 9.0;
constexpr double kLeastTitlePixels = 10.0;

// The panels' titles, over their left ends.
const Caption kPanelTitles[] = {{"REVERB", 222, 168, -1, true},
                                {"ADVANCED", 1084, 168, -1, true},
                                {"SWITCHES", 1767, 168, -1, true}};

// Every control's caption: below knobs, switches and the header's text fields, left of the
// long faders, the meters and the mode selector, above the short faders. A target captions once
// (the bypass has a switch and a LED); the clear live handle of fader 14 is not its place.
std::vector<Caption> PlaceCaptions(const std::vector<SkinPlace>& places,
                                   const std::map<std::string, std::string>& names)
{
    std::vector<Caption> captions(std::begin(kPanelTitles), std::end(kPanelTitles));
    std::vector<std::string> done;
    for (const SkinPlace& place : places)
    {
        std::string text;
        if (place.target == "bypass")
            text = "Bypass";
        else if (const auto name = names.find(place.target); name != names.end())
            text = name->second;
        if (text.empty() || std::find(done.begin(), done.end(), place.target) != done.end())
            continue;
        Caption caption{text, 0, 0, 0, false};
        const auto knob = kKnobSizes.find(place.image);
        if (knob != kKnobSizes.end())
        {
            const double size = knob->second.width;
            caption.x = place.x + size / 2;
            caption.y = place.y + size + 8 + kCaptionHeight * 0.85;
        }
        else if (place.image == "FADER" && place.width > 0)
        {
            // The cap's centre runs from 97 pixels after the place to 97 before its end, its track
            // 51 below; the cap reaches 31 to either side.
            const double x0 = place.x + 97, x1 = place.x + place.width - 97;
            if (place.width >= 600)
            {
                caption.x = x0 - 31 - 14;
                caption.y = place.y + 51;
                caption.align = 1;
            }
            else
            {
                caption.x = (x0 + x1) / 2;
                caption.y = place.y - 14;
            }
        }
        else if (place.image == "metr")
        {
            caption.x = place.x - 18;
            caption.y = place.y + kMeterHeight / 2.0;
            caption.align = 1;
        }
        else if (place.image == "SWITCH")
        {
            caption.x = place.x + 40;
            caption.y = place.y + 80 + kCaptionHeight * 0.7;
        }
        else if (place.image == "VINTAGEDIGI")
        {
            caption.x = place.x + 125 / 2.0;
            caption.y = place.y + 114 + kCaptionHeight * 0.8;
        }
        else if (place.image == "model")
        {
            caption.x = place.x - 22;
            caption.y = place.y + 38;
            caption.align = 1;
        }
        else if (place.image.empty() && place.sizeWidth > 0)
        {
            // The header's text fields sit in slots ending 9 pixels below them; their captions
            // start where the fields do, which keeps the neighbours apart at the smallest size.
            caption.x = place.x;
            caption.y = place.y + place.sizeHeight + 9 + 6 + kCaptionHeight / 2;
            caption.align = -1;
        }
        else
            continue;
        captions.push_back(caption);
        done.push_back(place.target);
    }
    return captions;
}

// The caption font read from a font file, at a pixel height.
class CaptionFont
{
public:
    explicit CaptionFont(std::string path) : path(std::move(path)) {}

    corvale::YFont& At(int32_t pixels)
    {
        std::unique_ptr<corvale::YFont>& font = sizes[pixels];
        if (!font)
        {
            corvale::YFileStream file(corvale::YString(path.c_str()), corvale::YFileStream::kRead);
            font = std::make_unique<corvale::YFont>();
            font->LoadFromStream(file, false, false, -double(pixels), 0.0);
        }
        return *font;
    }

private:
    std::string path;
    std::map<int32_t, std::unique_ptr<corvale::YFont>> sizes;
};

// Sets the captions into a background of scale times the full size: each at its height scaled, but
// never below the legible least, with a dark shadow one pixel below.
void DrawCaptions(YBitmap& background, double scale, const std::vector<Caption>& captions, CaptionFont& font,
                  const Theme& theme)
{
    corvale::YDrawerToYBitmap drawer(&background);
    for (const Caption& caption : captions)
    {
        const double height = caption.title ? std::max(kTitleHeight * scale, kLeastTitlePixels)
                                             : std::max(kCaptionHeight * scale, kLeastCaptionPixels);
        const int32_t pixels = int32_t(std::lround(height));
        corvale::YFont& face = font.At(pixels);
        const int32_t x = int32_t(std::lround(caption.x * scale)), y = int32_t(std::lround(caption.y * scale));
        const int32_t reach = int32_t(std::lround(600 * scale)) + 8 * pixels;
        YRect rect{x - reach, y - pixels, x + reach, y + pixels};
        int32_t flags = corvale::kTextSingleLine | corvale::kTextCentreVertically | corvale::kTextCentre;
        if (caption.align > 0)
        {
            rect = YRect{x - reach, y - pixels, x, y + pixels};
            flags = corvale::kTextSingleLine | corvale::kTextCentreVertically | corvale::kTextRight;
        }
        else if (caption.align < 0)
        {
            rect = YRect{x, y - pixels, x + reach, y + pixels};
            flags = corvale::kTextSingleLine | corvale::kTextCentreVertically;
        }
        const corvale::YString text(caption.text.c_str());
        const int32_t shadow = std::max(1, int32_t(std::lround(2 * scale)));
        YRect below{rect.left, rect.top + shadow, rect.right, rect.bottom + shadow};
        drawer.AlignedTextOut(face, below, text, flags, 0xC0000000u, corvale::kBlendAlphaBlend);
        drawer.AlignedTextOut(face, rect, text, flags, caption.title ? theme.accent : kGlyph,
                              corvale::kBlendAlphaBlend);
    }
}

// The main window: a dark gradient, the header bar, three sections, and under every knob, fader
// and meter of the descriptor its well, scale or track in the theme's accent.
YBitmap DrawBackground(const std::vector<SkinPlace>& places, const Theme& theme)
{
    const int32_t w = 2048, h = 1160;
    YBitmap background(w, h);
    background.Fill(kPanelBottom);
    Painter p(background, 1.0);
    // The panel takes a breath of the theme's colour, so that each colouring reads at a glance.
    p.Gradient(0, 0, w, h, Mix(kPanelTop, theme.accent, 0.1), kPanelBottom, 0);
    // Header bar with the preset field's slot.
    p.Gradient(0, 0, w, 54, 0xFF262A33u, 0xFF1B1E25u, 0);
    p.Rect(0, 54, w, 56, theme.accentDim);
    p.RoundRect(860, 6, 1160, 50, 8, 0xFF0C0D10u);
    p.RoundRect(1540, 8, 1680, 46, 6, 0xFF0C0D10u);
    p.RoundRect(1750, 8, 1890, 46, 6, 0xFF0C0D10u);
    // Sections: the main knobs and faders, the tone knobs, the switches.
    p.RoundRect(196, 120, 1030, 1070, 18, kSectionEdge);
    const uint32_t section = Mix(kSection, theme.accent, 0.03);
    p.RoundRect(198, 122, 1028, 1068, 17, section);
    p.RoundRect(1060, 200, 1730, 1070, 18, kSectionEdge);
    p.RoundRect(1062, 202, 1728, 1068, 17, section);
    p.RoundRect(1745, 200, 1930, 1070, 18, kSectionEdge);
    p.RoundRect(1747, 202, 1928, 1068, 17, section);
    p.Rect(220, 130, 1008, 133, theme.accent);
    p.Rect(1084, 210, 1706, 213, theme.accent);
    p.Rect(1767, 210, 1908, 213, theme.accent);

    for (const SkinPlace& place : places)
    {
        const auto knob = kKnobSizes.find(place.image);
        if (knob != kKnobSizes.end())
        {
            const double size = knob->second.width;
            const double cx = place.x + size / 2, cy = place.y + size / 2;
            p.Disc(cx, cy, size / 2 + 8, 0xFF22262Eu);
            p.Disc(cx, cy, size / 2 + 5, kWell);
            // Scale: eleven dots along the pointer's sweep, the ends larger.
            for (int32_t i = 0; i <= 10; ++i)
            {
                const YPointF dot = Painter::Polar(cx, cy, size / 2 + 16, kSweepStart + (kSweepEnd - kSweepStart) * i / 10);
                p.Disc(dot.x, dot.y, i == 0 || i == 10 ? 3.5 : 2.5, i == 0 || i == 10 ? theme.accent : 0xFF5A6070u);
            }
        }
        else if (place.image == "FADER" && place.width > 0)
        {
            // The track the cap's centre runs along, with marks at tenths.
            const double y = place.y + 51;
            const double x0 = place.x + 97, x1 = place.x + place.width - 97;
            p.RoundRect(x0 - 8, y - 6, x1 + 8, y + 6, 6, kWell);
            p.Rect(x0, y - 1, x1, y + 1, theme.accentDim);
            for (int32_t i = 0; i <= 10; ++i)
            {
                const double x = x0 + (x1 - x0) * i / 10;
                p.Rect(x - 1, y + 30, x + 1, y + (i % 5 == 0 ? 44 : 38), 0xFF4A505Cu);
            }
        }
        else if (place.image == "metr")
        {
            p.RoundRect(place.x - 6, place.y + 4, place.x + kMeterWidth + 6, place.y + kMeterHeight - 4, 8, 0xFF0A0B0Eu);
            DrawMeterSegments(p, place.x, place.y, false);
        }
        else if (place.image == "VINTAGEDIGI")
        {
            p.RoundRect(place.x + 4, place.y + 30, place.x + 121, place.y + 116, 18, 0xFF14161Bu);
        }
        else if (place.image == "SWITCH" || place.image == "LED")
        {
            const double side = place.image == "SWITCH" ? 80 : 64;
            p.Disc(place.x + side / 2, place.y + side / 2, side / 2 - 4, 0xFF14161Bu);
        }
        else if (place.image == "model")
        {
            p.RoundRect(place.x - 6, place.y + 2, place.x + 212, place.y + 74, 14, 0xFF111317u);
        }
    }
    return background;
}

// A background in its three sizes (full, half, quarter), the captions set into each at its own
// pixel size; without a font the sizes carry no captions.
std::vector<YBitmap> DrawBackgroundSizes(const std::vector<SkinPlace>& places, const Theme& theme,
                                         const std::vector<Caption>& captions, CaptionFont* font)
{
    std::vector<YBitmap> sizes(3);
    sizes[0] = DrawBackground(places, theme);
    sizes[1].HalveFrom(sizes[0]);
    sizes[2].HalveFrom(sizes[1]);
    if (font != nullptr)
        for (size_t i = 0; i < sizes.size(); ++i)
            DrawCaptions(sizes[i], 1.0 / double(1 << i), captions, *font, theme);
    return sizes;
}

// --- YIMG output -------------------------------------------------------------------------------------

using Bytes = std::vector<uint8_t>;

void AppendInt32(Bytes& out, int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(uint32_t(value) >> shift));
}

Bytes Deflate(const uint8_t* data, size_t size)
{
    uLongf length = compressBound(uLong(size));
    Bytes out(length);
    if (compress2(out.data(), &length, data, uLong(size), 9) != Z_OK)
        throw corvale::YException(corvale::YString("Compression failed."));
    out.resize(length);
    return out;
}

Bytes EncodeJpeg(const YBitmap& bitmap, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(bitmap.GetWidth());
    info.image_height = JDIMENSION(bitmap.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(bitmap.GetWidth()) * 3);
    const uint32_t* pixels = bitmap.GetPixels();
    while (info.next_scanline < info.image_height)
    {
        const uint32_t* in = pixels + int64_t(info.next_scanline) * bitmap.GetWidth();
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            row[size_t(x) * 3] = JSAMPLE(in[x] >> 16);
            row[size_t(x) * 3 + 1] = JSAMPLE(in[x] >> 8);
            row[size_t(x) * 3 + 2] = JSAMPLE(in[x]);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// The YIMG blob: the 36-byte header, then the pixels through zlib (0), a JPEG stream (1), or a JPEG
// stream and the zlib alpha plane (2), whose bytes from the second frame of frameRows rows on are
// stored relative to the same place in the first frame.
Bytes EncodeYIMG(const YBitmap& bitmap, int32_t storage, int32_t frameRows)
{
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    Bytes colour, alpha;
    if (storage == kStorePixels)
    {
        frameRows = 0;
        colour = Deflate(reinterpret_cast<const uint8_t*>(bitmap.GetPixels()), size_t(w) * h * 4);
    }
    else
        colour = EncodeJpeg(bitmap, 90);
    if (storage == kStoreJpegAlpha)
    {
        const uint32_t* pixels = bitmap.GetPixels();
        const int64_t count = int64_t(w) * h, framePixels = int64_t(frameRows) * w;
        Bytes plane(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
        {
            const uint32_t a = pixels[i] >> 24;
            plane[size_t(i)] = frameRows > 0 && i >= framePixels
                                   ? uint8_t(a - (pixels[i % framePixels] >> 24) - 128)
                                   : uint8_t(a);
        }
        alpha = Deflate(plane.data(), plane.size());
    }
    else
        frameRows = 0;
    Bytes out = {'Y', 'I', 'M', 'G'};
    for (int32_t value : {w, h, frameRows, storage, int32_t(colour.size()), int32_t(alpha.size()), -1, -1})
        AppendInt32(out, value);
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), alpha.begin(), alpha.end());
    return out;
}

struct Entry
{
    std::string name;
    Bytes blob;
};

uint64_t Digest(const Bytes& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

std::string MakeSource(const std::vector<Entry>& entries, const std::vector<size_t>& offsets, const char* binPath,
                       uint64_t digest)
{
    std::ostringstream out;
    out << "// Generated at build time by tools/DrawProductImages.cpp; do not edit.\n"
        << "#include \"product/YProductImages.h\"\n\n"
        << "// The blobs, pulled in by the assembler. The digest changes with the file, so a compiler\n"
        << "// cache never answers an object of other bytes.\n"
        << "__asm__(\".section .rodata\\n\"\n"
        << "        \".balign 16\\n\"\n"
        << "        \".type corvaleProductImageBytes, @object\\n\"\n"
        << "        \".hidden corvaleProductImageBytes\\n\"\n"
        << "        \".globl corvaleProductImageBytes\\n\"\n"
        << "        \"corvaleProductImageBytes:\\n\"\n"
        << "        \".incbin \\\"" << binPath << "\\\"\\n\"\n"
        << "        \".size corvaleProductImageBytes, .-corvaleProductImageBytes\\n\"\n"
        << "        \".previous\\n\");\n\n"
        << "extern \"C\" __attribute__((visibility(\"hidden\"))) const uint8_t corvaleProductImageBytes[];\n\n"
        << "namespace corvale::embedded\n{\n\n"
        << "extern const uint64_t kProductImageDigest;\n"
        << "const uint64_t kProductImageDigest = 0x" << std::hex << digest << std::dec << "ull;\n\n"
        << "extern const YProductImage kProductImages[];\nextern const int32_t kProductImageCount;\n\n"
        << "const YProductImage kProductImages[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i)
        out << "    {\"" << entries[i].name << "\", corvaleProductImageBytes + " << offsets[i] << ", "
            << entries[i].blob.size() << "},\n";
    out << "};\nconst int32_t kProductImageCount = " << entries.size() << ";\n\n} // namespace corvale::embedded\n";
    return out.str();
}

bool WriteFile(const char* path, const void* data, size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(file);
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: DrawProductImages <ProductDescriptor.xml> <ProcessorConfiguration.xml> "
                             "<caption font> <output.cpp> <output.bin>\n");
        return 2;
    }
    const char* sourcePath = argv[4];
    const char* dataPath = argv[5];
    try
    {
        const std::vector<SkinPlace> places = ReadPlaces(argv[1]);
        const std::vector<Caption> captions = PlaceCaptions(places, ReadMultiParameterNames(argv[2]));
        std::unique_ptr<CaptionFont> font;
        if (std::ifstream(argv[3]).good())
        {
            corvale::YFreeTypeLibrary::Start();
            font = std::make_unique<CaptionFont>(argv[3]);
        }
        else
            std::fprintf(stderr, "DrawProductImages: no caption font at \"%s\"; the backgrounds carry no captions\n",
                         argv[3]);
        // Each colouring's sizes, drawn when its first size is asked for.
        std::map<const Theme*, std::vector<YBitmap>> backgrounds;
        const auto background = [&](const Theme& theme, size_t size)
        {
            std::vector<YBitmap>& sizes = backgrounds[&theme];
            if (sizes.empty())
                sizes = DrawBackgroundSizes(places, theme, captions, font.get());
            return sizes[size];
        };
        const KnobLook dark{0xFF4A505Cu, 0xFF1A1D23u, 0xFF3A3F4Au, 0xFF1E2127u, 0xFFE8ECF2u};
        const KnobLook silver{0xFF9AA0AAu, 0xFF4A4F58u, 0xFFE4E7EBu, 0xFFA8ADB5u, 0xFF1A1D23u};
        const KnobLook smallDark{0xFF545B68u, 0xFF1C1F25u, 0xFF343944u, 0xFF1C1F25u, kTeal};

        struct Job
        {
            const char* name;
            std::function<YBitmap()> draw;
            int32_t storage;
            int32_t frameRows;
        };
        // The registration order.
        const std::vector<Job> jobs = {
            {"A", [] { return DrawButton(46, 46, GlyphA); }, kStorePixels, 0},
            {"B", [] { return DrawButton(46, 46, GlyphB); }, kStorePixels, 0},
            {"copy", [] { return DrawButton(90, 46, GlyphCopy); }, kStorePixels, 0},
            {"FADER", [] { return DrawFaderCap(); }, kStorePixels, 0},
            // The live handle over the drawn one: clear, it only takes the mouse.
            {"FADERorez",
             []
             {
                 YBitmap clear(104, 52);
                 clear.Fill(0);
                 return clear;
             },
             kStorePixels, 0},
            {"GREEN_plugin", [&] { return background(kGreenTheme, 0); }, kStoreJpeg, 0},
            {"GREEN_plugin2", [&] { return background(kGreenTheme, 1); }, kStoreJpeg, 0},
            {"GREEN_plugin3", [&] { return background(kGreenTheme, 2); }, kStoreJpeg, 0},
            {"HELP", [] { return DrawButton(48, 48, GlyphHelp); }, kStorePixels, 0},
            {"KNOBA", [&] { return DrawKnobStrip(160, dark); }, kStoreJpegAlpha, 160},
            {"KNOBB", [&] { return DrawKnobStrip(112, smallDark); }, kStoreJpegAlpha, 112},
            {"KNOBC", [&] { return DrawKnobStrip(112, silver); }, kStoreJpegAlpha, 112},
            {"L",
             [] { return DrawButton(43, 43, [](Painter& p, double x, double y, double s, uint32_t c)
                                    { GlyphTriangle(p, x, y, s, c, false); }); },
             kStorePixels, 0},
            {"LED", [] { return DrawLed(); }, kStorePixels, 0},
            {"metr", [] { return DrawMeter(); }, kStoreJpegAlpha, 0},
            {"model", [] { return DrawModelSwitch(); }, kStorePixels, 0},
            {"modelBG", [] { return StackFrames({DrawModelFrame(-1), DrawModelFrame(-1), DrawModelFrame(-1)}); },
             kStorePixels, 0},
            {"PINK_plugin", [&] { return background(kPinkTheme, 0); }, kStoreJpeg, 0},
            {"PINK_plugin2", [&] { return background(kPinkTheme, 1); }, kStoreJpeg, 0},
            {"PINK_plugin3", [&] { return background(kPinkTheme, 2); }, kStoreJpeg, 0},
            {"plugin", [&] { return background(kMainTheme, 0); }, kStoreJpeg, 0},
            {"plugin2", [&] { return background(kMainTheme, 1); }, kStoreJpeg, 0},
            {"plugin3", [&] { return background(kMainTheme, 2); }, kStoreJpeg, 0},
            {"R",
             [] { return DrawButton(43, 43, [](Painter& p, double x, double y, double s, uint32_t c)
                                    { GlyphTriangle(p, x, y, s, c, true); }); },
             kStorePixels, 0},
            {"redo",
             [] { return DrawButton(46, 46, [](Painter& p, double x, double y, double s, uint32_t c)
                                    { GlyphUndo(p, x, y, s, c, true); }); },
             kStorePixels, 0},
            {"SWITCH", [] { return DrawBypassSwitch(); }, kStorePixels, 0},
            {"undo",
             [] { return DrawButton(46, 46, [](Painter& p, double x, double y, double s, uint32_t c)
                                    { GlyphUndo(p, x, y, s, c, false); }); },
             kStorePixels, 0},
            {"VINTAGEDIGI", [] { return DrawVintageDigital(); }, kStorePixels, 0},
        };

        std::vector<Entry> entries;
        Bytes all;
        std::vector<size_t> offsets;
        for (const Job& job : jobs)
        {
            Entry entry{job.name, EncodeYIMG(job.draw(), job.storage, job.frameRows)};
            while (all.size() % 16 != 0)
                all.push_back(0);
            offsets.push_back(all.size());
            all.insert(all.end(), entry.blob.begin(), entry.blob.end());
            entries.push_back(std::move(entry));
        }
        if (!WriteFile(dataPath, all.data(), all.size()))
        {
            std::fprintf(stderr, "DrawProductImages: cannot write %s\n", dataPath);
            return 1;
        }
        const std::string source = MakeSource(entries, offsets, dataPath, Digest(all));
        if (!WriteFile(sourcePath, source.data(), source.size()))
        {
            std::fprintf(stderr, "DrawProductImages: cannot write %s\n", sourcePath);
            return 1;
        }
        return 0;
    }
    catch (const corvale::YException& error)
    {
        std::fprintf(stderr, "DrawProductImages: %s\n", Narrow(error.GetMessage()).c_str());
        return 1;
    }
}
