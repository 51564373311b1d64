#pragma once

#include "core/containers/YAttachedObject.h"
#include "core/containers/YAttachmentTable.h"
#include "core/strings/YString.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YStream;
class YResourceEntry;
class YSystemBitmap;
struct YImageAdjustment;

// An inclusive rectangle of pixels: empty when right < left or bottom < top. The empty
// rectangle is (0, 0, -1, -1).
struct YRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    bool IsEmpty() const noexcept { return right < left || bottom < top; }
    bool operator==(const YRect&) const = default;
};

// A pixel position.
struct YPoint
{
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const YPoint&) const = default;
};

// A width and a height in pixels.
struct YSize
{
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const YSize&) const = default;
};

// A rectangle of double coordinates (left, top, right, bottom), inclusive like YRect.
struct YRectF
{
    double left = 0.0;
    double top = 0.0;
    double right = -1.0;
    double bottom = -1.0;

    bool operator==(const YRectF&) const = default;
};

// A position of double coordinates.
struct YPointF
{
    double x = 0.0;
    double y = 0.0;

    bool operator==(const YPointF&) const = default;
};

// Base of the texture descriptor that a drawer keeps for a raster (the OpenGL drawer's
// YOpenGLTexture derives from it). The raster owns it and deletes it when its storage is
// replaced or it dies. Same thread as the raster.
class YRasterTexture
{
public:
    virtual ~YRasterTexture();
};

// The part shared by colour bitmaps and alpha masks: size, inclusive clip rectangle, the changed
// flag that tells the texture cache to re-read the pixels, the owned texture descriptor and a
// table of 8 attached-data slots. A raster belongs to one thread at a time (the GUI thread).
class YBitmapBase
{
public:
    using AttachmentTable = YAttachmentTable<8>;
    // Kinds of an attached-data slot.
    enum : int32_t
    {
        kAttachedNothing = AttachmentTable::kNothing,
        kAttachedValue = AttachmentTable::kValue,
        kAttachedObject = AttachmentTable::kObject, // owned YAttachedObject, deleted with the slot
    };
    static constexpr int32_t kAttachedSlots = AttachmentTable::kSlots;
    static constexpr int32_t kFreeKey = AttachmentTable::kFreeKey;

    YBitmapBase() noexcept;
    YBitmapBase(const YBitmapBase&) = delete;
    YBitmapBase& operator=(const YBitmapBase&) = delete;
    // Frees every attached-data slot and deletes the texture.
    virtual ~YBitmapBase();

    int32_t GetWidth() const noexcept { return width; }
    int32_t GetHeight() const noexcept { return height; }
    bool IsEmpty() const noexcept { return width <= 0 || height <= 0; }

    // Width and height 0 and the empty clip rectangle; storage and attached data are untouched.
    void SetEmpty() noexcept;

    const YRect& GetClipRect() const noexcept { return clip; }
    // Stores the rectangle clamped to the raster (0 .. width - 1, 0 .. height - 1). Does not
    // mark the raster changed.
    void SetClipRect(const YRect& rect) noexcept;
    // Resets the clip rectangle to the whole raster.
    void ResetClipRect() noexcept;
    // Cuts rect to the clip rectangle (written back); true when nothing is left.
    bool ClipRect(YRect& rect) const noexcept;
    // Clips a copy of source pixels starting at origin into destination (both written back);
    // true when nothing is left. After false, destination pixel (x, y) reads source pixel
    // (origin.x + x - destination.left, origin.y + y - destination.top), inside both rasters.
    bool ClipBlit(YRect& destination, const YBitmapBase& source, YPoint& origin) const noexcept;

    // The changed flag: set by changes of pixels, size or storage; cleared by the texture cache
    // once it has re-read the pixels.
    bool IsChanged() const noexcept { return (flags & kChangedFlag) != 0; }
    void SetChanged(bool changed) noexcept;
    // The pixel-exact flag: a drawer that magnifies the raster in both directions takes the
    // nearest pixel instead of filtering (pixel-art icons and skins).
    bool IsPixelExact() const noexcept { return (flags & kPixelExactFlag) != 0; }
    void SetPixelExact(bool exact) noexcept
    {
        flags = exact ? uint8_t(flags | kPixelExactFlag) : uint8_t(flags & ~kPixelExactFlag);
    }

