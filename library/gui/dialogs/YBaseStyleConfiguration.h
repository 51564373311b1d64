#pragma once

#include "gui/controls/YControl.h"
#include "plugin/parameters/YNumberProperty.h"

#include <cstdint>

namespace corvale
{

class YCheckBox;
class YColorButton;
class YStyle;
class YTracker;

// The "Color settings" panel of a style: the five main colours (colour buttons that open the
// colour editor), "Invert colors", "Upper case" and the size factor. Every change is put into the
// style's settings at once: the style stores its settings, takes the panel's values over them,
// applies and loads them, and the windows take the style again. The style must outlive the
// panel. GUI thread.
class YBaseStyleConfiguration : public YControl
{
public:
    static constexpr double kMinimumSize = 0.5;
    static constexpr double kMaximumSize = 2.0;

    YBaseStyleConfiguration(YControl* parent, YStyle& style);
    ~YBaseStyleConfiguration() override;

    // The panel's values into the style's settings (see the class comment).
    void ApplyToStyle();

    YColorButton* GetColorButton(int32_t index) const noexcept { return colorButtons[index]; }
    YCheckBox* GetInvertBox() const noexcept { return invertBox; }
    YCheckBox* GetUpperCaseBox() const noexcept { return upperCaseBox; }
    YTracker* GetSizeTracker() const noexcept { return sizeTracker; }
    YNumberProperty& GetSize() noexcept { return size; }

private:
    YStyle& style;
    YColorButton* colorButtons[5] = {};
    YCheckBox* invertBox = nullptr;
    YCheckBox* upperCaseBox = nullptr;
    YTracker* sizeTracker = nullptr;
    double sizeValue = 1.0;
    YNumberProperty size;
};

// A new panel over the style as a child of the parent: the textured style's settings panel maker
// (SetStyleSettingsPanelMaker), which InstallGuiComposition installs.
YControl* CreateStyleSettingsPanel(YControl* parent, YStyle& style);

} // namespace corvale
