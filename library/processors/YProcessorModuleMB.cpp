/*
 * Builds the band modules of a multiband plug-in and, on request, derives a gain reversal factor
 * from their ratios for each block. UseRatioTempGainReversal only stores two keys;
 * DefineParameters resolves them to parameter pointers, which OnBlockStart then reads. Keys given
 * after the definition leave no bindings, and the factor stays 1.
 */
#include "processors/YProcessorModuleMB.h"

#include "processors/YProcessorModule.h"

#include <algorithm>

namespace corvale
{

YProcessorModuleMB::YProcessorModuleMB(const YPluginCreateInfo& record, const YString& typeIdentifier,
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
        // The factory must not return null, as the module is dereferenced at once. Its flags are
        // set before the base receives it.
        std::unique_ptr<YAudioPlugin> module(createBand(record));
        YProcessorModule::SetEmbedded(*module, true);
        module->options.pluginFlags |= bandFlags;
        AddBandPlugin(module.release());
    }
    // The host reads the display data the bands keep (gain reduction, detector level) through
    // this plug-in's flags.
    const uint8_t dataFlags = YPluginOptions::kGainReductionData | YPluginOptions::kLevelData;
    // The first band speaks for all, since they share one factory and bandFlags. The mask keeps
    // its embedded flag off the wrapper.
    options.pluginFlags |= uint8_t(BandPlugins[0]->options.pluginFlags & dataFlags);
}

void YProcessorModuleMB::UseRatioTempGainReversal(const char* ratioParameterKey, const char* switchParameterKey)
{
    ratioReversal = true;
    ratioKey = YString(ratioParameterKey);
    switchKey = YString(switchParameterKey);
}

void YProcessorModuleMB::DefineParameters()
{
    YAudioPluginMB::DefineParameters();
    // Clearing first keeps a repeated definition from leaving duplicate or stale pointers.
    ratioBindings.clear();
    if (!ratioReversal)
        return;
    for (const auto& band : BandPlugins)
    {
        RatioBinding binding;
        for (YParameter* parameter : band->GetOwnedParameters())
        {
            const YString key(parameter->ShortName);
            // Keys match regardless of case. A match of another parameter type casts to null, so
            // the search goes on.
            if (binding.ratio == nullptr && CompareNoCase(key, ratioKey) == 0)
                binding.ratio = dynamic_cast<YPropertyParameter*>(parameter);
            else if (binding.on == nullptr && CompareNoCase(key, switchKey) == 0)
                binding.on = dynamic_cast<YOnOffParameter*>(parameter);
        }
        // A band lacking either parameter is left out, which lets OnBlockStart use both pointers
        // without null checks.
        if (binding.ratio != nullptr && binding.on != nullptr)
            ratioBindings.push_back(binding);
    }
}

void YProcessorModuleMB::OnBlockStart(float** inputs, float** outputs, int32_t n)
{
    YAudioPluginMB::OnBlockStart(inputs, outputs, n);
    if (!ratioReversal)
        return;
    double factor = 1.0;
    if (TempGain.GetAppliedValue() >= 0.0)
    {
        double sum = 0.0;
        int32_t active = 0;
        for (const RatioBinding& binding : ratioBindings)
        {
            if (binding.on->IsOn())
            {
                sum += binding.ratio->GetAppliedValue();
                ++active;
            }
        }
        // Ratios 4 and 2 switched on, with a 10 switched off, average 3 and give 1/3. A mean below
        // 1 counts as 1, so the factor never exceeds 1.
        if (active > 0)
            factor = 1.0 / std::max(sum / double(active), 1.0);
    }
    TempGainReversal = factor;
}

} // namespace corvale
