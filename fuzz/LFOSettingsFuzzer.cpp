// Loads fuzzed document bytes as the settings of a test plug-in with a side chain, four modulators
// and an arpeggiator (both passes of the modulators' store, so their "LFOs" with settings and
// links), sets it up and runs blocks of noise with notes. Whatever the bytes hold, nothing crashes,
// a document that does not load raises YException only, every target ends inside 0..1 and the
// output stays finite.

#include "core/YException.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "platform/MessageBox.h"

#include "../tests/modulators/ModulatorPluginSupport.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

using namespace corvale;

namespace
{

using fuzz::Check;

constexpr int32_t kBlock = 256;
constexpr int32_t kModulators = 4;

struct Target
{
    Target()
    {
        platform::SetMessageBoxSink([](const std::string&) {});
        plugin = std::make_unique<test::ModulatorPlugin>(2, kModulators);
        // The arpeggiator (editor flags 2: 0x20) resets modulators with "ArpReset".
        plugin->options.editorFlags[1] |= 0x20;
        plugin->Start(48000.0, kBlock, 2);
        // The meters look as if their editor showed them: their settings load in full and the
        // blocks feed them.
        for (int32_t i = 0; i < kModulators; ++i)
            for (YLFOMeters* meters : {&plugin->Modulator(i).follower.meters, &plugin->Modulator(i).envelope.meters})
                meters->active.store(true);
        std::mt19937 generator(11);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int32_t c = 0; c < 4; ++c)
        {
            for (int32_t i = 0; i < kBlock; ++i)
                input[c][i] = noise(generator) * (c < 2 ? 0.5f : 0.8f);
            inputs[c] = input[c];
        }
        for (int32_t c = 0; c < 2; ++c)
            outputs[c] = output[c];
    }
    std::unique_ptr<test::ModulatorPlugin> plugin;
    float input[4][kBlock] = {};
    float output[2][kBlock] = {};
    float* inputs[4] = {};
    float* outputs[2] = {};
};

Target& GetTarget()
{
    static Target target;
    return target;
}

// Seeds: every mode with its settings moved from their defaults (pitch shift, envelope stages,
// meter settings and an assignable shape among them) and a link each.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Target& target = GetTarget();
    test::ModulatorPlugin& plugin = *target.plugin;
    for (int32_t first = 0; first < YAudioPlugin::YLFO::kModeCount; ++first)
    {
        for (int32_t i = 0; i < kModulators; ++i)
        {
            YAudioPlugin::YLFO& m = plugin.Modulator(i);
            m.SetMode((first + i) % YAudioPlugin::YLFO::kModeCount);
            m.frequency.property.Write(0.5 + i);
            m.phaseSyncGroup = i;
            m.sideChain.SetNormalizedValue(i % 2 == 0 ? 1.0 : 0.0);
            m.follower.followerMode = i;
            m.envelope.actionOn = i;
            m.randomizer.mode = i % 3;
            m.randomizer.eachTargetDifferent = i % 2 == 1;
            m.pitchModulation.property.Write(0.25 * i);
            m.transientModulation.property.Write(0.5);
            m.transientMode = i;
            m.arpReset = true;
            m.pitch.shift.octaves.property.Write(i - 2);
            m.pitch.shift.semitones.property.Write(5 * i);
            m.pitch.shift.cents.property.Write(-30.0 * i);
            m.envelope.adsrParameters.sustain.SetNormalizedValue(0.25 * i);
            m.envelope.adsrParameters.hold.SetNormalizedValue(0.01 * i);
            m.generator.Assignable = i % 2 == 0;
            m.enabled.SetNormalizedValue(1.0);
            m.follower.meters.secondsPerPixel = 0.001 * (i + 1);
            m.follower.meters.guides[i] = 0.25 * i;
            m.envelope.meters.processHiddenGraphs.store(i % 2 == 1);
            m.envelope.meters.enabled.store(i != 2);
            plugin.Link(m, i % plugin.targetCount, i % 5, 0.3, 0.6, 0.9);
        }
        YXMLNode root(YString::Literal("Modulatedsettings"));
        YStoreContext context(YStoreContext::kStoring, &root);
        StoreLock(plugin, context);
        writer.Add(fuzz::DocumentSeed(root));
    }
    for (int32_t i = 0; i < kModulators; ++i)
        plugin.Modulator(i).DefineParameters();
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Target& target = GetTarget();
    test::ModulatorPlugin& plugin = *target.plugin;
    YXMLNode settings;
    if (!fuzz::LoadDocument(data, size, settings))
        return 0;
    YStoreContext context(0, &settings);
    StoreLock(plugin, context);
    plugin.Setup();
    YTransportInfo transport;
    transport.tempo = 120.0;
    transport.flags = YTransportInfo::kPlaying;
    for (int32_t block = 0; block < 8; ++block)
    {
        const uint8_t key = uint8_t(48 + (block * 7) % 24);
        const uint8_t on[4] = {uint8_t(0x90 | (block % 3)), key, 100, 0};
        const uint8_t off[4] = {uint8_t(0x80 | (block % 3)), key, 0, 0};
        plugin.GetMIDIQueue().Add(block % 5, on);
        plugin.GetMIDIQueue().Add(kBlock / 2, off);
        transport.musicalPosition = 0.125 * block;
        plugin.ProcessBlock(target.inputs, target.outputs, block % 2 == 0 ? kBlock : kBlock / 3, transport);
        for (int32_t t = 0; t < plugin.targetCount; ++t)
        {
            const double value = plugin.Target(t).GetNormalizedValue();
            Check(value >= 0.0 && value <= 1.0);
        }
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                Check(std::isfinite(target.outputs[c][i]));
    }
    for (int32_t i = 0; i < kModulators; ++i)
        Check(std::isfinite(plugin.Modulator(i).lastValue));
    return 0;
}
