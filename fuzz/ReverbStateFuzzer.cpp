// Loads fuzzed document bytes (XML or YBX) as the reverb's stored state, then runs one block.
// Whatever the bytes hold, nothing crashes, a load fails only with YException (and is reported,
// not thrown), and the block's output is finite. The late generators' algorithm texts and
// complexities load as they are: their build budget keeps every set-up short.

#include "io/xml/YXMLNode.h"
#include "processors/reverb/YLumbrookPlugin.h"
#include "platform/MessageBox.h"

#include "PluginFuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <string>

using namespace corvale;

namespace
{

// The reverb at a low rate, fed an impulse over a soft sine.
using Rig = fuzz::PluginRig<YLumbrookPlugin>;

Rig& GetRig()
{
    static Rig* rig = [] {
        platform::SetMessageBoxSink([](const std::string&) {});
        auto* reverb = new YLumbrookPlugin(YPluginCreateInfo{nullptr, YString("Fuzz"), YString::Literal("Reverb")});
        YProcessorModule::SetEmbedded(*reverb, false);
        // The dynamics meters look as if their editor showed them: their settings load in full
        // and the blocks feed them.
        reverb->dynamics.meters.active.store(true);
        return new Rig(reverb, 8000.0,
                       [](size_t, int32_t i) { return i == 0 ? 1.0f : float(0.3 * std::sin(0.05 * i)); });
    }();
    return *rig;
}

// Seeds: the default state, and one with both equalizers, the dynamics (with its meters' settings)
// and every early generator on in another mode.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Rig& rig = GetRig();
    fuzz::AddStoredState(writer, *rig.plugin);
    YLumbrookPlugin& reverb = *rig.plugin;
    for (YReverbEqualizer& stage : reverb.equalizers)
        stage.enabled.Write(true);
    reverb.dynamics.dynamics.Write(true);
    reverb.dynamics.compressor.Write(true);
    reverb.dynamics.meters.secondsPerPixel = 0.002;
    reverb.dynamics.meters.guides[1] = 0.5;
    reverb.dynamics.meters.GetView(0).displayMaximum = true;
    reverb.dynamics.meters.GetCurve(2).alphaFactor = 0.8;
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
    rig.Load(document);
    rig.plugin->Setup();
    rig.RunBlock();
    return 0;
}
