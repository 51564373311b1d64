#pragma once

#include "plugin/YAudioPlugin.h"
#include "plugin/YPluginConfiguration.h"

#include <set>

namespace corvale::test
{

// A plug-in whose product switches and controlled parameters a test sets.
class SwitchPlugin : public YAudioPlugin
{
public:
    SwitchPlugin() : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Test"), YString::Literal("Reverb")}) {}

    bool GetProductSwitch(YProductSwitch) const override { return switchesOn; }
    bool IsParameterControlled(const YParameter* parameter) const override { return controlled.count(parameter) != 0; }

    bool switchesOn = true;
    std::set<const YParameter*> controlled;
};

// Sets the configuration's "ACM" for the life of the object.
class ScopedACM
{
public:
    explicit ScopedACM(bool on) : saved(YPluginConfiguration::Get().acm.load()) { YPluginConfiguration::Get().acm.store(on ? 1 : 0); }
    ~ScopedACM() { YPluginConfiguration::Get().acm.store(saved); }
    ScopedACM(const ScopedACM&) = delete;
    ScopedACM& operator=(const ScopedACM&) = delete;

private:
    uint8_t saved;
};

} // namespace corvale::test
