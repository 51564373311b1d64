#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/skin/YSkinTextStyle.h"
#include "gui/standard/buttons/YSkinValueControl.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YParameter;
class YXMLNode;

// The image-skinned rotary control of the skin window. It shows its value through up to four
// superimposed pictures, each present when its image is given: a filmstrip (one frame per step,
// optionally cross-faded), an arc revealed from the value's bar origin to the value, an image
// turned with the value and a highlight revealed between origin and value; a filler clip can
// reveal the drawing along x or y, and the value's text can be drawn inside. The skin editor
// creates it, binds it, calls LoadSkin and sets the display scale; switches and buttons are built
// on it. GUI thread.
class YSkinKnob : public YSkinValueControl
{
public:
    YSkinKnob(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);
    ~YSkinKnob() override;

    // Draws the knob and answers false; answers true without drawing when the knob has no image
    // in its four main sets and no text inside (the plain value display then paints it).
    bool PaintBackground(YDrawer& drawer) override;
    // Repaints the knob and the control linked to it.
    void Invalidate() override;
    // A drag that ends repaints the whole window first, so that texts shown only while dragging
    // go away everywhere.
    void EndDrag(bool restore) override;

    // Reads the skin element and loads its images from the image source. Raises "Height not
    // available." and "Incorrect image size {1} not vertically divisible by ImageHeight {0}.".
    virtual void LoadSkin(YXMLNode& node, YImageMap* imageSource);

    // The position the pictures show: without a bound value or when momentary, 1 while pressed
    // and 0 otherwise; else the bound value's quantised position, kept inside 0 .. 1.
    virtual double GetPaintPosition();

    YSkinTextStyle textStyle;
    // Set by the skin editor: its drag counts as this knob's drag for the text inside.
    YSkinValueControl* linkedControl = nullptr;
    // Set by the skin editor: the parameter whose display text is drawn inside.
    YParameter* textSource = nullptr;
    YBitmapSet images;
    YBitmapSet disabledImages;
    YBitmapSet arcImages;
    YBitmapSet disabledArcImages;
    YBitmapSet rotatedImages;
    YBitmapSet disabledRotatedImages;
    YBitmapSet highlightImages;
    YBitmapSet disabledHighlightImages;
    uint8_t bitmapAlpha = 255;
    // Radians; the arc and the turn sweep 2 pi less twice this.
    double baseAngle = 0.0;
    // In pixels of the largest variant.
    int32_t frameHeight = 0;
    int32_t frameCount = 2;
    // Without "count" and "height" the frame count follows the image's height over its width.
    bool squareFrames = true;
    bool framesFromAspect = false;
    bool blend = false;
    bool fillerInverted = false;
    bool alwaysShowArc = false;
    // Skin pixels.
    std::vector<int32_t> fillerX;
    std::vector<int32_t> fillerY;
    // Corner sizes of the nine-part drawing, in source pixels.
    YPoint corner;
    // Set by the skin editor for action targets: the knob shows its pressed state.
    bool momentary = false;
    bool unitsInside = false;
    bool unitsInsideWhenDragging = false;
    uint8_t depthWhenNotDragging = 255;
    uint32_t unitsColor = 0xFFFFFFFFu;
    uint32_t unitsBackgroundColor = 0;
    YPoint unitsBorder;

protected:
    // The filmstrip, arc, rotated and highlight pictures in the whole control (W x H).
    void PaintPictures(YDrawer& drawer, int32_t width, int32_t height, double position, double origin);
    void PaintUnitsInside(YDrawer& drawer, int32_t width, int32_t height);
};

} // namespace corvale
