#pragma once

#include "ModulesTestSupport.h"
#include "processors/reverb/YLumbrookPlugin.h"
#include "plugin/TestHost.h"

#include <string>

// What the tests of the reverb's parameter groups share: a defined reverb in the test host and
// lookups of a parameter in the plug-in's list and in its host table.
namespace corvale::test::lumbrook
{

using modules::Text;

inline std::string Text(const YTinyString& text)
{
    return Text(YString(text));
}

inline YPluginCreateInfo Record()
{
    return YPluginCreateInfo{nullptr, YString("Lumbrook test"), YString("Reverb")};
}

// A defined reverb in the test host (the host owns the plug-in).
struct Reverb
{
    Reverb() : plugin(new YLumbrookPlugin(Record())), driver(plugin) { driver.Configure(48000.0, 2, 512); }

    YLumbrookPlugin* plugin;
    HostDriver driver;
};

// The parameter's index in the plug-in's own list, -1 when it is not there.
inline int32_t IndexOf(const YAudioPluginBase& plugin, const YParameter* parameter)
{
    const YArray<YParameter*>& list = plugin.GetOwnedParameters();
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        if (list[i] == parameter)
            return i;
    }
    return -1;
}

// The parameter's record in the host table, null when it is not entered.
inline const YParameterRecord* RecordOf(const YAudioPluginBase& plugin, const YParameter* parameter)
{
    for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
    {
        if (plugin.GetRecord(i).parameter == parameter)
            return &plugin.GetRecord(i);
    }
    return nullptr;
}

} // namespace corvale::test::lumbrook
