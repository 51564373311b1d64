#pragma once

#include "gui/controls/YCaption.h"
#include "gui/controls/YControl.h"

#include <cstdint>

namespace corvale
{

class YPanel;
class YScrollBar;
class YStaticText;

// Shows a content panel larger than itself through a horizontal and a vertical scroll bar at its
// bottom and right edge. The scrolled controls are the children of the content panel
// ("ScrollerContainer"). The text-view form holds a static text of a caption, optionally sized to
// fit the screen, and scrolls it vertically. GUI thread.
class YScrollerContainer : public YControl
{
public:
    // Scroll modes.
    enum : uint8_t
    {
        kScrollHorizontal = 0x01,
        kScrollVertical = 0x02,
    };
    // Flags.
    enum : uint8_t
    {
        kScrollingOn = 0x01,
        // The content is placed a second time after its width is fixed (its height follows it).
        kPlaceTwice = 0x02,
        // The wheel scrolls without a modifier key.
        kWheelAlwaysScrolls = 0x04,
    };

    YScrollerContainer(YControl* parent, const YString& name, uint8_t scrollMode, int32_t type);
    // The text view: vertical scrolling over a static text of the caption; with fit, the text is
    // sized to about half the work area of the window's monitor.
    YScrollerContainer(YControl* parent, const YString& name, const YSharedCaption& caption, bool fit);
    ~YScrollerContainer() override;

    // The control attributes, then "hscrollbar" and "vscrollbar" (0 hides the bar).
    void LoadDefinition(const YXMLNode& definition) override;
    // The content's minimum size in the directions that do not scroll.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void UpdatePlacement() override;
    void Actualise() override;
    int32_t HandleEvent(YControlEvent& event) override;

    // The text size (style units) that fits the caption into half the work area (W x H pixels)
    // at the style's scale.
    static YSize ComputeFittedTextSize(const YSharedCaption& caption, YDrawer& drawer, int32_t halfWidth,
                                       int32_t halfHeight, double scale);

    YScrollBar* GetHorizontalBar() const noexcept { return horizontalBar; }
    YScrollBar* GetVerticalBar() const noexcept { return verticalBar; }
    YPanel* GetContent() const noexcept { return content; }
    YStaticText* GetText() const noexcept { return text; }

    uint8_t scrollMode = 0;
    uint8_t scrollerFlags = kScrollingOn;

private:
    void OnScroll();
    bool IsScrolling(uint8_t mode) const noexcept
    {
        return (scrollerFlags & kScrollingOn) != 0 && (scrollMode & mode) != 0;
    }
    void FitText(const YSharedCaption& caption);

    YScrollBar* verticalBar = nullptr;
    YScrollBar* horizontalBar = nullptr;
    YPanel* content = nullptr;
    YStaticText* text = nullptr;
};

// A top-level window that shows a text in a text view named "viewer", with a "Close" button or
// with "Ok" and "Cancel". GUI thread.
class YInformationViewer : public YControl
{
public:
    // An empty title gives "Information"; okCancel chooses the two buttons (with their captions,
    // the standard ones when empty).
    YInformationViewer(YControl* owner, const YString& name, const YSharedCaption& caption, const YString& title,
                       bool okCancel, const YSharedCaption& okCaption, const YSharedCaption& cancelCaption);
    ~YInformationViewer() override;

    YScrollerContainer* GetViewer() const noexcept { return viewer; }

private:
    YScrollerContainer* viewer = nullptr;
};

// Shows the text in an information viewer until it closes; answers whether it closed with "Ok".
bool ShowInformationViewer(YControl* owner, const YSharedCaption& caption, const YString& title, bool okCancel);

} // namespace corvale
