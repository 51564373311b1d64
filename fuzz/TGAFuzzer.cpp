// Property: a TGA that loads saves as PNG and reloads at the same size with the same pixels; one
// that does not raises YException and leaves the bitmap empty.

#include "FuzzSupport.h"
#include "ImageFuzzSupport.h"

using namespace corvale;

namespace
{

fuzz::Bytes Header(int mapType, int imageType, int mapLength, int width, int height, int depth, int descriptor)
{
    return {3, uint8_t(mapType), uint8_t(imageType), 0, 0, uint8_t(mapLength), 0, uint8_t(mapType != 0 ? 24 : 0),
            0, 0, 0, 0, uint8_t(width), 0, uint8_t(height), 0, uint8_t(depth), uint8_t(descriptor),
            'i', 'd', '!'};
}

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    // Plain pixels of every depth, 4 x 3, bottom-up and top-down.
    for (const int depth : {8, 16, 24, 32})
    {
        fuzz::Bytes tga = Header(0, 2, 0, 4, 3, depth, depth == 32 ? 0x20 : 0);
        for (int k = 0; k < 12 * depth / 8; ++k)
            tga.push_back(uint8_t(k * 29));
        seeds.Add(tga.data(), tga.size());
    }
    // Run-length pixels: a run of 5 and a raw packet of 3.
    fuzz::Bytes runs = Header(0, 10, 0, 4, 2, 24, 0x20);
    for (const uint8_t byte : {0x84, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        runs.push_back(byte);
    seeds.Add(runs.data(), runs.size());
    // A colour map of 3 entries with run-length indices.
    fuzz::Bytes mapped = Header(1, 9, 3, 3, 2, 8, 0);
    for (const uint8_t byte : {10, 20, 30, 40, 50, 60, 70, 80, 90, 0x82, 2, 0x02, 0, 1, 2})
        mapped.push_back(byte);
    seeds.Add(mapped.data(), mapped.size());
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzImageReader(data, size, false, [](YBitmap& bitmap, YStream& input) { bitmap.LoadTGA(input); });
    return 0;
}
