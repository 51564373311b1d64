#pragma once

#include <cstdint>
#include <span>

namespace corvale
{

// One of the product's images: a YIMG blob compiled into the product (drawn at build time by
// tools/DrawProductImages.cpp) and the name the skin finds it by.
struct YProductImage
{
    const char* name = nullptr;
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
};

// The product's images in the order they are registered. Read-only data; any thread.
std::span<const YProductImage> GetProductImages() noexcept;

// Files every image of the list under its name in the shared image map, unless registered is
// already set; registered is set once all of them are, so that a registration that raises (a
// damaged blob's YException passes through) is tried again in full by the next call. Names filed
// by an earlier, failed call are not filed twice. GUI thread.
void RegisterImages(std::span<const YProductImage> images, bool& registered);

// The product's images into the shared image map, once per process: every editor creation calls
// it before building the skin. GUI thread.
void RegisterProductImages();

} // namespace corvale
