#pragma once

#include "gui/bitmaps/YBitmapSet.h"
#include "gui/skin/YSkinTextStyle.h"
#include "gui/standard/lists/YOrderControl.h"
#include "plugin/multiparameters/YMultiParameterEditorParts.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YXMLNode;

// The skin window's order control ("order" elements): an order control whose items are coloured
// rounded boxes with captions in the skin text block, or frames of a skin image stacked
// vertically, one per item. The skin editor binds its value, lets the multiparameter fill the
// items from its "Info" text (YMultiParameterOrderList) and calls LoadSkin. GUI thread.
class YSkinOrderControl : public YOrderControl, public YMultiParameterOrderList
{
public:
    static constexpr int32_t kControlTypeNoBackground = 1;
    // Captions centred both ways.
    static constexpr uint8_t kItemCaptionAlignment = 24;

    YSkinOrderControl(YControl* parent, const YString& name, YValueProperty* value);
    ~YSkinOrderControl() override;

    // Reads the look ("vertical", the required "size", the alphas, "image", "imagedisabled",
    // the text block and "round"); the first call also makes the items ("items" and "itemcolors",
    // or the required "count" with images), sets the order's count and reads the value. Raises
    // "Unusable number of items for order control." for fewer than 2 or more than 12 items and
    // "Incorrect number of item colors for order control." when the colours do not match; the
    // control then has no items.
    void LoadSkin(YXMLNode& node, YImageMap* imageSource);
    // Selects the text block's font for the display scale (without images); always true.
    bool PaintBackground(YDrawer& drawer) override;
    void PaintItem(YDrawer& drawer, int32_t position, int32_t itemIndex, const YRect& rect, bool current) override;

    // --- YMultiParameterOrderList ---
    void SetOrderCount(int32_t count) override;
    void AddOrderItem(const YString& caption, uint32_t color) override;
    void AddLinkedParameter(YParameter* parameter) override;
    void SetOrderHelp(const YString& markup) override;
    void ReadOrderValue() override { ReadValue(); }

    void SetDisplayScale(double x, double y) noexcept
    {
        scaleX = x;
        scaleY = y;
    }

    YSkinTextStyle textStyle;
    YBitmapSet images;
    YBitmapSet disabledImages;
    // Of the item boxes, in unscaled pixels.
    int32_t cornerRadius = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    uint8_t disabledAlpha = 30;
    // One entry per item once linking started (null: an item without a linked multiparameter);
    // the control refreshes when a linked parameter changes. Not owned.
    std::vector<YParameter*> linkedParameters;

private:
    void CreateItems(YXMLNode& node, bool withImages);
};

} // namespace corvale
