// Loads fuzzed document bytes (XML or YBX) as the settings of a six-band multiband module and runs
// one block. Whatever the bytes hold, nothing crashes, the band count stays within 1 to 6 and the
// block's output is finite.

#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "io/YStoreContext.h"
#include "io/YXMLNode.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/multiband/YAudioPluginMB.h"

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

// A band that passes its input at half level.
class HalfBand final : public YAudioPlugin
{
public:
    HalfBand() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Band"), YString::Literal("Reverb")})
    {
        options.midiControllerCount = 0;
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        for (int32_t c = 0; c < GetChannelCount(); ++c)
            for (int32_t i = 0; i < n; ++i)
                outputs[c][i] = inputs != nullptr && inputs[c] != nullptr ? 0.5f * inputs[c][i] : 0.0f;
    }
};

class FuzzModule final : public YAudioPluginMB
{
public:
    FuzzModule() : YAudioPluginMB(YPluginCreateInfo{nullptr, YString("Fuzz MB"), YString::Literal("Reverb")})
    {
        options.midiControllerCount = 0;
        OptionBits1 = 0x68 | SeparateDryParameter | InputGainParameter | TempGainParameter;
        OptionBits2 = 0x41 | BandLatencyCompensation;
        for (int32_t i = 0; i < kMaxBands; ++i)
            AddBandPlugin(new HalfBand());
        SetMasterPlugin(new HalfBand());
    }
};

class SilentHost final : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t (&)[4], intptr_t) override {}
};

constexpr int32_t kBlock = 256;

struct Target
{
    SilentHost host;
    FuzzModule* module = nullptr;
    std::unique_ptr<YXMLNode> baseline;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;

    Target()
    {
        platform::SetMessageBoxSink([](const std::string&) {});
        module = new FuzzModule();
        host.AttachPlugin(module, YString("VST3"));
        host.SetSampleRate(48000.0);
        host.SetChannels(2, 2);
        module->SetHostMaxBlockSize(kBlock);
        host.UpdateSetup(false);
        baseline = std::make_unique<YXMLNode>(YString("state"));
        YStoreContext context(YStoreContext::kStoring, baseline.get());
        Check(StoreLock(*module, context));
        const int32_t slots = std::max(module->GetBusStride(), 2) * std::max(module->GetInputBusCount(), 1);
        inputs.assign(size_t(slots), std::vector<float>(kBlock));
        outputs.assign(size_t(std::max(module->GetBusStride(), 2)), std::vector<float>(kBlock));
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

Target& GetTarget()
{
    static Target* target = new Target();
    return *target;
}

// Seeds: the module's own settings as YBX and as XML text, with several bands and a FIR kind.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Target& target = GetTarget();
    FuzzModule& module = *target.module;
    module.ResetBandLayout(5, false);
    module.CrossoverTypeParameter.property.Write(kCrossoverLinearPhase);
    module.BandGains[2]->property.Write(-6.0);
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

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Target& target = GetTarget();
    target.Restore();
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
    YStoreContext context(0, &document);
    StoreLock(*target.module, context);
    Check(target.module->BandCount >= 1 && target.module->BandCount <= YAudioPluginMB::kMaxBands);
    target.module->Setup();
    target.RunBlock();
    return 0;
}
