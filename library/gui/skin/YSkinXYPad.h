#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/standard/buttons/YSkinValueControl.h"
#include "gui/standard/buttons/YXYPad.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The skin window's two-dimensional control: a handle image moved over a background image,
// editing two bound values at once. The pad area is inset by half the handle (and the skin's
// border), so that the handle never leaves the background; with "circle" and "paintlines" the
// banks' lines are drawn under the handle. The skin editor creates it with the element's two
// targets, calls LoadSkin, sets the display scale and, for a morph target with more than two
// snapshots, the banks (SetMode). Editing is the XY pad's. A knob may follow it (its follower, which
// unlinks itself when it goes first; the pad unlinks it otherwise). GUI thread.
class YSkinXYPad : public YXYPad, public YSkinFollowedElement
{
public:
    YSkinXYPad(YControl* parent, const YString& name, YValueProperty* xValue, YValueProperty* yValue);
    ~YSkinXYPad() override;

    // Draws nothing: the pad paints everything in Paint.
    bool PaintBackground(YDrawer& drawer) override;
    void Paint(YDrawer& drawer) override;
    // The base's pad rectangle inset by the pad inset of the last paint.
    YRect GetPadRect() override;
    // round(pixels x the display scale), in place of the style's scaling.
    int32_t ScaleValue(int32_t pixels) override;

    // Reads the skin element and loads its images. Raises "No images are available for an XY
    // pad." without a handle image and the missing "size" attribute's error.
    virtual void LoadSkin(YXMLNode& node, YImageMap* imageSource);
    // The bank set-up: a count of 4 is ignored; any other makes the pad circular with n banks.
    void SetMode(int32_t n);

    YBitmapSet handleImages;
    YBitmapSet disabledHandleImages;
    YBitmapSet backgroundImages;
    YBitmapSet disabledBackgroundImages;
    uint8_t disabledAlpha = 30;
    // Set by the skin editor.
    double scaleX = 1.0;
    double scaleY = 1.0;
    uint32_t backgroundColor = 0;
    uint32_t lineColor = 0xFF000000u;
    YPoint corner;
    YPoint border;
    YPoint handleSize{1, 1};
    double resize = 1.0;
    double resizeBackground = 1.0;
    bool coloredLines = true;
    bool paintLines = false;
    uint8_t bitmapAlpha = 255;
    uint8_t backgroundBitmapAlpha = 255;
    // Computed at every paint; events before the first paint see (0, 0).
    YPoint padInset;
};

} // namespace corvale
