#pragma once

#include <cstdint>

namespace corvale
{

class YAlphaMask;
class YBitmap;
class YControl;
class YFont;

// What a paint context asks the style it paints with: standard icons and bitmaps, fonts and
// colours for the painted control in its paint state, metrics and sizes scaled for the display.
// The drawers know the style only through it; the GUI's style (YStyle) answers it. Same thread
// as the drawer that asks (the painting thread).
class YPaintStyle
{
public:
    virtual YAlphaMask* GetStdIcon(int32_t index, YControl* control, uint8_t state) = 0;
    virtual YBitmap* GetStdBitmap(int32_t index, YControl* control, uint8_t state) = 0;
    virtual YFont* GetFont(int32_t index, YControl* control, uint8_t state) = 0;
    // Colour table entry index for the control in the state.
    virtual uint32_t& GetColor(uint32_t& color, int32_t index, YControl* control, uint8_t state) = 0;
    // Any colour adapted to the control's state and background.
    virtual uint32_t& ApplyStateToColor(uint32_t& color, uint32_t source, YControl* control, uint8_t state) = 0;
    virtual int32_t GetMetric(int32_t index) = 0;
    // Sizes times the display scale.
    virtual int32_t ScaleValue(int32_t pixels) = 0;
    virtual int32_t ScaleSize(int32_t pixels) = 0;

protected:
    ~YPaintStyle() = default;
};

} // namespace corvale