    // The multi-resolution flag and scale factor: an image drawn for a scale above 1 (its
    // pixels are factor times its logical size at scale 1). Captions measure such an image as
    // its pixel size scaled by the drawer's scale and divided by the factor. Off and 1 by
    // default; a factor below 1 is taken as 1.
    bool IsMultiResolution() const noexcept { return (flags & kMultiResolutionFlag) != 0; }
    int32_t GetResolutionFactor() const noexcept { return resolutionFactor; }
    void SetMultiResolution(bool on, int32_t factor) noexcept
    {
        flags = on ? uint8_t(flags | kMultiResolutionFlag) : uint8_t(flags & ~kMultiResolutionFlag);
        resolutionFactor = factor < 1 ? 1 : factor;
    }

    YRasterTexture* GetTexture() const noexcept { return texture.get(); }
    // Takes ownership, deleting a previous texture.
    void SetTexture(std::unique_ptr<YRasterTexture> newTexture) noexcept;
    void DeleteTexture() noexcept;

    // Attached data. A key's home slot is the exclusive-or of its four bytes modulo 8; an entry
    // takes the first free slot from there upward with wrap-around, a lookup searches in the same
    // order. An existing entry of the same key is replaced (an owned object in it is deleted).
    // Both answer false when the key is -1 or the table is full; AttachObject then leaves the
    // object with the caller.
    bool AttachValue(int32_t key, int64_t value) noexcept { return attached.AttachValue(key, value); }
    bool AttachObject(int32_t key, YAttachedObject* object) noexcept { return attached.AttachObject(key, object); }
    // The kind of the key's entry, kAttachedNothing when there is none.
    int32_t GetAttachedKind(int32_t key) const noexcept { return attached.GetKind(key); }
    // The value of a kAttachedValue entry, fallback otherwise.
    int64_t GetAttachedValue(int32_t key, int64_t fallback = 0) const noexcept
    {
        return attached.GetValue(key, fallback);
    }
    // The object of a kAttachedObject entry, null otherwise (the raster keeps ownership).
    YAttachedObject* GetAttachedObject(int32_t key) const noexcept { return attached.GetObject(key); }
    // Frees the key's slot (deleting an owned object); false when the key has no entry.
    bool RemoveAttached(int32_t key) noexcept { return attached.Remove(key); }
    void RemoveAllAttached() noexcept { attached.RemoveAll(); }

protected:
    static constexpr uint8_t kChangedFlag = 1;
    static constexpr uint8_t kPixelExactFlag = 2;
    static constexpr uint8_t kMultiResolutionFlag = 4;

    int32_t width = 0;
    int32_t height = 0;
    YRect clip;
    uint8_t flags = 0;
    int32_t resolutionFactor = 1;
    std::unique_ptr<YRasterTexture> texture;
    AttachmentTable attached;
};

// The framework's colour bitmap: 32-bit pixels 0xAARRGGBB with straight alpha, stored as the
// bytes blue, green, red, alpha, rows top to bottom with a stride equal to the width; or an
// 8-bit palette bitmap (256 colours + one index byte per pixel). Skin images, icons, back
// buffers and texture sources; read from YIMG, PNG, JPEG and TGA and written as PNG.
// One thread at a time (the GUI thread, or a loader's thread before the bitmap is shared).
class YBitmap : public YBitmapBase
{
public:
    // Palette block layout: 256 colours, the pointer to the index bytes, the index bytes.
    static constexpr int32_t kPaletteEntries = 256;
    static constexpr int32_t kPaletteIndexPointerOffset = 1024;
    static constexpr int32_t kPaletteHeaderBytes = 1032;

    YBitmap() noexcept;
    YBitmap(int32_t width, int32_t height);
    YBitmap(const YBitmap& other);
    YBitmap& operator=(const YBitmap& other);
    ~YBitmap() override;

    // Makes this bitmap, meant to be empty, a copy of the source (own storage, the display
    // divisor, no texture, no attached data, whole clip rectangle, marked changed). Storage it
    // still holds is released rather than lost.
    virtual void AssignFrom(const YBitmap& source);
    // Free, then AssignFrom.
    void CopyFrom(const YBitmap& source);

    // Releases the storage and the texture; the bitmap becomes empty. Attached data stays until
    // the bitmap dies.
    void Free() noexcept;
    // 32-bit storage of that size, every byte 0xFF. The same size on a 32-bit bitmap keeps the
    // pixels and the clip rectangle and only marks the bitmap changed; a size below 1 leaves it
    // empty.
    void SetSize(int32_t width, int32_t height);
    // Palette storage of that size: palette entries 0xFFFFFFFF, index bytes 0 unless the
    // bitmap already was a palette bitmap of that size (then only marked changed).
    void SetSizePalette(int32_t width, int32_t height);

