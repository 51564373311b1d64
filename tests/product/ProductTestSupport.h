#pragma once

#include "product/YProductPlugin.h"
#include "product/YProductStartup.h"

#include "io/streams/YMemoryStream.h"
#include "platform/MessageBox.h"
#include "plugin/TestHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvale::test
{

inline YPluginCreateInfo ProductRecord() { return YPluginCreateInfo{nullptr, YString("Corvale"), YString("Reverb")}; }

inline std::string Plain(const YString& text)
{
    std::string plain;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        plain.push_back(char(text[i]));
    return plain;
}

// The product as a host runs it: registered kinds, attached to a recording host (which
// initialises it) at 48 kHz stereo with blocks of up to 512 samples. The host owns the plug-in.
struct ProductRig
{
    explicit ProductRig(YProductPlugin* created = nullptr)
        : product(created != nullptr ? created : (RegisterProductKinds(), new YProductPlugin(ProductRecord()))),
          driver(product)
    {
        driver.Configure(48000.0, 2, 512);
    }

    // The normalised value of the parameter of that full name; -1 when there is none.
    double Value(const char* name) const
    {
        const int32_t index = product->FindParameter(YString(name));
        return index >= 0 ? product->GetParameter(index)->GetNormalizedValue() : -1.0;
    }
    bool IsOn(const char* name) const { return Value(name) >= 0.5; }
    // Moves a macro as its control does: the Value set and applied, which propagates it.
    void SetMacro(int32_t index, double value)
    {
        YParameter& parameter = product->GetMultiParameter(index)->value;
        if (parameter.SetNormalizedValue(value))
            parameter.ApplyNormalizedValue(value);
    }

    std::vector<uint8_t> SaveChunk()
    {
        YMemoryStream stream;
        driver.host.SaveSettingsChunk(stream);
        const auto* bytes = static_cast<const uint8_t*>(stream.GetData());
        return {bytes, bytes + stream.GetSize()};
    }
    bool LoadChunk(std::vector<uint8_t> bytes)
    {
        YBuffer buffer;
        buffer.data = bytes.data();
        buffer.size = int64_t(bytes.size());
        buffer.borrowed = true;
        return driver.host.LoadSettingsChunk(buffer);
    }

    YProductPlugin* product;
    HostDriver driver;
};

// Collects what would be shown in warning boxes while it lives.
struct WarningRecorder
{
    WarningRecorder()
    {
        previous = platform::SetMessageBoxSink([this](const std::string& text) { shown.push_back(text); });
    }
    ~WarningRecorder() { platform::SetMessageBoxSink(previous); }
    std::vector<std::string> shown;
    platform::MessageBoxSink previous;
};

// The processors of the built-in chain in grid order.
inline const char* const kChain[] = {"Utility 1",   "Lumbrook 1", "Lumbrook 2", "Lumbrook 3",  "Dry",
                                     "Crumblet 1",  "Crumblet 2", "Crumblet 3", "Saturator 1", "Saturator 2",
                                     "Saturator 3", "Dynamics 1", "Dynamics 2", "Dynamics 3",  "Mixer 1",
                                     "Ratio 1",     "Volume & Panorama 1"};

} // namespace corvale::test
