// Loads fuzzed document bytes (XML or YBX) as the settings of one processor module of the
// library's registry (the first byte picks the kind), then runs the deferred set-up and one
// block. Whatever the bytes hold, nothing crashes, a load fails only with YException, and the
// block's output is finite.

#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "io/YStoreContext.h"
#include "io/YXMLNode.h"
#include "modules/YCrumblet.h"
#include "modules/YProcessorModules.h"
#include "modules/YUtility.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPluginInterface.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace corvale;

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class SilentHost final : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t (&)[4], intptr_t) override {}
};

constexpr int32_t kBlock = 256;

// One module of a kind, driven on its own (not embedded, so that it has a table and a host).
struct ModuleRig
{
    SilentHost host;
    YAudioPlugin* module = nullptr;
    std::unique_ptr<YXMLNode> baseline;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;

    explicit ModuleRig(const YProcessorModuleKind& kind)
    {
        module = kind.factory(YPluginCreateInfo{nullptr, YString("Fuzz"), YString::Literal("Reverb")});
        YProcessorModule::SetEmbedded(*module, false);
        host.AttachPlugin(module, YString("VST3"));
        host.SetSampleRate(48000.0);
        host.SetChannels(2, 2);
        module->SetHostMaxBlockSize(kBlock);
        host.UpdateSetup(false);
        baseline = std::make_unique<YXMLNode>(YString("state"));
        YStoreContext context(YStoreContext::kStoring, baseline.get());
        Check(StoreLock(*module, context));
        const int32_t stride = std::max(module->GetBusStride(), 2);
        inputs.assign(size_t(stride * std::max(module->GetInputBusCount(), 1)), std::vector<float>(kBlock));
        outputs.assign(size_t(stride * std::max(module->GetOutputBusCount(), 1)), std::vector<float>(kBlock));
        for (auto& channel : inputs)
            for (int32_t i = 0; i < kBlock; ++i)
                channel[size_t(i)] = float(std::sin(0.05 * i));
    }

    void Restore()
    {
        YStoreContext context(0, baseline.get());
        StoreLock(*module, context);
    }

    void RunBlock()
    {
        std::vector<float*> in;
        std::vector<float*> out;
        for (auto& channel : inputs)
            in.push_back(channel.data());
        for (auto& channel : outputs)
            out.push_back(channel.data());
        host.ProcessAudio(in.data(), out.data(), kBlock);
        for (auto& channel : outputs)
            for (float value : channel)
                Check(std::isfinite(value));
    }
};

std::vector<std::unique_ptr<ModuleRig>>& GetRigs()
{
    static auto* rigs = [] {
        platform::SetMessageBoxSink([](const std::string&) {});
        auto* list = new std::vector<std::unique_ptr<ModuleRig>>();
        int32_t count = 0;
        const YProcessorModuleKind* kinds = GetProcessorModuleKinds(count);
        for (int32_t i = 0; i < count; ++i)
            list->push_back(std::make_unique<ModuleRig>(kinds[i]));
        return list;
    }();
    return *rigs;
}

void AddState(fuzz::SeedWriter& writer, uint8_t kind, YAudioPlugin& module)
{
    YXMLNode state(YString("state"));
    YStoreContext context(YStoreContext::kStoring, &state);
    StoreLock(module, context);
    YMemoryStream stream;
    YXMLNode::SaveYBX(state, stream, true);
    std::string bytes(1, char(kind));
    bytes.append(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    writer.Add(bytes.data(), bytes.size());
    const YString text = YXMLNode::SaveToText(state);
    bytes.assign(1, char(kind));
    for (int32_t i = 0; i < text.GetLength(); ++i)
        bytes.push_back(char(text.GetAt(i) & 0xFF));
    writer.Add(bytes.data(), bytes.size());
}

// Seeds: every kind's own settings; the utility also with every panel on and an expression, the
// bit-crusher with every operation, a control delay and the side-chain.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    auto& rigs = GetRigs();
    for (size_t i = 0; i < rigs.size(); ++i)
    {
        AddState(writer, uint8_t(i), *rigs[i]->module);
        if (auto* utility = dynamic_cast<YUtility*>(rigs[i]->module))
        {
            for (YOnOffParameter* on : {static_cast<YOnOffParameter*>(&utility->dcBlocker),
                                        static_cast<YOnOffParameter*>(&utility->delay),
                                        static_cast<YOnOffParameter*>(&utility->rms),
                                        static_cast<YOnOffParameter*>(&utility->envelope),
                                        static_cast<YOnOffParameter*>(&utility->math),
                                        static_cast<YOnOffParameter*>(&utility->expressionPanel),
                                        static_cast<YOnOffParameter*>(&utility->coder)})
                on->Write(true);
            utility->exp.property.Write(1.0);
            utility->delaySamples.property.Write(100);
            utility->expression.SetText(YString("sin(1000 * 2 * pi * n / sr) + 0.5*y1"));
            AddState(writer, uint8_t(i), *utility);
            rigs[i]->Restore();
        }
        if (auto* crumblet = dynamic_cast<YCrumblet*>(rigs[i]->module))
        {
            // Every operation with shifts and bits, a control delay, the side-chain and the AGC.
            for (int32_t k = 0; k < YCrumblet::kOperationCount; ++k)
            {
                crumblet->operationSwitches[k].Write(true);
                crumblet->shifts[k].property.Write(k - 2);
                for (int32_t t = k; t < YCrumblet::kBitToggles; t += 3)
                    crumblet->bitToggles[k][t].Write(true);
            }
            crumblet->delay.property.Write(0.01);
            crumblet->sideChain.Write(true);
            crumblet->agc.Write(true);
            crumblet->bits.property.Write(5);
            AddState(writer, uint8_t(i), *crumblet);
            rigs[i]->Restore();
        }
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    auto& rigs = GetRigs();
    if (size < 1 || rigs.empty())
        return 0;
    ModuleRig& rig = *rigs[size_t(data[0]) % rigs.size()];
    rig.Restore();
    YMemoryStream input;
    input.AttachBuffer(static_cast<const void*>(data + 1), static_cast<int64_t>(size - 1));
    YXMLNode document(YString("state"));
    try
    {
        YXMLNode::LoadFromStream(document, input);
    }
    catch (const YException&)
    {
        return 0;
    }
    YStoreContext context(0, &document);
    StoreLock(*rig.module, context);
    rig.module->Setup();
    rig.RunBlock();
    return 0;
}
