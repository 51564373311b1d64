// Property: a YAF read succeeds or raises YException, leaving the buffer without samples, alike
// from a memory stream, a stream of a few bytes per read and one without a size; channels x
// length never exceeds the input's bytes.

#include "AudioFuzzSupport.h"

#include <cstring>
#include <vector>

using namespace corvale;

namespace
{

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    for (const int32_t channels : {1, 2})
    {
        std::vector<uint8_t> file(60 + 4 * static_cast<size_t>(channels) * 6, 0);
        std::memcpy(file.data(), "YAF1", 4);
        WriteLittleEndian<int32_t>(file.data() + 36, 44100);
        WriteLittleEndian<int32_t>(file.data() + 40, channels);
        WriteLittleEndian<int32_t>(file.data() + 44, 6);
        WriteLittleEndian<float>(file.data() + 48, 0.5f);
        for (size_t i = 60; i < file.size(); ++i)
            file[i] = static_cast<uint8_t>(i * 101);
        seeds.Add(file.data(), file.size());
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzUncompressedReader(data, size, [](YSampleBuffer& buffer, YStream& input) { buffer.ReadYAF(input); });
    return 0;
}
