#include "product/YProductImages.h"

#include "core/strings/YString.h"
#include "gui/bitmaps/YBitmapSet.h"

namespace corvale
{

namespace embedded
{
// Generated at build time by tools/DrawProductImages.cpp.
extern const YProductImage kProductImages[];
extern const int32_t kProductImageCount;
} // namespace embedded

std::span<const YProductImage> GetProductImages() noexcept
{
    return {embedded::kProductImages, size_t(embedded::kProductImageCount)};
}

void RegisterImages(std::span<const YProductImage> images, bool& registered)
{
    if (registered)
        return;
    YImageMap& shared = GetSharedImageMap();
    for (const YProductImage& image : images)
    {
        const YString name(image.name);
        // The newest entry of a name is the one found: ours when an earlier call filed it.
        YBitmapSetEntry* const* filed = shared.FindValue(name);
        if (filed != nullptr && (*filed)->data == image.bytes)
            continue;
        AddEmbeddedImage(name, image.bytes, image.size);
    }
    registered = true;
}

void RegisterProductImages()
{
    static bool registered = false;
    RegisterImages(GetProductImages(), registered);
}

} // namespace corvale
