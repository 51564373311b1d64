// Loads fuzzed bytes through the document loader into the modular host's store (loading) of a test
// product with the test module kinds, then runs one block. Whatever the bytes hold, nothing
// crashes; a document that does not load raises YException only; after any load every placed
// processor sits in exactly one cell of the grid, the routing's latency is not negative, and the
// block's output is finite.

#include "core/YException.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "platform/MessageBox.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YAudioPluginModularProcessor.h"

#include "../tests/plugin/ModularTestSupport.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace corvale;

namespace
{

using fuzz::Check;

constexpr int32_t kBlock = 128;

struct Target
{
    Target()
    {
        // Warnings would go to stderr for every input; the fuzzer keeps quiet.
        platform::SetMessageBoxSink([](const std::string&) {});
        product = std::make_unique<test::TestModularProduct>();
        product->Initialize();
        product->SetHostSampleRate(48000.0);
        product->SetHostChannelCount(2);
        product->SetHostMaxBlockSize(kBlock);
        product->Setup();
        for (int32_t c = 0; c < 2; ++c)
        {
            for (int32_t i = 0; i < kBlock; ++i)
                input[c][i] = float(std::sin(0.05 * (i + 1) * (c + 1)));
            inputs[c] = input[c];
            outputs[c] = output[c];
        }
    }
    std::unique_ptr<test::TestModularProduct> product;
    float input[2][kBlock] = {};
    float output[2][kBlock] = {};
    float* inputs[2] = {};
    float* outputs[2] = {};
};

Target& GetTarget()
{
    static Target target;
    return target;
}

// Seeds: a full grid of every test kind with switched lanes and routing settings, as stored.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Target& target = GetTarget();
    YAudioPluginModular& host = *target.product;
    const char* const kinds[] = {test::kPassThroughId, test::kFixedLatencyId, test::kTwoInputsId,
                                 test::kNoInputsId,   test::kVariableInputsId, test::kMIDIRecorderId};
    for (int32_t i = 0; i < 24; ++i)
    {
        YAudioPluginModular::Processor* processor =
            host.CreateProcessorAt(i % 6, (i * 5) % 16, *host.FindModuleType(YString(kinds[i % 6])), false);
        if (processor != nullptr && i % 4 == 1)
            processor->routing.feedIndex = i % 16;
    }
    host.SetLaneOutput(2, false);
    host.RebuildRouting();
    YXMLNode root(YString::Literal("TestModularsettings"));
    YStoreContext context(YStoreContext::kStoring, &root);
    host.Store(context);
    writer.Add(fuzz::DocumentSeed(root));
    host.ClearProcessors();
    host.SetLaneOutput(2, true);
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Target& target = GetTarget();
    YXMLNode settings;
    if (!fuzz::LoadDocument(data, size, settings))
        return 0;
    YStoreContext context(0, &settings);
    target.product->Store(context);

    YAudioPluginModular& host = *target.product;
    int32_t placed = 0;
    for (int32_t lane = 0; lane < host.GetLaneCount(); ++lane)
        for (int32_t row = 0; row < host.GetRowCount(); ++row)
            placed += host.GetCell(lane, row) != nullptr ? 1 : 0;
    Check(placed == host.GetSlotCount());
    Check(host.GetProcessingLatency() >= 0);
    host.ProcessBlock(target.inputs, target.outputs, kBlock, YTransportInfo());
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i)
            Check(std::isfinite(target.outputs[c][i]));
    return 0;
}
