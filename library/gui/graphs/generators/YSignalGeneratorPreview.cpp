/*
 * Draws one period of a generator's waveform and turns mouse input into changes of a phase value
 * held elsewhere. Paint has the generator fill a sample table, closes it into a loop with guard
 * samples, resamples it to one value per pixel column through RenderShapeRamp and passes the
 * points to the drawer. HandleEvent writes the phase through a pointer and runs the change event,
 * and its drag flag decides which cursor GetCursor returns. The table and the point list are
 * members that later paints overwrite.
 */
#include "gui/graphs/generators/YSignalGeneratorPreview.h"

#include "core/values/YValueText.h"
#include "dsp/kernels/YVectorKernels.h"
#include "generators/YSignalGenerator.h"
#include "gui/drawing/YColorPair.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace corvale
{

namespace signal_generator_preview
{

constexpr int32_t kStackRamp = 1024;
constexpr int32_t kPreviewHeight = 92;

// Replaces the top byte by the low seven bits of alpha, so 128 would come out as 0. Callers pass
// reduced values: a colour alpha of 255 gives 256 * 5 / 16 = 80 for the centre line.
uint32_t PreviewAlpha(uint32_t color, uint32_t alpha) { return (color & 0x00FFFFFFu) | ((alpha & 0x7Fu) << 24); }

} // namespace signal_generator_preview

using namespace signal_generator_preview;

void RenderShapeRamp(const float* table, int32_t type, float* out, double startPhase, double phaseIncrement,
                     double parameterStart, double parameterIncrement, int32_t count, bool cubic)
{
    if (count <= 0)
        return;
    const float* const tableRef[1] = {table};
    if (type == 0)
    {
        if (cubic)
            YVectorKernels::OscillateTableCubic(tableRef, out, startPhase, phaseIncrement, count);
        else
            YVectorKernels::OscillateTableLinear(tableRef, out, startPhase, phaseIncrement, count);
        return;
    }
    // Below 1e-10 the parameter counts as constant: just its first slot is filled, and the kernel
    // call must then get 30 instead of 0.
    const bool ramp = std::abs(parameterIncrement) >= 1e-10;
    alignas(32) float stack[2 * kStackRamp];
    std::unique_ptr<float[]> heap;
    float* phases = stack;
    float* parameters = stack + kStackRamp;
    if (count > kStackRamp)
    {
        // Same split as on the stack, phases first: for 1500 samples the block holds 3000 floats
        // and the parameters start at 1500.
        heap.reset(new float[size_t(count) * 2]);
        phases = heap.get();
        parameters = heap.get() + count;
    }
    YVectorKernels::GeneratePhaseRamp(phases, startPhase, phaseIncrement, count);
    if (ramp)
        for (int32_t i = 0; i < count; ++i)
            parameters[i] = float(std::clamp(parameterStart + double(i) * parameterIncrement, 0.0, 1.0));
    else
        parameters[0] = float(parameterStart);
    YVectorKernels::RenderGeneratorShape(tableRef, type, out, phases, parameters, ramp ? 0 : 30, count, cubic);
}

// Both pointers are kept without ownership, so the generator and the phase value must outlive this
// control.
YSignalGeneratorPreview::YSignalGeneratorPreview(YControl* parent, const YString& name, YSignalGenerator* shown,
                                                 double* phaseValue)
    : YControl(parent, name), generator(shown), phase(phaseValue)
{
    points.reserve(32);
}

void YSignalGeneratorPreview::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YLook* look = GetLook();
    width = 1;
    height = look != nullptr ? look->ScaleSize(kPreviewHeight) : kPreviewHeight;
}

