#include "io/xml/YDocumentSettings.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace document_bench
{

using namespace corvale;

namespace
{

// A typical host state of about 100 KB uncompressed: parameters with several attributes each,
// preset names and a small binary block, as a plug-in stores into its settings chunk.
void BuildState(YXMLNode& root)
{
    root.SetName("CorvaleReverb");
    root.SetAttribute("version", YVariant(int32_t(2)));
    YXMLNode* parameters = root.AddSubItem("parameters");
    for (int32_t i = 0; i < 1500; ++i)
    {
        YXMLNode* parameter = parameters->AddSubItem("parameter");
        parameter->SetAttribute("id", YVariant(i));
        parameter->SetAttribute("value", YVariant(0.37 * i / (i + 1.0)));
        parameter->SetAttribute("name", YVariant(YString("Parameter ") + YString::FromInteger(i).GetRef()));
        parameter->SetAttribute("automated", YVariant(i % 3 == 0));
    }
    uint8_t block[8192];
    for (uint32_t i = 0; i < sizeof(block); ++i)
        block[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    root.AddSubItem("impulse")->SetValueData(block, sizeof(block), false);
}

const YXMLNode& GetState()
{
    static YXMLNode root;
    if (root.GetSubItemCount() == 0)
        BuildState(root);
    return root;
}

int64_t PlainSize(const YXMLNode& root)
{
    YMemoryStream plain;
    YXMLNode::SaveYBX(root, plain, false);
    return plain.GetSize();
}

// The settings chunk a host asks for: zlib-compressed YBX at level 9.
void BM_DocumentSaveZlibYBX(benchmark::State& state)
{
    SetYBXDisabled(false);
    const YXMLNode& root = GetState();
    YMemoryStream chunk;
    for (auto _ : state)
    {
        chunk.Clear();
        YXMLNode::SaveYBX(root, chunk, true);
        benchmark::DoNotOptimize(chunk.GetData());
    }
    const int64_t plainBytes = PlainSize(root);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * plainBytes);
    state.counters["state_bytes"] = static_cast<double>(plainBytes);
    state.counters["chunk_bytes"] = static_cast<double>(chunk.GetSize());
}
BENCHMARK(BM_DocumentSaveZlibYBX)->Unit(benchmark::kMillisecond);

// Restoring that chunk: the first attempt of the loader succeeds.
void BM_DocumentLoadZlibYBX(benchmark::State& state)
{
    SetYBXDisabled(false);
    const YXMLNode& root = GetState();
    YMemoryStream chunk;
    YXMLNode::SaveYBX(root, chunk, true);
    for (auto _ : state)
    {
        YMemoryStream source;
        source.AttachBuffer(static_cast<const void*>(chunk.GetData()), chunk.GetSize());
        YXMLNode loaded;
        YXMLNode::LoadFromStream(loaded, source);
        benchmark::DoNotOptimize(loaded.GetFirstSubItem());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PlainSize(root));
}
BENCHMARK(BM_DocumentLoadZlibYBX)->Unit(benchmark::kMillisecond);

// The same state saved as zlib-compressed XML text, as while "DisableYBX" is on.
void BM_DocumentSaveZlibXML(benchmark::State& state)
{
    const YXMLNode& root = GetState();
    YMemoryStream chunk;
    SetYBXDisabled(true);
    for (auto _ : state)
    {
        chunk.Clear();
        YXMLNode::SaveYBX(root, chunk, true);
        benchmark::DoNotOptimize(chunk.GetData());
    }
    SetYBXDisabled(false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PlainSize(root));
    state.counters["chunk_bytes"] = static_cast<double>(chunk.GetSize());
}
BENCHMARK(BM_DocumentSaveZlibXML)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace document_bench
