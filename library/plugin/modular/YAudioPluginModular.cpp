/*
 * Fills the modular plug-in's module registry and finds placed modules by instance id. The
 * registering constructor delegates to the plain one first, so the host base and the worker task
 * exist before the alias, equivalence and kind tables are filled. Lookup walks the placed slots,
 * not the registry, so a registered kind is found only through a slot's own id.
 */
#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YAudioPluginModularRouting.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"

namespace corvale
{

// The task's callback captures this, so it must not run once the plug-in is gone. The mask clears
// one option and keeps the others; the cast is there because ~ works on int.
YAudioPluginModular::YAudioPluginModular(const YPluginCreateInfo& record)
    : YAudioPluginProcessorHost(record), asideTask(std::make_unique<YGrowthTask>([this] { RunAsideWork(); }))
{
    // Processors relay no set-up-change requests of their own.
    fxOptions &= uint8_t(~kRelayEffectSetupChanges);
}

YAudioPluginModular::YAudioPluginModular(const YPluginCreateInfo& record, YRegisterModuleTypes)
    : YAudioPluginModular(record)
{
    RegisterModuleTypes();
}

void YAudioPluginModular::RegisterModuleTypes()
{
    // Earlier module names and the ids that replaced them.
    static const char* const kAliases[][2] = {
        {"AutoDynamicEq", "DynamicEq"},
        {"ChannelMatrix", "ChannelMtx"},
        {"CurvewrightAnalogEq", "CurvewrightAEq"},
        {"NoiseGenerator", "NoiseGen"},
        {"EqualizerLinearPhase", "EqualizerLP"},
        {"AutoEqualizer", "Equalizer"},
        {"AutoEq", "Equalizer"},
        {"AutoEqualizerLinearPhase", "EqualizerLP"},
        {"AutoEqLP", "EqualizerLP"},
    };
    // Each old name leads straight to its final id: AutoEq and AutoEqualizer both give Equalizer,
    // with no second step.
    for (const auto& [from, to] : kAliases)
        aliases.Insert(YString(from), YString(to));
    // Modules of other plug-ins and what their settings are converted to.
    equivalences.Insert(YString("Limiter"), YString("Saturator"));
    equivalences.Insert(YString("Filter"), YString("Equalizer"));

    struct Row
    {
        const char* group;
        const char* id;
        const char* name;
        const char* caption;
        int32_t inputs;
        int32_t outputs;
        bool moduleFlag;
    };
    // The mixer marks itself as a processor module in its own constructor.
    static const Row kRows[] = {
        {"Dynamics", "Dynamics", "", "", 2, 1, true},
        {"Dynamics", "DynEx", "DynamicsEx", "", 2, 1, false},
        {"Dynamics", "DynMB", "DynamicsMB", "", 2, 1, false},
        {"Reverb & delay", "Lumb", "Lumbrook", "", 2, 1, false},
        {"Distortion", "Crumblet", "", "", 2, 1, true},
        {"Distortion", "CrumbletMB", "", "", 2, 1, false},
        {"Distortion", "Saturator", "", "", 1, 1, true},
        {"Distortion", "SatMB", "SaturatorMB", "", 2, 1, false},
        {"Building blocks", "Mixer", "", "", -1, 1, false},
        {"Building blocks", "Ratio", "", "", 2, 1, true},
        {"Building blocks", "RatioMB", "", "", 2, 1, false},
        {"Utility", "Utility", "", "", 1, 1, true},
        {"Utility", "VolPan", "", "Volume & Panorama", 1, 1, true},
    };
    for (const Row& row : kRows)
    {
        // The rows start with the group, but YModuleType takes it fourth, after id, name and
        // caption. All four are strings, so a swapped pair would still compile.
        AddModuleType(new YModuleType(YString(row.id), YString(row.name), YString(row.caption), YString(row.group),
                                      nullptr, row.inputs, row.outputs, false, row.moduleFlag));
    }
}

// The first match wins if two slots share an id. The result is a reference, so a miss has to raise
// rather than answer null.
YSubPluginSlot& YAudioPluginModular::FindModule(const YString& id) const
{
    for (YSubPluginSlot* slot : slots)
    {
        if (CompareNoCase(slot->GetInstanceId(), id) == 0)
            return *slot;
    }
    // The id replaces {0}: for "A1" the text reads "Module with id A1 has not been found."
    throw YException(YString(), YFormatter("Module with id {0} has not been found.").AddString(id), 0);
}

} // namespace corvale