void YSignalGeneratorPreview::Paint(YDrawer& drawer)
{
    const YSize shown = GetEffectiveSize();
    const int32_t left = 0;
    const int32_t top = 0;
    const int32_t right = shown.width - 1;
    const int32_t bottom = shown.height - 1;
    if (right < left || bottom < top || generator == nullptr)
        return;
    uint32_t color = 0;
    drawer.GetColor(color, 1);
    const uint32_t alpha = color >> 24;

    const int32_t middle = (top + bottom) / 2;
    drawer.Line(YPoint{left + 5, middle}, YPoint{right - 5, middle},
                YPen{PreviewAlpha(color, (alpha + 1) * 5 / 16), 1, 1});

    float* table = renderTable + 1;
    generator->RenderTo(table);
    constexpr int32_t size = YSignalGenerator::kTableSize;
    // The waveform is cyclic, so the guards repeat the opposite end: index -1 takes sample 8191,
    // and 8192 and 8193 take samples 0 and 1. RenderTo has to run first.
    renderTable[0] = table[size - 1];
    table[size] = table[0];
    table[size + 1] = table[1];

    // At the smallest accepted size, right - left = 10 and bottom - top = 11, one point and a gain
    // of 1 remain.
    if (right - (left + 1) >= 9 && bottom - (top + 1) >= 10)
    {
        const int32_t count = right - left - 9;
        points.resize(size_t(count));
        alignas(32) float stack[kStackRamp];
        std::unique_ptr<float[]> heap;
        float* values = stack;
        if (count > kStackRamp)
        {
            heap.reset(new float[size_t(count)]);
            values = heap.get();
        }
        RenderShapeRamp(table, renderType, values, 0.0, 1.0 / double(count), renderParameter, 0.0, count, false);
        const int32_t gain = (bottom - top - 9) / 2;
        // With bottom = 91, gain is 41 and base is 45, the same row as the centre line; a value of
        // 1 lands on row 4 and -1 on row 86.
        const int32_t base = bottom - gain - 5;
        for (int32_t i = 0; i < count; ++i)
            points[size_t(i)] = YPointF{double(left + 5 + i), double(base) - double(values[i]) * double(gain)};
        const uint32_t fillColor = PreviewAlpha(color, (alpha + 1) * 100 / 256);
        YColorPair fill(fillColor, fillColor);
        drawer.PaintHorizontalGraph(points, middle, fill, 1, YPoint{});
        YLook* look = GetLook();
        drawer.PaintHorizontalPolyLine(points, YPen{color, look != nullptr ? look->ScaleValue(3) : 3, 1}, YPoint{});
    }

    double position = generator->GetDisplayPosition();
    if (YSignalGenerator::ShowHighlightPosition.load() && position >= 0.0)
    {
        // Positions past the end wrap, 2.25 to 0.25, while exactly 1.0 stays at the right edge.
        if (position > 1.0)
            position -= std::floor(position);
        const int32_t x = left + 5 + int32_t(std::lround(double(right - left - 9) * position));
        const int32_t y0 = std::min(top + 1, bottom - 1);
        const int32_t y1 = std::max(top + 1, bottom - 1);
        const uint32_t dimmed = ((alpha + 1) * 200) / 256;
        drawer.FillRectangle(YRect{x, y0, x, y1}, PreviewAlpha(color, (dimmed + 1) * 100 / 256), 1);
    }

    const double depth = generator->editedShape.sampleDepth;
    if (depth > 1e-8)
    {
        YFont* font = drawer.GetFont(0);
        if (font != nullptr)
        {
            uint32_t textColor = 0;
            drawer.GetColor(textColor, 2);
            YString text(kLiteral, "Custom sample depth: ");
            text.Append(FormatPercent(depth));
            drawer.AlignedTextOut(*font, YRect{left + 1, top + 1, right - 1, bottom - 1}, text, 4, textColor, 1);
        }
    }
}

int32_t YSignalGeneratorPreview::HandleEvent(YControlEvent& event)
{
    if (phase != nullptr)
    {
        const YPoint at{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
        const int32_t width = GetEffectiveSize().width;
        switch (event.kind)
        {
        case YControlEvent::kLeftDown:
            dragging = true;
            pressedPoint = at;
            return 1;
        case YControlEvent::kLeftUp:
            dragging = false;
            return 1;
        case YControlEvent::kLeftDoubleClick:
            *phase = 0.0;
            ExecuteOnChange();
            return 1;
        // Moving 20 pixels in a control 200 wide changes the phase by 0.1. The result is held to
        // -1..1, and a width of 0 counts as 1 to avoid dividing by zero.
        case YControlEvent::kMouseMove:
            if (!dragging)
                break;
            *phase = std::min(1.0, std::max(-1.0, *phase + double(at.x - pressedPoint.x) / double(std::max(width, 1))));
            ExecuteOnChange();
            // The next move is measured from the point WarpCursor returns, so its result has to
            // replace the reference point here.
            if (!(at == pressedPoint))
                pressedPoint = WarpCursor(pressedPoint, at, event.touch != 0);
            return 1;
        case YControlEvent::kWheel:
        {
            if ((event.modifiers & 0x70) != 0)
                break;
            const int32_t delta = event.wheel;
            // Small deltas still count as one step: 240 gives 2, 30 gives 1, -30 gives -1 and 0
            // gives 0.
            const int32_t steps = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
            *phase = std::min(1.0, std::max(-1.0, *phase + double(steps) * 0.01));
            ExecuteOnChange();
            return 1;
        }
        default:
            break;
        }
    }
    else if (event.kind == YControlEvent::kLeftDown)
        dragging = false;
    return YControl::HandleEvent(event);
}

int32_t YSignalGeneratorPreview::GetCursor(YPoint point, void*& customCursor)
{
    if (dragging)
    {
        customCursor = nullptr;
        return kNoCursor;
    }
    if (phase != nullptr)
    {
        customCursor = nullptr;
        return kHorizontalCursor;
    }
    return YControl::GetCursor(point, customCursor);
}

} // namespace corvale
