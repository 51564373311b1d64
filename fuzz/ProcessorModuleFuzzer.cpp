// Loads fuzzed document bytes (XML or YBX) as the settings of one processor module of the
// library's registry (the first byte picks the kind), then runs the deferred set-up and one
// block. Whatever the bytes hold, nothing crashes, a load fails only with YException, and the
// block's output is finite.

#include "io/xml/YXMLNode.h"
#include "processors/effects/YCrumblet.h"
#include "processors/effects/YProcessorModules.h"
#include "processors/effects/YUtility.h"
#include "platform/MessageBox.h"

#include "PluginFuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace corvale;

namespace
{

using ModuleRig = fuzz::PluginRig<YAudioPlugin>;

// One module of a kind, driven on its own (not embedded, so that it has a table and a host), at
// 48 kHz and fed a sine.
std::unique_ptr<ModuleRig> NewRig(const YProcessorModuleKind& kind)
{
    YAudioPlugin* module = kind.factory(YPluginCreateInfo{nullptr, YString("Fuzz"), YString::Literal("Reverb")});
    YProcessorModule::SetEmbedded(*module, false);
    return std::make_unique<ModuleRig>(module, 48000.0, [](size_t, int32_t i) { return float(std::sin(0.05 * i)); });
}

std::vector<std::unique_ptr<ModuleRig>>& GetRigs()
{
    static auto* rigs = [] {
        platform::SetMessageBoxSink([](const std::string&) {});
        auto* list = new std::vector<std::unique_ptr<ModuleRig>>();
        int32_t count = 0;
        const YProcessorModuleKind* kinds = GetProcessorModuleKinds(count);
        for (int32_t i = 0; i < count; ++i)
            list->push_back(NewRig(kinds[i]));
        return list;
    }();
    return *rigs;
}

// Seeds: every kind's own settings; the utility also with every panel on and an expression, the
// bit-crusher with every operation, a control delay and the side-chain.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    auto& rigs = GetRigs();
    for (size_t i = 0; i < rigs.size(); ++i)
    {
        fuzz::AddStoredState(writer, *rigs[i]->plugin, std::string(1, char(i)));
        if (auto* utility = dynamic_cast<YUtility*>(rigs[i]->plugin))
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
            fuzz::AddStoredState(writer, *utility, std::string(1, char(i)));
            rigs[i]->Restore();
        }
        if (auto* crumblet = dynamic_cast<YCrumblet*>(rigs[i]->plugin))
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
            fuzz::AddStoredState(writer, *crumblet, std::string(1, char(i)));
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
    YXMLNode document(YString("state"));
    if (!fuzz::LoadDocument(data + 1, size - 1, document))
        return 0;
    rig.Load(document);
    rig.plugin->Setup();
    rig.RunBlock();
    return 0;
}
