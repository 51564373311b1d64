#include "gui/controls/YButton.h"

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
    : YButtonBase(parent, name), switchedCaption(YString(), 0), alternateCaption(YString(), 0),
      longCaption(YString(), 0)
{
    sharedCaption = caption;
    Initialize();
    OnCaptionChanged(sharedCaption);
    if (onClickSubscription.subscriber != nullptr && onClickSubscription.handler != nullptr)
    {
        auto handler = onClickSubscription.handler;
        YEventSubscriber* subscriber = onClickSubscription.subscriber;
        onClick.Subscribe(subscriber, [handler, subscriber](const YButtonValuePayload& payload) {
            handler(subscriber, payload);
        });
    }
}

YButton::~YButton() = default;

void YButton::Initialize()
{
    controlType = kControlTypeButton;
    SetFlag(control_flags::kTabStop, true);
}

void YButton::ResetState()
{
    YControl::ResetState();
    onReset.ExecuteImmediately(YButtonResetPayload{nullptr, this, 0});
}

void YButton::MakeDefaultButton()
{
    if (defaultLook)
        return;
    defaultLook = true;
    SetFont(kFontBold);
    if (window != nullptr)
        window->auxiliaryControls.Add(this);
}

} // namespace corvale