    // Drawn size = pixel size / divisor (2 for a picture stored at twice its display size).
    uint8_t GetDisplayDivisor() const noexcept { return displayDivisor; }
    void SetDisplayDivisor(uint8_t divisor) noexcept { displayDivisor = divisor; }

    bool IsPalette() const noexcept { return palette; }
    // 0xAARRGGBB pixels, stride = width; null when empty or a palette bitmap.
    uint32_t* GetPixels() noexcept { return palette ? nullptr : static_cast<uint32_t*>(storage); }
    const uint32_t* GetPixels() const noexcept { return palette ? nullptr : static_cast<const uint32_t*>(storage); }
    // The 256 palette colours of a palette bitmap; null otherwise.
    uint32_t* GetPalette() noexcept { return palette ? static_cast<uint32_t*>(storage) : nullptr; }
    const uint32_t* GetPalette() const noexcept { return palette ? static_cast<const uint32_t*>(storage) : nullptr; }
    // The index bytes of a palette bitmap (rows of width bytes); null otherwise.
    uint8_t* GetPaletteIndices() noexcept;
    const uint8_t* GetPaletteIndices() const noexcept;

    // Copies the clipped block of 32-bit pixels from source at origin to destination unchanged
    // (no blending); destination is left holding the rectangle written.
    void CopyBlit(YRect& destination, const YBitmap& source, YPoint origin);
    // Writes the four bytes (blue, green, red, alpha) into every pixel of the clipped rectangle.
    void FillRectCopy(YRect& rect, const uint8_t* colourBytes);
    // Every pixel (every palette entry) becomes the colour.
    void Fill(uint32_t colour);
    // The alpha byte of every pixel (every palette entry) becomes alpha.
    void SetAlpha(uint8_t alpha);
    // Turns a palette bitmap into the equivalent 32-bit bitmap; nothing for a 32-bit one.
    void ExpandPalette();
    // Reverses the row order (index rows for a palette bitmap).
    void FlipVertical();

    // One anti-aliased line of the waveform view from one point to the other, clipped to the
    // clip rectangle, blended towards the average of colour and pixel (see BlendWaveformPixel)
    // with the alpha level given.
    void DrawWaveformLine(YPoint from, YPoint to, uint32_t colour, int32_t level);

    // Takes over the source's pixels, size, display divisor and pixel-exact flag without copying
    // them (marked changed); the source is left empty. An image decoded on another thread moves
    // into the bitmap the GUI thread shares this way.
    void TakeImageOf(YBitmap& source) noexcept;

    // Image readers. Each replaces the bitmap's size and pixels and raises YException on failure
    // (see the implementations for the messages). Storage grows with the pixels the data really
    // delivers, so a small file claiming a huge size costs no more than its data. After a failure
    // the bitmap holds nothing of the failed image: the PNG and TGA readers leave it empty, the
    // YIMG and JPEG readers leave it as it was.
    void LoadYIMG(YStream& source);
    void ReadPNG(YStream& source);
    void LoadPNGFile(const YString& path);
    void LoadJPEG(YStream& source);
    void LoadTGA(YStream& source);
    void LoadTGAResource(YResourceEntry& resource);
    // Writes the bitmap as a PNG image (RGBA, or palette with tRNS when any alpha is not 255).
    void WritePNG(YStream& target) const;
    void SavePNG(const YString& path) const;

    // Reads width x height alpha bytes from an inflating stream into the pixels' alpha bytes of
    // this already sized 32-bit bitmap, then undoes the frame-delta coding for frames of
    // frameRows rows (each byte stored relative to the same place in the first frame).
    void ReadAlphaPlane(int32_t frameRows, YStream& source);
    // Undoes whole-pixel frame deltas in place: each byte of every pixel from frameRows rows on
    // is stored relative to the pixel frameRows rows above. A palette bitmap is expanded first.
    void DecodeRowDeltas(int32_t frameRows);

    // --- Sampling and colour adjustment (YBitmapSampling.cpp) ---------------------------------
    // Samples of a 32-bit bitmap at a position in source pixels (centres at integers), 0 <= x <=
    // width - 1 and 0 <= y <= height - 1; the bytes blue, green, red, alpha as a pixel value.
    uint32_t SampleBilinear(float x, float y) const noexcept;
    uint32_t SampleCubic(float x, float y) const noexcept;
    // Each works on the 256 palette entries of a palette bitmap and sets the changed flag.
    void ApplyAdjustment(const YImageAdjustment& adjustment);
    void AdjustBrightnessContrast(double contrast, double brightness);
    void AdjustHueSaturation(double hue, double saturation, double valueShift);
    void TransformSaturation(int32_t offset, float factor);
    void InvertBrightness();
    void InvertColors();

