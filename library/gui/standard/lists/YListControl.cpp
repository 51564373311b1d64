/*
 * Keeps the scroll bar's band and the row geometry that lists build on. The constructor puts the
 * bar into its band, and each border computation first moves that band behind the other bands. The
 * scroll position and the rows' area both follow rowHeight and wholeRows, so scrolling and page
 * size agree on whole rows.
 */
#include "gui/standard/lists/YListControl.h"

#include "core/maps/YHashedName.h"
#include "core/numbers/YRounding.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/containers/YScrollBar.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>

namespace corvale
{

YListControl::YListControl(YControl* parent, const YString& name) : YControl(parent, name)
{
    scrollBand = new YSideLayout(this, 1);
    scrollBar = new YScrollBar(this, YString(kLiteral, "VScrollBar"), YScrollBar::kVertical, 0, 100, 0, 10);
    scrollBand->Add(scrollBar);
}

YListControl::~YListControl() = default;

void YListControl::ComputeLayoutBorders()
{
    YControl::ComputeLayoutBorders();
    const int32_t count = layouts.Count();
    // Layouts A, scroll band, B become A, B, scroll band: the later bands move down one place and
    // keep their order.
    if (count < 2 || layouts[count - 1] == scrollBand)
        return;
    for (int32_t i = 0; i < count - 1; ++i)
        if (layouts[i] == scrollBand)
        {
            for (int32_t k = i; k < count - 1; ++k)
                layouts[k] = layouts[k + 1];
            layouts[count - 1] = scrollBand;
            return;
        }
}

int32_t YListControl::GetScrollPosition() const
{
    const int32_t position = scrollBar->GetPosition();
    if (!wholeRows || rowHeight <= 0)
        return position;
    // The bar moves by pixels (its arrows, the wheel, the thumb); the list shows the nearest row.
    const int64_t last = std::max<int64_t>(0, int64_t(scrollBar->GetMaximum()) - scrollBar->GetPage() + 1);
    // Adding half a row before the division rounds to the nearest row: with rows of 20, position
    // 29 gives 20 and 30 gives 40. The sum is 64-bit so that it cannot overflow near the int32
    // limit.
    const int64_t row = (int64_t(position) + rowHeight / 2) / rowHeight * rowHeight;
    return SaturateToInt32(std::clamp<int64_t>(row, 0, last));
}

int64_t YListControl::GetRowsAreaHeight() const
{
    const int64_t clientHeight = std::max<int64_t>(int64_t(clientRect.bottom) - clientRect.top + 1, 0);
    if (!wholeRows || rowHeight <= 0)
        return clientHeight;
    // With rows of 20, a client height of 105 gives 100. A height of 15 still gives 20, more than
    // the client area, so a page never has zero rows.
    return std::max<int64_t>(rowHeight, clientHeight / rowHeight * rowHeight);
}

void YListControl::LoadDefinition(const YXMLNode& definition)
{
    YControl::LoadDefinition(definition);
    if (const YXMLAttribute* checks = definition.FindAttribute("itemchecks"))
        listFlags = checks->GetValue().GetBool() ? uint8_t(listFlags | kItemChecks) : uint8_t(listFlags & ~kItemChecks);
    if (const YXMLAttribute* height = definition.FindAttribute("itemheight"))
        fixedItemHeight = height->GetValue().GetInt();
    if (const YXMLAttribute* rows = definition.FindAttribute("minvisiblerows"))
        minVisibleRows = rows->GetValue().GetInt();
}

} // namespace corvale
