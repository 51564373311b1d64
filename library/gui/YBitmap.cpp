/*
 * Owns a 32-bit or palette raster and does the rectangle arithmetic that keeps drawing inside it.
 * The storage is one block, either on the heap or inside a system bitmap, and the palette flag
 * decides how it is read and which delete releases it, so block and flag must change together.
 * Replacing an image usually runs through Free, which drops texture, storage and size, before the
 * new storage, size and clip are set. Copies and rectangle fills clip first and treat right and
 * bottom as inclusive.
 */
#include "gui/YBitmap.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "gui/YDeviceContext.h"
#include "io/files/YPath.h"
#include "io/streams/YFileStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvale
{
namespace
{

// Whether a file's extension is the name, in any case.
bool IsImageExtension(const YString& extension, const char* name)
{
    const YString other(name);
    return extension.GetLength() == other.GetLength() && extension.CompareNoCase(0, other, 0, other.GetLength()) == 0;
}

} // namespace

YRasterTexture::~YRasterTexture() = default;

// ---------------------------------------------------------------------------------------------
// YBitmapBase

YBitmapBase::YBitmapBase() noexcept = default;

YBitmapBase::~YBitmapBase()
{
    RemoveAllAttached();
    // The texture goes last; it belongs to the base.
    texture.reset();
}

void YBitmapBase::SetEmpty() noexcept
{
    width = 0;
    height = 0;
    clip = YRect{};
}

void YBitmapBase::SetClipRect(const YRect& rect) noexcept
{
    // Edges are inclusive, hence the -1. A rectangle wholly outside the raster leaves an inverted
    // clip, for which ClipRect reports that nothing remains.
    clip.left = std::max(rect.left, 0);
    clip.top = std::max(rect.top, 0);
    clip.right = std::min(rect.right, width - 1);
    clip.bottom = std::min(rect.bottom, height - 1);
}

void YBitmapBase::ResetClipRect() noexcept
{
    clip = YRect{0, 0, width - 1, height - 1};
}

// Shrinks the rectangle in place and returns true when nothing is left to draw, so callers stop on
// true. With a clip ending at 99, a rectangle starting at 120 ends up with right 99 below left
// 120.
bool YBitmapBase::ClipRect(YRect& rect) const noexcept
{
    rect.left = std::max(rect.left, clip.left);
    rect.top = std::max(rect.top, clip.top);
    rect.right = std::min(rect.right, clip.right);
    rect.bottom = std::min(rect.bottom, clip.bottom);
    return rect.right < rect.left || rect.bottom < rect.top;
}

// Trims a copy to this raster's clip and to the source, moving origin along with the left and top
// edges so each remaining pixel keeps its source pixel. Returns true when nothing is left. With
// clip left 0 and a source 8 wide, destination columns -5 to 4 from x 0 become 0 to 4 from x 5;
// then right is cut to 2, reading source columns 5 to 7.
bool YBitmapBase::ClipBlit(YRect& destination, const YBitmapBase& source, YPoint& origin) const noexcept
{
    YRect& d = destination;
    if (d.left > d.right || d.top > d.bottom)
        return true;
    // 64-bit arithmetic: rectangles near the int32 limits must not wrap.
    int64_t left = d.left, top = d.top, right = d.right, bottom = d.bottom;
    int64_t x = origin.x, y = origin.y;
    if (clip.left > left)
    {
        x += clip.left - left;
        left = clip.left;
    }
    if (clip.top > top)
    {
        y += clip.top - top;
        top = clip.top;
    }
    // A negative origin means the first columns have no source: x = -3 moves left by 3 and starts
    // at source column 0.
    if (x < 0)
    {
        left -= x;
        x = 0;
    }
    if (y < 0)
    {
        top -= y;
        y = 0;
    }
    // The far edges come last because the source limits depend on the final left, top, x and y.
    right = std::min<int64_t>(right, clip.right);
    bottom = std::min<int64_t>(bottom, clip.bottom);
    if ((right - left) + x >= source.width)
        right = left + source.width - x - 1;
    if ((bottom - top) + y >= source.height)
        bottom = top + source.height - y - 1;
    const bool nothing = right < left || bottom < top;
    // Every value that matters lies inside the int32 rasters whenever something is left.
    auto narrow = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    d = YRect{narrow(left), narrow(top), narrow(right), narrow(bottom)};
    origin = YPoint{narrow(x), narrow(y)};
    return nothing;
}

void YBitmapBase::SetChanged(bool changed) noexcept
{
    if (changed)
        flags |= kChangedFlag;
    else
        flags &= static_cast<uint8_t>(~kChangedFlag);
}

void YBitmapBase::SetTexture(std::unique_ptr<YRasterTexture> newTexture) noexcept
{
    texture = std::move(newTexture);
}

void YBitmapBase::DeleteTexture() noexcept
{
    texture.reset();
}

// ---------------------------------------------------------------------------------------------
// YBitmap

YBitmap::YBitmap() noexcept = default;

YBitmap::YBitmap(int32_t newWidth, int32_t newHeight)
{
    SetSize(newWidth, newHeight);
}

YBitmap::YBitmap(const YBitmap& other) : YBitmapBase()
{
    AssignFrom(other);
}

YBitmap& YBitmap::operator=(const YBitmap& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

YBitmap::~YBitmap()
{
    Free();
}

// Releases the block the way it was obtained: with its system bitmap, or by the array delete
// matching its element type. Size, clip and texture are left to the caller.
void YBitmap::FreeStorage() noexcept
{
    if (storageInSystemBitmap)
    {
        // The memory belongs to the system bitmap: it goes with it, never through delete.
        storageInSystemBitmap = false;
        systemBitmap.reset();
    }
    else if (palette)
        delete[] static_cast<uint8_t*>(storage);
    else
        delete[] static_cast<uint32_t*>(storage);
    storage = nullptr;
    palette = false;
}

void YBitmap::Free() noexcept
{
    // Attached data stays: it belongs to the raster, not to its storage.
    DeleteTexture();
    FreeStorage();
    SetEmpty();
}

// Takes ownership of newStorage, which FreeStorage will later delete, so it must come from new
// uint8_t[] for a palette block and new uint32_t[] otherwise. The exception is system bitmap
// memory, where TakeStorageOf sets the ownership flag right after this call.
void YBitmap::AdoptStorage(void* newStorage, bool isPalette, int32_t newWidth, int32_t newHeight) noexcept
{
    Free();
    storage = newStorage;
    palette = isPalette;
    if (palette)
        SetPaletteIndexPointer(static_cast<uint8_t*>(storage) + kPaletteHeaderBytes);
    width = newWidth;
    height = newHeight;
    ResetClipRect();
    SetChanged(true);
}

void YBitmap::TakeImageOf(YBitmap& source) noexcept
{
    if (&source == this)
        return;
    const uint8_t divisor = source.displayDivisor;
    const bool exact = source.IsPixelExact();
    TakeStorageOf(source);
    displayDivisor = divisor;
    SetPixelExact(exact);
    source.displayDivisor = 1;
}

// Moves the block without copying pixels, leaving the source empty and without a texture. A source
// with no storage empties this bitmap too.
void YBitmap::TakeStorageOf(YBitmap& source) noexcept
{
    if (&source == this)
        return;
    void* taken = source.storage;
    const bool takenPalette = source.palette;
    const int32_t takenWidth = source.width;
    const int32_t takenHeight = source.height;
    // Memory of a system bitmap moves together with it.
    std::unique_ptr<YSystemBitmap> takenSystemBitmap;
    if (source.storageInSystemBitmap)
    {
        takenSystemBitmap = std::move(source.systemBitmap);
        source.storageInSystemBitmap = false;
    }
    // Cleared before Free so that Free cannot delete the block now held in taken.
    source.storage = nullptr;
    source.Free();
    if (taken == nullptr)
    {
        Free();
        return;
    }
    AdoptStorage(taken, takenPalette, takenWidth, takenHeight);
    if (takenSystemBitmap)
    {
        // Set only after AdoptStorage: its Free could otherwise destroy the system bitmap just
        // received, and the pixels with it.
        systemBitmap = std::move(takenSystemBitmap);
        storageInSystemBitmap = true;
    }
}

// A palette block starts with its colours and keeps, at a fixed offset, the address of its own
// indices. That address is absolute, so each new or copied block needs it written afresh. memcpy
// avoids assuming that the slot is aligned for a pointer.
void YBitmap::SetPaletteIndexPointer(uint8_t* indices) noexcept
{
    std::memcpy(static_cast<uint8_t*>(storage) + kPaletteIndexPointerOffset, &indices, sizeof(indices));
}

uint8_t* YBitmap::GetPaletteIndices() noexcept
{
    if (!palette || storage == nullptr)
        return nullptr;
    uint8_t* indices;
    std::memcpy(&indices, static_cast<uint8_t*>(storage) + kPaletteIndexPointerOffset, sizeof(indices));
    return indices;
}

const uint8_t* YBitmap::GetPaletteIndices() const noexcept
{
    return const_cast<YBitmap*>(this)->GetPaletteIndices();
}

// A pixel bitmap that already has this size keeps its pixels and clip; only a new allocation is
// set to 0xFFFFFFFF. A size of zero or less leaves the bitmap empty.
void YBitmap::SetSize(int32_t newWidth, int32_t newHeight)
{
    // A bitmap measured from an image header has the size but no pixels yet.
    if (newWidth == width && newHeight == height && !palette && storage != nullptr)
    {
        SetChanged(true);
        return;
    }
    Free();
    if (newWidth <= 0 || newHeight <= 0)
        return;
    const size_t count = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight);
    auto* pixels = new uint32_t[count];
    std::memset(pixels, 0xFF, count * sizeof(uint32_t));
    storage = pixels;
    width = newWidth;
    height = newHeight;
    ResetClipRect();
    SetChanged(true);
}

void YBitmap::SetSizePalette(int32_t newWidth, int32_t newHeight)
{
    if (palette && storage != nullptr && newWidth == width && newHeight == height)
    {
        SetChanged(true);
        return;
    }
    Free();
    if (newWidth < 1 || newHeight < 1)
        return;
    const size_t count = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight);
    auto* block = new uint8_t[kPaletteHeaderBytes + count];
    // A defined start: white palette, index 0 everywhere, so a reader that stops early never
    // leaves uninitialised memory behind.
    std::memset(block, 0xFF, kPaletteEntries * sizeof(uint32_t));
    std::memset(block + kPaletteHeaderBytes, 0, count);
    storage = block;
    palette = true;
    SetPaletteIndexPointer(block + kPaletteHeaderBytes);
    width = newWidth;
    height = newHeight;
    ResetClipRect();
    SetChanged(true);
}

