#pragma once

#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"
#include "support/FakeClock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvale::test
{

// The definition of one parameter of a test plug-in.
struct ParameterSpec
{
    const char* name;
    bool automatable;
};

// A plug-in whose parameters come from a list of names: each is a toggle of the plug-in,
// automatable as the list says. Records what its virtual operations were asked.
class TestPlugin : public YAudioPlugin
{
public:
    explicit TestPlugin(std::vector<ParameterSpec> specs = {}, const char* productName = "Test")
        : YAudioPlugin(YPluginCreateInfo{nullptr, YString(productName), YString::Literal("Reverb")}),
          parameterSpecs(std::move(specs))
    {
        // No MIDI controllers and no multiparameters unless a test asks for them: their records
        // would crowd every table the tests compare.
        options.midiControllerCount = 0;
        options.multiParameterCount = 0;
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        ++defineCalls;
        for (const ParameterSpec& spec : parameterSpecs)
        {
            auto parameter = std::make_unique<YToggleParameter>();
            parameter->Setup(this, YString(spec.name), YString(spec.name), YTinyString(), false, 0, 0);
            if (!spec.automatable)
                parameter->Flags &= ~uint32_t(YParameter::kAutomatable);
            parameters.push_back(std::move(parameter));
        }
    }

    bool TranslateParameterName(YString& name) const override
    {
        for (const auto& [from, to] : translations)
        {
            if (name == from.c_str())
            {
                name = YString(to.c_str());
                return true;
            }
        }
        return false;
    }

    void ApplySetupChange() override { ++setupChanges; }
    void DeferredSetup() override { ++deferredSetups; }
    void UpdateGUI() override { ++guiUpdates; }

    // Keeps "Bypass" and the oversampling parameters out of the table.
    TestPlugin& OmitBuiltIns()
    {
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        return *this;
    }

    YParameter* Parameter(int32_t definitionIndex) { return parameters[size_t(definitionIndex)].get(); }
    // The table's names in order.
    std::vector<std::string> TableNames() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < GetParameterCount(); ++i)
            names.emplace_back(GetRecord(i).name);
        return names;
    }

    using YAudioPluginBase::AppendRecord;
    using YAudioPluginBase::stateBitsC;
    using YAudioPlugin::children;
    using YAudioPlugin::inputBusCount;
    using YParameterOwner::identifierTexts;

    std::vector<ParameterSpec> parameterSpecs;
    std::vector<std::unique_ptr<YParameter>> parameters;
    std::vector<std::pair<std::string, std::string>> translations;
    int32_t defineCalls = 0;
    int32_t setupChanges = 0;
    int32_t deferredSetups = 0;
    int32_t guiUpdates = 0;
};

} // namespace corvale::test
