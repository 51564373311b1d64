/*
 * Keeps one constant table of module kinds, pairing each kind id with the factory that builds it,
 * and serves it in two ways. Callers can read the rows directly, or have them all entered in the
 * process-wide factory table. In each row the last flag repeats the factory's second template
 * argument, so the two must be changed together.
 */
#include "processors/effects/YProcessorModules.h"

#include "processors/effects/YCrumblet.h"
#include "processors/effects/YDynamics.h"
#include "processors/effects/YMixer.h"
#include "processors/effects/YRatio.h"
#include "processors/effects/YSFVolumePanorama.h"
#include "processors/effects/YSaturator.h"
#include "processors/effects/YUtility.h"

#include <iterator>

namespace corvale
{

namespace
{

// One row per kind, in the order of the host's registry.
const YProcessorModuleKind kKinds[] = {
    {"Crumblet", &CreateProcessorModule<YCrumblet, true>, true},
    {"CrumbletMB", &CreateProcessorModule<YCrumbletMB, false>, false},
    {"Dynamics", &CreateProcessorModule<YDynamics, true>, true},
    // The stand-alone form keeps its own multiparameters and settings version.
    {"DynEx", &CreateProcessorModule<YDynamics, false>, false},
    {"DynMB", &CreateProcessorModule<YDynamicsMB, false>, false},
    // The mixer marks itself embedded.
    {"Mixer", &CreateProcessorModule<YMixer, false>, false},
    {"Ratio", &CreateProcessorModule<YRatio, true>, true},
    {"RatioMB", &CreateProcessorModule<YRatioMB, false>, false},
    {"Saturator", &CreateProcessorModule<YSaturator, true>, true},
    {"SatMB", &CreateProcessorModule<YSaturatorMB, false>, false},
    {"Utility", &CreateProcessorModule<YUtility, true>, true},
    {"VolPan", &CreateProcessorModule<YSFVolumePanorama, true>, true},
};

} // namespace

// The rows are static and constant, so the pointer stays valid and the caller frees nothing.
const YProcessorModuleKind* GetProcessorModuleKinds(int32_t& count) noexcept
{
    // Taken from the table itself, so a new row is counted without another edit.
    count = int32_t(std::size(kKinds));
    return kKinds;
}

void RegisterProcessorModules()
{
    for (const YProcessorModuleKind& kind : kKinds)
        SetModuleFactory(YString(kind.kindId), kind.factory);
}

} // namespace corvale
