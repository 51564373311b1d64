// Build-time tool: draws the style's standard pictures with the software rasterizer — the 139
// icons at 13 and 26 pixels and the 15 cursor pictures (64 x 64) — and emits a C++ source with
// them as zlib streams in the tables the style decodes, plus the function that registers them.
//
// Usage: DrawStyleImages <output.cpp>
// The source also defines InstallBuiltInStyle, which the executables that show the style without
// the product's start-up (tests, benchmarks, fuzz targets) call.
// Every picture is drawn at four times its size, white on black, and averaged down. The
// pictograms of the menus and windows (sizes, clipboard, saving, the web, help, mail, folders,
// drives, places, check boxes...) are drawn on the small size's pixel grid, so that they are sharp
// at 13 and at 26 pixels; the others are simple geometric marks told apart by a dot.

#include "ToolDataRoot.h"
#include "core/YException.h"
#include "gui/YBitmap.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using corvale::YPoint;
using corvale::YPointF;
using corvale::YRect;

constexpr int32_t kIconCount = 139;
constexpr int32_t kCursorPictures = 15;
constexpr int32_t kSupersample = 4;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Draws in a unit square (0..1 both ways) onto a drawer of side pixels.
class Canvas
{
public:
    Canvas(corvale::YDrawer& target, int32_t side) : drawer(target), size(side) {}

    YPointF P(double x, double y) const { return YPointF{x * size, y * size}; }
    void Polygon(std::initializer_list<std::pair<double, double>> points, uint32_t color = kWhite)
    {
        std::vector<YPointF> list;
        for (const auto& p : points)
            list.push_back(P(p.first, p.second));
        drawer.FillPolygon(std::span<const YPointF>(list.data(), list.size()), color, 1, YPoint{});
    }
    // The polygon fill covers the pixels up to its right and lower edges with them: those edges
    // come in by half a pixel of the large drawing, so that a box covers whole pixels.
    void Box(double x0, double y0, double x1, double y1, uint32_t color = kWhite)
    {
        const double inset = 0.5 / size;
        Polygon({{x0, y0}, {x1 - inset, y0}, {x1 - inset, y1 - inset}, {x0, y1 - inset}}, color);
    }
    void Frame(double x0, double y0, double x1, double y1, double w, uint32_t color = kWhite)
    {
        Box(x0, y0, x1, y0 + w, color);
        Box(x0, y1 - w, x1, y1, color);
        Box(x0, y0, x0 + w, y1, color);
        Box(x1 - w, y0, x1, y1, color);
    }
    void Polygon(const std::vector<std::pair<double, double>>& points, uint32_t color = kWhite)
    {
        std::vector<YPointF> list;
        for (const auto& p : points)
            list.push_back(P(p.first, p.second));
        drawer.FillPolygon(std::span<const YPointF>(list.data(), list.size()), color, 1, YPoint{});
    }
    void Ellipse(double cx, double cy, double rx, double ry, uint32_t color = kWhite)
    {
        std::vector<YPointF> list;
        for (int32_t i = 0; i < 64; ++i)
            list.push_back(P(cx + rx * std::cos(2 * kPi * i / 64), cy + ry * std::sin(2 * kPi * i / 64)));
        drawer.FillPolygon(std::span<const YPointF>(list.data(), list.size()), color, 1, YPoint{});
    }
    void Disc(double cx, double cy, double r, uint32_t color = kWhite) { Ellipse(cx, cy, r, r, color); }
    void Ring(double cx, double cy, double r, double w)
    {
        Disc(cx, cy, r);
        Disc(cx, cy, r - w, 0xFF000000u);
    }
    // A thick segment as a quadrilateral.
    void Bar(double x0, double y0, double x1, double y1, double w, uint32_t color = kWhite)
    {
        const double dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
        const double nx = -dy / length * w / 2, ny = dx / length * w / 2;
        Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, color);
    }

private:
    corvale::YDrawer& drawer;
    int32_t size;
};

