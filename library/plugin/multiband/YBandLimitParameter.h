#pragma once

#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The value of a crossover point: log10 of its frequency in Hz, 20 Hz to 20 kHz. Its text follows
// the crossover kind: a frequency for the frequency kinds, or, from the normalised position x,
// the level of x squared in dB (Level and Spectrum), a panorama position 2x - 1 (Panorama) or a
// percentage (the other kinds). The kind is switched by the crossover set-up while an editor may
// be formatting on another thread, so it is an atomic value read once per conversion.
class YBandLimitProperty : public YNumberProperty
{
public:
    enum Display : int32_t
    {
        kFrequency = 0,
        kLevel,
        kPercent,
        kPanorama,
    };

    // log10(20) and log10(20000).
    static constexpr double kMinimum = 1.3010299956639813;
    static constexpr double kMaximum = 4.301029995663981;
    // log10(440).
    static constexpr double kDefault = 2.6434526764861874;

    YBandLimitProperty();

    void SetDisplay(Display kind) noexcept { display.store(kind, std::memory_order_release); }
    Display GetDisplay() const noexcept { return display.load(std::memory_order_acquire); }

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;

private:
    std::atomic<Display> display{kFrequency};
};

class YBandLimitParameter : public YPropertyParameterOf<YBandLimitProperty>
{
};

} // namespace corvale
