#pragma once

#include "gui/YBitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YStream;
struct YPointF;

// An 8-bit coverage raster (0 nothing, 255 full; stride = width): glyphs, standard icons and
// anti-aliased shapes, drawn later in any colour. It caches one coloured copy of itself for the
// blits that want a bitmap. One thread at a time (the GUI thread, or the painter that owns it).
// One run of covered pixels of a mask: the columns first .. last of one row.
struct YAlphaMaskRun
{
    int32_t row = 0;
    int32_t first = 0;
    int32_t last = 0;
};

class YAlphaMask : public YBitmapBase
{
public:
    YAlphaMask() noexcept;
    YAlphaMask(const YAlphaMask&) = delete;
    YAlphaMask& operator=(const YAlphaMask&) = delete;
    ~YAlphaMask() override;

    // Releases coverage, caches and texture: size 0 x 0, empty clip.
    void Free() noexcept;
    // Free, then width x height coverage bytes for the caller to fill; clip = whole mask. The
    // changed flag is not set (the texture is already gone). A size below 1 leaves it empty.
    void SetSize(int32_t width, int32_t height);
    // Every coverage byte becomes value; the caches are dropped; nothing else changes.
    void Fill(uint8_t value);

    uint8_t* GetCoverage() noexcept { return coverage.get(); }
    // The runs that name the only covered pixels, in ascending row order; a sparse mask (a glyph)
    // gets them from its maker once its coverage is final, and the Copy worker then writes only
    // those pixels. Empty: no run list. Free and every new coverage drop them.
    void SetRuns(std::vector<YAlphaMaskRun> newRuns) { runs = std::move(newRuns); }
    const std::vector<YAlphaMaskRun>& GetRuns() const noexcept { return runs; }
    const uint8_t* GetCoverage() const noexcept { return coverage.get(); }

    // The mask in the colour: each pixel the colour's blue, green and red with alpha
    // ((colour alpha + 1) x coverage) >> 8. Cached for the last colour; the mask keeps ownership
    // and the pointer lives until another colour is asked or the coverage is replaced.
    YBitmap* GetColoredBitmap(const uint32_t& color);

    // Makes this mask the source resampled to width x height (filter 0 nearest, 1 and 2
    // bilinear; enlarging with a filter below 2 is bilinear).
    void ResampleFrom(const YAlphaMask& source, int32_t width, int32_t height, int32_t filter);
    // Resamples this mask in place; nothing when the size is already right.
    void Resize(int32_t width, int32_t height, int32_t filter);

    // Reads the "MASK" stream form (magic, int32 width, height, two reserved words, coverage).
    // Raises "Alphamask stream content is invalid." for another magic or a size outside 1 ..
    // YBitmap::kMaxImagePixels pixels, and the stream read error for short data. A failure
    // leaves the mask as it was.
    void ReadFromStream(YStream& source);
    // Reads the stream form from memory, inflating it first when compressed is set; data that
    // does not inflate is read as it is.
    void LoadCompressed(const void* data, int32_t size, bool compressed);

    // Copies the source area (x0, y0) .. (x1, y1) in source pixels stretched onto destination
    // (clipped and written back), coverage scaled by opacity. Filter 0 nearest, 1 and 2
    // bilinear, others draw nothing. Does not set the changed flag.
    void StretchCopy(YRect& destination, const YAlphaMask& source, float x0, float y0, float x1, float y1,
                     uint8_t opacity, int32_t filter);
    // Adds source coverage into this mask, saturating: min(255, d + s x (value + 1) / 256), with
    // s inverted (255 - s) when asked. The rectangle is clipped to the clip rectangle and the
    // source.
    void AddMask(const YRect& destination, const YAlphaMask& source, YPoint sourceOrigin, uint8_t value,
                 bool inverted);
    // Makes destination this mask turned by a quarter: counter-clockwise (left) or clockwise.
    void RotateLeftInto(YAlphaMask& destination) const;
    void RotateRightInto(YAlphaMask& destination) const;

    // A sub-pixel line adding coverage of value, clipped to the clip rectangle.
    void DrawAntialiasedLine(YPointF first, YPointF second, uint8_t value);

    // Shapes of the OpenGL drawer's corner and disc caches (bitmaps/YAlphaMaskShapes.cpp); every
    // write is limited to the clip rectangle. A filled rounded rectangle whose corner radius is
    // at most half the rectangle's inner size, anti-aliased at the arcs:
    void FillRoundRectangle(const YRect& rect, int32_t radius, uint8_t value);
    // A filled anti-aliased disc; nothing when it lies wholly outside the clip rectangle.
    void FillCircle(YPoint centre, int32_t radius, uint8_t value);
    // The same disc added to the coverage instead of written: each byte becomes
    // min(255, old + (round(255 c) x (value + 1)) >> 8) for the pixel's coverage c.
    void AddCircle(YPoint centre, int32_t radius, uint8_t value);

private:
    // Drops the caches that depend on the coverage.
    void DropCaches() noexcept;
    // Takes over coverage bytes made for width x height; clip = whole mask.
    void Adopt(std::unique_ptr<uint8_t[]> bytes, int32_t newWidth, int32_t newHeight) noexcept;

    std::unique_ptr<uint8_t[]> scratch;
    std::unique_ptr<YBitmap> coloredBitmap;
    uint32_t coloredBitmapColor = 0xFFFFFFFFu;
    std::unique_ptr<uint8_t[]> coverage;
    std::vector<YAlphaMaskRun> runs;
};

} // namespace corvale