constexpr uint32_t kHole = 0xFF000000u;

// The pictograms of the menus and windows, drawn on the 13 x 13 grid of the small size: a unit is
// a pixel at 13 and two at 26, so shapes on whole units (lines one unit wide, boxes) come out
// without blurred edges at both sizes. They are masks that the style paints in its light text
// colour on dark panels: line drawings with open insides, few solid areas.
class Grid
{
public:
    explicit Grid(Canvas& canvas) : c(canvas) {}

    static double U(double v) { return v / 13.0; }
    void Box(double x0, double y0, double x1, double y1, uint32_t color = kWhite) { c.Box(U(x0), U(y0), U(x1), U(y1), color); }
    // An outline one unit wide (or w) just inside the box.
    void Frame(double x0, double y0, double x1, double y1, double w = 1.0)
    {
        Box(x0, y0, x1, y0 + w);
        Box(x0, y1 - w, x1, y1);
        Box(x0, y0, x0 + w, y1);
        Box(x1 - w, y0, x1, y1);
    }
    void Disc(double cx, double cy, double r, uint32_t color = kWhite) { c.Disc(U(cx), U(cy), U(r), color); }
    void Ellipse(double cx, double cy, double rx, double ry, uint32_t color = kWhite)
    {
        c.Ellipse(U(cx), U(cy), U(rx), U(ry), color);
    }
    // A ring of outer radius r and width w; its inside is cut out.
    void Ring(double cx, double cy, double r, double w = 1.0)
    {
        Disc(cx, cy, r);
        Disc(cx, cy, r - w, kHole);
    }
    void Bar(double x0, double y0, double x1, double y1, double w = 1.0, uint32_t color = kWhite)
    {
        c.Bar(U(x0), U(y0), U(x1), U(y1), U(w), color);
    }
    void Polygon(std::vector<std::pair<double, double>> points, uint32_t color = kWhite)
    {
        for (auto& p : points)
            p = {U(p.first), U(p.second)};
        c.Polygon(points, color);
    }

private:
    Canvas& c;
};

// A magnifying glass: the lens ring and its handle to the lower right; its inside stays open.
void Magnifier(Grid& g, double r)
{
    g.Ring(5.5, 5.5, r, 1.2);
    g.Bar(5.5 + r * 0.68, 5.5 + r * 0.68, 12.2, 12.2, 2.0);
}

// An arrow down (or up) through the middle: a stem and a head.
void VerticalArrow(Grid& g, bool down, double top, double bottom)
{
    if (down)
    {
        g.Box(6, top, 7, bottom - 3);
        g.Polygon({{3, bottom - 3.5}, {10, bottom - 3.5}, {6.5, bottom}});
    }
    else
    {
        g.Box(6, top + 3, 7, bottom);
        g.Polygon({{3, top + 3.5}, {10, top + 3.5}, {6.5, top}});
    }
}

// A folder: its tab and its body's outline.
void Folder(Grid& g)
{
    g.Box(1, 2, 6, 4);
    g.Frame(1, 3, 12, 11);
}

// A heart, filled.
void Heart(Grid& g, uint32_t color, double inset)
{
    const double r = 2.9 - inset;
    g.Disc(3.9 + inset * 0.3, 4.9 + inset * 0.2, r, color);
    g.Disc(9.1 - inset * 0.3, 4.9 + inset * 0.2, r, color);
    g.Polygon({{1.2 + inset * 1.4, 6.2}, {11.8 - inset * 1.4, 6.2}, {6.5, 11.8 - inset * 1.6}}, color);
}

// A curved arrow turning back to the left (undo) or on to the right (redo): the upper half of a
// ring with the head at its end pointing down.
void TurnArrow(Grid& g, bool left)
{
    const auto x = [left](double v) { return left ? v : 13.0 - v; };
    g.Ring(6.5, 7.5, 4.6, 1.3);
    g.Box(0, 7.5, 13, 13, kHole);
    g.Polygon({{x(0.3), 7.0}, {x(4.8), 7.0}, {x(2.55), 10.4}});
}

