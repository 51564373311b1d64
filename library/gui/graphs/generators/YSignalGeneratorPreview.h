#pragma once

#include "gui/YBitmap.h"
#include "gui/controls/YControl.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YSignalGenerator;

// Fills count floats of one generator shape over a ramp of phases: type 0 reads the table
// (8192 samples with guard samples before and after) through the table oscillator, other types
// run the shape renderer over a phase ramp with the parameter constant (|increment| < 1e-10) or
// rising per sample, each value limited to [0, 1].
void RenderShapeRamp(const float* table, int32_t type, float* out, double startPhase, double phaseIncrement,
                     double parameterStart, double parameterIncrement, int32_t count, bool cubic);

// The live picture of a signal generator's current waveform ("Viewer" of the generator editor):
// one period over the width above a centre line, the playback position as a column when the
// process-wide "ShowHighlightPosition" is on, and "Custom sample depth: " with the percentage
// while a custom sample is blended in. Dragging left and right, the wheel and a double click move
// the generator's phase (range -1 to 1) and run the change event. GUI thread.
class YSignalGeneratorPreview : public YControl
{
public:
    static constexpr int32_t kNoCursor = 13;
    static constexpr int32_t kHorizontalCursor = 12;

    YSignalGeneratorPreview(YControl* parent, const YString& name, YSignalGenerator* shown, double* phaseValue);

    // 1 pixel wide, the style's 92 pixels high.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    int32_t HandleEvent(YControlEvent& event) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;

    const std::vector<YPointF>& GetPoints() const noexcept { return points; }
    bool IsDragging() const noexcept { return dragging; }

    YSignalGenerator* generator;
    // Null: no mouse editing.
    double* phase;
    int32_t renderType = 0;
    double renderParameter = 0.0;

private:
    YPoint pressedPoint;
    bool dragging = false;
    std::vector<YPointF> points;
    // One guard sample, the 8192 samples, two guard samples.
    float renderTable[8195] = {};
};

} // namespace corvale
