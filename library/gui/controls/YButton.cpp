/*
 * Turns presses and keys into clicks and paints the button. A left release posted by the control
 * base, or Enter arriving through HandleEvent or BeginWindowDrag, ends in Click, which toggles a
 * switchable button, tells the subscribers and then closes the window when there is a modal value.
 * The switched state sits in switchState, which may point to a bool owned elsewhere.
 * GetShownCaption chooses between the normal and the switched caption under captionLock, and
 * painting and caption changes go through it.
 */
#include "gui/controls/YButton.h"

#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "gui/look/YLook.h"
#include "gui/look/YLookIds.h"

namespace corvale
{

YButtonBase::YButtonBase(YControl* parent, const YString& name) : YStatic(parent, name, YSharedCaption()) {}

YButtonBase::~YButtonBase() = default;

int32_t YButtonBase::OnValue(int64_t value)
{
    return onValueEvent.ExecuteImmediately(YButtonValuePayload{nullptr, this, value, 0}) ? 1 : 0;
}

YButton::YButton(YControl* parent, const YString& name, const YSharedCaption& caption,
                 const YButtonClickSubscription& onClickSubscription)
    : YButtonBase(parent, name), switchedCaption(YString(), 0), longCaption(YString(), 0)
{
    // The base was built with an empty caption, so the real one is stored here and announced
    // through OnCaptionChanged once the control type is set.
    sharedCaption = caption;
    Initialize();
    OnCaptionChanged(sharedCaption);
    if (onClickSubscription.subscriber != nullptr && onClickSubscription.handler != nullptr)
    {
        // The closure takes copies of both pointers, because the subscription parameter is gone
        // once the constructor returns.
        auto handler = onClickSubscription.handler;
        YEventSubscriber* subscriber = onClickSubscription.subscriber;
        onClick.Subscribe(subscriber, [handler, subscriber](const YButtonValuePayload& payload) {
            handler(subscriber, payload);
        });
    }
}

namespace
{

// Whether a caption shows anything: an image, mark-up, custom content or a non-empty text.
bool ShowsSomething(const YSharedCaption& caption)
{
    // The lowest flag bit alone does not count as content: a caption with just that bit and an
    // empty text shows nothing, so GetShownCaption falls back to the normal caption.
    const YCaption* content = caption.Get();
    return content != nullptr && ((content->flags & ~uint16_t(1)) != 0 || !caption.GetText().IsEmpty());
}

YString StandardButtonName(int32_t kind)
{
    if (kind != YButton::kKindClose)
        throw YException(YString(kLiteral, "Unknown kind of standard button."), kErrorGeneral);
    return YString(kLiteral, "Close");
}

} // namespace

// The name is worked out before the delegated constructor runs, so an unknown kind raises its
// exception before any part of the control exists.
YButton::YButton(YControl* parent, int32_t kind)
    : YButton(parent, StandardButtonName(kind), YSharedCaption(StandardButtonName(kind), 0x18))
{
    modalValue = 2;
}

YButton::~YButton() = default;

void YButton::Initialize()
{
    controlType = kControlTypeButton;
    SetFlag(control_flags::kTabStop, true);
    // The face follows the pointer and the press.
    SetFlag(control_flags::kHoverState, true);
    SetFlag(control_flags::kPressState, true);
    // The click of a press released over the button arrives on the next tick with the control
    // base's click event.
    onLeftClick.SubscribeOnce(this, &YButton::OnLeftClickPosted);
}

void YButton::OnLeftClickPosted(const YControlClickPayload&)
{
    OnReleasedOver();
}

void YButton::ResetState()
{
    YControl::ResetState();
    onReset.ExecuteImmediately(YButtonResetPayload{nullptr, this, 0});
}

void YButton::MakeDefaultButton()
{
    // A second call must not add the button to the window's list again. Call this once the button
    // has its window: without one only the look and the font are set, and later calls stop here.
    if (defaultLook)
        return;
    defaultLook = true;
    SetFont(kFontBold);
    if (window != nullptr)
        window->auxiliaryControls.Add(this);
}

void YButton::MakeSwitchable(const YBoolReference& reference)
{
    switchable = true;
    // A shared bool keeps its present value and has to outlive its use by the button. Without one,
    // Bind returns to the own cell, which then gets the start value, or off when copyStart is
    // false.
    switchState.Bind(reference.shared);
    if (reference.shared == nullptr)
        switchState.Set(reference.copyStart && reference.start);
    OnCaptionChanged(sharedCaption);
}

void YButton::SetSwitched(bool on, bool notify)
{
    if (!switchable)
        return;
    // The comparison is with the bound bool itself, so a shared bool already written elsewhere
    // counts as unchanged and causes no repaint. The change event below runs on notify even then.
    if (switchState.Get() != on)
    {
        switchState.Set(on);
        if (ShowsSomething(switchedCaption))
            OnCaptionChanged(GetShownCaption());
        Invalidate();
    }
    if (notify)
        ExecuteOnChange();
}

void YButton::SetSwitchedCaption(const YSharedCaption& newCaption)
{
    {
        // The lock is held for the assignment alone, since GetShownCaption below takes captionLock
        // itself.
        YScopedLock hold(captionLock);
        switchedCaption = newCaption;
    }
    if (IsSwitched())
        OnCaptionChanged(GetShownCaption());
}

bool YButton::PaintBackground(YDrawer& drawer)
{
    const bool contents = YButtonBase::PaintBackground(drawer);
    if (controlType != control_types::kButton && controlType != control_types::kCaptionButton)
        return contents;
    if (YLook* look = GetLook())
    {
        uint8_t state = GetControlState();
        // The pressed bit is added to the state, so the other state bits still reach the look.
        if (IsSwitched())
            state = uint8_t(state | paint_state::kPressed);
        const YSize shown = GetEffectiveSize();
        look->PaintButtonFace(drawer, YButtonFace{this, YRect{0, 0, shown.width - 1, shown.height - 1}, state,
                                                  IsDefaultButton(), controlType == control_types::kCaptionButton});
    }
    return contents;
}

void YButton::Paint(YDrawer& drawer) { DrawCaptionCentred(drawer, GetShownCaption(), clientRect, textAlpha); }

void YButton::DrawCaptionCentred(YDrawer& drawer, const YSharedCaption& caption, const YRect& client, uint8_t alpha)
{
    if (caption.Get() == nullptr || client.right < client.left || client.bottom < client.top)
        return;
    const int32_t available = client.right - client.left + 1;
    const int32_t width = caption.GetWidth(drawer);
    YRect rect = client;
    // A client from 0 to 99 and a width of 40 give a rectangle from 30 to 69. A caption that is
    // too wide, or has no width, gets the whole client.
    if (width > 0 && width < available)
    {
        rect.left = client.left + (available - width) / 2;
        rect.right = rect.left + width - 1;
    }
    caption.Draw(drawer, rect, nullptr, alpha);
}

YSharedCaption YButton::GetShownCaption() const
{
    // Returning a handle by value adds a reference under the lock, so the caller can use the
    // caption after the lock is released.
    YScopedLock hold(captionLock);
    if (IsSwitched() && ShowsSomething(switchedCaption))
        return switchedCaption;
    return sharedCaption;
}

void YButton::ShowBackground(bool show)
{
    const int32_t type = show ? kControlTypeButton : kControlTypeNoBackground;
    if (controlType == type)
        return;
    controlType = type;
    Relayout();
}

void YButton::Click()
{
    // The toggle is silent because the change event follows for every click; notifying here too
    // would run it twice. Subscribers already see the new state.
    if (switchable)
        SetSwitched(!switchState.Get(), false);
    ExecuteOnChange();
    onClick.ExecuteImmediately(YButtonValuePayload{nullptr, this, IsSwitched() ? 1 : 0, 0});
    // Closing comes last, after both events, and nothing uses the button afterwards.
    if (modalValue != 0 && window != nullptr)
        window->CloseWindow(modalValue);
}

int32_t YButton::OnEnterKey(bool down)
{
    // The press clicks, and the release is reported as handled too, so it goes no further.
    if (down)
        Click();
    return 1;
}

int32_t YButton::HandleEvent(YControlEvent& event)
{
    // Mouse button bits in the modifiers are ignored; with any other modifier set, Enter goes on
    // to the base.
    if ((event.kind == YControlEvent::kKeyDown || event.kind == YControlEvent::kKeyUp) &&
        event.key == virtual_keys::kEnter && (event.modifiers & ~YControlEvent::kButtons) == 0)
        return OnEnterKey(event.kind == YControlEvent::kKeyDown);
    // The button keeps its presses: the release over it makes the click.
    if (event.kind == YControlEvent::kLeftDown || event.kind == YControlEvent::kLeftUp ||
        event.kind == YControlEvent::kLeftDoubleClick)
        return 1;
    return YButtonBase::HandleEvent(event);
}

int32_t YButton::BeginWindowDrag(YControlEvent& event)
{
    // Unlike in HandleEvent, the modifiers are not looked at here: any Enter that arrives counts.
    if ((event.kind == YControlEvent::kKeyDown || event.kind == YControlEvent::kKeyUp) &&
        event.key == virtual_keys::kEnter)
        return OnEnterKey(event.kind == YControlEvent::kKeyDown);
    return YButtonBase::BeginWindowDrag(event);
}

YControl* YButton::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* control = new YButton(owner, YString(), YSharedCaption(YString(), 0x19));
    control->LoadDefinition(element);
    return control;
}

} // namespace corvale
