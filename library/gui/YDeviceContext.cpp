#include "gui/YDeviceContext.h"

#include "core/YException.h"
#include "platform/x11/SystemImage.h"

#include <cstring>
#include <memory>

namespace corvale
{

namespace
{

// The failure code of a device operation; its message says which operation failed and why.
constexpr int32_t kGraphicsDeviceError = 768;

// What a memory context holds: the image selected into it.
struct DeviceContextMemory
{
    platform::SystemImage* selected = nullptr;
};

[[noreturn]] void RaiseGraphicsDeviceError(const char* what) { throw YException(what, kGraphicsDeviceError); }

} // namespace

YDeviceContext::YDeviceContext(unsigned long window) { AttachWindow(window); }

YDeviceContext::YDeviceContext(const YDeviceContext& other) noexcept : record(other.record)
{
    if (record != nullptr)
        ++record->references;
}

YDeviceContext& YDeviceContext::operator=(const YDeviceContext& other) noexcept
{
    if (other.record != nullptr)
        ++other.record->references;
    Release();
    record = other.record;
    return *this;
}

YDeviceContext::~YDeviceContext() { Release(); }

void YDeviceContext::Release() noexcept
{
    if (record == nullptr)
        return;
    if (record->references-- <= 1)
    {
        if (record->handle != nullptr && record->owned != 0)
            ReleaseHandle(*record);
        record->handle = nullptr;
        delete record;
    }
    record = nullptr;
}

void YDeviceContext::ReleaseHandle(YSystemHandleRecord& handleRecord) noexcept
{
    if (handleRecord.kind == 1)
        platform::DestroyDrawableContext(static_cast<platform::DrawableContext*>(handleRecord.handle));
    else
        delete static_cast<DeviceContextMemory*>(handleRecord.handle);
}

void YDeviceContext::AttachWindow(unsigned long window)
{
    Release();
    record = new YSystemHandleRecord{nullptr, nullptr, 1, 1, window, 1};
    record->handle = platform::CreateWindowDrawableContext(window);
    if (record->handle == nullptr)
        throw YException("Could not create a device context for a window.");
}

void YDeviceContext::CreateCompatible(const YDeviceContext& other)
{
    const bool valid = other.record != nullptr && other.record->handle != nullptr;
    Release();
    record = new YSystemHandleRecord{nullptr, nullptr, 1, 0, 0, 1};
    if (!valid)
        throw YException("Could not create a device context compatible with another.");
    record->handle = new DeviceContextMemory();
}

void YDeviceContext::SelectObject(YSystemBitmap& object)
{
    YSystemHandleRecord* objectRecord = object.GetRecord();
    if (objectRecord == nullptr || objectRecord->handle == nullptr)
        throw YException("Specified GDI object is not initialized.");
    // Only a memory context holds a bitmap.
    if (record == nullptr || record->handle == nullptr || record->kind != 0)
        RaiseGraphicsDeviceError("Could not select a bitmap into a device context that is not a memory context.");
    auto* memory = static_cast<DeviceContextMemory*>(record->handle);
    objectRecord->previous = memory->selected;
    memory->selected = static_cast<platform::SystemImage*>(objectRecord->handle);
}

void YDeviceContext::RestoreObject(YSystemBitmap& object)
{
    YSystemHandleRecord* objectRecord = object.GetRecord();
    if (objectRecord == nullptr)
        throw YException("Specified GDI object is not initialized.");
    if (objectRecord->previous != nullptr && record != nullptr && record->handle != nullptr && record->kind == 0)
        static_cast<DeviceContextMemory*>(record->handle)->selected =
            static_cast<platform::SystemImage*>(objectRecord->previous);
}

void YDeviceContext::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source,
                            int32_t sourceX, int32_t sourceY, uint32_t)
{
    if (record == nullptr || record->handle == nullptr || record->kind != 1 || source.record == nullptr ||
        source.record->handle == nullptr || source.record->kind != 0)
        RaiseGraphicsDeviceError("Could not copy a bitmap to a window: the copy needs a window's device context and "
                                 "a memory context as its source.");
    platform::SystemImage* image = static_cast<DeviceContextMemory*>(source.record->handle)->selected;
    if (!platform::PutSystemImage(static_cast<platform::DrawableContext*>(record->handle), image, sourceX, sourceY,
                                  x, y, width, height))
        RaiseGraphicsDeviceError("Could not copy a bitmap to a window: the display refused the image.");
}

void YDeviceContext::DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!platform::DrawFocusRectangle(left, top, right + 1, bottom + 1))
        RaiseGraphicsDeviceError("Could not draw the focus frame on the screen.");
}

// ---------------------------------------------------------------------------------------------
// YSystemBitmap

