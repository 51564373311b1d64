#pragma once

#include "gui/controls/YStatic.h"

namespace corvale
{

// A static text: the caption drawn at a softer alpha, no tab stop. With keepHorizontalStretch
// false it takes no extra width in its layout (layout ratio X 0). GUI thread.
class YStaticText : public YStatic
{
public:
    YStaticText(YControl* parent, const YString& name, const YSharedCaption& caption,
                bool keepHorizontalStretch);

    static constexpr int32_t kControlTypeStatic = 7;
    static constexpr uint8_t kTextAlpha = 180;

    // The "static" and "multilinestatic" element types.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
    static YControl* CreateMultilineFromDefinition(YControl* owner, const YXMLNode& element);
};

} // namespace corvale
