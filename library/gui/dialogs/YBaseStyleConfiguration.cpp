/*
 * Lets the user edit a style's main colours, two switches and its size, and writes each change
 * straight into the style. The constructor fills the controls from the style and subscribes them
 * all to one handler, which calls ApplyToStyle. That method reads every control back, merges the
 * values into the style's stored settings and makes the style load them again.
 */
#include "gui/dialogs/YBaseStyleConfiguration.h"

#include "core/maps/YHashedName.h"
#include "dsp/colors/YColor.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/buttons/YStaticText.h"
#include "gui/standard/buttons/YTracker.h"
#include "gui/styles/YSharedStyles.h"
#include "gui/styles/YStyle.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>

namespace corvale
{

namespace
{

// The names the panel shows for the main colours, by index.
constexpr const char* kMainColorNames[5] = {"Background", "Title & border", "Text & shapes", "Highlights",
                                            "Inactive window overlay"};
// The settings attributes of the main colours, also used as the buttons' names. The index is the
// style's colour index and must match kMainColorNames.
constexpr const char* kMainColorKeys[5] = {"MainColor0", "MainColor1", "MainColor2", "MainColor3", "MainColor4"};
constexpr uint8_t kLabelAlignment = 0x18;

} // namespace

YBaseStyleConfiguration::YBaseStyleConfiguration(YControl* parent, YStyle& configured)
    : YControl(parent, YString("ColorSettings")), style(configured),
      size(YValueHolder<double>(&sizeValue), kMinimumSize, kMaximumSize)
{
    SetCaption(YString("Color settings"), 0);
    // sizeValue is the storage behind the size property, so it gets its start value before the
    // tracker is built on that property. A style factor of 3.0 is shown as 2.0, but the style
    // keeps 3.0 until some control changes.
    sizeValue = std::clamp(style.GetResize(), kMinimumSize, kMaximumSize);
    size.SetDefault(sizeValue);
    auto* grid = new YGridLayout(this, 2);
    const auto apply = [this](const YControlNotifyPayload&) { ApplyToStyle(); };
    for (int32_t i = 0; i < 5; ++i)
    {
        grid->Add(new YStaticText(this, YString(), YSharedCaption(kMainColorNames[i], kLabelAlignment), false));
        auto* button = new YColorSelectButton(this, YString(kMainColorKeys[i]), YBoundColor(style.GetConfiguredMainColor(i)));
        button->onChange.Subscribe(this, apply);
        grid->Add(button);
        colorButtons[i] = button;
    }
    invertBox = new YCheckBox(this, YString("InvertColors"), YSharedCaption("Invert colors", kLabelAlignment),
                              YBoolReference::StartValue(style.GetInvertColors()));
    upperCaseBox = new YCheckBox(this, YString("EnableUpperCase"), YSharedCaption("Upper case", kLabelAlignment),
                                 YBoolReference::StartValue(style.GetEnableUpperCase()));
    for (YCheckBox* box : {invertBox, upperCaseBox})
    {
        box->onChange.Subscribe(this, apply);
        // The empty text fills the first of the two grid columns; without it the box would land
        // under the labels and shift the cells after it.
        grid->Add(new YStaticText(this, YString(), YSharedCaption("", kLabelAlignment), false));
        grid->Add(box);
    }
    grid->Add(new YStaticText(this, YString(), YSharedCaption("Size", kLabelAlignment), false));
    sizeTracker = new YTracker(this, YString("Resize"), &size, false, nullptr, false);
    sizeTracker->onChange.Subscribe(this, apply);
    grid->Add(sizeTracker);
}

YBaseStyleConfiguration::~YBaseStyleConfiguration() = default;

void YBaseStyleConfiguration::ApplyToStyle()
{
    YXMLNode settings(YTextRef("StyleConfiguration"));
    // Starting from the style's own settings carries along those the panel does not show.
    style.StoreSettings(settings);
    for (int32_t i = 0; i < 5; ++i)
        settings.SetAttribute(YHashedName(kMainColorKeys[i]), YVariant(ColorToHex(colorButtons[i]->GetColor())));
    settings.SetAttribute(YHashedName("InvertColors"), YVariant(int32_t(invertBox->IsChecked() ? 1 : 0)));
    settings.SetAttribute(YHashedName("EnableUpperCase"), YVariant(int32_t(upperCaseBox->IsChecked() ? 1 : 0)));
    settings.SetAttribute(YHashedName("Resize"), YVariant(std::clamp(sizeValue, kMinimumSize, kMaximumSize)));
    // The panel's colours replace any scheme's.
    settings.RemoveAttribute(YHashedName("SetDefaultColors"));
    // The order matters: the settings go in first, the style then loads with them, and only after
    // that is the shared style update told about it.
    style.ApplySettings(settings);
    style.Load(style.GetModule());
    YSharedStyles::UpdateStyle(&style);
}

YControl* CreateStyleSettingsPanel(YControl* parent, YStyle& style) { return new YBaseStyleConfiguration(parent, style); }

} // namespace corvale
