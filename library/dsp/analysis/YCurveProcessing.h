#pragma once

#include <cstdint>

namespace corvale
{

class YSmoothingBank;

// The display settings with which a graph item prepares a rendered analyzer curve: pointers into
// the analyzer's settings, filled when the analyzer builds its items; a null pointer leaves that
// setting out. Process runs on the display side on the item's own curve.
class YCurveProcessing
{
public:
    static constexpr int32_t kPoints = 1024;

    virtual ~YCurveProcessing() = default;
    virtual double GetSlope() const noexcept { return Slope != nullptr ? *Slope : 0.0; }
    virtual double GetGain() const noexcept { return Gain != nullptr ? *Gain : 0.0; }
    virtual double GetDeharmonize() const noexcept { return Deharmonize != nullptr ? *Deharmonize : 0.0; }
    virtual bool GetNormalize() const noexcept { return Normalize != nullptr && *Normalize; }

    // Slope tilt in dB per octave, gain in dB, smoothing through the bank and the band views of
    // view types 1 (30 bands) and 2 (10 bands), in place over the 1,024 points.
    void Process(float* curve) const;

    double* Slope = nullptr;
    double* Gain = nullptr;
    double* Deharmonize = nullptr;
    YSmoothingBank* Smoothing = nullptr;
    int32_t* ViewType = nullptr;
    bool* MaximizedSmoothing = nullptr;
    bool* Normalize = nullptr;
    bool* NormalizeAbove0 = nullptr;
    float* CurveMaximum = nullptr;
    bool* UsePeakMax = nullptr;
};

// 20 log10 of every point, the magnitudes limited below to 1e-10 (so at least -200 dB).
void ConvertToDecibels(float* curve);

} // namespace corvale
