#pragma once

#include "gui/standard/buttons/YStaticText.h"

namespace corvale
{

// A label: a static text that takes no extra space in either direction of its layout (layout
// ratios 0 and 0). GUI thread.
class YLabel : public YStaticText
{
public:
    YLabel(YControl* parent, const YString& name, const YSharedCaption& caption);

    // The "label" element type.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
};

} // namespace corvale