// Records a size with no pixels behind it. Storage stays null, which is why SetSize with this same
// size still allocates.
void YBitmap::SetMeasuredSize(int32_t newWidth, int32_t newHeight) noexcept
{
    FreeStorage();
    palette = false;
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    clip = YRect();
}

// Copies the pixels into heap memory of its own, even when the source's lie in a system bitmap.
// The source's clip and texture are not taken over; after a pixel copy the clip covers the full
// raster.
void YBitmap::AssignFrom(const YBitmap& source)
{
    if (&source == this)
        return;
    if (storage != nullptr)
        Free();
    if (source.storage == nullptr || source.width <= 0 || source.height <= 0)
    {
        // Nothing to copy; a measured-only source passes on its size.
        width = source.width;
        height = source.height;
        clip = YRect{};
        return;
    }
    const size_t count = static_cast<size_t>(source.width) * static_cast<size_t>(source.height);
    if (source.palette)
    {
        auto* block = new uint8_t[kPaletteHeaderBytes + count];
        // Only the colours are copied from the header, because the index address stored there
        // points into the source's block.
        std::memcpy(block, source.storage, kPaletteEntries * sizeof(uint32_t));
        std::memcpy(block + kPaletteHeaderBytes, source.GetPaletteIndices(), count);
        storage = block;
        palette = true;
        SetPaletteIndexPointer(block + kPaletteHeaderBytes);
    }
    else
    {
        auto* pixels = new uint32_t[count];
        std::memcpy(pixels, source.storage, count * sizeof(uint32_t));
        storage = pixels;
        palette = false;
    }
    width = source.width;
    height = source.height;
    displayDivisor = source.displayDivisor;
    ResetClipRect();
    SetChanged(true);
}