    // --- Transforms and filters (YBitmapTransforms.cpp) --------------------------------------
    void HalveFrom(const YBitmap& source);
    // Quarter turn clockwise.
    void Rotate90();
    // Gives fully transparent pixels the colour of nearby visible pixels (alpha stays 0).
    void FillTransparentColors();

    // The current points of line runs: the integer one of LineTo and the integer poly-line, the
    // float one of LineToF and the float poly-line. Both start at (0, 0).
    YPoint currentPoint;
    YPointF currentPointF;

    // --- System bitmaps (YDeviceContext.cpp) ---------------------------------------------------
    // Makes the pixel memory a system bitmap that the display reads directly (the software
    // drawer's back buffer); the same 32-bit size keeps what is there. Nothing is marked changed.
    // Raises "Could not create system bitmap with direct access." when the system gives none.
    void CreateSystemBitmap(int32_t width, int32_t height);
    // A palette bitmap of that size with the palette copied in, marked changed; the index bytes
    // stay plain memory. The same size keeps the indices.
    void CreateSystemBitmapPalette(int32_t width, int32_t height, const uint32_t* palette);
    // A snapshot of the pixels as a system bitmap (a palette bitmap through its palette); a
    // system that gives none leaves a wrapper without handle. The direct-access system bitmap
    // of a back buffer is kept as it is.
    virtual void CreateSystemCopy();
    // A premultiplied snapshot ((channel x alpha) >> 8) as the system bitmap with alpha. Raises
    // "Could not create system bitmap with alpha." when the system gives none.
    virtual void CreateSystemCopyWithAlpha();
    virtual void DropSystemCopyWithAlpha() noexcept;
    YSystemBitmap* GetSystemBitmap() const noexcept { return systemBitmap.get(); }
    YSystemBitmap* GetSystemBitmapWithAlpha() const noexcept { return systemBitmapWithAlpha.get(); }
    // Whether the pixels live in the system bitmap.
    bool HasDirectSystemBitmap() const noexcept { return storageInSystemBitmap; }

    // Releases the storage and records a size without pixels: an image known by its size before
    // it is loaded (like ReadYIMGHeader). Empty clip rectangle until the pixels come.
    void SetMeasuredSize(int32_t newWidth, int32_t newHeight) noexcept;

    // Loads one image file, the format by the extension, TGA last. Raises "Could not load image
    // "{0}"." when no format reads it.
    void LoadImageFile(const YString& path);

    // The largest pixel count an image reader accepts (1 GiB of pixels): headers claiming more
    // are refused as corrupt before anything is allocated.
    static constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

private:
    friend void ReadYIMGHeader(YBitmap& bitmap, YStream& source);
    friend class YImageRows;

    // Takes over storage made for an image of that size (32-bit pixels from new uint32_t[], or a
    // palette block from new uint8_t[] with the colours in place), releasing the storage and
    // texture held before; clip rectangle whole, marked changed.
    void AdoptStorage(void* newStorage, bool isPalette, int32_t newWidth, int32_t newHeight) noexcept;
    // Takes over the source's storage and size; the source is left empty.
    void TakeStorageOf(YBitmap& source) noexcept;
    // LoadJPEG for a picture whose size is known beforehand (a YIMG image's, from its header):
    // false, with nothing decoded and the bitmap as it was, when the picture has another size. A
    // width below 0 takes any size.
    bool LoadJPEGOfSize(YStream& source, int32_t width, int32_t height);

    // Releases the storage only (not texture nor attached data).
    void FreeStorage() noexcept;
    void SetPaletteIndexPointer(uint8_t* indices) noexcept;

    bool palette = false;
    uint8_t displayDivisor = 1;
    void* storage = nullptr; // 32-bit pixels, or the palette block
    // Set while storage is the memory of systemBitmap: freed by deleting the system bitmap.
    bool storageInSystemBitmap = false;
    std::unique_ptr<YSystemBitmap> systemBitmap;
    std::unique_ptr<YSystemBitmap> systemBitmapWithAlpha;
};

// Reads the 36-byte YIMG header from source, checks it like YBitmap::LoadYIMG and sets the
// bitmap's width and height without allocating pixels, so that an image's size is known before
// it is loaded. Storage of another size is released so that size and storage never disagree; a
// bitmap measured this way has no pixels and an empty clip rectangle until it is loaded.
void ReadYIMGHeader(YBitmap& bitmap, YStream& source);

} // namespace corvale
