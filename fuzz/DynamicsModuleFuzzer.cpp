// Loads fuzzed document bytes (XML or YBX) as the settings of a dynamics module and of a
// saturator, then runs each one's deferred set-up and one block. Whatever the bytes hold (drawn
// shapes, custom attack and release shapes, shape names, view range, look-ahead, side-chain
// settings; curve kinds, clipping switches, harmonics and compander settings), nothing crashes, a
// load fails only with YException, and the block's output is finite.

#include "io/xml/YXMLNode.h"
#include "processors/effects/YDynamics.h"
#include "processors/effects/YSaturator.h"
#include "platform/MessageBox.h"

#include "PluginFuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <string>

using namespace corvale;

namespace
{

using Rig = fuzz::PluginRig<YAudioPlugin>;

// A module at 48 kHz, fed a sine of its own pitch on each channel.
Rig* NewRig(YAudioPlugin* module)
{
    platform::SetMessageBoxSink([](const std::string&) {});
    return new Rig(module, 48000.0, [](size_t c, int32_t i) { return float(std::sin(0.05 * i * double(c + 1))); });
}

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
    static Rig* rig = NewRig(NewDynamics());
    return *rig;
}

Rig& GetSaturatorRig()
{
    static Rig* rig =
        NewRig(new YSaturator(YPluginCreateInfo{nullptr, YString("Fuzz"), YString::Literal("Distortion")}));
    return *rig;
}

// Seeds: the defaults; every stage, the gate, the side chain and look-ahead with custom attack and
// release shapes and expanders; the drawn shape; a saturator folding with clipping at the end,
// harmonics and the compander as a limiter.
void WriteSeeds(fuzz::SeedWriter& writer)
{
    Rig& rig = GetRig();
    YDynamics& m = *static_cast<YDynamics*>(rig.plugin);
    fuzz::AddStoredState(writer, m);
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
    fuzz::AddStoredState(writer, m);
    m.customShapeEnabled = true;
    fuzz::AddStoredState(writer, m);
    rig.Restore();

    Rig& saturatorRig = GetSaturatorRig();
    YSaturator& s = *static_cast<YSaturator*>(saturatorRig.plugin);
    s.mode.property.Write(8);
    s.clipAtEnd.Write(true);
    s.harmonics.Write(true);
    s.harmonicAmounts[1].property.Write(0.7);
    s.companderSwitch.Write(true);
    s.companderRatio.property.Write(20.0);
    s.inputGain.property.Write(24.0);
    fuzz::AddStoredState(writer, s);
    saturatorRig.Restore();
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::PoolKeeper();
    YXMLNode document(YString("state"));
    if (!fuzz::LoadDocument(data, size, document))
        return 0;
    for (Rig* rig : {&GetRig(), &GetSaturatorRig()})
    {
        rig->Load(document);
        rig->plugin->Setup();
        rig->RunBlock();
    }
    return 0;
}
