// Applies fuzzed preset documents through the preset managers of a signal generator and an ADSR
// envelope (YPresetManager::LoadPresetNode; the first byte picks the target, the rest is the
// document in any form). Whatever the document holds, nothing crashes and no exception leaves the
// manager; a preset that applied fires the manager's event once; the generator's table and an
// ADSR voice stepped 1,000 times stay finite.

#include "generators/YADSR.h"
#include "generators/YSignalGenerator.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>

using namespace corvale;

namespace
{

using fuzz::Check;

// The targets are expensive to make; the run reuses one of each.
struct PresetTargets : YEventSubscriber
{
    YSignalGenerator generator;
    YADSR adsr;
    int32_t fired = 0;

    PresetTargets()
    {
        adsr.SetSampleRate(48000.0);
        const auto count = [this](const YPresetManagerEventPayload&) { ++fired; };
        generator.GetPresetManager().PresetLoaded.Subscribe(this, count);
        adsr.GetPresetManager().PresetLoaded.Subscribe(this, count);
    }
};

PresetTargets& Targets()
{
    static PresetTargets* targets = new PresetTargets();
    return *targets;
}

// Seeds: each target's stored settings as a preset, behind the byte that picks it.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    PresetTargets& targets = Targets();
    targets.generator.editedShape.Skew = 0.3;
    targets.generator.StepCount = 12;
    targets.adsr.stored.Tremolo = 0.4;
    for (int32_t pick = 0; pick < 2; ++pick)
    {
        YXMLNode preset("Preset");
        YStoreContext context(YStoreContext::kStoring, &preset);
        if (pick == 0)
            targets.generator.Store(context);
        else
            targets.adsr.Store(context);
        writer.Add(fuzz::DocumentSeed(preset, pick));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    if (size < 1)
        return 0;
    YXMLNode preset("Preset");
    if (!fuzz::LoadDocument(data + 1, size - 1, preset))
        return 0;
    PresetTargets& targets = Targets();
    const bool toGenerator = (data[0] & 1) == 0;
    YPresetManager& manager = toGenerator ? targets.generator.GetPresetManager() : targets.adsr.GetPresetManager();
    const int32_t firedBefore = targets.fired;
    const bool applied = manager.LoadPresetNode(preset);
    Check(targets.fired == firedBefore + (applied ? 1 : 0));

    targets.generator.Update();
    const float* table = targets.generator.GetTable();
    for (int32_t n = -1; n < YSignalGenerator::kTableSize + 2; ++n)
        Check(std::isfinite(table[n]));
    YADSR& adsr = targets.adsr;
    adsr.SetTempo(120.0);
    adsr.Update();
    YADSR::Voice voice;
    adsr.ResetVoice(voice);
    adsr.Trigger(voice, 1.0);
    for (int32_t i = 0; i < 1000; ++i)
    {
        if (i == 700)
            adsr.Release(voice, 3.0, false);
        Check(std::isfinite(adsr.StepVoice(voice, 1.0 + (i % 128))));
    }
    return 0;
}