// Draws the pictogram of the icon on the grid; false for the icons without one of their own.
bool DrawGridIcon(Grid& g, int32_t index)
{
    switch (index)
    {
    case 14: // duplicate
    case 63: // clipboardcopy: a page in front of another
        g.Frame(1, 1, 8, 9);
        g.Box(4, 4, 12, 12, kHole);
        g.Frame(4, 4, 12, 12);
        g.Box(6, 7, 10, 8);
        g.Box(6, 9, 10, 10);
        return true;
    case 64: // clipboardpaste: a clipboard with its clip and a written page
        g.Frame(2, 2, 11, 13);
        g.Box(4, 1, 9, 4);
        g.Box(4, 6, 9, 7);
        g.Box(4, 8, 9, 9);
        g.Box(4, 10, 7, 11);
        return true;
    case 15: // report: a page with lines of text
        g.Frame(2, 1, 11, 12);
        g.Box(4, 3, 9, 4);
        g.Box(4, 5, 9, 6);
        g.Box(4, 7, 9, 8);
        g.Box(4, 9, 7, 10);
        return true;
    case 16: // list: bullets and lines
        for (const double y : {2.0, 6.0, 10.0})
        {
            g.Box(1, y, 3, y + 2);
            g.Box(5, y + 0.5, 12, y + 1.5);
        }
        return true;
    case 30: // help: a question mark in a ring
        g.Ring(6.5, 6.5, 6.3, 1.0);
        g.Box(5, 3, 8, 4);
        g.Box(4, 4, 5, 5);
        g.Box(8, 4, 9, 6);
        g.Box(7, 6, 8, 7);
        g.Box(6, 7, 7, 8);
        g.Box(6, 9, 7, 10);
        return true;
    case 35: // load: an open folder
        g.Box(1, 2, 5, 4);
        g.Frame(1, 3, 11, 11);
        g.Polygon({{3, 6}, {12.8, 6}, {11, 11}, {1, 11}}, kHole);
        g.Polygon({{3, 6}, {12.8, 6}, {11, 11}, {1, 11}});
        g.Polygon({{4, 7}, {11.4, 7}, {10.2, 10}, {2.6, 10}}, kHole);
        return true;
    case 36: // save: a floppy disk
        g.Frame(1, 1, 12, 12);
        g.Frame(4, 1, 9, 5);
        g.Box(6, 2, 7, 4);
        g.Box(3, 7, 10, 12);
        g.Box(4, 8, 9, 11, kHole);
        return true;
    case 38: // download: an arrow down into a tray
    case 39: // upload: an arrow up out of it
        VerticalArrow(g, index == 38, 1, 9);
        g.Box(1, 11, 12, 12);
        g.Box(1, 9, 2, 12);
        g.Box(11, 9, 12, 12);
        return true;
    case 40: // export: an arrow out of a box
    case 41: // import: an arrow into it
        g.Box(1, 5, 2, 12);
        g.Box(1, 11, 9, 12);
        g.Box(8, 9, 9, 12);
        g.Box(1, 5, 4, 6);
        if (index == 40)
        {
            g.Bar(4.5, 8.5, 10.5, 2.5, 1.2);
            g.Polygon({{7, 1.5}, {12, 1}, {11.5, 6}});
        }
        else
        {
            g.Bar(11.5, 1.5, 6.5, 6.5, 1.2);
            g.Polygon({{4, 4}, {4, 9}, {9, 9}});
        }
        return true;
    case 42: // directory: a folder
        Folder(g);
        return true;
    case 43: // directoryup: a folder with an arrow up (the top of the tree)
        Folder(g);
        g.Polygon({{6.5, 4.5}, {9.5, 7.5}, {3.5, 7.5}});
        g.Box(6, 7, 7, 10);
        return true;
    case 44: // drive: a disk drive with its light
        g.Frame(1, 4, 12, 10);
        g.Box(3, 6, 7, 8);
        g.Box(9, 6, 10, 8);
        g.Box(2, 10, 3, 11);
        g.Box(10, 10, 11, 11);
        return true;
    case 45: // ok
    case 47: // enable
        g.Bar(1.8, 6.8, 5.0, 10.0, 1.8);
        g.Bar(4.4, 10.0, 11.4, 3.0, 1.8);
        return true;
    case 48: // pencil
        g.Bar(3.2, 9.8, 10.2, 2.8, 2.6);
        g.Polygon({{1.2, 11.8}, {2.0, 8.6}, {4.4, 11.0}});
        return true;
    case 54: // undo
    case 55: // redo
        TurnArrow(g, index == 54);
        return true;
    case 61: // lock: a closed padlock
    case 62: // unlock: its shackle open
        if (index == 61)
        {
            g.Box(4, 1, 9, 2);
            g.Box(4, 1, 5, 6);
            g.Box(8, 1, 9, 6);
        }
        else
        {
            // Lifted out on its left.
            g.Box(7, 0, 12, 1);
            g.Box(7, 0, 8, 3);
            g.Box(11, 0, 12, 6);
        }
        g.Box(2, 6, 11, 12);
        g.Box(6, 8, 7, 10, kHole);
        return true;
    case 82: // zoomin: a magnifier with a plus
    case 83: // zoomout: with a minus
    case 84: // zoomdefault: with a full square (the actual size)
        Magnifier(g, 4.6);
        if (index == 84)
            g.Box(4, 4, 7, 7);
        else
            g.Box(3.5, 5, 7.5, 6);
        if (index == 82)
            g.Box(5, 3.5, 6, 7.5);
        return true;
    case 92: // checkboxoff: an empty box
    case 93: // checkboxon: the box with a tick
    case 94: // checkboxgrayed: the box half filled
        g.Frame(1, 1, 12, 12);
        if (index == 93)
        {
            g.Bar(3.2, 6.6, 5.6, 9.0, 1.6);
            g.Bar(5.0, 9.0, 10.0, 4.0, 1.6);
        }
        else if (index == 94)
            g.Box(4, 4, 9, 9);
        return true;
    case 95: // www: a globe
        g.Ring(6.5, 6.5, 6.0, 1.0);
        g.Ellipse(6.5, 6.5, 2.8, 6.0);
        g.Ellipse(6.5, 6.5, 1.8, 5.0, kHole);
        g.Box(1, 6, 12, 7);
        g.Box(6, 1, 7, 12);
        return true;
    case 96: // mail: an envelope
        g.Frame(1, 3, 12, 11);
        g.Bar(1.6, 3.6, 6.5, 7.8, 1.1);
        g.Bar(6.5, 7.8, 11.4, 3.6, 1.1);
        return true;
    case 109: // heartfull
        Heart(g, kWhite, 0.0);
        return true;
    case 110: // heartempty
        Heart(g, kWhite, 0.0);
        Heart(g, kHole, 1.1);
        return true;
    case 111: // presets: a stack of cards
        g.Frame(3, 1, 12, 9);
        g.Box(1, 3, 10, 12, kHole);
        g.Frame(1, 4, 10, 12);
        g.Box(3, 7, 8, 8);
        g.Box(3, 9, 6, 10);
        return true;
    case 112: // randomize: a die showing five
        g.Frame(1, 1, 12, 12);
        for (const auto& pip : {std::pair{3.0, 3.0}, {8.0, 3.0}, {5.5, 5.5}, {3.0, 8.0}, {8.0, 8.0}})
            g.Box(pip.first, pip.second, pip.first + 2, pip.second + 2);
        return true;
    case 114: // settings: a cog wheel
        for (int32_t i = 0; i < 8; ++i)
        {
            const double a = kPi * i / 4;
            g.Bar(6.5 + 3.5 * std::cos(a), 6.5 + 3.5 * std::sin(a), 6.5 + 6.0 * std::cos(a),
                  6.5 + 6.0 * std::sin(a), 2.0);
        }
        g.Ring(6.5, 6.5, 4.8, 2.2);
        return true;
    case 115: // menu: three bars
        g.Box(1, 2, 12, 3);
        g.Box(1, 6, 12, 7);
        g.Box(1, 10, 12, 11);
        return true;
    case 121: // search: a magnifier
        Magnifier(g, 4.6);
        return true;
    case 123: // keyboard: keys in a case
        g.Frame(0, 3, 13, 11);
        for (const double x : {2.0, 4.0, 6.0, 8.0, 10.0})
            g.Box(x, 5, x + 1, 6);
        g.Box(2, 7, 3, 8);
        g.Box(10, 7, 11, 8);
        g.Box(4, 7, 9, 8);
        return true;
    case 128: // layout: a screen on its stand (the desktop)
        g.Frame(1, 1, 12, 9);
        g.Box(6, 9, 7, 11);
        g.Box(3, 11, 10, 12);
        return true;
    case 130: // network: three linked nodes
        g.Bar(3, 10, 6.5, 3, 1.0);
        g.Bar(6.5, 3, 10, 10, 1.0);
        g.Box(3, 9.5, 10, 10.5);
        g.Disc(6.5, 3, 2.2);
        g.Disc(2.8, 10.2, 2.2);
        g.Disc(10.2, 10.2, 2.2);
        return true;
    case 133: // user: a head and shoulders
        g.Ring(6.5, 4.0, 3.0, 1.0);
        g.Ellipse(6.5, 13.0, 5.5, 5.5);
        g.Ellipse(6.5, 13.0, 4.5, 4.5, kHole);
        g.Box(0, 12, 13, 13, kHole);
        return true;
    case 134: // signal: a pulse train
        g.Box(0, 9, 3, 10);
        g.Box(3, 3, 4, 10);
        g.Box(3, 3, 7, 4);
        g.Box(6, 3, 7, 10);
        g.Box(6, 9, 10, 10);
        g.Box(9, 3, 10, 10);
        g.Box(9, 3, 13, 4);
        return true;
    default: return false;
    }
}

