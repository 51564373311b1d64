// Property: any bytes compressed through YBzip2Stream, in any write and read piece sizes, come back
// unchanged, and any bytes decompressed either give data or raise YException.

#include "io/YBzip2Stream.h"

#include "CompressedStreamFuzz.h"

#include <cstdint>

using namespace corvale;

namespace
{
void Seeds(fuzz::SeedWriter& seeds)
{
    fuzz::WriteCompressedSeeds<YBzip2Stream>(seeds, YBzip2Stream::kBestQuality);
}
} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::CheckCompressedStream<YBzip2Stream>(data, size, YBzip2Stream::kBestQuality);
    return 0;
}
