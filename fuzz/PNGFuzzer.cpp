// Property: a PNG that reads saves as PNG and reloads at the same size with the same pixels; one
// that does not read raises YException and leaves the bitmap empty.

#include "FuzzSupport.h"
#include "ImageFuzzSupport.h"

using namespace corvale;

namespace
{

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    for (const bool palette : {false, true})
    {
        const fuzz::Bytes png = fuzz::WritePng(fuzz::PatternBitmap(13, 7, palette));
        seeds.Add(png.data(), png.size());
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzImageReader(data, size, false, [](YBitmap& bitmap, YStream& input) { bitmap.ReadPNG(input); });
    return 0;
}
