// Property: any bytes read as an alpha mask (plain or deflated, the first byte chooses) give a mask
// of 1 .. YBitmap::kMaxImagePixels pixels with its whole clip rectangle, or raise YException
// leaving the mask that was there before exactly as it was.

#include "FuzzSupport.h"

#include "gui/bitmaps/YAlphaMask.h"
#include "io/streams/YZlibStream.h"

#include <cstring>
#include <vector>

using namespace corvale;

namespace
{

// Lays out the four tag bytes, four 32-bit words in little-endian order and one byte per pixel, so
// the pixels start at offset 20. A 3 x 2 mask takes 26 bytes.
std::vector<uint8_t> MaskFuzzStream(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes = {'M', 'A', 'S', 'K'};
    for (int32_t word : {width, height, 0, 0})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(word) >> shift));
    // The cast keeps the low eight bits, so the pattern wraps: pixel 7 gives 259, stored as 3.
    for (int32_t k = 0; k < width * height; ++k)
        bytes.push_back(uint8_t(k * 37));
    return bytes;
}

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    // The leading byte is the selector the target strips off; its lowest bit clear means plain,
    // set means deflated.
    std::vector<uint8_t> plain = {0};
    const std::vector<uint8_t> mask = MaskFuzzStream(7, 5);
    plain.insert(plain.end(), mask.begin(), mask.end());
    seeds.Add(plain.data(), plain.size());

    YMemoryStream deflated;
    YZlibStream zlib;
    zlib.Init(&deflated, true, 100);
    zlib.Write(mask.data(), int64_t(mask.size()));
    zlib.Finish();
    zlib.Terminate();
    std::vector<uint8_t> compressed = {1};
    compressed.insert(compressed.end(), deflated.GetData(), deflated.GetData() + deflated.GetSize());
    seeds.Add(compressed.data(), compressed.size());
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a selector byte there is nothing to choose by, and data[0] would lie outside the
    // input.
    if (size < 1)
        return 0;
    const std::vector<uint8_t> before = MaskFuzzStream(3, 2);
    YAlphaMask mask;
    // A known mask goes in first so that a failed load has something to be compared with.
    mask.LoadCompressed(before.data(), int32_t(before.size()), false);
    try
    {
        mask.LoadCompressed(data + 1, int32_t(size - 1), (data[0] & 1) != 0);
    }
    catch (const YException&)
    {
        fuzz::Check(mask.GetWidth() == 3 && mask.GetHeight() == 2);
        // Skips the 20 header bytes and compares the 3 * 2 coverage bytes.
        fuzz::Check(std::memcmp(mask.GetCoverage(), before.data() + 20, 6) == 0);
        return 0;
    }
    // One factor is widened first, so the product cannot overflow 32 bits before the limit is
    // checked.
    const int64_t pixels = int64_t(mask.GetWidth()) * mask.GetHeight();
    fuzz::Check(mask.GetWidth() >= 1 && mask.GetHeight() >= 1 && pixels <= YBitmap::kMaxImagePixels);
    fuzz::Check(mask.GetClipRect() == (YRect{0, 0, mask.GetWidth() - 1, mask.GetHeight() - 1}));
    // Reading every pixel lets a memory checker catch a coverage buffer smaller than the reported
    // size.
    uint64_t sum = 0;
    for (int64_t k = 0; k < pixels; ++k)
        sum += mask.GetCoverage()[k];
    fuzz::Check(sum <= uint64_t(pixels) * 255);
    return 0;
}
