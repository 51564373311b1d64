// Loads fuzzed document bytes (XML or YBX) as the reverb's stored state, then runs one block.
// Whatever the bytes hold, nothing crashes, a load fails only with YException (and is reported,
// not thrown), and the block's output is finite. The late generators' algorithm texts are cut to
// 256 characters and their complexity to 4 in the document before it loads: longer ones can build
// trees of thousands of nodes, which only measure the engine's speed.

#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "io/YStoreContext.h"
#include "io/YXMLAttribute.h"
#include "io/YXMLNode.h"
#include "modules/YLumbrookPlugin.h"
#include "platform/MessageBox.h"
#include "plugin/YAudioPluginInterface.h"

#include "FuzzSupport.h"

#include <cctype>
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
constexpr double kRate = 8000.0;
constexpr int32_t kMaxTextLength = 256;
constexpr int32_t kMaxComplexity = 4;

// The reverb in a host of its own, with its default state kept to go back to before each input.
struct Rig
{
    SilentHost host;
    YLumbrookPlugin* reverb = nullptr;
    std::unique_ptr<YXMLNode> baseline;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;

    Rig()
    {
        reverb = new YLumbrookPlugin(YPluginCreateInfo{nullptr, YString("Fuzz"), YString::Literal("Reverb")});
        YProcessorModule::SetEmbedded(*reverb, false);
        host.AttachPlugin(reverb, YString("VST3"));
        host.SetSampleRate(kRate);
        host.SetChannels(2, 2);
        reverb->SetHostMaxBlockSize(kBlock);
        host.UpdateSetup(false);
        baseline = std::make_unique<YXMLNode>(YString("state"));
        YStoreContext context(YStoreContext::kStoring, baseline.get());
        Check(StoreLock(*reverb, context));
        const int32_t stride = std::max(reverb->GetBusStride(), 2);
        inputs.assign(size_t(stride * std::max(reverb->GetInputBusCount(), 1)), std::vector<float>(kBlock));
        outputs.assign(size_t(stride * std::max(reverb->GetOutputBusCount(), 1)), std::vector<float>(kBlock));
        for (auto& channel : inputs)
            for (int32_t i = 0; i < kBlock; ++i)
                channel[size_t(i)] = i == 0 ? 1.0f : float(0.3 * std::sin(0.05 * i));
    }

    void Restore()
    {
        YStoreContext context(0, baseline.get());
        StoreLock(*reverb, context);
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

bool NameHas(const YXMLAttribute& attribute, const char* stem)
{
    const YString name(attribute.GetName().GetName().GetRef());
    std::string plain;
    for (int32_t i = 0; i < name.GetLength(); ++i)
        plain.push_back(char(std::tolower(int(name.GetAt(i) & 0x7F))));
    std::string wanted(stem);
    for (char& c : wanted)
        c = char(std::tolower(c));
    return plain.find(wanted) != std::string::npos;
}

// Keeps the late generators' builds small (see the head comment): their algorithm texts and
// complexities are cut in the document before it loads.
void CapLateAlgorithms(YXMLNode& element)
{
    for (YXMLAttribute* attribute = element.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
    {
        if (NameHas(*attribute, "AlgorithmL"))
        {
            const YString text = attribute->GetValue().GetString();
            if (text.GetLength() > kMaxTextLength)
                attribute->value = YVariant(text.Left(kMaxTextLength));
        }
        else if (NameHas(*attribute, "ComplexityL"))
        {
            const double complexity = attribute->GetValue().GetDouble();
            if (!(complexity <= kMaxComplexity))
                attribute->value = YVariant(int32_t(kMaxComplexity));
        }
    }
}

Rig& GetRig()
{
    static Rig* rig = [] {
        platform::SetMessageBoxSink([](const std::string&) {});
        return new Rig();
    }();
    return *rig;
}

void AddState(fuzz::SeedWriter& writer, YAudioPlugin& plugin)
{
    YXMLNode state(YString("state"));
    YStoreContext context(YStoreContext::kStoring, &state);
    StoreLock(plugin, context);
    YMemoryStream stream;
    YXMLNode::SaveYBX(state, stream, true);
    writer.Add(stream.GetData(), size_t(stream.GetSize()));
    const YString text = YXMLNode::SaveToText(state);
    std::string bytes;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        bytes.push_back(char(text.GetAt(i) & 0xFF));
    writer.Add(bytes.data(), bytes.size());
}

// Seeds: the default state, and one with both equalizers, the dynamics and every early
// generator on in another mode.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Rig& rig = GetRig();
    AddState(writer, *rig.reverb);
    YLumbrookPlugin& reverb = *rig.reverb;
    for (YReverbEqualizer& stage : reverb.equalizers)
        stage.enabled.Write(true);
    reverb.dynamics.dynamics.Write(true);
    reverb.dynamics.compressor.Write(true);
    for (int32_t g = 0; g < YLumbrookPlugin::kEarlyGeneratorCount; ++g)
    {
        reverb.earlyGenerators[g].early.Write(true);
        reverb.earlyGenerators[g].mode.property.Write(g + 2);
    }
    AddState(writer, reverb);
    rig.Restore();
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Rig& rig = GetRig();
    rig.Restore();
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
    CapLateAlgorithms(document);
    YStoreContext context(0, &document);
    StoreLock(*rig.reverb, context);
    rig.reverb->Setup();
    rig.RunBlock();
    return 0;
}
