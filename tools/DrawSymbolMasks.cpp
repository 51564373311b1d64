// Build-time tool: draws the signal-generator editor's four shape symbols (sine, triangle,
// rectangle, saw; 32 x 22 coverage masks) with the software rasterizer and writes them as
// zlib-compressed "MASK" streams: one binary file holding the four and a C++ source that pulls it
// in with the assembler's .incbin and files the blocks (YSymbolMasks.h).
//
// Usage: DrawSymbolMasks <output.cpp> <output.bin>
// Each symbol is an opaque outline about two pixels wide over a translucent fill between the
// curve and the centre line (the saw: below its ramp), drawn at four times its size and averaged
// down, so slanted edges come out smooth.

#include "ToolDataRoot.h"
#include "core/YException.h"
#include "gui/YBitmap.h"
#include "gui/graphs/generators/YSymbolMasks.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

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

constexpr int32_t kWidth = corvale::kSymbolMaskWidth;
constexpr int32_t kHeight = corvale::kSymbolMaskHeight;
constexpr int32_t kSupersample = 4;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLeft = 2.0, kRight = 30.0, kTop = 3.0, kBottom = 19.0, kCentre = 11.0;
constexpr double kOutlineWidth = 2.0;

using Points = std::vector<YPointF>;

struct Symbol
{
    Points outline; // the line drawn opaque
    Points fill;    // the closed area drawn translucent
    uint8_t fillCoverage = 0;
};

Symbol Sine()
{
    Symbol symbol;
    constexpr int32_t steps = 56;
    for (int32_t i = 0; i <= steps; ++i)
    {
        const double t = double(i) / steps;
        symbol.outline.push_back({kLeft + (kRight - kLeft) * t, kCentre - (kCentre - kTop) * std::sin(2 * kPi * t)});
    }
    symbol.fill = symbol.outline;
    symbol.fillCoverage = 64;
    return symbol;
}

Symbol Triangle()
{
    const double quarter = (kRight - kLeft) / 4;
    Symbol symbol;
    symbol.outline = {{kLeft, kCentre}, {kLeft + quarter, kTop}, {kRight - quarter, kBottom}, {kRight, kCentre}};
    symbol.fill = symbol.outline;
    symbol.fillCoverage = 77;
    return symbol;
}

Symbol Rectangle()
{
    const double middle = (kLeft + kRight) / 2;
    Symbol symbol;
    symbol.outline = {{kLeft, kCentre}, {kLeft, kTop},       {middle, kTop},
                      {middle, kBottom}, {kRight, kBottom}, {kRight, kCentre}};
    symbol.fill = symbol.outline;
    symbol.fillCoverage = 77;
    return symbol;
}

Symbol Saw()
{
    Symbol symbol;
    symbol.outline = {{kLeft, kBottom}, {kLeft, kTop}, {kRight, kBottom}};
    symbol.fill = symbol.outline;
    symbol.fillCoverage = 77;
    return symbol;
}

class Canvas
{
public:
    explicit Canvas(corvale::YDrawer& target) : drawer(target) {}

    void Polygon(const Points& points, uint32_t color)
    {
        Points scaled;
        for (const YPointF& p : points)
            scaled.push_back({p.x * kSupersample, p.y * kSupersample});
        drawer.FillPolygon(std::span<const YPointF>(scaled.data(), scaled.size()), color, 1, YPoint{});
    }
    // A line run kOutlineWidth wide with square caps that close the corners.
    void Line(const Points& points, uint32_t color)
    {
        const double half = kOutlineWidth / 2;
        for (size_t i = 1; i < points.size(); ++i)
        {
            const YPointF a = points[i - 1], b = points[i];
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
            const double ux = dx / length * half, uy = dy / length * half;
            // Only the run's inner joints reach past the ends; the first and last ends stop flat.
            const double back = i > 1 ? 1.0 : 0.0, ahead = i + 1 < points.size() ? 1.0 : 0.0;
            const double x0 = a.x - ux * back, y0 = a.y - uy * back, x1 = b.x + ux * ahead, y1 = b.y + uy * ahead;
            Polygon({{x0 - uy, y0 + ux}, {x1 - uy, y1 + ux}, {x1 + uy, y1 - ux}, {x0 + uy, y0 - ux}}, color);
        }
    }

private:
    corvale::YDrawer& drawer;
};

uint32_t Grey(uint8_t level) { return 0xFF000000u | uint32_t(level) * 0x010101u; }

