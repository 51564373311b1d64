#pragma once

#include "core/strings/YString.h"
#include "plugin/parameters/YParameter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace corvale
{

class YEnvelope;
class YPropertyParameter;

// A threshold handle of a dynamics graph: the threshold parameter it shows and moves, whether it
// is shown (its stage is on; written by the section's set-up, read by the editor), and the event
// that announces a drag, to which the section's definitions subscribe the parameter's change.
// Both value mappings hold a value to 0.01 .. 1.
struct YThresholdMarker
{
    static constexpr double kLowest = 0.01;
    static constexpr double kHighest = 1.0;

    static double MapValue(double value) noexcept { return std::max(std::min(value, kHighest), kLowest); }

    std::atomic<bool> shown{false};
    YPropertyParameter* parameter = nullptr;
    YParameterEvent Moved;
    // Display settings for the editor.
    int32_t displaySetting = 0;
    uint8_t displayFlag = 0;
};

// What the graph of a dynamics section shows of it: the transfer curve in amplitudes (the input
// level on x, the output level on y; guarded by the envelope's own lock), the detector's current
// level on the same x axis, the threshold handles, and the read-out text of a curve point. The
// section implements it; the editor's graph items attach to it and read it on the GUI thread.
class YDynamicsGraphModel
{
public:
    virtual ~YDynamicsGraphModel() = default;

    virtual YEnvelope& GetTransferCurve() noexcept = 0;
    // The first channel's detector level as an amplitude; negative before anything was measured.
    // Any thread: the audio thread publishes it after each block.
    virtual double GetDetectorLevel() const noexcept = 0;
    virtual int32_t GetThresholdCount() const noexcept = 0;
    virtual YThresholdMarker& GetThreshold(int32_t index) noexcept = 0;
    // The text of a curve point (x, y in amplitudes) while the pointer is over it.
    virtual YString FormatReadout(double x, double y) const = 0;
};

} // namespace corvale
