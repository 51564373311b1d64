#pragma once

#include "gui/bitmaps/YAlphaMask.h"
#include "gui/standard/buttons/YValueControl.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// Edits two values at once: the first along x (left 0, right 1), the second along y (bottom 0,
// top 1 while y is inverted, the default). A left press starts a relative drag: both values
// follow the pointer's travel from the press point (one full range per max(200, size) pixels, a
// fifth with Ctrl or the middle button) while the pointer is held at the press point; Alt locks
// the axis of the other half. The pad also shows banks, weighted places in the square whose lines
// to the handle follow each bank's weight (the same weights the multiparameters' XY pairs use).
// Every edit is framed by the gesture event. GUI thread.
class YXYPad : public YValueControl
{
public:
    // Display flags.
    enum : uint8_t
    {
        kDragging = 0x01,
        kLockX = 0x02,
        kLockY = 0x04,
        kReadout = 0x08,
        kReadoutNames = 0x10,
        kAxisNames = 0x20,
        kAxisNamesOutside = 0x40,
        kCornerCaptions = 0x80,
    };
    // Layout flags.
    enum : uint8_t
    {
        kAxes = 0x01,
        kInvertY = 0x02,
        kCircle = 0x04,
    };
    static constexpr uint8_t kDefaultDisplayFlags = kReadout | kReadoutNames | kAxisNames;
    static constexpr int32_t kControlTypeDisplay = 5;
    // Painting keeps the banks' weights and places on the stack: the bank count is held to this.
    static constexpr int32_t kMaxBanks = 256;
    // The pad's own bank-weight exponent.
    static constexpr double kDefaultExponent = 2.0;
    static constexpr int32_t kCursorHand = 4;
    static constexpr int32_t kCursorMove = 9;
    static constexpr int32_t kCursorNone = 13;

    // The interval flag of the value-control flags is dropped: the two values are independent.
    // ownsSecondValue makes the pad delete the second value.
    YXYPad(YControl* parent, const YString& name, const YString& xAxisName, YValueProperty* firstValue,
           const YString& yAxisName, YValueProperty* secondValue, uint32_t valueControlFlags, bool ownsSecondValue,
           int32_t bankCount);
    ~YXYPad() override;

    void ResetPlacement() override;
    void Paint(YDrawer& drawer) override;
    void BuildHelp(YXMLNode& help) override;
    int32_t HandleEvent(YControlEvent& event) override;
    int32_t GetCursor(YPoint point, void*& customCursor) override;

    // The rectangle (control coordinates, inclusive) in which the values are mapped: the client
    // rectangle, less the room of axis names painted outside.
    virtual YRect GetPadRect();
    // A pixel size scaled by the control's style.
    virtual int32_t ScaleValue(int32_t pixels);
    // The grid: five vertical and five horizontal 1-pixel lines in the colour with the grid alpha.
    virtual void PaintGrid(YDrawer& drawer, uint32_t color, const YRect& rect);

    // Paints grid, axes or marker cross, names, banks, handle and read-out in the main colour;
    // answers the handle's point, (0, 0) when nothing was painted.
    YPoint Paint(YDrawer& drawer, uint32_t mainColor, bool coloredBanks, bool handle);

    // n banks (held to 0 .. kMaxBanks), each with an empty caption and the colour of hue i / n;
    // the circle layout exactly when n is not 4. Nothing when n is the current count.
    void SetBankCount(int32_t n);
    int32_t GetBankCount() const noexcept { return int32_t(bankColors.size()); }
    // The banks display: SetBankCount, the read-out and axis names off, the corner captions on,
    // no axes.
    void SetMode(int32_t n);

    // The handle's point for the current values; (-1, -1) without both values.
    YPointF GetHandlePosition();
    const YString& GetAxisName(bool second) const noexcept { return second ? yAxisName : xAxisName; }
    YSharedCaption& GetBankCaption(int32_t bank) { return bankCaptions[size_t(bank)]; }
    uint32_t GetBankColor(int32_t bank) const { return bankColors[size_t(bank)]; }
    bool IsDragging() const noexcept { return (displayFlags & kDragging) != 0; }
    const YAlphaMask& GetYNameImage() const noexcept { return yNameImage; }

    // A normalised point held inside the circle inscribed in the unit square.
    static void ClampToCircle(double& x, double& y) noexcept;

    uint8_t displayFlags = kDefaultDisplayFlags;
    uint8_t layoutFlags = kAxes | kInvertY;
    // An optional marker in normalised coordinates; (0, 0) shows none.
    double markerX = 0.0;
    double markerY = 0.0;
    double ownExponent = kDefaultExponent;
    // Where the bank-weight exponent is read; an owner points it at its own setting.
    const double* exponent = &ownExponent;
    // On: a drag moves both values continuously, each move counting from the values as they are.
    // Off (values that only take whole steps): the drag keeps its own travel from the press and
    // sets each value to the nearest of its steps, so that slow moves add up to a step instead of
    // being rounded away one by one.
    bool continuousDrag = true;
    // The step counts a drag without continuous movement rounds the first and the second value
    // to; below 2 the value's own step count, and none when that is below 2 as well.
    int32_t dragSteps[2] = {0, 0};

protected:
    YString xAxisName;
    YString yAxisName;
    YAlphaMask yNameImage;
    std::vector<YSharedCaption> bankCaptions;
    std::vector<uint32_t> bankColors;

private:
    void EndDrag();
    // Whether a point (control coordinates) lies in the upper-left half of the pad, whose
    // one-value gestures act on the second value.
    bool IsInUpperLeftHalf(YPoint local);
    // Both values back to the drag's start values.
    void RestoreDragStart();

    // The travel of a drag without continuous movement, as unrounded normalised positions.
    double dragPosition[2] = {0.0, 0.0};
    bool gestureOpen = false;
};

} // namespace corvale
