/*
 * Times zlib compression and decompression of one generated XML text, held in memory and built
 * once for both rows. The compressing row starts a new zlib stream over an emptied target each
 * time; the other compresses once up front and then only inflates. Both rates count uncompressed
 * bytes, so the two rows compare directly.
 */
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace compress_bench
{

using namespace corvale;

namespace
{

// A preset-like XML document of about 100 KB: repetitive tags with varying values.
std::string MakeDocument()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<presets>\n";
    // The size is tested before a row is added, so the text ends slightly above 102400 bytes. The
    // products wrap at 32 bits, which keeps the text the same in every run: index 1 gives decay
    // 15761, predelay 1 and damping 0.919.
    for (uint32_t index = 0; text.size() < 100 * 1024; ++index)
    {
        text += "\t<preset name=\"Hall " + std::to_string(index) + "\" decay=\"" +
                std::to_string((index * 2654435761u) % 20000) + "\" predelay=\"" + std::to_string(index % 250) +
                "\" damping=\"0." + std::to_string((index * 7919u) % 1000) + "\"/>\n";
    }
    text += "</presets>\n";
    return text;
}

const std::string& Document()
{
    static const std::string document = MakeDocument();
    return document;
}

// Quality 100 is zlib level 9, what every caller of the framework asks for.
void BM_ZlibLevel9DeflateOf100KBDocument(benchmark::State& state)
{
    const std::string& document = Document();
    YMemoryStream target;
    for (auto _ : state)
    {
        target.Clear();
        YZlibStream zlib;
        zlib.Init(&target, true, YZlibStream::kBestQuality);
        zlib.Write(document.data(), static_cast<int64_t>(document.size()));
        // Deflate holds data back until it is told the input has ended, so the target is complete
        // only after this.
        zlib.Finish();
        zlib.Terminate();
        benchmark::DoNotOptimize(target.GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
    state.counters["compressed_bytes"] = static_cast<double>(target.GetSize());
}
BENCHMARK(BM_ZlibLevel9DeflateOf100KBDocument);

void BM_ZlibInflateOf100KBDocument(benchmark::State& state)
{
    const std::string& document = Document();
    YMemoryStream compressed;
    {
        YZlibStream zlib;
        zlib.Init(&compressed, true, YZlibStream::kBestQuality);
        zlib.Write(document.data(), static_cast<int64_t>(document.size()));
        zlib.Finish();
        zlib.Terminate();
    }
    // As long as the original text, so a single read can take the whole document.
    std::string output(document.size(), '\0');
    for (auto _ : state)
    {
        // Each pass leaves the position behind the data it read, and the compression above left it
        // at the end.
        compressed.Seek(0, YStream::kSeekFromStart);
        YZlibStream zlib;
        zlib.Init(&compressed, false, YZlibStream::kBestQuality);
        benchmark::DoNotOptimize(zlib.Read(output.data(), static_cast<int64_t>(output.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}
BENCHMARK(BM_ZlibInflateOf100KBDocument);

} // namespace

} // namespace compress_bench
