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
// button's window and the default-button look. GUI thread.
class YButton : public YButtonBase
{
public:
    // The caption becomes a new reference to the given one; a subscription that names a
    // subscriber is subscribed to the click event.
    YButton(YControl* parent, const YString& name, const YSharedCaption& caption,
            const YButtonClickSubscription& onClickSubscription = {});
    ~YButton() override;

    // The standard set-up of a push button: control type "button", a tab stop.
    void Initialize();
    // The base reset, then the reset event's subscribers at once.
    void ResetState() override;
    // The default-button look and the bold font; the button joins its window's default
    // controls, which see the keys the window leaves unhandled.
    void MakeDefaultButton();
    bool IsDefaultButton() const noexcept { return defaultLook; }

    static constexpr int32_t kControlTypeButton = 8;
    static constexpr int32_t kFontBold = 1;

    YSharedCaption switchedCaption;
    YSharedCaption alternateCaption;
    YSharedCaption longCaption;
    YArray<void*> linkedList;
    int32_t unswitchedValue = -1;
    YEvent<YButtonValuePayload> onClick;
    // The result with which a press closes the button's window (0: none).
    int32_t modalValue = 0;
    bool defaultLook = false;
};

} // namespace corvale