// A triangle pointing in a direction (0 left, 1 right, 2 up, 3 down).
void Arrow(Canvas& c, int32_t direction, double reach)
{
    const double a = 0.5 - reach, b = 0.5 + reach;
    switch (direction)
    {
    case 0: c.Polygon({{a, 0.5}, {b, 0.5 - reach}, {b, 0.5 + reach}}); break;
    case 1: c.Polygon({{b, 0.5}, {a, 0.5 - reach}, {a, 0.5 + reach}}); break;
    case 2: c.Polygon({{0.5, a}, {0.5 + reach, b}, {0.5 - reach, b}}); break;
    default: c.Polygon({{0.5, b}, {0.5 + reach, a}, {0.5 - reach, a}}); break;
    }
}

// A chevron in a direction.
void Chevron(Canvas& c, int32_t direction)
{
    switch (direction)
    {
    case 0: c.Bar(0.65, 0.2, 0.35, 0.5, 0.14); c.Bar(0.35, 0.5, 0.65, 0.8, 0.14); break;
    case 1: c.Bar(0.35, 0.2, 0.65, 0.5, 0.14); c.Bar(0.65, 0.5, 0.35, 0.8, 0.14); break;
    case 2: c.Bar(0.2, 0.65, 0.5, 0.35, 0.14); c.Bar(0.5, 0.35, 0.8, 0.65, 0.14); break;
    default: c.Bar(0.2, 0.35, 0.5, 0.65, 0.14); c.Bar(0.5, 0.65, 0.8, 0.35, 0.14); break;
    }
}

