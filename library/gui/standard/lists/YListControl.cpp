#include "gui/standard/lists/YListControl.h"

#include "core/maps/YHashedName.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/standard/containers/YScrollBar.h"
#include "io/xml/YXMLNode.h"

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
