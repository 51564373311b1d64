#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"
#include "gui/fonts/YFont.h"

#include <cstdint>

namespace corvale
{

class YXMLNode;

// The text and font block that the skin controls with text embed: how the text is changed before
// it is drawn, the font (selected for the control's display scale), its colour, alignment and
// shift, and the disabled opacity. Read from a skin element, optionally over a font template
// element ("fonttemplate"). GUI thread.
struct YSkinTextStyle
{
    // The alignments of "fontlayout" (text layout flags): vertically centred, and left, centred
    // or right.
    enum : uint8_t
    {
        kLayoutLeft = 8,
        kLayoutCenter = 9,
        kLayoutRight = 10,
    };

    YSkinTextStyle();
    YSkinTextStyle(const YSkinTextStyle&) = delete;
    YSkinTextStyle& operator=(const YSkinTextStyle&) = delete;

    // Reads every field but the last scale and the font from the element, falling back to the
    // font template element, then to the initial values.
    void Load(YXMLNode& node);
    // Selects the font for the display scale (only when the scale changed or no face is
    // selected), then sets the font's letter spacing, vertical shift and line spacing for it. A
    // family missing from the system falls back to "Roboto", then to the default faces of the
    // style down to the first system font; only a system without any font raises.
    void UpdateFont(double scaleX, double scaleY);
    // The text as the control draws it: " # " to one blank, "^" to line feeds, then upper case,
    // the space characters to line feeds, units and decimals removed as the flags say.
    YString PrepareText(const YString& text) const;

    bool spaceIsNewLine = false;
    bool upperCase = false;
    bool removeUnits = false;
    bool removeDecimals = false;
    YString spaceCharacters;
    YString fontName;
    double fontHeight = 20.0; // pixels
    double fontWidth = 0.0; // pixels; 0 keeps the face's proportions
    bool bold = false;
    bool italic = false;
    double letterSpacing = 0.0; // pixels
    int32_t verticalShift = 0; // pixels
    int32_t verticalSpace = 0; // pixels
    uint32_t textColor = 0xFF000000u;
    uint8_t layout = kLayoutCenter;
    YPoint textShift;
    uint8_t disabledAlpha = 30;
    double lastScaleX = 0.0;
    double lastScaleY = 0.0;
    YFont font;
};

} // namespace corvale