void DrawIcon(Canvas& c, int32_t index)
{
    Grid grid(c);
    if (DrawGridIcon(grid, index))
        return;
    switch (index)
    {
    case 0: case 1: case 2: case 3: Arrow(c, index, 0.3); return;
    case 4: case 5: case 6: case 7: Chevron(c, index - 4); return;
    case 8: Arrow(c, 1, 0.22); return;
    case 9: Arrow(c, 0, 0.22); return;
    case 10: Arrow(c, 2, 0.22); return;
    case 11: Arrow(c, 3, 0.22); return;
    case 12: c.Box(0.42, 0.15, 0.58, 0.85); c.Box(0.15, 0.42, 0.85, 0.58); return; // add
    case 13: case 24: case 26: case 46: c.Bar(0.2, 0.2, 0.8, 0.8, 0.15); c.Bar(0.8, 0.2, 0.2, 0.8, 0.15); return;
    case 23: c.Box(0.15, 0.42, 0.85, 0.58); return; // minus
    case 25: c.Box(0.15, 0.45, 0.85, 0.55); c.Disc(0.5, 0.25, 0.08); c.Disc(0.5, 0.75, 0.08); return; // div
    case 27: c.Frame(0.15, 0.15, 0.85, 0.85, 0.1); c.Box(0.15, 0.15, 0.85, 0.32); return; // maximize
    case 28: c.Frame(0.15, 0.35, 0.65, 0.85, 0.1); c.Frame(0.35, 0.15, 0.85, 0.65, 0.1); return;
    case 29: c.Box(0.15, 0.7, 0.85, 0.85); return; // minimize
    case 31: case 32: Arrow(c, index == 31 ? 2 : 0, 0.25); c.Box(0.15, 0.8, 0.85, 0.9); return; // collapse
    case 65: Arrow(c, 1, 0.3); return; // play
    case 67: c.Box(0.25, 0.2, 0.42, 0.8); c.Box(0.58, 0.2, 0.75, 0.8); return; // pause
    case 68: c.Disc(0.5, 0.5, 0.3); return; // record
    case 70: c.Box(0.22, 0.22, 0.78, 0.78); return; // stop
    case 89: case 90: case 91: c.Disc(0.5, 0.5, 0.12 + 0.05 * (index - 89)); return; // bullets
    case 107: case 108: // stars
    {
        std::vector<std::pair<double, double>> p;
        for (int32_t i = 0; i < 10; ++i)
        {
            const double r = i % 2 == 0 ? 0.4 : 0.17, a = -kPi / 2 + kPi * i / 5;
            p.emplace_back(0.5 + r * std::cos(a), 0.53 + r * std::sin(a));
        }
        c.Polygon({p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]});
        if (index == 108)
            c.Disc(0.5, 0.55, 0.1, 0xFF000000u);
        return;
    }
    case 127: c.Ring(0.5, 0.5, 0.38, 0.1); c.Box(0.46, 0.22, 0.54, 0.54); c.Box(0.46, 0.46, 0.72, 0.54); return;
    case 138: c.Disc(0.5, 0.5, 0.18); return; // controlitem
    default: break;
    }
    // The rest: a ring, a square or a diamond with a mark whose position tells them apart.
    const int32_t shape = index % 3;
    if (shape == 0)
        c.Ring(0.5, 0.5, 0.4, 0.1);
    else if (shape == 1)
        c.Frame(0.12, 0.12, 0.88, 0.88, 0.1);
    else
        c.Polygon({{0.5, 0.08}, {0.92, 0.5}, {0.5, 0.92}, {0.08, 0.5}});
    const double angle = 2 * kPi * (index % 12) / 12.0;
    const uint32_t mark = shape == 2 ? 0xFF000000u : kWhite;
    c.Disc(0.5 + 0.2 * std::cos(angle), 0.5 + 0.2 * std::sin(angle), 0.1, mark);
}

