#pragma once

#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale
{

class YSystemBitmap;

// One system handle shared by every wrapper copy that refers to it: the last reference releases
// an owned handle. GUI thread only; the count is a plain integer.
struct YSystemHandleRecord
{
    void* handle = nullptr;
    // Of a bitmap: the image that was selected into a memory context before it.
    void* previous = nullptr;
    int32_t owned = 1;
    // 1: a window's context (the drawable of a window), 0: a memory context or a bitmap.
    int32_t kind = 0;
    unsigned long window = 0;
    int32_t references = 1;
};

// A device context: a window's drawable with its graphics context, or a memory context holding
// the system bitmap selected into it. Bit-block transfers from a memory context to a window put
// the selected bitmap's pixels on the window; the focus frame is drawn on the screen. GUI thread.
class YDeviceContext
{
public:
    YDeviceContext() noexcept = default;
    // AttachWindow on the new wrapper.
    explicit YDeviceContext(unsigned long window);
    YDeviceContext(const YDeviceContext& other) noexcept;
    YDeviceContext& operator=(const YDeviceContext& other) noexcept;
    virtual ~YDeviceContext();

    // Lets go of the current context and takes the window's. Raises "Could not create a device
    // context for a window." when the system gives none (the record then has a null handle).
    void AttachWindow(unsigned long window);
    // Lets go of the current context and makes a memory context compatible with the other one.
    void CreateCompatible(const YDeviceContext& other);
    // Selects the bitmap into this memory context, remembering what was selected before. A
    // failure raises code 768 with a message that names the operation and why it failed, as
    // BitBlt and DrawFocusRect do.
    void SelectObject(YSystemBitmap& object);
    void RestoreObject(YSystemBitmap& object);
    // Copies width x height pixels of the source's selected bitmap from (sourceX, sourceY) to
    // (x, y) of this context.
    void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source, int32_t sourceX,
                int32_t sourceY, uint32_t rasterOperation);
    // The exclusive-or focus frame on the screen, inclusive corners: drawing it twice removes it.
    void DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    const YSystemHandleRecord* GetRecord() const noexcept { return record; }

protected:
    // Releases the handle: the window's drawable context or the memory context.
    virtual void ReleaseHandle(YSystemHandleRecord& handleRecord) noexcept;

private:
    void Release() noexcept;

    YSystemHandleRecord* record = nullptr;
};

// A system bitmap: pixel memory the display server reads directly. Made by YBitmap's system
// bitmap operations; shared by wrapper copies like a device context. GUI thread.
class YSystemBitmap
{
public:
    // Wraps a new platform image (null: a wrapper without handle, size 0, empty clip).
    explicit YSystemBitmap(void* image) noexcept;
    YSystemBitmap(const YSystemBitmap& other) noexcept;
    YSystemBitmap& operator=(const YSystemBitmap&) = delete;
    virtual ~YSystemBitmap();

    YSystemHandleRecord* GetRecord() const noexcept { return record; }
    void* GetHandle() const noexcept { return record != nullptr ? record->handle : nullptr; }
    uint32_t* GetPixels() const noexcept;
    int32_t GetWidth() const noexcept { return width; }
    int32_t GetHeight() const noexcept { return height; }
    YRect clip;

protected:
    virtual void ReleaseHandle(YSystemHandleRecord& handleRecord) noexcept;

private:
    YSystemHandleRecord* record = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace corvale
