// Property: an AIFF or AIFF-C read succeeds or raises YException, leaving the buffer without
// samples, alike from a memory stream, a stream of a few bytes per read and one without a size;
// channels x length never exceeds the input's bytes.

#include "AudioFuzzSupport.h"

#include <cstring>
#include <vector>

using namespace corvale;

namespace
{

void AIFFPutBE(std::vector<uint8_t>& out, uint64_t value, int32_t size)
{
    for (int32_t i = size - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Appended byte by byte: GCC 12 at -O3 misreads a range insert into a freshly made vector as a
// copy out of bounds (-Warray-bounds).
void AIFFPutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int32_t i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

std::vector<uint8_t> AIFFSeed(const char* form, int32_t channels, int32_t bits, const char* compression)
{
    const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> comm;
    AIFFPutBE(comm, static_cast<uint64_t>(channels), 2);
    AIFFPutBE(comm, 4, 4);
    AIFFPutBE(comm, static_cast<uint64_t>(bits), 2);
    comm.insert(comm.end(), rate, rate + 10);
    if (compression != nullptr)
    {
        AIFFPutTag(comm, compression);
        AIFFPutBE(comm, 0, 2);
    }
    std::vector<uint8_t> file;
    AIFFPutTag(file, "FORM");
    AIFFPutBE(file, 0, 4);
    AIFFPutTag(file, form);
    AIFFPutTag(file, "COMM");
    AIFFPutBE(file, comm.size(), 4);
    file.insert(file.end(), comm.begin(), comm.end());
    const size_t samples = static_cast<size_t>(channels * (bits / 8) * 4);
    AIFFPutTag(file, "SSND");
    AIFFPutBE(file, 8 + samples, 4);
    AIFFPutBE(file, 0, 8);
    for (size_t i = 0; i < samples; ++i)
        file.push_back(static_cast<uint8_t>(i * 53));
    return file;
}

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    const std::vector<uint8_t> all[] = {AIFFSeed("AIFF", 2, 16, nullptr), AIFFSeed("AIFC", 1, 24, "sowt"),
                                        AIFFSeed("AIFC", 2, 32, "fl32"), AIFFSeed("AIFC", 1, 64, "FL64"),
                                        AIFFSeed("AIFF", 3, 8, nullptr)};
    for (const std::vector<uint8_t>& seed : all)
        seeds.Add(seed.data(), seed.size());
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzUncompressedReader(data, size, [](YSampleBuffer& buffer, YStream& input) { buffer.ReadAIFF(input); });
    return 0;
}
