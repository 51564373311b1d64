#pragma once

#include "plugin/configuration/YFeatureSwitches.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The switches through which a product turns the plug-in's features on: channel limits, feature
// counts and flag bytes. The plug-in's constructor sets these defaults; a product overwrites them
// in its own constructor, before initialisation. GUI thread.
struct YPluginOptions
{
    // Plug-in flags.
    enum : uint8_t
    {
        kProcessorModule = 0x01,
        kTakesMIDIInput = 0x02,
        kEmitsMIDI = 0x04,
        kGainReductionData = 0x20,
        kLevelData = 0x40,
        kInheritedPluginFlag = 0x80,
    };
    // Initialisation flags.
    enum : uint8_t
    {
        kInitialized = 0x01,
        // Set while StoreLock stores or loads the plug-in.
        kStoreInProgress = 0x02,
    };
    // Multiparameter flags.
    enum : uint8_t
    {
        kThirtyTwoOrMore = 0x01,
        kMoreThanFifteen = 0x02,
        kDefinedInChild = 0x08,
    };

    int32_t minChannelCount = 1;
    int32_t maxChannelCount = 8;
    uint8_t pluginFlags = 0x08;
    uint8_t initializationFlags = 0x30;
    uint8_t multiParameterFlags = 0x30;
    int32_t multiParameterCount = 4;
    int32_t topLevelMultiParameterCount = 0;
    int32_t modulatorCount = 0;
    int32_t firstLateModulator = 2147483647;
    int32_t midiControllerCount = 32;
    // Feature flags 1 to 4 (index 0 to 3).
    uint8_t featureFlags[4] = {0x14, 0x1E, 0x28, 0x15};
    int32_t displayChannelLimit = 8;
    // Editor flags 1 to 5 (index 0 to 4). Atomic: the audio thread's block reads the sleep bits of
    // flags 5 while a store or load on the host's thread marks the same byte.
    std::atomic<uint8_t> editorFlags[5] = {0x78, 0x9D, 0x2B, 0x37, 0x0E};
    int32_t oversamplingFactor = 1;
    int32_t oversamplingBlockLimit = 1024;
    // The product descriptor's feature switches (ReadFeatureSwitches); children get the parent's.
    YFeatureSwitches featureSwitches;
};

} // namespace corvale
