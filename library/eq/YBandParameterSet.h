#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "plugin/YParameterRecord.h"

#include <cstdint>

namespace corvale
{

class YAudioPluginBase;
class YBandParameter;
class YEqualizerModel;

// The plug-in parameters of an equalizer's bands, one YBandParameter per band (7 parameters each
// in the plain configuration, 17 in the dynamic one). The owner defines them once, after it set
// the equalizer's bandCount and before the bands are laid out; every layout binds parameter i to
// band i again. A plug-in that lists the set among its parameter definers registers them under
// the group names "EQ 1", "EQ 2" ... (after Prefix when set). Defining and registering run on the
// thread that builds the plug-in; binding wherever the bands are laid out.
class YBandParameterSet : public YParameterDefiner
{
public:
    YBandParameterSet();
    virtual ~YBandParameterSet();
    YBandParameterSet(const YBandParameterSet&) = delete;
    YBandParameterSet& operator=(const YBandParameterSet&) = delete;

    // Creates and sets up one band parameter per band of the equalizer, replacing any defined
    // before (register them only after the last call). A non-empty prefix replaces Prefix.
    void DefineParameters(YEqualizerModel& equalizer, const YString& prefix);
    // Points band parameter i at band i of the equalizer's list, for every band that has both.
    void BindBands();
    // Registers every band parameter and its members with the plug-in's table, band by band.
    virtual void AddParameters(YAudioPluginBase& plugin);
    void DefineTableParameters(YAudioPluginBase& plugin) override { AddParameters(plugin); }

    int32_t Count() const noexcept { return Parameters.Count(); }
    YBandParameter* operator[](int32_t index) const noexcept { return Parameters[index]; }
    // Parameters registered per band: 7 plain, 17 dynamic.
    int32_t GetRowCount() const noexcept;

    // Integer tag (AddNumber) of every band parameter; some rows take at least 120000 or 150000.
    int32_t Tag = 0;
    // Whether hosts see the band parameters.
    bool Automatable = false;
    YEqualizerModel* Equalizer = nullptr;
    YString Prefix;
    YObjectArray<YBandParameter> Parameters;
};

} // namespace corvale