YSystemBitmap::YSystemBitmap(void* image) noexcept
    : record(new YSystemHandleRecord{image, nullptr, 1, 0, 0, 1})
{
    auto* systemImage = static_cast<platform::SystemImage*>(image);
    width = platform::GetSystemImageWidth(systemImage);
    height = platform::GetSystemImageHeight(systemImage);
    clip = YRect{0, 0, width - 1, height - 1};
}

YSystemBitmap::YSystemBitmap(const YSystemBitmap& other) noexcept
    : clip(other.clip), record(other.record), width(other.width), height(other.height)
{
    if (record != nullptr)
        ++record->references;
}

YSystemBitmap::~YSystemBitmap()
{
    if (record == nullptr)
        return;
    if (record->references-- <= 1)
    {
        if (record->handle != nullptr && record->owned != 0)
            ReleaseHandle(*record);
        delete record;
    }
}

void YSystemBitmap::ReleaseHandle(YSystemHandleRecord& handleRecord) noexcept
{
    platform::DestroySystemImage(static_cast<platform::SystemImage*>(handleRecord.handle));
    handleRecord.handle = nullptr;
}

uint32_t* YSystemBitmap::GetPixels() const noexcept
{
    return platform::GetSystemImagePixels(static_cast<platform::SystemImage*>(GetHandle()));
}

} // namespace corvale

// ---------------------------------------------------------------------------------------------
// YBitmap's system bitmaps

namespace corvale
{

void YBitmap::CreateSystemBitmap(int32_t newWidth, int32_t newHeight)
{
    if (!palette && storage != nullptr && newWidth == width && newHeight == height)
        return;
    Free();
    if (newWidth <= 0 || newHeight <= 0)
        return;
    platform::SystemImage* image = platform::CreateSystemImage(newWidth, newHeight);
    if (image == nullptr || platform::GetSystemImagePixels(image) == nullptr)
    {
        platform::DestroySystemImage(image);
        throw YException("Could not create system bitmap with direct access.");
    }
    systemBitmap = std::make_unique<YSystemBitmap>(image);
    storage = platform::GetSystemImagePixels(image);
    storageInSystemBitmap = true;
    width = newWidth;
    height = newHeight;
    ResetClipRect();
}

void YBitmap::CreateSystemBitmapPalette(int32_t newWidth, int32_t newHeight, const uint32_t* colours)
{
    if (palette && storage != nullptr && newWidth == width && newHeight == height)
    {
        SetChanged(true);
        return;
    }
    SetSizePalette(newWidth, newHeight);
    if (palette && storage != nullptr && colours != nullptr)
        std::memcpy(GetPalette(), colours, kPaletteEntries * sizeof(uint32_t));
    SetChanged(true);
}

void YBitmap::CreateSystemCopy()
{
    if (storageInSystemBitmap)
        return;
    systemBitmap.reset();
    platform::SystemImage* image = storage != nullptr ? platform::CreateSystemImage(width, height) : nullptr;
    if (uint32_t* pixels = platform::GetSystemImagePixels(image))
    {
        const size_t count = size_t(width) * size_t(height);
        if (palette)
        {
            const uint32_t* colours = GetPalette();
            const uint8_t* indices = GetPaletteIndices();
            for (size_t k = 0; k < count; ++k)
                pixels[k] = colours[indices[k]];
        }
        else
            std::memcpy(pixels, storage, count * sizeof(uint32_t));
    }
    systemBitmap = std::make_unique<YSystemBitmap>(image);
}

void YBitmap::CreateSystemCopyWithAlpha()
{
    systemBitmapWithAlpha.reset();
    const uint32_t* source = GetPixels();
    platform::SystemImage* image = source != nullptr ? platform::CreateSystemImage(width, height) : nullptr;
    uint32_t* pixels = platform::GetSystemImagePixels(image);
    if (pixels == nullptr)
    {
        platform::DestroySystemImage(image);
        throw YException("Could not create system bitmap with alpha.");
    }
    const size_t count = size_t(width) * size_t(height);
    for (size_t k = 0; k < count; ++k)
    {
        const uint32_t p = source[k];
        const uint32_t a = p >> 24;
        const uint32_t r = (((p >> 16) & 0xFFu) * a) >> 8;
        const uint32_t g = (((p >> 8) & 0xFFu) * a) >> 8;
        const uint32_t b = ((p & 0xFFu) * a) >> 8;
        pixels[k] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    systemBitmapWithAlpha = std::make_unique<YSystemBitmap>(image);
}

void YBitmap::DropSystemCopyWithAlpha() noexcept { systemBitmapWithAlpha.reset(); }

} // namespace corvale
