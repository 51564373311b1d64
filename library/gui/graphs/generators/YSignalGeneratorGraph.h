#pragma once

#include "core/maps/YPointerMap.h"
#include "generators/YSignalGenerator.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphMapping.h"
#include "gui/graphs/YGraphPointerInput.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YSignalGeneratorGraph;

// The payload of a harmonics graph's change event: the graph and the harmonic that changed.
struct YSignalGeneratorGraphPayload
{
    YEventQueue* queue = nullptr;
    YSignalGeneratorGraph* graph = nullptr;
    int32_t index = -1;
};

// A label of the harmonics graph: the rendered mask and the text it was rendered from.
class YSignalGeneratorGraphLabel : public YAlphaMask
{
public:
    YString text;
};

// The graph item that shows the harmonics of a signal generator as one bar per harmonic growing
// from the default value, with the octaves of the fundamental (harmonics 1, 2, 4, 8 ...)
// highlighted by a band and labelled ("Fundamental", "+1 oct", ...). A left drag sets the value
// of the harmonic under the pointer; a Ctrl drag locks one harmonic and changes it by 0.001 of the
// range per pixel with the pointer put back; the right button resets or opens the value menu. The
// values and the count belong to the owner (the generator's arrays): the item edits them in
// place and announces each change through its change event. GUI thread.
class YSignalGeneratorGraph : public YGraph
{
public:
    // Harmonics along x and values upwards; clear: harmonics downwards, values to the right.
    static constexpr uint8_t kColumns = 0x01;
    // Bars keep their colour's alpha (no alternating alphas).
    static constexpr uint8_t kPlainAlpha = 0x02;

    YSignalGeneratorGraph() = default;
    ~YSignalGeneratorGraph() override;

    void GetRange(double& x0, double& x1, double& y0, double& y1) override;
    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    int32_t HandleEvent(YGraphEditor& owner, YControlEvent& event) override;
    // 13 (fine) or 6 while the mouse holds a button, else -1 (the editor decides).
    int32_t GetCursor(YGraphEditor& owner, YPoint point) override;
    void UpdateMapping(YGraphEditor& owner) override;

    // Writes the default value into the harmonic, runs the change event at once and repaints.
    void ResetHarmonic(int32_t index);
    // Relays every change to the generator's event of the settings array (index: the harmonic).
    void RelayTo(YSignalGenerator& generator, YSignalGenerator::IndexedSetting setting);

    // The label of a harmonic: "Fundamental", "+k oct" for harmonic 2^k, else empty.
    static YString GetLabelText(int32_t index);
    const YSignalGeneratorGraphLabel* GetCachedLabel(int32_t index) const noexcept;
    int32_t GetLockedHarmonic(int32_t pointer) const noexcept;

    float* values = nullptr;
    int32_t* count = nullptr;
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    int32_t steps = 1;
    int32_t barColorIndex = 1;
    int32_t highlightColorIndex = 4;
    int32_t barAlpha = 220;
    uint8_t options = kColumns | kPlainAlpha;
    YEvent<YSignalGeneratorGraphPayload> changeEvent;

private:
    struct Geometry;

    bool ComputeGeometry(const YGraphEditor& owner, Geometry& geometry) const;
    int32_t HarmonicAt(YPoint point) const;
    void RightButtonAction(YGraphEditor& owner, YPoint point, uint8_t modifiers);
    void SetHarmonic(int32_t index, double value);
    void PaintLabel(YDrawer& drawer, int32_t index, const YRect& area, uint32_t color, bool columns);

    YPointerMap<YSignalGeneratorGraphLabel*, YDefaultMapDisposal<YSignalGeneratorGraphLabel*>, YIntegerKeys>
        labels;
    YGraphPointerState pointers[kGraphPointerCount];
    YPoint lastPoint;
    YGraphMapping mapping;
    YEventSubscriber relay;
};

} // namespace corvale
