// Property: a RIFF/WAVE read succeeds or raises YException, leaving the buffer without samples,
// alike from a memory stream, a stream of a few bytes per read and one without a size; channels
// x length never exceeds the input's bytes. The chunk list then reads or raises YException, each
// kept chunk no larger than 1 MiB and the stream's bytes.

#include "AudioFuzzSupport.h"

#include "audiofiles/YRIFFChunkList.h"

#include <cstring>
#include <tuple>
#include <vector>

using namespace corvale;

namespace
{

std::vector<uint8_t> WAVSeed(int32_t tag, int32_t channels, int32_t bits, int32_t frames)
{
    std::vector<uint8_t> file(44 + static_cast<size_t>(channels * (bits / 8) * frames) + 28, 0);
    uint8_t* p = file.data();
    std::memcpy(p, "RIFF", 4);
    WriteLittleEndian<uint32_t>(p + 4, static_cast<uint32_t>(file.size() - 8));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    WriteLittleEndian<uint32_t>(p + 16, 16);
    WriteLittleEndian<uint16_t>(p + 20, static_cast<uint16_t>(tag));
    WriteLittleEndian<uint16_t>(p + 22, static_cast<uint16_t>(channels));
    WriteLittleEndian<uint32_t>(p + 24, 44100);
    WriteLittleEndian<uint16_t>(p + 34, static_cast<uint16_t>(bits));
    std::memcpy(p + 36, "smpl", 4);
    WriteLittleEndian<uint32_t>(p + 40, 20);
    WriteLittleEndian<uint32_t>(p + 68, 1);
    uint8_t* data = p + 36 + 28;
    std::memcpy(data, "data", 4);
    WriteLittleEndian<uint32_t>(data + 4, static_cast<uint32_t>(channels * (bits / 8) * frames));
    for (size_t i = 72; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i * 37);
    return file;
}

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    for (const auto& [tag, channels, bits] : {std::tuple{1, 1, 8}, std::tuple{1, 2, 16}, std::tuple{0xFFFE, 2, 24},
                                              std::tuple{3, 2, 32}, std::tuple{3, 1, 64}, std::tuple{1, 3, 32}})
    {
        const std::vector<uint8_t> seed = WAVSeed(tag, channels, bits, 5);
        seeds.Add(seed.data(), seed.size());
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzUncompressedReader(data, size, [](YSampleBuffer& buffer, YStream& input) { buffer.ReadWAV(input); });
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    YRIFFChunkList chunks;
    try
    {
        chunks.Read(stream);
    }
    catch (const YException&)
    {
    }
    for (int32_t i = 0; i < chunks.GetCount(); ++i)
    {
        fuzz::Check(chunks.GetChunk(i).GetSize() <= 0x100000 + 8);
        fuzz::Check(chunks.GetChunk(i).GetSize() <= static_cast<int64_t>(size) + 9);
    }
    return 0;
}