// Cursor pictures: a black shape with a white core, on a transparent ground.
void DrawCursor(Canvas& c, int32_t index, uint32_t color)
{
    switch (index)
    {
    case 0: case 6: case 7: case 8: case 13: case 14: // arrow-like
        c.Polygon({{0.02, 0.02}, {0.02, 0.6}, {0.16, 0.47}, {0.26, 0.7}, {0.33, 0.67}, {0.24, 0.44}, {0.42, 0.42}}, color);
        return;
    case 1: c.Ring(0.25, 0.35, 0.2, 0.06); return;
    case 2: c.Bar(0.39, 0.1, 0.39, 0.6, 0.05, color); c.Bar(0.08, 0.35, 0.7, 0.35, 0.05, color); return;
    case 3: c.Bar(0.2, 0.05, 0.2, 0.55, 0.05, color); c.Bar(0.1, 0.06, 0.3, 0.06, 0.04, color); c.Bar(0.1, 0.54, 0.3, 0.54, 0.04, color); return;
    case 4: c.Disc(0.3, 0.25, 0.2, color); c.Bar(0.3, 0.02, 0.3, 0.3, 0.1, color); return;
    case 5: c.Ring(0.39, 0.28, 0.22, 0.06); c.Bar(0.24, 0.13, 0.54, 0.43, 0.06, color); return;
    case 9: case 10: case 11: case 12:
        c.Bar(0.25, 0.26, 0.85, 0.26, 0.06, color);
        c.Bar(0.55, 0.05, 0.55, 0.5, 0.06, color);
        return;
    default: c.Disc(0.2, 0.2, 0.15, color); return;
    }
}

