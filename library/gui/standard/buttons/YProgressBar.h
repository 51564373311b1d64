#pragma once

#include "gui/controls/YControl.h"

namespace corvale
{

// A progress bar: the part of its client rectangle from the left up to the value's share of the
// range minimum .. maximum is filled. Passive, no tab stop, no extra height in its layout. GUI
// thread.
class YProgressBar : public YControl
{
public:
    YProgressBar(YControl* parent, const YString& name);

    static constexpr int32_t kControlTypeProgressBar = 21;

    // Sets the range and the value and repaints; non-finite numbers keep the current ones.
    void SetRange(double newMinimum, double newMaximum);
    void SetValue(double newValue);
    double GetMinimum() const noexcept { return minimum; }
    double GetMaximum() const noexcept { return maximum; }
    double GetValue() const noexcept { return value; }
    // The filled share, 0 .. 1 (0 for an empty or reversed range).
    double GetFraction() const noexcept;

    // The common attributes, then "min", "max" and "value".
    void LoadDefinition(const YXMLNode& definition) override;
    // As high as the font's line, with a little room around the bar.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    // Stretches only horizontally, whatever its layouts say (the layout borders are brought up to
    // date as the base does).
    void GetResizableAxes(uint8_t& axes) override
    {
        ComputeLayoutBorders();
        axes = 1;
    }
    void Paint(YDrawer& drawer) override;
    void BuildHelp(YXMLNode& help) override;

    // The "progressbar" element type.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

private:
    double minimum = 0.0;
    double maximum = 100.0;
    double value = 0.0;
};

} // namespace corvale
