#pragma once

#include "platform/aax/AaxDescriptionCollection.h"
#include "platform/aax/AaxTypes.h"

#include <cstdint>

namespace corvale
{

// The product's bus, channel and MIDI limits, read from a temporary instance.
struct YAAXPluginInformation
{
    int32_t inputBusCount = 0;
    // More than 1: every bus beyond the first becomes an auxiliary output.
    int32_t outputBusCount = 0;
    int32_t minChannelCount = 0;
    int32_t maxChannelCount = 0;
    bool acceptsMidi = false;
    bool emitsMidi = false;
};

// The AAX identity of the product.
struct YAAXIdentity
{
    static constexpr char kEffectName[] = "Corvale";
    static constexpr char kCategory[] = "Reverb";
    static constexpr char kManufacturerName[] = "Quenfold";
    static constexpr uint32_t kPackageVersion = 0x00030100;
    static constexpr uint32_t kReverbCategory = 8;
    static constexpr uint32_t kManufacturerId = platform::aax::FourCharCode("QnFd");
    static constexpr uint32_t kProductId = platform::aax::FourCharCode("CoRv");
    static constexpr int64_t kSecondPlugInIdBase = 722942993;
    static constexpr char kMidiInputName[] = "Corvale";
    static constexpr char kMidiOutputName[] = "Corvale Out";
    static constexpr uint32_t kMidiChannelMask = 0xFFFF;
    // Properties 304 and 308 of every component.
    static constexpr uint32_t kPropertyA = 304;
    static constexpr uint32_t kPropertyB = 308;
};

// The stem format of a channel count, plain or ambisonic; 0xFF9C0000 (none) for a count without
// one.
uint32_t YAAXStemFormat(int32_t channels, bool ambisonic) noexcept;

// Builds the product plug-in through the product factory (found or created module, creation
// record), initialises it, copies its limits into information, shuts it down and deletes it.
// Throws what the creation throws (the factory has shown a YException).
void GetAAXPluginInformation(const char* productName, const char* category, YAAXPluginInformation& information);

// The registration entry: one effect "Corvale" with a component per supported channel layout,
// the manufacturer, package name and version. -20004 when the collection gives no descriptor
// (or the description fails); 0 otherwise. Nothing leaves it.
platform::aax::Result DescribeAAXEffects(platform::aax::DescriptionCollection* collection);
// Fills one effect description: name, category, creation callback, components.
void DescribeAAXEffect(platform::aax::EffectDescriptor& effect);
// Describes one component; nothing when the effect gives no component descriptor.
void DescribeAAXComponent(platform::aax::EffectDescriptor& effect, const YAAXPluginInformation& information,
                          int32_t inputs, int32_t outputs, int32_t layoutIndex, bool ambisonic);

// The creation callback of the effect's parameter object: a new instance of the product as its
// adapter (platform::aax::EffectParameters), or null.
void* CreateAAXEffectParameters();

} // namespace corvale
