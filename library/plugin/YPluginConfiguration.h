#pragma once

#include <cstdint>

namespace corvale
{

// The process-wide switches of the vendor's shared configuration file, read once per process
// while the first plug-in is constructed. Until the file is read by the configuration code,
// every switch answers its value for a missing file. Plain bytes: read without locks afterwards.
struct YPluginConfiguration
{
    uint8_t acm = 0;
    uint8_t surround = 0;
    uint8_t ambisonics = 0;
    uint8_t allowStyleChangeToFit = 1;

    // The settings of the process, read on first use.
    static const YPluginConfiguration& Get();
};

} // namespace corvale
