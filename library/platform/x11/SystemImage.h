#pragma once

#include "platform/x11/XDisplay.h"

#include <cstdint>

namespace corvale::platform
{

// Pixel memory that the X server can read directly: an XImage of the screen's 24-bit visual whose
// data are 32-bit pixels with a stride of the width (bytes blue, green, red, unused), in shared
// memory when the server offers MIT-SHM, else in plain memory sent with each put. The window
// service's software back buffers live in it. GUI thread only.
struct SystemImage;

// Answers null when the display is closed, the size is below 1 or no memory could be had.
SystemImage* CreateSystemImage(int32_t width, int32_t height);
void DestroySystemImage(SystemImage* image) noexcept;
uint32_t* GetSystemImagePixels(SystemImage* image) noexcept;
int32_t GetSystemImageWidth(const SystemImage* image) noexcept;
int32_t GetSystemImageHeight(const SystemImage* image) noexcept;
bool SystemImageUsesSharedMemory(const SystemImage* image) noexcept;
// Tests and benchmarks: whether new images may use MIT-SHM (on by default).
void SetSystemImageSharedMemoryAllowed(bool allowed) noexcept;

// A drawable with its graphics context: what a device context of a window holds.
struct DrawableContext;
DrawableContext* CreateWindowDrawableContext(NativeWindow window);
void DestroyDrawableContext(DrawableContext* context) noexcept;

// Copies the rectangle (sourceX, sourceY, width, height) of the image to (x, y) of the drawable
// (XShmPutImage or XPutImage) and waits until the server has it. False on failure.
bool PutSystemImage(DrawableContext* target, SystemImage* image, int32_t sourceX, int32_t sourceY, int32_t x,
                    int32_t y, int32_t width, int32_t height);
// The exclusive-or focus rectangle on the root window (above every window), exclusive corner
// (right, bottom): drawing it twice removes it. False without a display.
bool DrawFocusRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Reads width x height pixels of the window at (x, y) as 0xAARRGGBB with alpha 255, rows top to
// bottom. False when the area cannot be read (window unmapped or off screen).
bool ReadNativeWindowPixels(NativeWindow window, int32_t x, int32_t y, int32_t width, int32_t height,
                            uint32_t* pixels);

} // namespace corvale::platform
