#pragma once

#include "io/YStoreContext.h"

#include <cstdint>

namespace corvale
{

class YAudioPlugin;
class YParameter;

// A multiparameter: one value that drives linked parameters of its plug-in. The plug-in owns its
// multiparameters and deletes them through this interface; the multiparameter code supplies the
// concrete class through the factory. GUI thread unless an operation says otherwise.
class YMultiParameter
{
public:
    virtual ~YMultiParameter() = default;

    // Re-reads the links after the parameter set changed; answers whether anything changed.
    virtual bool Refresh() = 0;
    // Enters the multiparameter's parameters in the plug-in's table in the group "MultiParameters".
    virtual void RegisterParameters(YAudioPlugin& plugin) = 0;
    // The parameter a host sees for it.
    virtual YParameter* GetParameter() = 0;
    virtual void SetHostVisible(bool visible) = 0;
    // Looks the links' targets up again by their stored names (under the links' lock).
    virtual void ResolveParameterReferences() = 0;
    // Whether the parameter is the target of one of its links.
    virtual bool IsLinkTarget(const YParameter* parameter) const = 0;
    // Whether it holds anything worth storing.
    virtual bool IsInUse() const = 0;
    virtual void ClearLinks() = 0;
    virtual void ClearValueCache() = 0;
    virtual void DestroyControls() = 0;
    // Deletes the links and returns every setting to its default.
    virtual void Reset() = 0;
    virtual int32_t ResetTransition() = 0;
    // Audio thread: whether a block step is due, and the step.
    virtual bool NeedsBlockStep() const = 0;
    virtual void ProcessBlock(int32_t length) = 0;
    virtual void PropagateValue(int32_t offset, bool notify) = 0;
    virtual void UpdateMeter() = 0;
    // Stores or loads its settings, then (second pass) its links.
    virtual void Store(YStoreContext& context) = 0;
    virtual void StoreParameters(YStoreContext& context) = 0;

    // After the links of every multiparameter were loaded: its links that drive other
    // multiparameters hand them its current selection at once.
    virtual void ApplyLinksToMultiParameters() {}

    // --- The compact form: one double per multiparameter ------------------------------------------
    // The current value.
    virtual double GetCurrentValue() const { return 0.0; }
    // Whether a loaded value may replace the current one: not a trigger in its running state, and
    // its load switch for this kind of document (preset or host state) on.
    virtual bool AcceptsLoadedValue(bool presetDocument) const
    {
        (void)presetDocument;
        return true;
    }
    // Clamps the value into its range and makes it the target and current value, marked changed.
    virtual void SetLoadedValue(double value) { (void)value; }
    // Whether a loaded value is announced and handed on to its links.
    virtual bool PropagatesLoadedValue() const { return true; }
};

// Creates the multiparameter of the index for a plug-in; installed by the multiparameter code.
// Without a factory no multiparameter is created.
using YMultiParameterFactory = YMultiParameter* (*)(YAudioPlugin& plugin, int32_t index);

YMultiParameterFactory SetMultiParameterFactory(YMultiParameterFactory factory) noexcept;
YMultiParameterFactory GetMultiParameterFactory() noexcept;

} // namespace corvale
