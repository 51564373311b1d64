#pragma once

#include "core/strings/YString.h"
#include "plugin/multiband/YAudioPluginMB.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <cstdint>
#include <memory>
#include <vector>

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
    using BandFactory = YAudioPlugin* (*)(const YPluginCreateInfo& record);

    // Sets the type identifier and category, the alternative identifier (when not empty) that
    // older settings and presets were stored under, then creates the six bands. bandFlags are
    // plug-in flags given to every band besides the embedded flag. A band that fails to build
    // leaves the bands built so far to the base, which deletes them with this object.
    YProcessorModuleMB(const YPluginCreateInfo& record, const YString& typeIdentifier, const YString& category,
                       const YString& alternativeIdentifier, BandFactory createBand, uint8_t bandFlags = 0);

    // The multiband dynamics form: the temporary gain is undone on the output in proportion to
    // the bands' ratios (see OnBlockStart). The bands must define a number parameter with the key
    // ratioKey and an on/off switch with the key switchKey; call before initialisation.
    void UseRatioTempGainReversal(const char* ratioKey, const char* switchKey);
    // Binds the bands' ratio parameters and switches when the reversal is in use.
    void DefineParameters() override;
    // The base's block preparation, then, with the ratio reversal in use, the reversal factor:
    // with "TempGain" at 0 dB or more, 1 / max(m, 1) for the mean m of the ratios of the bands
    // whose switch is on (1 when no band's is), and 1 below 0 dB. Audio thread; allocates nothing.
    void OnBlockStart(float** inputs, float** outputs, int32_t n) override;

    // The band factory of a module class.
    template <typename Module>
    static YAudioPlugin* CreateBand(const YPluginCreateInfo& record)
    {
        return new Module(record);
    }

private:
    struct RatioBinding
    {
        YPropertyParameter* ratio = nullptr;
        YOnOffParameter* on = nullptr;
    };
    bool ratioReversal = false;
    YString ratioKey;
    YString switchKey;
    std::vector<RatioBinding> ratioBindings;
};

} // namespace corvale
