#pragma once

#include "core/containers/YAttachedObject.h"
#include "gui/meters/YIndicatorControl.h"
#include "plugin/multiparameters/YMultiParameterEditorParts.h"
#include "plugin/parameters/YParameterControl.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YMultiParameter;
class YSkinMenuBox;
class YValueListProperty;

// How a multiparameter's editor record reaches one of the editor's controls: enabling, showing
// and the switch state go to the control. The control owns its link (an attached object under
// kLinkKey), so the link goes with the control. GUI thread.
class YEditorControlLink final : public YParameterControl, public YAttachedObject
{
public:
    static constexpr int32_t kLinkKey =
        int32_t(uint32_t('M') | uint32_t('P') << 8 | uint32_t('C') << 16 | uint32_t('L') << 24);

    explicit YEditorControlLink(YControl& control) noexcept : control(control) {}

    // The control's link, made and attached on first request.
    static YEditorControlLink& For(YControl& control);

    void SetEnabled(bool enabled) override;
    void SetEnabledState(bool enabled) override;
    // 1 when the visibility changed, else 0.
    int32_t SetVisible(bool visible) override;
    // Controls show their value themselves: nothing to do.
    void SetOn(bool) override {}

    YControl& GetControl() const noexcept { return control; }

private:
    YControl& control;
};

// Appends the control to the multiparameter's editor controls and brings them up to date
// (YMultiParameter::UpdateControls).
void AddEditorControl(YMultiParameter& multiParameter, YControl& control);

// The element tag 0 (an integer attached under kElementTagKey): the multiparameter index of a
// trigger switch, the preset ID index of a preset arrow.
inline constexpr int32_t kElementTagKey =
    int32_t(uint32_t('T') | uint32_t('A') << 8 | uint32_t('G') << 16 | uint32_t('0') << 24);

// A menu box as the selector of its multiparameter: the box shows the multiparameter's menu list
// value, whose index is the selector's position; a choice in the box moves the multiparameter
// (YMultiParameter::OnSelectorChanged). Owned by the multiparameter's editor objects.
class YMenuBoxSelector final : public YMultiParameterSelector, public YAttachedObject
{
public:
    YMenuBoxSelector(YMultiParameter& multiParameter, YSkinMenuBox& box, YValueListProperty& list);

    int32_t GetSelectorIndex() const override;
    void SetSelectorIndex(int32_t index) override;
    void RefreshSelector() override;

private:
    YSkinMenuBox& box;
    YValueListProperty& list;
};

// The bar of a meter element: from 0 to the multiparameter's value (an up meter) or from 1 down
// by it (a down meter), in the colours of the multiparameter's meter list. Owned by its
// indicator control (attached under kMeterKey).
class YMultiParameterIndicator final : public YValueIndicator, public YMultiParameterMeter, public YAttachedObject
{
public:
    static constexpr int32_t kMeterKey =
        int32_t(uint32_t('M') | uint32_t('P') << 8 | uint32_t('M') << 16 | uint32_t('T') << 24);

    YMultiParameterIndicator(const YMultiParameter& multiParameter, bool down) noexcept
        : multiParameter(multiParameter), down(down)
    {
    }

    // Reads the multiparameter's value, then latches it.
    void Latch() noexcept override;
    void SetMeterColors(uint32_t first, uint32_t second) override;

private:
    const YMultiParameter& multiParameter;
    bool down;
};

} // namespace corvale
