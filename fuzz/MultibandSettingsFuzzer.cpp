// Loads fuzzed document bytes (XML or YBX) as the settings of a six-band multiband module and runs
// one block. Whatever the bytes hold, nothing crashes, the band count stays within 1 to 6 and the
// block's output is finite.

#include "io/xml/YXMLNode.h"
#include "platform/MessageBox.h"
#include "plugin/multiband/YAudioPluginMB.h"

#include "PluginFuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <string>

using namespace corvale;

namespace
{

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

using Target = fuzz::PluginRig<FuzzModule>;

Target& GetTarget()
{
    static Target* target = [] {
        platform::SetMessageBoxSink([](const std::string&) {});
        return new Target(new FuzzModule(), 48000.0, [](size_t, int32_t i) { return float(std::sin(0.05 * i)); });
    }();
    return *target;
}

// Seeds: the module's own settings as YBX and as XML text, with several bands and a FIR kind.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Target& target = GetTarget();
    FuzzModule& module = *target.plugin;
    module.ResetBandLayout(5, false);
    module.CrossoverTypeParameter.property.Write(kCrossoverLinearPhase);
    module.BandGains[2]->property.Write(-6.0);
    fuzz::AddStoredState(writer, module);
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    Target& target = GetTarget();
    YXMLNode document(YString("state"));
    if (!fuzz::LoadDocument(data, size, document))
        return 0;
    target.Load(document);
    fuzz::Check(target.plugin->BandCount >= 1 && target.plugin->BandCount <= YAudioPluginMB::kMaxBands);
    target.plugin->Setup();
    target.RunBlock();
    return 0;
}
