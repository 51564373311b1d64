#pragma once

#include "core/strings/YString.h"
#include "plugin/parameters/YParameterOwner.h"

#include <cstdint>

namespace corvale
{

class YAudioPlugin;

// Builds a new plug-in object of one module kind from the creation record of the plug-in that
// hosts it (so that the new plug-in shares the host's module); the caller owns the result.
using YModuleFactory = YAudioPlugin* (*)(const YPluginCreateInfo& record);

// One registered processor-module kind of a modular plug-in: the texts a stored or new processor
// is named by, the counts of audio inputs and outputs a new processor starts with (negative:
// variable, the processor stores its own count), its initial MIDI-input setting and the factory
// of its plug-in. Records belong to the registry of one plug-in object and do not change once
// registered. GUI or loading thread.
class YModuleType
{
public:
    // Copies the texts and applies their defaults: an empty name becomes the id, then an empty
    // caption the name. moduleFlag: the plug-ins the kind creates are marked as processor modules
    // (no multiparameters and no modulators of their own) before they are returned.
    YModuleType(const YString& id, const YString& name, const YString& caption, const YString& group,
                YModuleFactory factory, int32_t inputCount, int32_t outputCount, bool midiInput,
                bool moduleFlag = false);
    YModuleType(const YModuleType&) = delete;
    YModuleType& operator=(const YModuleType&) = delete;

    // The kind's own factory, else the one the process-wide table holds for the id; null when
    // neither exists.
    YModuleFactory GetFactory() const noexcept;
    bool HasFactory() const noexcept { return GetFactory() != nullptr; }
    // Builds a plug-in of the kind (with the module flag when the kind asks for it). A kind
    // without a factory raises YException "Module not found: " followed by the kind's name.
    YAudioPlugin* CreatePlugin(const YPluginCreateInfo& record) const;

    YString id;
    YString name;
    YString caption;
    YString group;
    int32_t inputCount = 1;
    int32_t outputCount = 1;
    bool midiInput = false;
    bool moduleFlag = false;
    YModuleFactory factory = nullptr;
};

// The process-wide factory table of module kinds, keyed by kind id (compared without regard to
// case and accents). The product's start-up fills it with the processor classes it links, so the
// plug-in layer depends on none of them; a null factory removes the entry. Any thread.
void SetModuleFactory(const YString& kindId, YModuleFactory factory);
YModuleFactory FindModuleFactory(const YString& kindId) noexcept;

} // namespace corvale
