#pragma once

#include "gui/dialogs/YColorButton.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/buttons/YRadioGroup.h"
#include "plugin/properties/YIntegerProperty.h"
#include "presets/YPresetManager.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YColorField;
class YColorSwatch;
class YControlItem;
class YCheckBox;
class YEdit;
class YTracker;

// The framework's colour chooser: a framed panel that edits one colour (0xAARRGGBB) through a
// hue, saturation and value field, sliders of red, green, blue, alpha, hue, saturation and value,
// a hexadecimal text "hex", a row of greys and a palette of swatches, the "Random" and
// "RandomizeWithAlpha" items and colour presets (type "ycolor", the colour as "value"). The
// swatches "ColorBox" and "ColorBoxPrevious" show the colour and the colour it was opened with;
// clicking the previous one takes it back. Black keeps the hue and saturation sliders where they
// were and greys keep the hue. Every user change queues the change event. GUI thread.
class YColorEditor : public YPanel
{
public:
    // The seven components in the order of the sliders.
    enum Component : int32_t
    {
        kRed = 0,
        kGreen,
        kBlue,
        kAlpha,
        kHue,
        kSaturation,
        kValue,
        kComponentCount
    };

    YColorEditor(YControl* parent, const YString& name, const YBoundColor& binding);
    ~YColorEditor() override;

    // The one way the colour changes: takes the binding (a shared variable is used from now on,
    // a given value is written into the colour in use, an empty binding goes back to the own
    // colour), then sets the components, the sliders, optionally the field, the hex text, the
    // current and optionally the previous swatch, and repaints.
    void SetColor(const YBoundColor& binding, bool updateField, bool updatePrevious);
    uint32_t GetColor() const noexcept { return color.Get(); }
    // The colour of the red, green, blue and alpha components.
    uint32_t GetComponentColor() const noexcept;
    int32_t GetComponent(int32_t index) const noexcept { return components[index].Get(); }

    // The user actions; each ends in SetColor and queues the change event.
    void Random();
    void RandomWithAlpha();
    void PickSwatch(const YColorButton& swatch);
    void OnFieldChanged();
    void OnRGBAChanged();
    void OnHSVChanged();
    void OnHexEntered();
    void TakePrevious();
    void OnModeChanged();

    YColorField* GetField() const noexcept { return field; }
    YEdit* GetHexEdit() const noexcept { return hex; }
    YColorSwatch* GetCurrentSwatch() const noexcept { return current; }
    YColorSwatch* GetPreviousSwatch() const noexcept { return previous; }
    YTracker* GetSlider(int32_t index) const noexcept { return sliders[size_t(index)]; }
    const YRadioGroup& GetModeGroup() const noexcept { return modeGroup; }
    // The grey row (9) and then the palette (40), in building order.
    const std::vector<YColorButton*>& GetSwatches() const noexcept { return swatches; }
    YPresetManager& GetPresetManager() noexcept { return presets; }

    // Presets: "value" holds the colour in hexadecimal.
    // Preset captions are colour images made from each preset's "value".
    bool CaptionNeedsContent() const override { return true; }
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override;
    bool LoadPreset(YXMLNode& preset) override;
    // The preset's caption in preset lists: a 48 x 24 image (scaled) filled with its colour,
    // owned by the caption.
    bool GetPresetCaption(const YXMLNode& preset, YSharedCaption& caption);
    using YPanel::GetPresetCaption;

    // The panel's attributes, then "color" (hexadecimal) when present.
    void LoadDefinition(const YXMLNode& definition) override;
    // 32 x 32 pixels, scaled by the style.
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    bool SaveWindowState(YXMLNode& element) override;
    // The base's state; while "savesubcontrolstate" is on also "color" and the field's mode.
    void LoadWindowState(YXMLNode& element) override;
    // Enter in the hex field confirms its text.
    int32_t PreviewChildEvent(YControl* child, YControlEvent& event) override;

    // The "coloreditor" element type: an editor with its own colour.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

private:
    void PostChange();
    // SetColor with a given colour, then the change event.
    void Apply(uint32_t newColor, bool updateField);
    YColorButton* AddSwatch(uint32_t swatchColor);

    YIntegerProperty components[kComponentCount];
    YBoundColor color{YColorButton::kDefaultColor};
    YColorField* field = nullptr;
    YRadioGroup modeGroup;
    std::vector<YTracker*> sliders;
    YEdit* hex = nullptr;
    YColorSwatch* current = nullptr;
    YColorSwatch* previous = nullptr;
    std::vector<YColorButton*> swatches;
    YPresetManager presets;
};

} // namespace corvale