void YBitmap::CopyFrom(const YBitmap& source)
{
    if (&source == this)
        return;
    // AssignFrom frees only when there is storage; this also drops the texture of a bitmap that
    // has none.
    Free();
    AssignFrom(source);
}

// Tries the reader suggested by the extension, then TGA for any file, and throws only when that
// fails too. A damaged "photo.JPG" is thus read as JPEG first and as TGA second. The earlier image
// is not restored after a failure.
void YBitmap::LoadImageFile(const YString& filePath)
{
    SetChanged(true);
    const YString extension = GetLoaderFileExtension(filePath);
    const auto attempt = [&](void (YBitmap::*reader)(YStream&)) {
        try
        {
            // Opened anew for each attempt, so the next reader does not continue where a failed
            // one stopped. Only a YException counts as a failed attempt; other exceptions pass
            // through.
            YFileStream file(filePath, YFileStream::kRead);
            (this->*reader)(file);
            return true;
        }
        catch (const YException&)
        {
            return false;
        }
    };
    if (IsImageExtension(extension, "png") && attempt(&YBitmap::ReadPNG))
        return;
    if (IsImageExtension(extension, "yimg") && attempt(&YBitmap::LoadYIMG))
        return;
    if ((IsImageExtension(extension, "jpg") || IsImageExtension(extension, "jpeg")) && attempt(&YBitmap::LoadJPEG))
        return;
    if (attempt(&YBitmap::LoadTGA))
        return;
    throw YException(YString(), YFormatter("Could not load image \"{0}\".").AddString(filePath), kErrorGeneral);
}

