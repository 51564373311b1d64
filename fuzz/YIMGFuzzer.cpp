// Property: a YIMG image that loads saves as PNG and reloads at the same size with the same
// pixels; one that does not raises YException and leaves the bitmap as it was.

#include "FuzzSupport.h"
#include "ImageFuzzSupport.h"

#include "core/numbers/YByteOrder.h"
#include "io/streams/YZlibStream.h"

using namespace corvale;

namespace
{

fuzz::Bytes Deflate(const void* bytes, size_t count)
{
    YMemoryStream target;
    YZlibStream zlib;
    zlib.Init(&target, true, 100);
    zlib.Write(bytes, int64_t(count));
    zlib.Finish();
    zlib.Terminate();
    return fuzz::Bytes(target.GetData(), target.GetData() + target.GetSize());
}

fuzz::Bytes Header(int32_t width, int32_t height, int32_t frameRows, int32_t type, int32_t colourSize,
                   int32_t alphaSize)
{
    fuzz::Bytes header(36);
    std::memcpy(header.data(), "YIMG", 4);
    const int32_t fields[] = {width, height, frameRows, type, colourSize, alphaSize, -1, -1};
    for (size_t i = 0; i < 8; ++i)
        WriteLittleEndian(header.data() + 4 + 4 * i, fields[i]);
    return header;
}

void Append(fuzz::Bytes& bytes, const fuzz::Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    // Zlib pixels.
    const YBitmap picture = fuzz::PatternBitmap(6, 5, false);
    const fuzz::Bytes pixels = Deflate(picture.GetPixels(), 6 * 5 * 4);
    fuzz::Bytes zlibImage = Header(6, 5, 0, 0, int32_t(pixels.size()), 0);
    Append(zlibImage, pixels);
    seeds.Add(zlibImage.data(), zlibImage.size());
    // JPEG colour, alone and with an alpha plane of three square frames.
    const fuzz::Bytes jpeg = fuzz::EncodeJpeg(8, 24, false);
    fuzz::Bytes jpegImage = Header(8, 24, 0, 1, 0, 0);
    Append(jpegImage, jpeg);
    seeds.Add(jpegImage.data(), jpegImage.size());
    uint8_t alpha[8 * 24];
    for (size_t k = 0; k < sizeof(alpha); ++k)
        alpha[k] = uint8_t(k * 5);
    const fuzz::Bytes alphaPlane = Deflate(alpha, sizeof(alpha));
    fuzz::Bytes alphaImage = Header(8, 24, 8, 2, int32_t(jpeg.size()), int32_t(alphaPlane.size()));
    Append(alphaImage, jpeg);
    Append(alphaImage, alphaPlane);
    seeds.Add(alphaImage.data(), alphaImage.size());
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzImageReader(data, size, true, [](YBitmap& bitmap, YStream& input) { bitmap.LoadYIMG(input); });
    return 0;
}
