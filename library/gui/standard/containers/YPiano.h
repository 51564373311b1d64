#pragma once

#include "gui/controls/YControl.h"
#include "gui/standard/buttons/YBoundValue.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YButton;
class YRepeaterButton;
class YZoomer;
struct YButtonValuePayload;
struct YZoomerPayload;

// A piano keyboard of MIDI notes 0 to keyCount - 1 on which the user marks keys with the mouse:
// one marked key (selectedKey) or, with a key array, several. The note popups use it to pick a
// note. When the keyboard is wider than the control it scrolls by the wheel, a zoomer (Ctrl with
// the wheel zooms) or two repeating border buttons. GUI thread.
class YPiano : public YControl
{
public:
    // Construction types.
    enum : int32_t
    {
        kFitToWidth = 0,
        kBorderButtons = 1,
        kZoomer = 2,
        kZoomerWithButtons = 3,
    };
    // pianoFlags.
    enum : uint8_t
    {
        kOwnsMarkedKeys = 0x01,
        kOwnsHighlightedKeys = 0x02,
        kFitMode = 0x04,
        kOctaveLabels = 0x08,
        kScrollToMarkedKey = 0x10,
        kHasZoomer = 0x20,
    };
    // The attached value of a border button holding its scroll step.
    static constexpr int32_t kScrollStepKey = 0x53424950;
    static constexpr int32_t kOctaveUnits = 112;
    static constexpr int32_t kMaximumZoom = 16;

    // A colour of the keys: the colour when its alpha is not 0, else the style's colour of the
    // index.
    struct KeyColor
    {
        int32_t index = 0;
        uint32_t color = 0;
    };

    YPiano(YControl* parent, const YString& name, int32_t type);
    ~YPiano() override;

    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    // Stretches only horizontally.
    void GetResizableAxes(uint8_t& axes) override
    {
        ComputeLayoutBorders();
        axes = 1;
    }
    void UpdatePlacement() override;
    void Paint(YDrawer& drawer) override;
    void BuildHelp(YXMLNode& help) override;
    bool IsDerivedQuery() override { return true; }
    int32_t HandleEvent(YControlEvent& event) override;

    // Marks the key of the value (a given value, a shared variable, or the own value again when
    // the value holds nothing), repaints, and with scroll brings that key into view. Nothing
    // happens when the value changes nothing.
    void SetSelectedKeys(const YBoundValue<int32_t>& value, bool scroll);
    void ScrollToKey(int32_t key);
    // The first visible position in unzoomed pixels, kept inside the keyboard.
    void SetScroll(int32_t position);
    void OnZoomIn();
    void OnZoomOut();

    // Several marked (or highlighted) keys, one byte per key, or null for none; owned arrays
    // are freed with the piano.
    void SetMarkedKeys(uint8_t* keys, bool owned);
    void SetHighlightedKeys(uint8_t* keys, bool owned);

    // The key under a point relative to the control, -1 for none (always before the first paint).
    int32_t HitTest(YPoint point) const noexcept;
    // The scroll position the painting uses: the zoomer's position rounded, else the own one, 0
    // when fitting.
    int32_t GetScrollInUse();
    // The whole keyboard's width at zoom 1 and the client width.
    int32_t GetKeyboardWidth() const;
    int32_t GetVisibleWidth() const noexcept { return clientRect.right - clientRect.left + 1; }
    int32_t GetSelectedKey() const noexcept { return selectedKey.Get(); }
    int32_t GetZoom() const noexcept { return zoom.Get(); }
    YZoomer* GetZoomer() const noexcept { return zoomer; }
    YRepeaterButton* GetLeftButton() const noexcept { return leftButton; }
    YRepeaterButton* GetRightButton() const noexcept { return rightButton; }
    const std::vector<YRect>& GetUpperRects() const noexcept { return upperRects; }
    const std::vector<YRect>& GetLowerRects() const noexcept { return lowerRects; }

    int32_t hoverKey = -1;
    YBoundValue<int32_t> scroll{0};
    YBoundValue<int32_t> selectedKey{0};
    YBoundValue<int32_t> zoom{1};
    // Octave labels replacing "C-1" .. "C9" when not empty, one per octave.
    std::vector<YString> octaveNames;
    // Fired (deferred) after every left press, on a key or not.
    YEvent<YControlNotifyPayload> keyClickedEvent;
    KeyColor selectedColor{2, 0};
    KeyColor highlightColor{4, 0};
    KeyColor selectedHighlightColor{3, 0};
    uint8_t pianoFlags = 0;
    int32_t octaveNumberOffset = -1;
    int32_t keyCount = 128;
    // When above 0 the keys take only this many (scaled) pixels at the bottom.
    int32_t keyboardHeight = 0;

private:
    int32_t Scale(int32_t value) const;
    bool IsFitting() const noexcept { return (pianoFlags & kFitMode) != 0; }
    // The zoomer's view over the keyboard at the position, without notification.
    void SetZoomerView(double position);
    void OnBorderButton(const YButtonValuePayload& payload);
    void OnZoomerZoom(const YZoomerPayload& payload, bool in);

    YZoomer* zoomer = nullptr;
    YRepeaterButton* leftButton = nullptr;
    YRepeaterButton* rightButton = nullptr;
    std::vector<YRect> upperRects;
    std::vector<YRect> lowerRects;
    uint8_t* markedKeys = nullptr;
    uint8_t* highlightedKeys = nullptr;
};

} // namespace corvale
