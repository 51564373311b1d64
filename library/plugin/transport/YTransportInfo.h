#pragma once

#include <cstdint>

namespace corvale
{

// The transport of one host block: what the adapters fill before each block and what a plug-in
// keeps a copy of for its MIDI side and its tempo-synced features. Unknown values are negative
// (time signature: 0 or less). Plain data, copied between threads by value.
struct YTransportInfo
{
    enum : uint8_t
    {
        kPlaying = 0x01,
        kPositionJumped = 0x02,
        kPlayStateChanged = 0x04,
    };

    double tempo = -1.0; // beats per minute
    double musicalPosition = -1.0; // block start in quarter notes
    double barStart = -1.0; // musical position of the current bar's start
    int64_t samplePosition = -1; // block start in samples
    int32_t timeSignatureNumerator = 4;
    int32_t timeSignatureDenominator = 4;
    double cycleStart = -1.0; // loop range in quarter notes, passed through unchanged
    double cycleEnd = -1.0;
    uint8_t flags = 0;

    // Every value unknown, 4/4, no flags: what adapters and set-up start from.
    void SetUnknown() { *this = YTransportInfo(); }
    bool IsPlaying() const { return (flags & kPlaying) != 0; }
};

} // namespace corvale
