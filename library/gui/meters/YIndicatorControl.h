#pragma once

#include "core/containers/YArray.h"
#include "gui/controls/YControl.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YButton;
class YIndicatorControl;

// One bar on an indicator control: it runs from a lower to an upper value, each read through a
// pointer that the owner may aim at its own storage, in the zone colours of its form. The control
// latches both values before painting, so a paint shows one consistent pair. A disabled record is
// neither latched nor painted. The records belong to the owner. GUI thread.
class YValueIndicator
{
public:
    YValueIndicator() = default;
    YValueIndicator(const YValueIndicator&) = delete;
    YValueIndicator& operator=(const YValueIndicator&) = delete;
    virtual ~YValueIndicator() = default;

    // Two zones: colour 1 up to the split, colour 2 above it.
    virtual void Paint(YIndicatorControl& control, YDrawer& drawer);
    // The drawn values become the bound ones.
    virtual void Latch() noexcept;

    // The value a binding shows; writes only when it differs (so the changed mark stays honest).
    void SetLower(double value) noexcept;
    void SetUpper(double value) noexcept;

    bool enabled = true;
    double drawnLower = 0.0;
    double drawnUpper = 0.0;
    double ownLower = 0.0;
    double* lower = &ownLower;
    bool lowerChanged = true;
    double ownUpper = 0.0;
    double* upper = &ownUpper;
    bool upperChanged = true;
    // Style colour indices (1: the control's value colour) and own colours (0xAARRGGBB; alpha 0:
    // the style colour serves).
    int32_t colorIndices[2] = {1, 2};
    uint32_t ownColors[2] = {0x00FFFFFFu, 0x00FFFFFFu};
    double split = 0.5;
};

// Three zones: colour 1 up to the lower split, colour 2 up to the upper split, colour 3 above.
class YThreeZoneIndicator : public YValueIndicator
{
public:
    void Paint(YIndicatorControl& control, YDrawer& drawer) override;

    int32_t zoneIndices[3] = {1, 1, 2};
    uint32_t zoneColors[3] = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    double lowerSplit = 1.0 / 3.0;
    double upperSplit = 2.0 / 3.0;
};

// The payload of the indicator control's event: the control (its value-text button was pressed).
struct YIndicatorPayload
{
    YEventQueue* queue = nullptr;
    YControl* control = nullptr;
    int64_t value = 0;
};

// A bar control: a dim track over its value range and, on it, its indicator records, as solid
// fills or as LED-like segments, horizontal or filled from the bottom. It can carry a small
// value-text button at its end, whose press runs the control's event. GUI thread.
class YIndicatorControl : public YControl
{
public:
    static constexpr int32_t kControlTypeIndicator = 1;

    // valueText: a "text" button at the right (horizontal) or the bottom, of the given minimum
    // client width or height, in the font.
    YIndicatorControl(YControl* parent, const YString& name, bool valueText, bool horizontal, int32_t font,
                      int32_t width, int32_t height);
    ~YIndicatorControl() override;

    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    // Paints the part of the range from a to b in the colour: one rectangle for a pitch of 1,
    // else segments of the pitch with a one-pixel gap, shaded towards the shifted colour.
    void PaintRange(YDrawer& drawer, double a, double b, uint32_t color);
    // The colour of a zone: index 1 the style's value colour, else the drawer's colour of the
    // index; an own colour with alpha a keeps its red, green and blue at the style alpha x
    // (a + 1) / 256.
    uint32_t GetZoneColor(YDrawer& drawer, int32_t index, uint32_t own);
    // Colour for segment shading of the same hue: brighter channels darkened by 32 steps of the
    // brightest, darker ones lightened; black becomes grey 32.
    static uint32_t ShiftColor(uint32_t color) noexcept;

    YButton* GetTextButton() const noexcept { return textButton; }
    bool IsHorizontal() const noexcept;

    YArray<YValueIndicator*> indicators;
    YEvent<YIndicatorPayload> event;
    double low = 0.0;
    double high = 1.0;
    // 0: the style's segment size.
    int32_t segmentSize = 0;
    // 0: by shape; 1 horizontal; else vertical from the bottom.
    int32_t orientation = 0;

private:
    YButton* textButton = nullptr;
};

} // namespace corvale
