// Loads fuzzed document bytes (XML or YBX) as the reverb's stored state, then runs one block.
// Whatever the bytes hold, nothing crashes, a load fails only with YException (and is reported,
// not thrown), and the block's output is finite. The late generators' algorithm texts are cut to
// 256 characters and their complexity to 4 in the document before it loads: longer ones can build
// trees of thousands of nodes, which only measure the engine's speed.

#include "io/YXMLAttribute.h"
#include "io/YXMLNode.h"
#include "modules/YLumbrookPlugin.h"
#include "platform/MessageBox.h"

#include "PluginFuzzSupport.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

using namespace corvale;

namespace
{

constexpr int32_t kMaxTextLength = 256;
constexpr int32_t kMaxComplexity = 4;

// The reverb at a low rate, fed an impulse over a soft sine.
using Rig = fuzz::PluginRig<YLumbrookPlugin>;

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
        auto* reverb = new YLumbrookPlugin(YPluginCreateInfo{nullptr, YString("Fuzz"), YString::Literal("Reverb")});
        YProcessorModule::SetEmbedded(*reverb, false);
        return new Rig(reverb, 8000.0,
                       [](size_t, int32_t i) { return i == 0 ? 1.0f : float(0.3 * std::sin(0.05 * i)); });
    }();
    return *rig;
}

// Seeds: the default state, and one with both equalizers, the dynamics and every early
// generator on in another mode.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Rig& rig = GetRig();
    fuzz::AddStoredState(writer, *rig.plugin);
    YLumbrookPlugin& reverb = *rig.plugin;
    for (YReverbEqualizer& stage : reverb.equalizers)
        stage.enabled.Write(true);
    reverb.dynamics.dynamics.Write(true);
    reverb.dynamics.compressor.Write(true);
    for (int32_t g = 0; g < YLumbrookPlugin::kEarlyGeneratorCount; ++g)
    {
        reverb.earlyGenerators[g].early.Write(true);
        reverb.earlyGenerators[g].mode.property.Write(g + 2);
    }
    fuzz::AddStoredState(writer, reverb);
    rig.Restore();
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Rig& rig = GetRig();
    YXMLNode document(YString("state"));
    if (!fuzz::LoadDocument(data, size, document))
        return 0;
    CapLateAlgorithms(document);
    rig.Load(document);
    rig.plugin->Setup();
    rig.RunBlock();
    return 0;
}
