/*
 * Measures how fast a plug-in state tree is turned into YBX bytes and read back, next to a plain
 * memory copy of the same number of bytes. One tree and its serialized form are built on first use
 * and shared by the rows, so building them stays outside the timed loops. The write row starts
 * from the tree, while the read and copy rows start from the bytes.
 */
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bx_bench
{

using namespace corvale;

namespace
{

// A plug-in state of the usual shape: a few hundred parameters with numeric and text
// attributes, a handful of preset entries and one binary block, about 100 KB as YBX.
void BuildState(YXMLNode& root)
{
    root.SetName("CorvaleReverb");
    root.SetAttribute("version", YVariant(int32_t(2)));
    YXMLNode* parameters = root.AddSubItem("parameters");
    for (int32_t i = 0; i < 1500; ++i)
    {
        YXMLNode* parameter = parameters->AddSubItem("parameter");
        parameter->SetAttribute("id", YVariant(i));
        parameter->SetAttribute("value", YVariant(0.001 * i));
        parameter->SetAttribute("name", YVariant(YString("Parameter ") + YString::FromInteger(i).GetRef()));
        // True for ids 0, 3, 6 and so on, 500 of the 1500 parameters.
        parameter->SetAttribute("automated", YVariant(i % 3 == 0));
    }
    YXMLNode* presets = root.AddSubItem("presets");
    for (int32_t i = 0; i < 100; ++i)
        presets->AddSubItem("preset")->SetValue(YVariant(YString("Hall ") + YString::FromInteger(i).GetRef()));
    std::vector<uint8_t> block(16384);
    // As 131 is odd, the low byte runs through all 256 values before it repeats; byte 2, for
    // example, is 262 mod 256 = 6.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 131);
    root.AddSubItem("impulse")->SetValueData(block.data(), static_cast<int64_t>(block.size()), false);
}

struct Sample
{
    Sample()
    {
        BuildState(root);
        YXMLNode::SaveYBX(root, bytes, false);
    }
    YXMLNode root;
    YMemoryStream bytes;
};

Sample& GetSample()
{
    static Sample sample;
    return sample;
}

void BM_YBXWrite(benchmark::State& state)
{
    Sample& sample = GetSample();
    YMemoryStream target;
    for (auto _ : state)
    {
        // Rewinding makes each pass overwrite the last one. Without it the stream would grow by a
        // document per iteration, and the size read after the loop would no longer be that of one
        // document.
        target.Seek(0, YStream::kSeekFromStart);
        YXMLNode::SaveYBX(sample.root, target, false);
        benchmark::DoNotOptimize(target.GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * target.GetSize());
    state.counters["document_bytes"] = static_cast<double>(target.GetSize());
}
BENCHMARK(BM_YBXWrite);

void BM_YBXRead(benchmark::State& state)
{
    Sample& sample = GetSample();
    const int64_t size = sample.bytes.GetSize();
    for (auto _ : state)
    {
        // Stream and tree are new in each iteration, so reading starts at the first byte and into
        // an empty tree; the time includes destroying both.
        YMemoryStream source;
        source.AttachBuffer(static_cast<const void*>(sample.bytes.GetData()), size);
        YXMLNode loaded;
        loaded.ReadYBX(source);
        benchmark::DoNotOptimize(loaded.GetFirstSubItem());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_YBXRead);

// The bandwidth ceiling for the two above: copying the same number of bytes.
void BM_YBXMemcpyBaseline(benchmark::State& state)
{
    Sample& sample = GetSample();
    const int64_t size = sample.bytes.GetSize();
    std::vector<uint8_t> target(static_cast<size_t>(size));
    for (auto _ : state)
    {
        std::memcpy(target.data(), sample.bytes.GetData(), static_cast<size_t>(size));
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_YBXMemcpyBaseline);

} // namespace

} // namespace bx_bench