// The supersampled picture of side pixels: coverage from the red bytes of the large drawing.
std::vector<uint8_t> Coverage(int32_t side, bool cursor, int32_t index, uint32_t color)
{
    const int32_t big = side * kSupersample;
    corvale::YBitmap bitmap(big, big);
    bitmap.Fill(0xFF000000u);
    corvale::YDrawerToYBitmap drawer(&bitmap);
    Canvas canvas(drawer, big);
    if (cursor)
        DrawCursor(canvas, index, color);
    else
        DrawIcon(canvas, index);
    std::vector<uint8_t> out(size_t(side) * side);
    const uint32_t* pixels = bitmap.GetPixels();
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
        {
            uint32_t sum = 0;
            for (int32_t j = 0; j < kSupersample; ++j)
                for (int32_t i = 0; i < kSupersample; ++i)
                    sum += (pixels[(y * kSupersample + j) * big + x * kSupersample + i] >> 16) & 0xFFu;
            out[size_t(y) * side + x] = uint8_t(sum / (kSupersample * kSupersample));
        }
    return out;
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

std::vector<uint8_t> MaskStream(int32_t side, int32_t index)
{
    std::vector<uint8_t> out = {'M', 'A', 'S', 'K'};
    Put32(out, uint32_t(side));
    Put32(out, uint32_t(side));
    Put32(out, 0);
    Put32(out, 0);
    const std::vector<uint8_t> coverage = Coverage(side, false, index, kWhite);
    out.insert(out.end(), coverage.begin(), coverage.end());
    return out;
}

// A 64 x 64 uncompressed true-colour TGA with alpha, rows from the top.
std::vector<uint8_t> CursorTGA(int32_t index)
{
    constexpr int32_t side = 64;
    const std::vector<uint8_t> outline = Coverage(side, true, index, kWhite);
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, side, 0, side, 0, 32, 0x28};
    for (int32_t p = 0; p < side * side; ++p)
    {
        // A dark rim around a light core: the shape grown by one pixel in black.
        const int32_t x = p % side, y = p / side;
        uint8_t rim = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < side && y + dy >= 0 && y + dy < side)
                    rim = std::max(rim, outline[size_t((y + dy) * side + x + dx)]);
        const uint8_t core = outline[size_t(p)];
        out.insert(out.end(), {core, core, core, rim});
    }
    return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes)
{
    corvale::YMemoryStream target;
    corvale::YZlibStream zlib;
    zlib.Init(&target, true, 100);
    zlib.Write(bytes.data(), int64_t(bytes.size()));
    zlib.Finish();
    zlib.Terminate();
    return std::vector<uint8_t>(target.GetData(), target.GetData() + target.GetSize());
}

