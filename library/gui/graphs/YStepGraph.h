#pragma once

#include "generators/YSignalGenerator.h"
#include "gui/graphs/YGraphPointerInput.h"
#include "gui/graphs/YValueGraph.h"
#include "module/YEvent.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YStepGraph;

// The payload of a step graph's step-change event: the graph and the step that changed.
struct YStepGraphPayload
{
    YEventQueue* queue = nullptr;
    YStepGraph* graph = nullptr;
    int32_t index = -1;
};

// The graph item of a step sequence: one bar per step growing from the default value, or, when a
// signal generator is attached, the generator's rendered step form. A left drag draws values into
// the steps under the pointer (quantised to the given levels); a Ctrl drag locks one step and
// changes it by 0.001 of the range per pixel with the pointer put back; the right button resets
// the step or opens the value menu. The values and the count belong to the owner (the step
// sequence editor); each edit also writes the current step type into the generator. GUI thread.
class YStepGraph : public YValueGraph
{
public:
    static constexpr int32_t kWaveformLength = YSignalGenerator::kTableSize;
    // Steps along x and values upwards; clear: steps downwards, values to the right.
    static constexpr uint8_t kHorizontal = 0x01;
    // Every bar in the same alpha.
    static constexpr uint8_t kPlainColor = 0x02;

    YStepGraph();
    ~YStepGraph() override;

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    int32_t HandleEvent(YGraphEditor& owner, YControlEvent& event) override;
    // 13 (fine) or 6 while the mouse draws or holds a context press, else -1 (the editor decides).
    int32_t GetCursor(YGraphEditor& owner, YPoint point) override;

    // Sets the step to the default value as a drawn value does.
    void ResetStep(YGraphEditor& owner, int32_t index);
    // Relays every step change to the generator's step-value event (index: the step).
    void RelayTo(YSignalGenerator& target);

    int32_t GetLockedStep(int32_t pointer) const noexcept;

    double* steps = nullptr;
    int32_t* stepCount = nullptr;
    YSignalGenerator* generator = nullptr;
    // The shape type an edit writes into the generator's step; -1 writes none.
    int32_t currentStepType = -1;
    double minimum = -1.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    int32_t quantization = 1;
    int32_t barColorIndex = 1;
    int32_t barAlpha = 220;
    uint8_t options = kHorizontal | kPlainColor;
    YEvent<YStepGraphPayload> stepChangeEvent;

private:
    bool IsUsable() const noexcept;
    int32_t StepAt(YPoint point) const;
    void SetStep(YGraphEditor& owner, int32_t index, double value);
    void ContextAction(YGraphEditor& owner, YPoint point, uint8_t modifiers);
    void PaintBars(YGraphEditor& owner, YDrawer& drawer);
    void PaintWaveform(YGraphEditor& owner, YDrawer& drawer);

    YGraphPointerState pointers[kGraphPointerCount];
    YPoint lastPoint;
    std::unique_ptr<float[]> waveform;
    std::unique_ptr<YPointF[]> points;
    YEventSubscriber relay;
};

} // namespace corvale
