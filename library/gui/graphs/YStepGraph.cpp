/*
 * Draws a step sequence and turns pointer input into step edits. Paint chooses between bars and
 * the generator's rendered curve, while HandleEvent describes the steps as a set of bars and
 * leaves the gestures to HandleGraphBarEvent, which calls back into StepAt, SetStep and
 * ContextAction. Drawn values and resets both end in SetStep, so the stored value, the events and
 * the redraw stay together. Painting and input first require IsUsable, because the helpers below
 * it dereference the step pointers unchecked.
 */
#include "gui/graphs/YStepGraph.h"

#include "gui/drawing/YColorPair.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/YGraphPointerInput.h"
#include "gui/windows/YControlEvent.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace corvale
{

namespace
{
// Replaces the alpha and keeps the colour bits. The cap at 255 stops a larger alpha from losing
// its high bits in the shift.
uint32_t StepAlpha(uint32_t color, uint32_t alpha) noexcept
{
    return (color & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
}
} // namespace

YStepGraph::YStepGraph()
{
    form = Form::Plain;
}

YStepGraph::~YStepGraph() = default;

bool YStepGraph::IsUsable() const noexcept
{
    // The null tests must come before the count is read. The strict range test also keeps the
    // division by maximum - minimum in PaintBars away from zero.
    return steps != nullptr && stepCount != nullptr && *stepCount >= 1 && maximum > minimum &&
           GetMapping().valid;
}

int32_t YStepGraph::GetLockedStep(int32_t pointer) const noexcept
{
    return pointer >= 0 && pointer < kGraphPointerCount ? pointers[pointer].locked : -1;
}

void YStepGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    if (!IsUsable())
        return;
    if (generator != nullptr)
        PaintWaveform(owner, drawer);
    else
        PaintBars(owner, drawer);
}

void YStepGraph::PaintBars(YGraphEditor& owner, YDrawer& drawer)
{
    const YGraphMapping& m = GetMapping();
    const YRect& plot = owner.plotRect;
    const bool horizontal = (options & kHorizontal) != 0;
    const int32_t n = *stepCount;
    const double extent = horizontal ? double(plot.right - plot.left) : double(plot.bottom - plot.top);
    const double view = horizontal ? owner.GetViewMaxX() - owner.GetViewMinX()
                                   : owner.GetViewMaxY() - owner.GetViewMinY();
    // Gives up when a step would be narrower than one pixel: an extent of 200 pixels showing the
    // whole range with 400 steps leaves 0.5 pixel each. The negated test also rejects a view that
    // is not a number.
    if (!(view > 0.0) || extent / view / double(n) < 1.0)
        return;
    YDrawerClipGuard clip(drawer, plot, true);
    if (clip.IsEmpty())
        return;
    uint32_t color = 0xFF000000u;
    drawer.GetColor(color, barColorIndex);
    // Scales the style colour's alpha by barAlpha: 255 with a barAlpha of 220 gives 256 * 220 /
    // 256 = 220. Adding one lets a full alpha pass barAlpha through unchanged.
    color = StepAlpha(color, (((color >> 24) + 1u) * uint32_t(std::max(barAlpha, 0))) / 256u);
    const double range = maximum - minimum;
    const auto valuePixel = [&](double v) {
        const double at = (v - minimum) / range;
        return horizontal ? m.ToPixelY(at) : m.ToPixelX(at);
    };
    // Bars grow from the default value, not from the minimum. With a range of -1 to 1 and a
    // default of 0 they start at position 0.5, and lower values extend the other way.
    const double base = valuePixel(defaultValue);
    for (int32_t i = 0; i < n; ++i)
    {
        const double f0 = double(i) / double(n);
        const double f1 = double(i + 1) / double(n);
        // Steps run from the left, or downwards from the top.
        const double a = horizontal ? m.ToPixelX(f0) : m.ToPixelY(1.0 - f0);
        const double b = horizontal ? m.ToPixelX(f1) : m.ToPixelY(1.0 - f1);
        const double v = valuePixel(double(steps[i]));
        int32_t s0 = int32_t(std::floor(std::min(a, b)));
        // Stops one pixel before the next step's start, so neighbours do not overlap: edges at 10
        // and 20 give pixels 10 to 19.
        int32_t s1 = int32_t(std::floor(std::max(a, b))) - 1;
        const int32_t v0 = int32_t(std::floor(std::min(base, v)));
        const int32_t v1 = int32_t(std::floor(std::max(base, v)));
        // Leaves a gap on both sides only where at least one pixel of bar remains; 10 to 19
        // becomes 11 to 18, while a bar two pixels wide keeps its full width.
        if (s1 - s0 + 1 >= 3)
        {
            ++s0;
            --s1;
        }
        if (s1 < s0)
            continue;
        uint32_t fill = color;
        // Without kPlainColor even and odd steps differ in strength: from an alpha of 220 they get
        // 85 and 68.
        if ((options & kPlainColor) == 0)
            fill = StepAlpha(color, ((color >> 24) * (i % 2 == 0 ? 100u : 80u)) / 256u);
        const YRect bar = horizontal ? YRect{s0, v0, s1, v1} : YRect{v0, s0, v1, s1};
        drawer.FillRectangle(bar, fill, 1);
    }
}

void YStepGraph::PaintWaveform(YGraphEditor& owner, YDrawer& drawer)
{
    const YRect& plot = owner.plotRect;
    const int32_t width = plot.right - plot.left + 1;
    if (width < 1)
        return;
    YDrawerClipGuard clip(drawer, plot, true);
    if (clip.IsEmpty())
        return;
    // The table buffer has a fixed size and is kept between paints, whereas the points depend on
    // the plot width and are allocated anew each time.
    if (!waveform)
        waveform = std::make_unique<float[]>(size_t(kWaveformLength));
    generator->RenderSteps(generator->editedShape, waveform.get(), 1.0);
    points = std::make_unique<YPointF[]>(size_t(width));
    const YGraphMapping& m = GetMapping();
    int32_t previous = -1;
    for (int32_t x = 0; x < width; ++x)
    {
        // The product is taken in 64 bits so that a wide plot cannot overflow it.
        const int32_t index = int32_t(int64_t(x) * kWaveformLength / width);
        float value = waveform[size_t(index)];
        // Includes the samples skipped since the previous column, so a narrow upward peak still
        // shows. On a plot wider than the table the index can repeat; the loop then does nothing
        // and the same sample is used again.
        for (int32_t k = previous + 1; k < index; ++k)
            value = std::max(value, waveform[size_t(k)]);
        previous = index;
        const double v = std::clamp(double(value), -1.0, 1.0);
        points[size_t(x)] = YPointF{double(plot.left + x), m.ToPixelY((v + 1.0) * 0.5)};
    }
    uint32_t color = 0xFF000000u;
    drawer.GetColor(color, barColorIndex);
    color = StepAlpha(color, (((color >> 24) + 1u) * uint32_t(std::max(barAlpha, 0))) / 256u);
    const uint32_t area = StepAlpha(color, (((color >> 24) + 1u) * 100u) / 256u);
    const std::span<const YPointF> curve(points.get(), size_t(width));
    // Sample value 0 lies at position 0.5 after the shift from -1..1 to 0..1, so the area is
    // filled from there.
    const int32_t zero = int32_t(std::lround(m.ToPixelY(0.5)));
    drawer.PaintHorizontalGraph(curve, zero, YColorPair(area, area), 1, YPoint{});
    drawer.PaintHorizontalPolyLine(curve, YPen{color, std::max(1, drawer.GetMetric(2)), 1}, YPoint{});
}

int32_t YStepGraph::StepAt(YPoint point) const
{
    const YGraphMapping& m = GetMapping();
    const double p = (options & kHorizontal) != 0 ? m.ToValueX(double(point.x)) : 1.0 - m.ToValueY(double(point.y));
    // Rounds down rather than towards zero, so a point just before the first step gives -1 and is
    // rejected instead of hitting step 0. With 8 steps, position 0.4 gives step 3 and position 1.0
    // gives none.
    const double at = std::floor(double(*stepCount) * p);
    return at >= 0.0 && at < double(*stepCount) ? int32_t(at) : -1;
}

void YStepGraph::SetStep(YGraphEditor& owner, int32_t index, double value)
{
    // The step type and its event go out before the value, so listeners to the value change
    // already find the new type. The index must be valid on entry; only the upper limit of the
    // type array is tested here.
    if (generator != nullptr && currentStepType >= 0 && index < YSignalGenerator::kMaxSteps)
    {
        generator->StepTypes[index] = currentStepType;
        generator->indexedSettingChanged[YSignalGenerator::kIndexedStepShapes].ExecuteImmediately(
            YSignalGeneratorSettingPayload{nullptr, generator, index});
    }
    // Rounds to float precision, so the stored double is exactly a value that a float can hold.
    steps[index] = double(float(value));
    stepChangeEvent.ExecuteImmediately(YStepGraphPayload{nullptr, this, index});
    owner.InvalidateGraph(this);
}

void YStepGraph::ResetStep(YGraphEditor& owner, int32_t index)
{
    if (steps == nullptr || stepCount == nullptr || index < 0 || index >= *stepCount)
        return;
    SetStep(owner, index, defaultValue);
}

void YStepGraph::RelayTo(YSignalGenerator& target)
{
    // The handler keeps a reference to the target, so the target must outlive the subscription
    // held by relay.
    stepChangeEvent.Subscribe(&relay, [&target](const YStepGraphPayload& payload) {
        target.indexedSettingChanged[YSignalGenerator::kIndexedStepValues].ExecuteImmediately(
            YSignalGeneratorSettingPayload{nullptr, &target, payload.index});
    });
}

void YStepGraph::ContextAction(YGraphEditor& owner, YPoint point, uint8_t modifiers)
{
    // The step is fixed from the press point before any menu opens. A reset by modifier skips the
    // menu, because the second operand is then not evaluated.
    const int32_t step = StepAt(point);
    if (step < 0)
        return;
    if (IsRightButtonReset(modifiers) || RunGraphResetMenu(owner, point) == graph_reset_menu::kDefaultValue)
        ResetStep(owner, step);
}

int32_t YStepGraph::HandleEvent(YGraphEditor& owner, YControlEvent& event)
{
    if (!IsUsable())
        return 0;
    // The callbacks capture this graph and the editor by reference and are meant for this one
    // call; minimum, maximum and count are copied in afresh for every event.
    const YGraphBarDrag bars{
        .barsAlongX = (options & kHorizontal) != 0,
        .barCount = *stepCount,
        .minimum = minimum,
        .maximum = maximum,
        .levels = quantization,
        .halvesToEven = false,
        .mapping = GetMapping(),
        .barAt = [this](YPoint point) { return StepAt(point); },
        .valueOf = [this](int32_t index) { return steps[index]; },
        .setValue = [this, &owner](int32_t index, double value) { SetStep(owner, index, value); },
        .rightAction = [this, &owner](YPoint point, uint8_t modifiers) { ContextAction(owner, point, modifiers); },
    };
    return HandleGraphBarEvent(pointers, lastPoint, owner, event, bars);
}

int32_t YStepGraph::GetCursor(YGraphEditor& owner, YPoint)
{
    return GetGraphPointerCursor(pointers[0], owner);
}

} // namespace corvale
