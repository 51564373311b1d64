// Loads fuzzed document bytes (XML or YBX) as the settings of a dynamics module and of a
// saturator, then runs each one's deferred set-up and one block. Whatever the bytes hold (drawn
// shapes, custom attack and release shapes, shape names, view range, look-ahead, side-chain
// settings; curve kinds, clipping switches, harmonics and compander settings), nothing crashes, a
// load fails only with YException, and the block's output is finite.

#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "io/YStoreContext.h"
#include "io/YXMLNode.h"
#include "modules/YDynamics.h"
#include "modules/YSaturator.h"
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

struct Rig
{
    SilentHost host;
    YAudioPlugin* module = nullptr;
    std::unique_ptr<YXMLNode> baseline;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;

    explicit Rig(YAudioPlugin* plugin) : module(plugin)
    {
        platform::SetMessageBoxSink([](const std::string&) {});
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
        for (size_t c = 0; c < inputs.size(); ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                inputs[c][size_t(i)] = float(std::sin(0.05 * i * double(c + 1)));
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

// The dynamics module with its drawn shape's points and side-chain bands as parameters as well.
YDynamics* NewDynamics()
{
    auto* module = new YDynamics(YPluginCreateInfo{nullptr, YString("Fuzz"), YString::Literal("Dynamics")});
    module->options.featureSwitches.dynamicsAutomateCustomShape = 1;
    module->options.featureSwitches.dynamicsAutomateEq = 1;
    return module;
}

Rig& GetRig()
{
    static Rig* rig = new Rig(NewDynamics());
    return *rig;
}

Rig& GetSaturatorRig()
{
    static Rig* rig =
        new Rig(new YSaturator(YPluginCreateInfo{nullptr, YString("Fuzz"), YString::Literal("Distortion")}));
    return *rig;
}

void AddState(fuzz::SeedWriter& writer, YAudioPlugin& module)
{
    YXMLNode state(YString("state"));
    YStoreContext context(YStoreContext::kStoring, &state);
    StoreLock(module, context);
    YMemoryStream stream;
    YXMLNode::SaveYBX(state, stream, true);
    writer.Add(stream.GetData(), size_t(stream.GetSize()));
    const YString text = YXMLNode::SaveToText(state);
    std::string bytes;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        bytes.push_back(char(text.GetAt(i) & 0xFF));
    writer.Add(bytes.data(), bytes.size());
}

// Seeds: the defaults; every stage, the gate, the side chain and look-ahead with custom attack and
// release shapes and expanders; the drawn shape; a saturator folding with clipping at the end,
// harmonics and the compander as a limiter.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Rig& rig = GetRig();
    YDynamics& m = *static_cast<YDynamics*>(rig.module);
    AddState(writer, m);
    for (YOnOffParameter* on : {static_cast<YOnOffParameter*>(&m.gatePanel),
                                static_cast<YOnOffParameter*>(&m.stagePanel[1]),
                                static_cast<YOnOffParameter*>(&m.sideChainPanel),
                                static_cast<YOnOffParameter*>(&m.useSecondaryInput)})
        on->Write(true);
    m.lookAhead.property.Write(0.004);
    m.ratio[0].property.Write(20.0);
    m.ratio[1].property.Write(-1.0);
    m.expander[1] = true;
    m.attackShape = 6;
    m.releaseShape = 7;
    AddState(writer, m);
    m.customShapeEnabled = true;
    AddState(writer, m);
    rig.Restore();

    Rig& saturatorRig = GetSaturatorRig();
    YSaturator& s = *static_cast<YSaturator*>(saturatorRig.module);
    s.mode.property.Write(8);
    s.clipAtEnd.Write(true);
    s.harmonics.Write(true);
    s.harmonicAmounts[1].property.Write(0.7);
    s.companderSwitch.Write(true);
    s.companderRatio.property.Write(20.0);
    s.inputGain.property.Write(24.0);
    AddState(writer, s);
    saturatorRig.Restore();
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    YMemoryStream input;
    input.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    YXMLNode document(YString("state"));
    try
    {
        YXMLNode::LoadFromStream(document, input);
    }
    catch (const YException&)
    {
        return 0;
    }
    for (Rig* rig : {&GetRig(), &GetSaturatorRig()})
    {
        rig->Restore();
        YStoreContext context(0, &document);
        StoreLock(*rig->module, context);
        rig->module->Setup();
        rig->RunBlock();
    }
    return 0;
}
