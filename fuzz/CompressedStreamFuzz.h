#pragma once

// The shared body of the zlib and bzip2 stream targets: one codec stream type, two properties.
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace corvale::fuzz
{

// Decompressed output a target reads at the most from one input, so that a small input that
// expands enormously costs bounded time; the reader must stop cleanly anywhere.
inline constexpr int64_t kMaxExpandedBytes = 1 << 20;

// The input's bytes, written to the compressor in pieces whose sizes the first byte chooses,
// read back through the decompressor in pieces of another size, must come out unchanged; and the
// input taken as compressed data must decompress or raise YException, never anything else.
template <class CodecStream> void CheckCompressedStream(const uint8_t* data, size_t size, int32_t quality)
{
    const int64_t writePiece = size > 0 ? 1 + data[0] % 61 : 1;
    const int64_t readPiece = size > 0 ? 1 + data[0] / 61 * 997 : 1;
    try
    {
        YMemoryStream packed;
        {
            CodecStream compressor;
            compressor.Init(&packed, true, quality);
            for (size_t done = 0; done < size;)
            {
                const size_t piece = std::min(static_cast<size_t>(writePiece), size - done);
                compressor.Write(data + done, static_cast<int64_t>(piece));
                done += piece;
            }
            compressor.Finish();
            compressor.Terminate();
        }
        packed.Seek(0, YStream::kSeekFromStart);
        CodecStream decompressor;
        decompressor.Init(&packed, false, quality);
        std::vector<uint8_t> unpacked(size + 1);
        size_t got = 0;
        for (;;)
        {
            const int64_t room = std::min<int64_t>(readPiece, static_cast<int64_t>(unpacked.size() - got));
            const int64_t count = decompressor.Read(unpacked.data() + got, room);
            got += static_cast<size_t>(count);
            if (count < room || got == unpacked.size())
                break;
        }
        if (got != size || (size > 0 && std::memcmp(unpacked.data(), data, size) != 0))
            std::abort();
        decompressor.Terminate();
    }
    catch (const YException&)
    {
        // Nothing in compressing and decompressing memory may fail.
        std::abort();
    }

    try
    {
        YMemoryStream input;
        input.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
        CodecStream decompressor;
        decompressor.Init(&input, false, quality);
        uint8_t block[4096];
        for (int64_t total = 0; total < kMaxExpandedBytes;)
        {
            const int64_t count = decompressor.Read(block, sizeof block);
            if (count < 0 || count > static_cast<int64_t>(sizeof block))
                std::abort();
            if (count == 0)
                break;
            total += count;
        }
    }
    catch (const YException&)
    {
    }
}

// Small texts, plain and in the compressed form the stream itself makes.
template <class CodecStream> void WriteCompressedSeeds(SeedWriter& seeds, int32_t quality)
{
    const std::string texts[] = {"", "a", std::string(3000, 'x'), "<preset name=\"Hall\" decay=\"2.5\"/>\n"};
    for (const std::string& text : texts)
    {
        YMemoryStream packed;
        CodecStream compressor;
        compressor.Init(&packed, true, quality);
        compressor.Write(text.data(), static_cast<int64_t>(text.size()));
        compressor.Finish();
        compressor.Terminate();
        seeds.Add(packed.DetachBuffer());
        seeds.Add(text);
    }
}

} // namespace corvale::fuzz

// Defines a whole target over one codec stream type and compression quality: its seeds and its
// input hook.
#define CORVALE_COMPRESSED_STREAM_FUZZER(CodecStream, quality)                                               \
    namespace                                                                                                \
    {                                                                                                        \
    void Seeds(corvale::fuzz::SeedWriter& seeds)                                                             \
    {                                                                                                        \
        corvale::fuzz::WriteCompressedSeeds<CodecStream>(seeds, quality);                                    \
    }                                                                                                        \
    }                                                                                                        \
    CORVALE_FUZZ_SEEDS(Seeds)                                                                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                  \
    {                                                                                                        \
        corvale::fuzz::CheckCompressedStream<CodecStream>(data, size, quality);                              \
        return 0;                                                                                            \
    }
