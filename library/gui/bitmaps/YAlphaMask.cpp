/*
 * Keeps 8-bit coverage in one owned byte array, width bytes to a row, and loads, scales, adds and
 * turns it. New storage enters through Adopt, which frees the old state first, so the stream
 * reader and Resize finish their bytes on the side and hand them over last. GetColoredBitmap
 * derives a bitmap from the coverage and keeps it until another colour is asked for or DropCaches
 * runs. The pixel loops index the array directly and rely on rectangles that were clipped
 * beforehand.
 */
#include "gui/bitmaps/YAlphaMask.h"

#include "gui/bitmaps/YStretchSetup.h"

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStream.h"
#include "io/streams/YZlibStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvale
{
namespace
{

constexpr uint32_t kMaskMagic = 0x4B53414Du; // "MASK"
// Coverage is read in pieces of this size, so storage grows with the data a stream really
// delivers and a header claiming a huge mask costs no more than its data.
constexpr int64_t kMaskReadPiece = int64_t(1) << 20;

[[noreturn]] void RaiseInvalidMaskContent()
{
    throw YException(YString::Literal("Alphamask stream content is invalid."), kErrorGeneral);
}

// Builds the word byte by byte, lowest first, so the host's byte order does not matter: the bytes
// 4D 41 53 4B give 0x4B53414D.
int32_t ReadMaskWord(YStream& source)
{
    uint8_t bytes[4];
    ReadExactly(source, bytes, 4);
    return static_cast<int32_t>(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                                (uint32_t(bytes[3]) << 24));
}

} // namespace

YAlphaMask::YAlphaMask() noexcept = default;

YAlphaMask::~YAlphaMask()
{
    Free();
}

void YAlphaMask::DropCaches() noexcept
{
    scratch.reset();
    coloredBitmap.reset();
    // Opaque white has this same value, so it cannot mark an empty cache by itself;
    // GetColoredBitmap tests the bitmap pointer first.
    coloredBitmapColor = 0xFFFFFFFFu;
}

void YAlphaMask::Free() noexcept
{
    DropCaches();
    coverage.reset();
    runs.clear();
    DeleteTexture();
    SetEmpty();
}

void YAlphaMask::Adopt(std::unique_ptr<uint8_t[]> bytes, int32_t newWidth, int32_t newHeight) noexcept
{
    // Free must come first because it also empties the size, the clip and the runs. The new bytes
    // are already owned by the parameter, so it cannot touch them.
    Free();
    coverage = std::move(bytes);
    width = newWidth;
    height = newHeight;
    ResetClipRect();
}

void YAlphaMask::SetSize(int32_t newWidth, int32_t newHeight)
{
    Free();
    if (newWidth <= 0 || newHeight <= 0)
        return;
    Adopt(std::make_unique_for_overwrite<uint8_t[]>(size_t(newWidth) * size_t(newHeight)), newWidth, newHeight);
}

void YAlphaMask::Fill(uint8_t value)
{
    DropCaches();
    if (coverage)
        std::memset(coverage.get(), value, size_t(width) * size_t(height));
}

YBitmap* YAlphaMask::GetColoredBitmap(const uint32_t& color)
{
    if (coloredBitmap && coloredBitmapColor == color)
        return coloredBitmap.get();
    auto bitmap = std::make_unique<YBitmap>(width, height);
    if (uint32_t* pixels = bitmap->GetPixels())
    {
        const uint32_t rgb = color & 0x00FFFFFFu;
        // The added one makes full alpha exact under the shift: alpha 255 gives (256 x coverage)
        // >> 8 = coverage, and alpha 128 with coverage 200 gives (129 x 200) >> 8 = 100.
        const uint32_t alphaPlusOne = (color >> 24) + 1;
        const int64_t count = int64_t(width) * height;
        for (int64_t k = 0; k < count; ++k)
            pixels[k] = rgb | (((alphaPlusOne * coverage[k]) >> 8) << 24);
    }
    // Replaced only once the new bitmap is complete; this destroys the bitmap handed out for the
    // previous colour.
    coloredBitmap = std::move(bitmap);
    coloredBitmapColor = color;
    return coloredBitmap.get();
}

void YAlphaMask::ResampleFrom(const YAlphaMask& source, int32_t newWidth, int32_t newHeight, int32_t filter)
{
    // This branch copies before Adopt frees anything. The other branch empties this mask in
    // SetSize before reading the source, so there the source must be a different object.
    if (source.width == newWidth && source.height == newHeight)
    {
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size_t(std::max(newWidth * newHeight, 0)));
        if (source.coverage)
            std::memcpy(bytes.get(), source.coverage.get(), size_t(newWidth) * size_t(newHeight));
        Adopt(std::move(bytes), newWidth, newHeight);
    }
    else
    {
        SetSize(newWidth, newHeight);
        if (!IsEmpty())
        {
            // SetSize leaves the bytes uninitialised and StretchCopy may return without writing,
            // for example for an empty source, so the mask starts at zero.
            std::memset(coverage.get(), 0, size_t(width) * size_t(height));
            YRect whole{0, 0, width - 1, height - 1};
            // Only the widths decide: going from 16 to 32 columns turns filter 0 into 1, while 32
            // to 16 keeps nearest even if the height grows.
            const int32_t used = (source.width < newWidth && filter < 2) ? 1 : filter;
            StretchCopy(whole, source, 0.0f, 0.0f, float(source.width - 1), float(source.height - 1), 255, used);
        }
    }
    SetChanged(true);
}

