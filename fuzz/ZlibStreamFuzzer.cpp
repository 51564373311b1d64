// Property: any bytes deflated through YZlibStream, in any write and read piece sizes, come back
// unchanged, and any bytes decompressed either give data or raise YException.

#include "io/YZlibStream.h"

#include "CompressedStreamFuzz.h"

#include <cstdint>

using namespace corvale;

namespace
{
void Seeds(fuzz::SeedWriter& seeds)
{
    fuzz::WriteCompressedSeeds<YZlibStream>(seeds, YZlibStream::kBestQuality);
}
} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CheckCompressedStream<YZlibStream>(data, size, YZlibStream::kBestQuality);
    return 0;
}
