#pragma once

#include "gui/controls/YButton.h"
#include "gui/standard/buttons/YBoundValue.h"

#include <cstdint>

namespace corvale
{

// The colour a colour control edits or shows: its own value or another object's variable, and
// whether a value was given (0xAARRGGBB).
using YBoundColor = YBoundValue<uint32_t>;

// The "color" attribute (hexadecimal) of a definition, window state or preset element: read, or the
// fallback when the element has none; written as ColorToHex text.
uint32_t ReadColorAttribute(const YXMLNode& element, uint32_t fallback);
void WriteColorAttribute(YXMLNode& element, uint32_t color);

// A button that shows a colour (0xAARRGGBB): a frame 4 pixels inside the control in the style's
// colour 1 and, 5 pixels inside, the colour's red, green and blue at that style colour's alpha
// (the colour's own alpha is not shown). Built with its own colour it starts at opaque white
// unless the binding gives a value. GUI thread.
class YColorButton : public YButton
{
public:
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;

    YColorButton(YControl* parent, const YString& name, const YBoundColor& binding);
    ~YColorButton() override;

    uint32_t GetColor() const noexcept { return color.Get(); }
    // Sets the colour in use; repaints and answers true when it changed.
    bool SetColor(uint32_t newColor);
    const YBoundColor& GetBinding() const noexcept { return color; }

    // The button's attributes, then "color" (hexadecimal) when present.
    void LoadDefinition(const YXMLNode& definition) override;
    // 32 x 16 pixels, scaled by the style.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    // The base's state and "color" (hexadecimal).
    bool SaveWindowState(YXMLNode& element) override;
    // The base's state and "color" (the current colour when missing).
    void LoadWindowState(YXMLNode& element) override;

protected:
    YBoundColor color{kDefaultColor};
};

// A colour button whose click opens the colour editor in a modal window "Select a color": the
// button follows the editor's colour while it runs (live preview) and keeps it when the window
// closes with Ok; any other end puts the colour from before the click back. Each change queues the
// button's change event. GUI thread.
class YColorSelectButton : public YColorButton
{
public:
    using YColorButton::YColorButton;

    void Click() override;

    // The "colorselectbutton" element type: a button with its own colour.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

private:
    void PostChange();
};

} // namespace corvale
