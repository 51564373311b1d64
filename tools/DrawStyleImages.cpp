// Build-time tool: draws the style's standard pictures with the software rasterizer — the 139
// icons at 13 and 26 pixels and the 15 cursor pictures (64 x 64) — and emits a C++ source with
// them as zlib streams in the tables the style decodes, plus the function that registers them.
//
// Usage: DrawStyleImages <output.cpp>
// The source also defines InstallBuiltInStyle, which the executables that show the style without
// the product's start-up (tests, benchmarks, fuzz targets) call.
// Every picture is a simple geometric pictogram drawn at four times its size, white on black,
// and averaged down, so the coverage is smooth at both sizes.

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
    void Box(double x0, double y0, double x1, double y1, uint32_t color = kWhite)
    {
        Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, color);
    }
    void Frame(double x0, double y0, double x1, double y1, double w, uint32_t color = kWhite)
    {
        Box(x0, y0, x1, y0 + w, color);
        Box(x0, y1 - w, x1, y1, color);
        Box(x0, y0, x0 + w, y1, color);
        Box(x1 - w, y0, x1, y1, color);
    }
    void Disc(double cx, double cy, double r, uint32_t color = kWhite)
    {
        std::vector<YPointF> list;
        for (int32_t i = 0; i < 48; ++i)
            list.push_back(P(cx + r * std::cos(2 * kPi * i / 48), cy + r * std::sin(2 * kPi * i / 48)));
        drawer.FillPolygon(std::span<const YPointF>(list.data(), list.size()), color, 1, YPoint{});
    }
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
    case 45: case 47: case 93: c.Bar(0.15, 0.5, 0.4, 0.78, 0.14); c.Bar(0.4, 0.78, 0.85, 0.22, 0.14); return; // ok
    case 65: Arrow(c, 1, 0.3); return; // play
    case 67: c.Box(0.25, 0.2, 0.42, 0.8); c.Box(0.58, 0.2, 0.75, 0.8); return; // pause
    case 68: c.Disc(0.5, 0.5, 0.3); return; // record
    case 70: c.Box(0.22, 0.22, 0.78, 0.78); return; // stop
    case 89: case 90: case 91: c.Disc(0.5, 0.5, 0.12 + 0.05 * (index - 89)); return; // bullets
    case 92: c.Frame(0.15, 0.15, 0.85, 0.85, 0.1); return; // checkbox off
    case 94: c.Frame(0.15, 0.15, 0.85, 0.85, 0.1); c.Box(0.32, 0.32, 0.68, 0.68); return; // grayed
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
    case 121: c.Ring(0.42, 0.42, 0.26, 0.1); c.Bar(0.6, 0.6, 0.85, 0.85, 0.14); return; // search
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
