/*
 * Builds the wrapper by running one factory once per band with the same creation record, then
 * takes two data flags over from the first band.
 */
#include "modules/YProcessorModuleMB.h"

#include "modules/YProcessorModule.h"

namespace corvale
{

YProcessorModuleMB::YProcessorModuleMB(const YPluginCreationRecord& record, const YString& typeIdentifier,
                                       const YString& category, const YString& alternativeIdentifier,
                                       BandFactory createBand, uint8_t bandFlags)
    : YAudioPluginMB(record)
{
    SetPluginType(typeIdentifier, category);
    if (!alternativeIdentifier.IsEmpty())
    {
        identifierTexts[3] = alternativeIdentifier;
        identifierTexts[4] = alternativeIdentifier;
    }
    for (int32_t band = 0; band < kBandCount; ++band)
    {
        // Owns the band until it is handed to the base, so an exception while it is being marked
        // frees it.
        std::unique_ptr<YAudioPlugin> module(createBand(record));
        YProcessorModule::SetEmbedded(*module, true);
        module->options.pluginFlags |= bandFlags;
        AddBandPlugin(module.release());
    }
    // The host reads the display data the bands keep (gain reduction, detector level) through
    // this plug-in's flags.
    const uint8_t dataFlags = YPluginOptions::kGainReductionData | YPluginOptions::kLevelData;
    // Band 0 can stand for the rest because one factory built them all; the mask keeps its other
    // flags off the wrapper.
    options.pluginFlags |= uint8_t(BandPlugins[0]->options.pluginFlags & dataFlags);
}

} // namespace corvale
