#pragma once

#include "core/YString.h"
#include "plugin/multiband/YAudioPluginMB.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// The multiband form of a processor module: the multiband plug-in base with one complete
// single-band module of the same kind per band (six), each marked embedded, attached to this
// plug-in as its parent when the parameters are defined; the base splits, processes and joins
// the bands. The wrapper itself is not embedded: it creates and stores its own multiparameters
// and settings version. Construction on the creating (GUI) thread.
class YProcessorModuleMB : public YAudioPluginMB
{
public:
    // The bands a multiband module creates.
    static constexpr int32_t kBandCount = kMaxBands;

    // Builds one band module from the multiband module's creation record; the caller owns it.
    using BandFactory = YAudioPlugin* (*)(const YPluginCreationRecord& record);

    // Sets the type identifier and category, the alternative identifier (when not empty) that
    // older settings and presets were stored under, then creates the six bands. bandFlags are
    // plug-in flags given to every band besides the embedded flag. A band that fails to build
    // leaves the bands built so far to the base, which deletes them with this object.
    YProcessorModuleMB(const YPluginCreationRecord& record, const YString& typeIdentifier, const YString& category,
                       const YString& alternativeIdentifier, BandFactory createBand, uint8_t bandFlags = 0);

    // The band factory of a module class.
    template <typename Module>
    static YAudioPlugin* CreateBand(const YPluginCreationRecord& record)
    {
        return new Module(record);
    }
};

} // namespace corvale