void EmitArray(std::ostringstream& out, const std::string& name, const std::vector<uint8_t>& bytes)
{
    out << "const uint8_t " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i)
        out << (i % 24 == 0 ? "\n" : "") << unsigned(bytes[i]) << ',';
    out << "};\n";
}

constexpr int32_t kHotSpots[16][2] = {{1, 1},   {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18},
                                      {8, 0},   {14, 5},  {10, 0},  {35, 33}, {30, 18}, {30, 23},
                                      {36, 16}, {10, 0},  {1, 1},   {1, 1}};

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: DrawStyleImages <output.cpp>\n");
        return 2;
    }
    try
    {
        std::ostringstream out;
        out << "// Generated at build time by tools/DrawStyleImages.cpp; do not edit.\n"
            << "#include \"gui/styles/YStyle.h\"\n#include \"io/streams/YMemoryStream.h\"\n"
            << "#include \"io/files/YResourceLibrary.h\"\n#include \"module/YSharedResources.h\"\n\n"
            << "namespace corvale\n{\nnamespace embedded\n{\nextern const uint8_t kBuiltInResources[];\n"
            << "extern const int64_t kBuiltInResourcesSize;\n} // namespace embedded\nnamespace\n{\n\n";
        std::vector<size_t> sizes13, sizes26, cursorSizes;
        for (int32_t i = 0; i < kIconCount; ++i)
        {
            const std::vector<uint8_t> small = Deflate(MaskStream(13, i));
            const std::vector<uint8_t> large = Deflate(MaskStream(26, i));
            EmitArray(out, "kIcon13_" + std::to_string(i), small);
            EmitArray(out, "kIcon26_" + std::to_string(i), large);
            sizes13.push_back(small.size());
            sizes26.push_back(large.size());
        }
        for (int32_t i = 0; i < kCursorPictures; ++i)
        {
            const std::vector<uint8_t> picture = Deflate(CursorTGA(i));
            EmitArray(out, "kCursor_" + std::to_string(i), picture);
            cursorSizes.push_back(picture.size());
        }
        for (const char* size : {"13", "26"})
        {
            out << "const YStdImageRecord kIcons" << size << "[] = {\n";
            for (int32_t i = 0; i < kIconCount; ++i)
                out << "    {" << (size[0] == '1' ? sizes13[size_t(i)] : sizes26[size_t(i)]) << ", kIcon" << size << '_'
                    << i << "},\n";
            out << "};\n";
        }
        out << "const YStdCursorRecord kCursors[] = {\n";
        for (int32_t i = 0; i < 16; ++i)
        {
            // The two drop cursors share one picture.
            const int32_t picture = i < kCursorPictures ? i : kCursorPictures - 1;
            out << "    {" << kHotSpots[i][0] << ", " << kHotSpots[i][1] << ", " << cursorSizes[size_t(picture)]
                << ", kCursor_" << picture << "},\n";
        }
        out << "};\nconst YStdImageTables kTables{kIcons13, kIcons26, kCursors};\n\n} // namespace\n\n"
            << "void RegisterBuiltInStdImages() noexcept { RegisterStdImageTables(&kTables); }\n\n"
            << "void InstallBuiltInStyle()\n{\n    RegisterBuiltInStdImages();\n"
            << "    YMemoryStream source;\n"
            << "    source.AttachBuffer(static_cast<const void*>(embedded::kBuiltInResources), "
               "embedded::kBuiltInResourcesSize);\n"
            << "    YSharedResources::Get().GetResourceLibrary().Load(source);\n}\n\n"
            << "} // namespace corvale\n";
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file)
        {
            std::fprintf(stderr, "DrawStyleImages: cannot write %s\n", argv[1]);
            return 1;
        }
    }
    catch (const corvale::YException& error)
    {
        const std::u16string message = error.GetMessage().ToU16String();
        std::fprintf(stderr, "DrawStyleImages: %s\n", std::string(message.begin(), message.end()).c_str());
        return 1;
    }
    return 0;
}
