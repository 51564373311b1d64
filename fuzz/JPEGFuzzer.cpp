// Property: a JPEG that decodes is fully opaque and saves as PNG and reloads at the same size with
// the same pixels; one that does not raises YException and leaves the bitmap as it was.

#include "FuzzSupport.h"
#include "ImageFuzzSupport.h"

using namespace corvale;

namespace
{

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    for (const bool progressive : {false, true})
    {
        const fuzz::Bytes jpeg = fuzz::EncodeJpeg(19, 11, progressive);
        seeds.Add(jpeg.data(), jpeg.size());
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzImageReader(data, size, true, [](YBitmap& bitmap, YStream& input) {
        bitmap.LoadJPEG(input);
        const uint32_t* pixels = bitmap.GetPixels();
        for (int64_t k = 0; pixels != nullptr && k < int64_t(bitmap.GetWidth()) * bitmap.GetHeight(); ++k)
            if ((pixels[k] >> 24) != 0xFF)
                std::abort();
    });
    return 0;
}