std::vector<uint8_t> Coverage(const Symbol& symbol)
{
    const int32_t bigWidth = kWidth * kSupersample, bigHeight = kHeight * kSupersample;
    corvale::YBitmap bitmap(bigWidth, bigHeight);
    bitmap.Fill(0xFF000000u);
    corvale::YDrawerToYBitmap drawer(&bitmap);
    Canvas canvas(drawer);
    canvas.Polygon(symbol.fill, Grey(symbol.fillCoverage));
    canvas.Line(symbol.outline, Grey(255));
    std::vector<uint8_t> out(size_t(kWidth) * kHeight);
    const uint32_t* pixels = bitmap.GetPixels();
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            uint32_t sum = 0;
            for (int32_t j = 0; j < kSupersample; ++j)
                for (int32_t i = 0; i < kSupersample; ++i)
                    sum += (pixels[(y * kSupersample + j) * bigWidth + x * kSupersample + i] >> 16) & 0xFFu;
            out[size_t(y) * kWidth + x] = uint8_t((sum + kSupersample * kSupersample / 2) / (kSupersample * kSupersample));
        }
    return out;
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

// The compressed "MASK" stream: magic, width, height, two reserved words, coverage.
std::vector<uint8_t> MaskBlock(const Symbol& symbol)
{
    std::vector<uint8_t> stream = {'M', 'A', 'S', 'K'};
    Put32(stream, uint32_t(kWidth));
    Put32(stream, uint32_t(kHeight));
    Put32(stream, 0);
    Put32(stream, 0);
    const std::vector<uint8_t> coverage = Coverage(symbol);
    stream.insert(stream.end(), coverage.begin(), coverage.end());
    corvale::YMemoryStream target;
    corvale::YZlibStream zlib;
    zlib.Init(&target, true, 100);
    zlib.Write(stream.data(), int64_t(stream.size()));
    zlib.Finish();
    zlib.Terminate();
    return std::vector<uint8_t>(target.GetData(), target.GetData() + target.GetSize());
}

std::string Source(const std::string& binPath, const std::vector<std::vector<uint8_t>>& blocks)
{
    // The bytes' sum in the source: a compiler cache never answers an object of other bytes.
    uint64_t digest = 1469598103934665603ull;
    for (const auto& block : blocks)
        for (uint8_t byte : block)
            digest = (digest ^ byte) * 1099511628211ull;
    std::ostringstream out;
    out << "// Generated at build time by tools/DrawSymbolMasks.cpp; do not edit.\n"
        << "#include \"gui/graphs/generators/YSymbolMasks.h\"\n\n"
        << "__asm__(\".section .rodata\\n\"\n"
        << "        \".type corvaleSymbolMaskBytes, @object\\n\"\n"
        << "        \".hidden corvaleSymbolMaskBytes\\n\"\n"
        << "        \".globl corvaleSymbolMaskBytes\\n\"\n"
        << "        \"corvaleSymbolMaskBytes:\\n\"\n"
        << "        \".incbin \\\"" << binPath << "\\\"\\n\"\n"
        << "        \".size corvaleSymbolMaskBytes, .-corvaleSymbolMaskBytes\\n\"\n"
        << "        \".previous\\n\");\n\n"
        << "extern \"C\" __attribute__((visibility(\"hidden\"))) const uint8_t corvaleSymbolMaskBytes[];\n\n"
        << "namespace corvale\n{\nnamespace\n{\n\n"
        << "[[maybe_unused]] constexpr uint64_t kSymbolMaskDigest = 0x" << std::hex << digest << std::dec << "ull;\n"
        << "const YSymbolMaskBlock kSymbolMasks[kSymbolMaskCount] = {\n";
    size_t offset = 0;
    for (const auto& block : blocks)
    {
        out << "    {corvaleSymbolMaskBytes + " << offset << ", " << block.size() << "},\n";
        offset += block.size();
    }
    out << "};\n\n"
        << "// Filed at start-up, so every executable that links the masks shows them.\n"
        << "const bool kSymbolMasksFiled = (RegisterSymbolMasks(kSymbolMasks), true);\n\n} // namespace\n\n"
        << "void RegisterBuiltInSymbolMasks() noexcept { RegisterSymbolMasks(kSymbolMasks); }\n\n"
        << "} // namespace corvale\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    corvale::tools::UsePrivateDataRoot();
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: DrawSymbolMasks <output.cpp> <output.bin>\n");
        return 2;
    }
    try
    {
        std::vector<std::vector<uint8_t>> blocks;
        for (const Symbol& symbol : {Sine(), Triangle(), Rectangle(), Saw()})
            blocks.push_back(MaskBlock(symbol));
        std::ofstream data(argv[2], std::ios::binary | std::ios::trunc);
        for (const auto& block : blocks)
            data.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
        data.close();
        std::ofstream source(argv[1], std::ios::binary | std::ios::trunc);
        source << Source(argv[2], blocks);
        source.close();
        if (!data || !source)
        {
            std::fprintf(stderr, "DrawSymbolMasks: cannot write %s or %s\n", argv[1], argv[2]);
            return 1;
        }
    }
    catch (const corvale::YException& error)
    {
        const std::u16string message = error.GetMessage().ToU16String();
        std::fprintf(stderr, "DrawSymbolMasks: %s\n", std::string(message.begin(), message.end()).c_str());
        return 1;
    }
    return 0;
}