void YAlphaMask::Resize(int32_t newWidth, int32_t newHeight, int32_t filter)
{
    if (width == newWidth && height == newHeight)
        return;
    // The temporary keeps this mask intact as the source while the new size is filled; Adopt then
    // only moves the finished bytes over.
    YAlphaMask resampled;
    resampled.ResampleFrom(*this, newWidth, newHeight, filter);
    const int32_t w = resampled.width;
    const int32_t h = resampled.height;
    Adopt(std::move(resampled.coverage), w, h);
    SetChanged(true);
}

void YAlphaMask::ReadFromStream(YStream& source)
{
    if (static_cast<uint32_t>(ReadMaskWord(source)) != kMaskMagic)
        RaiseInvalidMaskContent();
    const int32_t newWidth = ReadMaskWord(source);
    const int32_t newHeight = ReadMaskWord(source);
    // Two header words are read and ignored, which puts the stream at the first coverage byte.
    ReadMaskWord(source);
    ReadMaskWord(source);
    // A size that no mask can have is refused before anything is allocated.
    if (newWidth < 1 || newHeight < 1 || int64_t(newWidth) * int64_t(newHeight) > YBitmap::kMaxImagePixels)
        RaiseInvalidMaskContent();
    const int64_t total = int64_t(newWidth) * int64_t(newHeight);
    std::vector<uint8_t> bytes;
    while (int64_t(bytes.size()) < total)
    {
        const int64_t done = int64_t(bytes.size());
        const int64_t piece = std::min(kMaskReadPiece, total - done);
        // The vector grows just before each read: a mask of 2.5 MiB arrives as pieces of 1, 1 and
        // 0.5 MiB, and a stream that ends early stops the growth there.
        bytes.resize(size_t(done + piece));
        ReadExactly(source, bytes.data() + done, piece);
    }
    auto storage = std::make_unique_for_overwrite<uint8_t[]>(size_t(total));
    std::memcpy(storage.get(), bytes.data(), size_t(total));
    // Nothing in this mask has changed up to here, so an exception from the header or the data
    // leaves it as it was. LoadCompressed depends on this for its second attempt.
    Adopt(std::move(storage), newWidth, newHeight);
}

void YAlphaMask::LoadCompressed(const void* data, int32_t size, bool compressed)
{
    if (compressed)
    {
        // Any YException counts as a failed attempt, including a wrong magic in data that did
        // inflate. Errors of the plain read below reach the caller.
        try
        {
            YMemoryStream memory;
            memory.AttachBuffer(data, size);
            YZlibStream inflating;
            inflating.Init(&memory, false, YZlibStream::kBestQuality);
            ReadFromStream(inflating);
            return;
        }
        catch (const YException&)
        {
            // Not deflated after all: read the bytes as they are.
        }
    }
    // A new stream over the same buffer, because the failed attempt may have consumed part of the
    // first one.
    YMemoryStream memory;
    memory.AttachBuffer(data, size);
    ReadFromStream(memory);
}

