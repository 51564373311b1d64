#pragma once

#include "core/containers/YArray.h"
#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YXMLNode;

// What a layout adds to its owner's size pass: the extents bands take from the client area
// (used), the extent the rest must still offer (rest), and the spacing after the last band on
// each side (gaps).
struct YLayoutMeasure
{
    int32_t usedX = 0;
    int32_t usedY = 0;
    int32_t restX = 0;
    int32_t restY = 0;
    int32_t gapLeft = 0;
    int32_t gapTop = 0;
    int32_t gapRight = 0;
    int32_t gapBottom = 0;
};

// The base of every layout: one of a control's ordered layouts, with the ordered list of child
// controls it places (not owned: they belong to their parent). The owner control owns its layouts.
// The base places nothing and measures nothing; the concrete layouts of the definition language
// override the operations. GUI thread.
class YLayout
{
public:
    // Appends the layout to the owner's layout list when an owner is given.
    explicit YLayout(YControl* owner);
    YLayout(const YLayout&) = delete;
    YLayout& operator=(const YLayout&) = delete;
    // Detaches every control.
    virtual ~YLayout();

    virtual void LoadDefinition(const YXMLNode& definition);
    virtual void LoadControlDefinition(YControl* control, const YXMLNode& definition);
    // Marks the control as placed by a layout, applies the default borders and appends it.
    virtual void AttachControl(YControl* control);
    // Removes the control's first occurrence and clears its layout marks.
    virtual void DetachControl(YControl* control);
    virtual void Add(YControl* control);
    virtual void Remove(YControl* control);
    virtual void SetSpan(YControl* control, int32_t span, int32_t advance);
    // Places the controls in the rectangle and returns what is left for the following layouts.
    virtual YRect PlaceControls(YControl* owner, const YRect& rect);
    // Adds this layout's needs to the accumulators.
    virtual void MeasurePreferred(YControl* owner, YLayoutMeasure& measure);
    virtual void MeasureMinimum(YControl* owner, YLayoutMeasure& measure);
    // Bit 1 horizontally, 2 vertically: the directions in which the layout lets its owner grow.
    virtual uint8_t GetResizable();

    const YArray<YControl*>& GetControls() const noexcept { return controls; }

    YArray<YControl*> controls;
    int32_t layoutSpace = 0;
    int32_t defaultBorderX = -1;
    int32_t defaultBorderY = -1;
};

} // namespace corvale
