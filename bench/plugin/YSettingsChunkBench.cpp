// The host's settings chunk of a plug-in with about 1,000 stored attributes: saving (the store
// into a document and the zlib-compressed YBX) and loading (the document read back, the state
// taken before the load and the load itself), each beside zlib alone on the same document's bytes
// (compress2 at level 9, uncompress). Counters: the chunk's size, zlib's time per call
// ("zlib_us") and the ratio of the two times ("x_zlib").

#include "PluginBenchSupport.h"

#include "core/strings/YBuffer.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace settings_chunk_bench
{

using namespace corvale;

namespace
{

// The values assigned below rise by 0.000997 per index and end at 0.997003 for index 999; they
// stay within the 0 to 1 range up to a count of 1003.
constexpr int32_t kParameterCount = 1000;

class ChunkBenchPlugin final : public YAudioPlugin
{
public:
    ChunkBenchPlugin() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Chunk Bench"), YString::Literal("Reverb")})
    {
        options.multiParameterCount = 0;
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < kParameterCount; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            // No step lands on this default: index 500 gets 0.4995 and index 501 gets 0.500497.
            // Changing the default, the start or the step needs the same check, or a parameter may
            // drop out of the chunk.
            parameter->property.SetDefault(0.5);
            const YString name(("Parameter " + std::to_string(i)).c_str());
            parameter->Setup(this, name, name, YTinyString());
            // Every value differs from its default, so every parameter writes its attribute.
            parameter->SetNormalizedValue(0.001 + 0.000997 * i);
            parameters.push_back(std::move(parameter));
        }
    }

    std::vector<std::unique_ptr<YNumberParameter>> parameters;
};

// Inputs shared by both benchmarks: the chunk as the host saves it, and the same settings
// uncompressed and as zlib packs them.
struct Sample
{
    Sample()
    {
        platform::SetMessageBoxSink([](const std::string&) {});
        host.AttachPlugin(new ChunkBenchPlugin(), YString("VST3"));
        YMemoryStream stream;
        host.SaveSettingsChunk(stream);
        chunk.assign(stream.GetData(), stream.GetData() + stream.GetSize());

        // The same document as plain YBX: what zlib alone compresses.
        YXMLNode document(host.GetSettingsRootName());
        YStoreContext context(YStoreContext::kStoring, &document);
        StoreLock(*host.GetAttachedPlugin(), context);
        YMemoryStream plainStream;
        YXMLNode::SaveYBX(document, plainStream, false);
        plain.assign(plainStream.GetData(), plainStream.GetData() + plainStream.GetSize());
        // compressBound gives the worst-case size, so one compress2 call has room. length goes in
        // as the capacity and comes back as the bytes written, which is why the vector is sized
        // first and cut down afterwards.
        uLongf length = compressBound(uLong(plain.size()));
        compressed.resize(length);
        compress2(compressed.data(), &length, plain.data(), uLong(plain.size()), Z_BEST_COMPRESSION);
        compressed.resize(length);
        attributes = document.GetAttributeCount();
    }

    bench::SilentHost host;
    std::vector<uint8_t> chunk;
    std::vector<uint8_t> plain;
    std::vector<uint8_t> compressed;
    int32_t attributes = 0;
};

Sample& GetSample()
{
    // Built on the first call and never deleted, so host and plug-in are not torn down during
    // static destruction at exit.
    static Sample* sample = new Sample();
    return *sample;
}

// Microseconds per call, timed outside the benchmark loop after a warm-up.
double MicrosecondsPerCall(const std::function<void()>& call)
{
    using Clock = std::chrono::steady_clock;
    for (int32_t i = 0; i < 5; ++i)
        call();
    int64_t calls = 0;
    const auto start = Clock::now();
    auto now = start;
    // now equals start at first, so at least one call is made and the division below never sees
    // zero. Calls of 250 microseconds end the loop after about 400: 100,000 / 400 gives 250.
    while (now - start < std::chrono::milliseconds(100))
    {
        call();
        ++calls;
        now = Clock::now();
    }
    return std::chrono::duration<double, std::micro>(now - start).count() / double(calls);
}

void Report(benchmark::State& state, const std::function<void()>& operation, const std::function<void()>& zlib)
{
    Sample& sample = GetSample();
    // Both sides go through the same helper, so the warm-up and the clock read after each call
    // apply to both alike. With 900 microseconds against 600 the ratio is 1.5.
    const double ours = MicrosecondsPerCall(operation);
    const double plain = MicrosecondsPerCall(zlib);
    state.counters["attributes"] = double(sample.attributes);
    state.counters["chunk_bytes"] = double(sample.chunk.size());
    state.counters["zlib_us"] = plain;
    state.counters["x_zlib"] = plain > 0.0 ? ours / plain : 0.0;
}

void BM_SettingsChunkSave(benchmark::State& state)
{
    Sample& sample = GetSample();
    const auto operation = [&] {
        // A new stream per call, so growing its memory counts as part of the save.
        YMemoryStream stream;
        sample.host.SaveSettingsChunk(stream);
        benchmark::DoNotOptimize(stream.GetData());
    };
    std::vector<uint8_t> target(compressBound(uLong(sample.plain.size())));
    const auto zlib = [&] {
        // Reset on each call, since compress2 overwrites it with the compressed size; carried
        // over, it would understate the buffer next time.
        uLongf length = uLongf(target.size());
        compress2(target.data(), &length, sample.plain.data(), uLong(sample.plain.size()), Z_BEST_COMPRESSION);
        benchmark::DoNotOptimize(target.data());
    };
    for (auto _ : state)
        operation();
    Report(state, operation, zlib);
}
BENCHMARK(BM_SettingsChunkSave)->Unit(benchmark::kMicrosecond);

void BM_SettingsChunkLoad(benchmark::State& state)
{
    Sample& sample = GetSample();
    const auto operation = [&] {
        YBuffer bytes;
        // Points at the sample's own bytes without a copy; the vector stays their owner and must
        // not change during the load.
        bytes.data = sample.chunk.data();
        bytes.size = int64_t(sample.chunk.size());
        bytes.borrowed = true;
        benchmark::DoNotOptimize(sample.host.LoadSettingsChunk(bytes));
    };
    // uncompress needs room for the whole document, and the plain bytes give that size exactly.
    std::vector<uint8_t> target(sample.plain.size());
    const auto zlib = [&] {
        uLongf length = uLongf(target.size());
        uncompress(target.data(), &length, sample.compressed.data(), uLong(sample.compressed.size()));
        benchmark::DoNotOptimize(target.data());
    };
    for (auto _ : state)
        operation();
    Report(state, operation, zlib);
}
BENCHMARK(BM_SettingsChunkLoad)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace settings_chunk_bench