void YAlphaMask::StretchCopy(YRect& d, const YAlphaMask& source, float x0, float y0, float x1, float y1,
                             uint8_t opacity, int32_t filter)
{
    if (filter < 0 || filter > 2 || source.IsEmpty())
        return;
    YStretchSetup setup;
    if (!setup.Prepare(d, clip, source.width, source.height, x0, y0, x1, y1))
        return;
    const float sx = setup.stepX;
    const float sy = setup.stepY;
    x0 = setup.startX;
    y0 = setup.startY;
    const uint8_t* src = source.coverage.get();
    const int32_t sw = source.width;
    const int32_t sh = source.height;
    // The bilinear branch reads a 2 x 2 cell, so a source with a single row or column has to use
    // nearest.
    const bool nearest = filter == 0 || sw < 2 || sh < 2;
    for (int32_t y = d.top; y <= d.bottom; ++y)
    {
        const float fyPos = float(y - d.top) * sy + y0;
        uint8_t* row = coverage.get() + int64_t(y) * width;
        for (int32_t x = d.left; x <= d.right; ++x)
        {
            const float fxPos = float(x - d.left) * sx + x0;
            uint32_t v;
            if (nearest)
            {
                // In the default rounding mode halves go to the even neighbour: position 2.5 picks
                // pixel 2 and 3.5 picks pixel 4, if the source has one.
                const int32_t px = std::clamp(int32_t(std::nearbyint(fxPos)), 0, sw - 1);
                const int32_t py = std::clamp(int32_t(std::nearbyint(fyPos)), 0, sh - 1);
                v = src[int64_t(py) * sw + px];
            }
            else
            {
                // The cell stops at the last but one column so that p[1] stays inside the row.
                // With 4 columns, position 3 gives cell 2 and fraction 1, which is exactly column
                // 3.
                const int32_t cx = std::clamp(int32_t(fxPos), 0, sw - 2);
                const int32_t cy = std::clamp(int32_t(fyPos), 0, sh - 2);
                const float fx = fxPos - float(cx);
                const float fy = fyPos - float(cy);
                const uint8_t* p = src + int64_t(cy) * sw + cx;
                const int32_t upper = int32_t(float(p[0]) * (1.0f - fx) + float(p[1]) * fx) & 0xFF;
                const int32_t lower = int32_t(float(p[sw]) * (1.0f - fx) + float(p[sw + 1]) * fx) & 0xFF;
                v = uint32_t(int32_t(float(upper) + float(lower - upper) * fy)) & 0xFFu;
            }
            // Overwrites the old coverage. Opacity 255 returns v unchanged; opacity 128 turns v =
            // 100 into (101 x 128) >> 8 = 50.
            row[x] = uint8_t(((v + 1) * opacity) >> 8);
        }
    }
}

void YAlphaMask::AddMask(const YRect& destination, const YAlphaMask& source, YPoint sourceOrigin, uint8_t value,
                         bool inverted)
{
    YRect d = destination;
    if (d.left < clip.left)
    {
        // The source origin moves with the destination edge so that the pixels stay aligned: left
        // -3 against a clip at 0 starts 3 source columns further in.
        sourceOrigin.x += clip.left - d.left;
        d.left = clip.left;
    }
    if (d.top < clip.top)
    {
        sourceOrigin.y += clip.top - d.top;
        d.top = clip.top;
    }
    d.right = std::min(d.right, clip.right);
    d.bottom = std::min(d.bottom, clip.bottom);
    if (sourceOrigin.x < 0)
    {
        // A negative origin means the source begins inside the rectangle: origin -2 moves the left
        // edge 2 to the right and starts at source column 0.
        d.left -= sourceOrigin.x;
        sourceOrigin.x = 0;
    }
    if (sourceOrigin.y < 0)
    {
        d.top -= sourceOrigin.y;
        sourceOrigin.y = 0;
    }
    // Must follow the left and top adjustments, since it uses their results. Ten source columns
    // from origin 4 leave 6, so the right edge is at most left + 5; an origin past the source
    // gives an empty rectangle.
    d.right = std::min(d.right, d.left + source.width - sourceOrigin.x - 1);
    d.bottom = std::min(d.bottom, d.top + source.height - sourceOrigin.y - 1);
    if (d.IsEmpty() || !source.coverage || !coverage)
        return;
    const uint32_t weight = uint32_t(value) + 1;
    for (int32_t y = d.top; y <= d.bottom; ++y)
    {
        uint8_t* out = coverage.get() + int64_t(y) * width;
        // The offset by d.left lets the inner loop use the same x for both rows.
        const uint8_t* in = source.coverage.get() + int64_t(sourceOrigin.y + y - d.top) * source.width +
                            sourceOrigin.x - d.left;
        for (int32_t x = d.left; x <= d.right; ++x)
        {
            const uint32_t s = inverted ? 255u - in[x] : in[x];
            // With value 127 a source byte of 200 adds (200 x 128) >> 8 = 100, so 180 becomes 255
            // rather than wrapping round.
            out[x] = uint8_t(std::min<uint32_t>(255u, out[x] + ((s * weight) >> 8)));
        }
    }
    DropCaches();
}

void YAlphaMask::RotateLeftInto(YAlphaMask& destination) const
{
    // The destination must be another mask: SetSize discards its coverage before the loop reads
    // this one. Its stride is this mask's height.
    destination.SetSize(height, width);
    if (destination.IsEmpty())
        return;
    // Pixel (x, y) goes to (y, width - 1 - x): the top row ends up as the left column, read
    // from the bottom.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            destination.coverage[int64_t(width - 1 - x) * height + y] = coverage[int64_t(y) * width + x];
    destination.SetChanged(true);
}

void YAlphaMask::RotateRightInto(YAlphaMask& destination) const
{
    destination.SetSize(height, width);
    if (destination.IsEmpty())
        return;
    // Pixel (x, y) goes to (height - 1 - y, x), so the top row becomes the right column, read from
    // the top. In a 3 x 2 mask (0, 0) lands at (1, 0).
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            destination.coverage[int64_t(x) * height + (height - 1 - y)] = coverage[int64_t(y) * width + x];
    destination.SetChanged(true);
}

} // namespace corvale
