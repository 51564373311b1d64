#pragma once

#include "gui/controls/YStatic.h"

namespace corvale
{

// The payload of a button's reset event: the button and one value word.
struct YButtonResetPayload
{
    YEventQueue* queue = nullptr;
    YControl* button = nullptr;
    int64_t value = 0;
};

// The payload of a button's value and click events: the button, a value and one more word.
struct YButtonValuePayload
{
    YEventQueue* queue = nullptr;
    YControl* button = nullptr;
    int64_t value = 0;
    int64_t extra = 0;
};

using YButtonClickSubscription = YEventSubscription<YButtonValuePayload>;

// Where a switchable control keeps its on/off state: a bool of its own, or a bool it shares with
// an owner (a setting the owner reads, a state several controls show). Not copyable: the own
// cell is addressed by pointer.
class YBoundBool
{
public:
    YBoundBool() noexcept = default;
    YBoundBool(const YBoundBool&) = delete;
    YBoundBool& operator=(const YBoundBool&) = delete;

    // Shares the bool; null goes back to the own cell.
    void Bind(bool* shared) noexcept { target = shared != nullptr ? shared : &own; }
    bool IsShared() const noexcept { return target != &own; }
    bool Get() const noexcept { return *target; }
    void Set(bool on) noexcept { *target = on; }

private:
    bool own = false;
    bool* target = &own;
};

// How a switchable control is given its bool: a shared bool it edits in place, or a start value
// for a bool of its own (copyStart), or neither (its own bool, off).
struct YBoolReference
{
    bool* shared = nullptr;
    bool start = false;
    bool copyStart = false;

    static YBoolReference Shared(bool* value) noexcept { return {value, false, false}; }
    static YBoolReference StartValue(bool value) noexcept { return {nullptr, value, true}; }
};

// The base of the button family: a static control whose reset and value notifications run at
// once. GUI thread.
class YButtonBase : public YStatic
{
public:
    YButtonBase(YControl* parent, const YString& name);
    ~YButtonBase() override;

    // Hands the value to the value event's subscribers at once; answers whether one was called.
    int32_t OnValue(int64_t value) override;

    YEvent<YButtonResetPayload> onReset;
    YEvent<YButtonValuePayload> onValueEvent;
    void* linkedObject = nullptr;
    void* linkedValue = nullptr;
};

// The push button: a caption, a click event, the modal value with which a press closes the
// button's window and the default-button look. A switchable button toggles a bound bool with
// every click and shows its switched caption while on. A click is a left press released over the
// button (run on the next GUI tick), Enter while it has the focus, or Enter anywhere in its window
// for the default button. GUI thread.
class YButton : public YButtonBase
{
public:
    // The caption becomes a new reference to the given one; a subscription that names a
    // subscriber is subscribed to the click event.
    YButton(YControl* parent, const YString& name, const YSharedCaption& caption,
            const YButtonClickSubscription& onClickSubscription = {});
    // A standard dialog button of a kind: kKindClose is a window's "Close" button (named and
    // captioned "Close", closing its window with result 2). Another kind raises YException.
    YButton(YControl* parent, int32_t kind);
    ~YButton() override;

    // The standard set-up of a push button: control type "button", a tab stop.
    void Initialize();
    // The base reset, then the reset event's subscribers at once.
    void ResetState() override;
    // The default-button look and the bold font; the button joins its window's default
    // controls, which see the keys the window leaves unhandled.
    void MakeDefaultButton();
    bool IsDefaultButton() const noexcept { return defaultLook; }

    // Makes the button switchable over the referenced bool; each click toggles it.
    void MakeSwitchable(const YBoolReference& reference);
    bool IsSwitchable() const noexcept { return switchable; }
    bool IsSwitched() const noexcept { return switchable && switchState.Get(); }
    // Sets the switched state of a switchable button (repainting when it changes); notify runs
    // the change event.
    void SetSwitched(bool on, bool notify);
    // The caption shown while the button is switched on (an empty one shows the caption).
    void SetSwitchedCaption(const YSharedCaption& newCaption);
    // The same caption under the name its zoom buttons use.
    void SetAlternateCaption(const YSharedCaption& newCaption) { SetSwitchedCaption(newCaption); }
    // The style element that paints the button: "button" with the background, else
    // "nobackground".
    void ShowBackground(bool show);

    // The click: toggles a switchable button, runs the change event and the click event at once
    // (value 1 while switched on, else 0), then closes the window with the modal value when it
    // has one.
    virtual void Click();

    YSharedCaption GetShownCaption() const override;
    // The style's background, then for the button types the style's button face (a switched-on
    // button shows pressed).
    bool PaintBackground(YDrawer& drawer) override;
    // The caption centred across the face when it fits (a wider one keeps its own alignment).
    void Paint(YDrawer& drawer) override;
    // Draws a caption as Paint draws the button's: centred across the client rectangle when it
    // fits, else in its own alignment; nothing for a null caption or an empty rectangle.
    static void DrawCaptionCentred(YDrawer& drawer, const YSharedCaption& caption, const YRect& client,
                                   uint8_t alpha);

    // The "button" element type: a centred one-line caption, no click subscriber.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
    int32_t HandleEvent(YControlEvent& event) override;
    // Enter pressed anywhere in the window presses a default button; any other event goes to the
    // base.
    int32_t BeginWindowDrag(YControlEvent& event) override;

    static constexpr int32_t kControlTypeButton = 8;
    static constexpr int32_t kControlTypeNoBackground = 1;
    static constexpr int32_t kFontBold = 1;
    static constexpr int32_t kKindClose = 2;

    YSharedCaption switchedCaption;
    YSharedCaption longCaption;
    YArray<void*> linkedList;
    int32_t unswitchedValue = -1;
    YEvent<YButtonValuePayload> onClick;
    // The result with which a press closes the button's window (0: none).
    int32_t modalValue = 0;
    bool defaultLook = false;

protected:
    // A left release over the button (on the next GUI tick): the click. The repeater clicks at
    // the press instead.
    virtual void OnReleasedOver() { Click(); }
    // Enter while the button handles keys: the click at the press.
    virtual int32_t OnEnterKey(bool down);

private:
    void OnLeftClickPosted(const YControlClickPayload& payload);

    YBoundBool switchState;
    bool switchable = false;
};

} // namespace corvale