// Copies whole 32-bit pixels without blending. destination comes back as the clipped area, or as
// YRect{} when either bitmap has a palette or no storage.
void YBitmap::CopyBlit(YRect& destination, const YBitmap& source, YPoint origin)
{
    if (storage == nullptr || palette || source.storage == nullptr || source.palette)
    {
        destination = YRect{};
        return;
    }
    if (ClipBlit(destination, source, origin))
        return;
    const int32_t columns = destination.right - destination.left + 1;
    const int32_t rows = destination.bottom - destination.top + 1;
    // Moving pixels down inside one bitmap copies the rows bottom-up, so that no row is read after
    // it has been overwritten; memmove handles the overlap within a row.
    const bool bottomUp = &source == this && destination.top > origin.y;
    for (int32_t i = 0; i < rows; ++i)
    {
        // Moving three rows from 0 down to 1 copies row 2 to 3, then 1 to 2, then 0 to 1.
        const int32_t row = bottomUp ? rows - 1 - i : i;
        const uint32_t* from = static_cast<const uint32_t*>(source.storage)
            + static_cast<size_t>(origin.y + row) * static_cast<size_t>(source.width) + origin.x;
        uint32_t* to = static_cast<uint32_t*>(storage)
            + static_cast<size_t>(destination.top + row) * static_cast<size_t>(width) + destination.left;
        std::memmove(to, from, static_cast<size_t>(columns) * sizeof(uint32_t));
    }
    SetChanged(true);
}

void YBitmap::FillRectCopy(YRect& rect, const uint8_t* colourBytes)
{
    if (storage == nullptr || palette)
    {
        rect = YRect{};
        return;
    }
    if (ClipRect(rect))
        return;
    uint32_t colour;
    std::memcpy(&colour, colourBytes, sizeof(colour));
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
    {
        uint32_t* row = static_cast<uint32_t*>(storage) + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::fill(row + rect.left, row + rect.right + 1, colour);
    }
    SetChanged(true);
}

// For a palette bitmap the colour entries are replaced, so its pixels take the new colour while
// their indices stay.
void YBitmap::Fill(uint32_t colour)
{
    if (storage == nullptr)
        return;
    // A palette bitmap's colours and a pixel bitmap's pixels both start the storage.
    const size_t count = palette ? size_t{kPaletteEntries} : static_cast<size_t>(width) * static_cast<size_t>(height);
    std::fill_n(static_cast<uint32_t*>(storage), count, colour);
    SetChanged(true);
}

void YBitmap::SetAlpha(uint8_t alpha)
{
    if (storage == nullptr)
        return;
    uint32_t* colours = palette ? GetPalette() : GetPixels();
    const size_t count = palette ? kPaletteEntries : static_cast<size_t>(width) * static_cast<size_t>(height);
    // Alpha is the top byte: 0x80 turns 0xFF102030 into 0x80102030.
    const uint32_t alphaBits = static_cast<uint32_t>(alpha) << 24;
    for (size_t i = 0; i < count; ++i)
        colours[i] = (colours[i] & 0x00FFFFFFu) | alphaBits;
    SetChanged(true);
}

void YBitmap::ExpandPalette()
{
    if (!palette || storage == nullptr)
        return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Allocated before anything is released, so a failing new leaves the palette bitmap intact.
    // The old block must also survive until the loop has read its colours and indices.
    auto* pixels = new uint32_t[count];
    const uint32_t* colours = GetPalette();
    const uint8_t* indices = GetPaletteIndices();
    for (size_t k = 0; k < count; ++k)
        pixels[k] = colours[indices[k]];
    DeleteTexture();
    delete[] static_cast<uint8_t*>(storage);
    storage = pixels;
    palette = false;
    ResetClipRect();
    SetChanged(true);
}

void YBitmap::FlipVertical()
{
    if (storage == nullptr)
        return;
    const size_t rowBytes = static_cast<size_t>(width) * (palette ? 1 : sizeof(uint32_t));
    uint8_t* rows = palette ? GetPaletteIndices() : reinterpret_cast<uint8_t*>(GetPixels());
    // Half the height, rounded down, is enough: with 5 rows, 0 swaps with 4 and 1 with 3, and the
    // middle row stays.
    for (int32_t k = 0; k < height / 2; ++k)
    {
        uint8_t* upper = rows + static_cast<size_t>(k) * rowBytes;
        uint8_t* lower = rows + static_cast<size_t>(height - 1 - k) * rowBytes;
        std::swap_ranges(upper, upper + rowBytes, lower);
    }
    SetChanged(true);
}

} // namespace corvale
