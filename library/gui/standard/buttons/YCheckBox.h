#pragma once

#include "gui/controls/YButton.h"

namespace corvale
{

// A check box: a switchable button drawn as a box (filled while checked) before its caption.
// The value reference names the bool it edits: a shared one, or a start value for a bool of its
// own (off without one). Each click toggles it and runs the change and click events. GUI thread.
class YCheckBox : public YButton
{
public:
    YCheckBox(YControl* parent, const YString& name, const YSharedCaption& caption,
              const YBoolReference& value);

    static constexpr int32_t kControlTypeCheckBox = 10;

    bool IsChecked() const noexcept { return IsSwitched(); }
    void SetChecked(bool on, bool notify) { SetSwitched(on, notify); }

    // The box (as high as the caption line) and the gap before the caption, then the caption.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    void Paint(YDrawer& drawer) override;
    // The rectangle of the box in control coordinates.
    YRect GetBoxRect() const;

    // The "checkbox" element type: a bool of its own, off.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
};

} // namespace corvale
