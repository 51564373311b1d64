#pragma once

#include "gui/controls/YControl.h"

#include <cstdint>

namespace corvale
{

class YTunerAnalysis;

// The tuner's display: shows what a tuner analysis (its pitch detector and polyphonic tuner)
// finds, by its display flags. This form holds the analysis it shows and the flags and paints
// nothing yet. The analysis is not owned. GUI thread.
class YTunerDisplay : public YControl
{
public:
    // The display mode (bits 0x03) and the single-note display of the detector instead of the
    // tuner's chord (0x10).
    static constexpr uint8_t kModeBits = 0x03;
    static constexpr uint8_t kSingleNote = 0x10;

    YTunerDisplay(YControl* parent, const YString& name, YTunerAnalysis* shown);

    YTunerAnalysis* GetAnalysis() const noexcept { return analysis; }
    bool PaintBackground(YDrawer& drawer) override;

    uint8_t displayFlags = 0;

protected:
    YTunerAnalysis* analysis = nullptr;
};

} // namespace corvale
