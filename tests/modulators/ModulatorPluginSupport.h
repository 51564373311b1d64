#pragma once

#include "modulators/YLFO.h"
#include "plugin/multiparameters/YParameterLink.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <memory>
#include <vector>

namespace corvale::test
{

// A plug-in with modulators and four continuous target parameters "T0".."T3" (0 to 1, default
// 0.5): without audio input, with a main input, or with a main input and a side chain. The
// modulator factory is installed for the plug-ins it makes.
class ModulatorPlugin : public YAudioPlugin
{
public:
    explicit ModulatorPlugin(int32_t inputBuses, int32_t modulatorCount = 1, int32_t targets = 4)
        : YAudioPlugin(YPluginCreateInfo{nullptr, YString("Modulated"), YString::Literal("Reverb")}),
          targetCount(targets)
    {
        RegisterModulators();
        options.midiControllerCount = 0;
        options.multiParameterCount = 0;
        options.modulatorCount = modulatorCount;
        options.editorFlags[0] &= uint8_t(~0x10);
        options.editorFlags[2] &= uint8_t(~0x01);
        SetInputBusCount(inputBuses);
    }

    void DefineParameters() override
    {
        YAudioPlugin::DefineParameters();
        for (int32_t i = 0; i < targetCount; ++i)
        {
            auto parameter = std::make_unique<YNumberParameter>();
            parameter->property.SetRange(0.0, 1.0);
            parameter->property.SetDefault(0.5);
            const YString name = YString("T") + YString::FromInteger(i);
            parameter->Setup(this, name, name, YTinyString());
            targets.push_back(std::move(parameter));
        }
    }

    // Initialises the plug-in and sets it up at the rate with blocks of up to maxBlock samples over
    // the channels.
    void Start(double rate = 48000.0, int32_t maxBlock = 512, int32_t channels = 2)
    {
        SetHostSampleRate(rate);
        SetHostChannelCount(channels);
        SetHostMaxBlockSize(maxBlock);
        Initialize();
        Setup();
    }

    // The product switches that are on: bit n for YProductSwitch n (all off by default).
    bool GetProductSwitch(YProductSwitch which) const override { return ((productSwitches >> int32_t(which)) & 1u) != 0; }

    YAudioPlugin::YLFO& Modulator(int32_t index = 0) { return *static_cast<YAudioPlugin::YLFO*>(GetModulator(index)); }
    YNumberParameter& Target(int32_t index) { return *targets[size_t(index)]; }

    // A link from the modulator to a target with the range mode and settings.
    YParameterLink& Link(YAudioPlugin::YLFO& modulator, int32_t target, int32_t rangeMode = 4, double value = 0.0,
                         double range = 1.0, double maxValue = 1.0)
    {
        auto* link = new YParameterLink(this);
        link->targetIndex = target < 0 ? -1 : GetParameterIndex(targets[size_t(target)].get());
        link->rangeMode = rangeMode;
        link->SetValue(value);
        link->range.property.Write(range);
        link->maxValue.property.Write(maxValue);
        modulator.GetLinks().Add(link);
        modulator.BindLinks();
        return *link;
    }

    // A link from the modulator to the parameter of the table index, named as the table names it.
    YParameterLink& LinkParameter(YAudioPlugin::YLFO& modulator, int32_t tableIndex)
    {
        auto* link = new YParameterLink(this);
        link->targetName = YString(GetRecord(tableIndex).name);
        link->targetIndex = tableIndex;
        modulator.GetLinks().Add(link);
        modulator.BindLinks();
        return *link;
    }

    using YAudioPlugin::stateBitsB;

    uint32_t productSwitches = 0;
    int32_t targetCount;
    std::vector<std::unique_ptr<YNumberParameter>> targets;
};

} // namespace corvale::test
