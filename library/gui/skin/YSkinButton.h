#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/skin/YSkinKnob.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// A skin knob that acts as a push button: a left release on it posts its click event. It draws
// as the knob (normally a two-frame filmstrip, released and pressed) or, with a caption, as one of
// two nine-part image sets with the caption of its state. The base of the skin's presets element,
// which sets the caption, images and colours. GUI thread.
class YSkinButton : public YSkinKnob
{
public:
    static constexpr int32_t kLinkCursor = 4;

    YSkinButton(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);
    ~YSkinButton() override;

    // Without a caption the knob's drawing; with one the state's images and caption. The on
    // state is a paint position of 0.5 or more (the value, or without one the pressed state).
    bool PaintBackground(YDrawer& drawer) override;
    // A left press is taken and does nothing; a left release clicks at the pointer (control
    // coordinates). Other events go to the control base: no dragging, wheel or keys.
    int32_t HandleEvent(YControlEvent& event) override;
    // Always the link cursor.
    int32_t GetCursor(YPoint point, void*& customCursor) override;
    // The knob's reader; with images the frame height is "height", else half the largest image,
    // and the control takes it as its height.
    void LoadSkin(YXMLNode& node, YImageMap* imageSource) override;
    // Posts the click event (delivered on the GUI timer) naming the button and the point.
    virtual void Click(YPoint point);

    // Corner size of the nine-part images (both axes), in pixels of their largest variant.
    int8_t buttonCorner = 0;
    YBitmapSet offImages;
    YBitmapSet onImages;
    // The released state's text; empty draws as the knob.
    YString caption;
    // The on state's text; empty uses the caption.
    YString onCaption;
    uint32_t onColor = 0xFFFFFFFFu;
    // Factor on the horizontal display scale for the images.
    double resize = 1.0;
    YEvent<YControlClickPayload> onClick;
};

} // namespace corvale
