/*
 * Builds a colour editing panel and keeps its views in step: swatches, colour field, seven
 * sliders, hex text and the current and previous boxes. User edits from these controls and the
 * random commands end in Apply, which calls SetColor to refresh the views and then queues the
 * change event. SetColor alone is silent, so loading a definition or window state announces
 * nothing, while a loaded preset is announced through the preset manager's event. The packed
 * colour and the component properties behind the sliders are the shared state, and SetColor brings
 * them together.
 */
#include "gui/dialogs/YColorEditor.h"

#include "core/containers/YAttachedObject.h"
#include "core/maps/YHashedName.h"
#include "core/numbers/YRandomGenerator.h"
#include "dsp/colors/YColor.h"
#include "gui/controls/YControlItem.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YColorField.h"
#include "gui/look/YLook.h"
#include "gui/standard/buttons/YCheckBox.h"
#include "gui/standard/buttons/YColorSwatch.h"
#include "gui/standard/buttons/YControlLabels.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/standard/buttons/YTracker.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

namespace
{

namespace cf = control_flags;

// Left, vertically centred, one line.
constexpr uint8_t kPlainCaption = 24;
// Ten hues at full saturation, one spacer and ten hues at half saturation make one row of 21
// cells.
constexpr int32_t kPaletteColumns = 21;

const YHashedName kPresetValueAttribute("value");

// The order must match the component indices: entries before kHue are the colour channels and
// alpha, those from kHue on are the three the field has modes for.
const char* const kComponentNames[YColorEditor::kComponentCount] = {"Red", "Green", "Blue", "Alpha",
                                                                    "Hue", "Saturation", "Value"};

uint8_t Byte(uint32_t color, int32_t shift) noexcept { return uint8_t((color >> shift) & 0xFFu); }

// Each part is cut to its low 8 bits, not clamped, so 256 would become 0. Alpha 255 with 31 three
// times gives 0xFF1F1F1F.
uint32_t PackColor(int32_t alpha, int32_t red, int32_t green, int32_t blue) noexcept
{
    return (uint32_t(alpha & 0xFF) << 24) | (uint32_t(red & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) |
           uint32_t(blue & 0xFF);
}

// One byte of the process-wide random sequence: bits 16 to 23 of its next state.
uint8_t DrawRandomByte() noexcept { return uint8_t((YRandomGenerator::Draw() >> 16) & 0xFFu); }

// The image a preset caption owns.
struct YOwnedCaptionBitmap : YAttachedObject
{
    // The bitmap is a member, so it lives exactly as long as the object the caption holds.
    YOwnedCaptionBitmap(int32_t width, int32_t height) : bitmap(width, height) {}
    YBitmap bitmap;
};

} // namespace

YColorEditor::YColorEditor(YControl* parent, const YString& editorName, const YBoundColor& binding)
    : YPanel(parent, editorName, true)
{
    // The range comes first, before SetColor writes the components and before the sliders are
    // built on them.
    for (YIntegerProperty& component : components)
        component.SetRange(0, 255);
    color.Assign(binding);
    // With this flag off, LoadWindowState leaves the colour alone.
    SetFlag(cf::kSaveSubControlState, false);

    auto* random = new YControlItem(this, YString(kLiteral, "Random"), YSharedCaption("Random", kPlainCaption),
                                    YControlItem::kFlagShown);
    random->help = YString(kLiteral, "<name><img icon=randomize> Random</name> button generates a random color, it "
                                     "does not change the alpha channel.");
    random->onClick.Subscribe(this, [this](const YControlItemPayload&) { Random(); });
    AddItem(random);
    auto* randomAlpha = new YControlItem(this, YString(kLiteral, "RandomizeWithAlpha"),
                                         YSharedCaption("Random with alpha", kPlainCaption), YControlItem::kFlagShown);
    randomAlpha->help = YString(kLiteral, "<name><img icon=randomize> Random</name> button generates a random color, "
                                          "it modifies alpha channel as well as all color components.");
    randomAlpha->onClick.Subscribe(this, [this](const YControlItemPayload&) { RandomWithAlpha(); });
    AddItem(randomAlpha);

    presets.SetTarget(this, YString(kLiteral, "ycolor"), nullptr, YString());
    CreatePresetBar(presets, this, true, false, true, true);
    CreateClipboardButtons(presets, this);
    // LoadPreset only sets the colour, so the change event for a loaded preset is queued here.
    presets.PresetLoaded.Subscribe(this, [this](const YPresetManagerEventPayload&) { PostChange(); });

    // The grey row: i * 255 / 8 in red, green and blue.
    YLayout* greys = new YSideLayout(this, 2);
    for (int32_t i = 0; i <= 8; ++i)
    {
        // The integer division gives 0, 31, 63, 95, 127, 159, 191, 223 and 255, so both black and
        // white are hit exactly.
        const int32_t level = i * 255 / 8;
        greys->Add(AddSwatch(PackColor(255, level, level, level)));
    }

    // The palette: four value levels, each 10 hues at full and 10 at half saturation.
    YLayout* palette = new YGridLayout(this, kPaletteColumns);
    for (int32_t level = 4; level >= 1; --level)
    {
        // Levels 4 to 1 give 255, 191, 127 and 63, brightest row first.
        const auto shade = uint8_t(level * 255 / 4);
        for (const uint8_t saturation : {uint8_t(255), uint8_t(127)})
        {
            if (saturation == 127)
            {
                // The spacer takes the eleventh cell of the row and parts the two saturation
                // blocks; leaving it out would move every later swatch one cell forward.
                auto* spacer = new YControl(this, YString());
                spacer->controlType = 0;
                spacer->minimalClientSize = YSize{20, 1};
                spacer->layoutRatio = YPoint{0, 0};
                palette->Add(spacer);
            }
            for (int32_t i = 0; i < 10; ++i)
            {
                uint32_t swatchColor = 0xFF000000u;
                // The hues are 0, 25, 51 and so on up to 229. The step is a tenth of the range, so
                // the last one stops short of 255, where the hue circle would come round to red
                // again.
                HSVToRGB(swatchColor, uint8_t(i * 255 / 10), saturation, shade);
                palette->Add(AddSwatch(swatchColor));
            }
        }
    }

    new YOccupyBorderLayout(this, 0, 10, 0, 0);
    // Created before the mode boxes below, since their start values ask the field for its mode.
    field = new YColorField(this, YString(kLiteral, "field"));
    (new YSideLayout(this, 0))->Add(field);
    field->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnFieldChanged(); });

    YLayout* grid = new YGridLayout(this, 2);
    for (int32_t i = 0; i < kComponentCount; ++i)
    {
        const YString componentName(kComponentNames[i]);
        YString labelName = componentName;
        labelName.Append("label");
        if (i < kHue)
        {
            grid->Add(new YLabel(this, labelName, YSharedCaption(componentName, kPlainCaption)));
        }
        else
        {
            auto* box = new YCheckBox(this, labelName, YSharedCaption(componentName, kPlainCaption),
                                      YBoolReference::StartValue(field->GetMode() == i - kHue));
            box->layoutRatio.x = 0;
            // The boxes join the group in the order hue, saturation, value, so the checked index
            // is the field's mode without any mapping.
            modeGroup.Add(box);
            box->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { OnModeChanged(); });
            grid->Add(box);
        }
        // Each slider works directly on its component, so when its change event arrives the
        // component already holds the new number.
        auto* slider = new YTracker(this, componentName, &components[i], false, nullptr, false);
        slider->minimalClientSize.width = 64;
        slider->onChange.Subscribe(this, [this, i](const YControlNotifyPayload&) {
            if (i < kHue)
                OnRGBAChanged();
            else
                OnHSVChanged();
        });
        grid->Add(slider);
        sliders.push_back(slider);
    }

    hex = new YEdit(this, YString(kLiteral, "hex"), YString(), false);
    AddLabel(*this, YSharedCaption("Hex", kPlainCaption), hex);

    new YOccupyBorderLayout(this, 10, 10, 10, 10);
    // The two swatches fill what the layouts before leave (a horizontal line takes the whole
    // rest, so it comes last).
    YLayout* boxes = new YStackLayout(this, 0);
    current = new YColorSwatch(this, YString(kLiteral, "ColorBox"), color.Get());
    previous = new YColorSwatch(this, YString(kLiteral, "ColorBoxPrevious"), color.Get());
    for (YColorSwatch* swatch : {current, previous})
    {
        swatch->layoutBorder = YPoint{0, 0};
        boxes->Add(swatch);
    }
    previous->clickable = true;
    previous->onLeftClick.Subscribe(this, [this](const YControlClickPayload&) { TakePrevious(); });

    // The controls start from the colour in use.
    SetColor(color, true, true);
}

// Takes the values away from the sliders before the component properties are destroyed.
YColorEditor::~YColorEditor()
{
    // The sliders outlive the components they show (children go with the control part).
    for (YTracker* slider : sliders)
        slider->SetValue(nullptr, false);
    UnsubscribeAll();
}

// Makes a swatch as a child of the editor and wires its click to PickSwatch. The caller still has
// to put it into a layout.
YColorButton* YColorEditor::AddSwatch(uint32_t swatchColor)
{
    auto* swatch = new YColorButton(this, YString(), YBoundColor(swatchColor));
    swatch->minimalClientSize.height = 32;
    swatch->onClick.Subscribe(this, [this, swatch](const YButtonValuePayload&) { PickSwatch(*swatch); });
    swatches.push_back(swatch);
    return swatch;
}

// Packs the four channel components rather than the stored colour. While a slider change is being
// handled the two differ, and OnRGBAChanged relies on getting the newer one.
uint32_t YColorEditor::GetComponentColor() const noexcept
{
    return PackColor(components[kAlpha].Get(), components[kRed].Get(), components[kGreen].Get(),
                     components[kBlue].Get());
}

// Makes the binding the colour in use and refreshes the views from it. updateField is false when
// the field itself is the source; updatePrevious is true only where a new starting colour is
// given. No event is queued, so a caller that must notify does so itself.
void YColorEditor::SetColor(const YBoundColor& binding, bool updateField, bool updatePrevious)
{
    color.Assign(binding);
    const uint32_t shown = color.Get();
    components[kRed].Write(Byte(shown, 16));
    components[kGreen].Write(Byte(shown, 8));
    components[kBlue].Write(Byte(shown, 0));
    components[kAlpha].Write(Byte(shown, 24));

    // Black keeps hue and saturation, greys keep the hue.
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSV(shown, h, s, v);
    // Value is written even when the others are kept. With hue 85 and saturation 255, pulling
    // value down to 0 gives black but leaves both sliders alone, so raising value again returns to
    // green instead of a grey.
    components[kValue].Write(v);
    if (v != 0)
        components[kSaturation].Write(s);
    if (s != 0)
        components[kHue].Write(h);
    // The components were changed behind the sliders, so each one has to take up its number again.
    for (YTracker* slider : sliders)
        slider->Actualise();

    if (updateField && field != nullptr)
    {
        // The field gets the kept components, not the raw h and s, so a grey such as 0xFF808080
        // does not throw its hue back to 0.
        field->SetHSV(uint8_t(components[kHue].Get()), uint8_t(components[kSaturation].Get()),
                      uint8_t(components[kValue].Get()));
        field->SetValue(v);
        if (v != 0)
            field->SetSaturation(s);
        if (s != 0)
            field->SetHue(h);
        field->Render();
        field->Invalidate();
    }

    if (hex != nullptr)
        hex->SetText(ColorToHex(shown));
    if (current != nullptr)
        current->SetColor(shown);
    // Ordinary edits leave this box alone, which is what lets TakePrevious return to the starting
    // colour.
    if (updatePrevious && previous != nullptr)
        previous->SetColor(shown);
    Invalidate();
}

void YColorEditor::PostChange()
{
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

// The common end of user edits: set the colour, keep the previous box, queue the event.
void YColorEditor::Apply(uint32_t newColor, bool updateField)
{
    SetColor(YBoundColor(newColor), updateField, false);
    PostChange();
}

void YColorEditor::Random()
{
    DrawRandomByte(); // Random draws as many states as Random with alpha, and leaves the first.
    // Each draw has its own statement because C++ leaves the evaluation order of function
    // arguments open; drawn inside the call, the same sequence could give swapped channels.
    const uint8_t blue = DrawRandomByte();
    const uint8_t green = DrawRandomByte();
    const uint8_t red = DrawRandomByte();
    // The alpha comes from the colour in use, so 0x80112233 stays at alpha 0x80 whatever is drawn.
    Apply(PackColor(Byte(color.Get(), 24), red, green, blue), true);
}

void YColorEditor::RandomWithAlpha()
{
    const uint8_t alpha = DrawRandomByte();
    const uint8_t blue = DrawRandomByte();
    const uint8_t green = DrawRandomByte();
    const uint8_t red = DrawRandomByte();
    Apply(PackColor(alpha, red, green, blue), true);
}

void YColorEditor::PickSwatch(const YColorButton& swatch) { Apply(swatch.GetColor(), true); }

void YColorEditor::OnFieldChanged()
{
    // The components are written first because SetColor skips hue and saturation for black and hue
    // for greys. A point picked at value 0 with hue 85 would otherwise leave the hue slider at its
    // old number.
    components[kHue].Write(field->GetHue());
    components[kSaturation].Write(field->GetSaturation());
    components[kValue].Write(field->GetValue());
    // Hue, saturation and value carry no alpha, so the conversion starts from the colour in use.
    uint32_t picked = color.Get();
    HSVToRGB(picked, field->GetHue(), field->GetSaturation(), field->GetValue());
    // The field is not written back: the way through 8-bit channels rounds, and the result could
    // shift the point the user is dragging.
    Apply(picked, false);
}

void YColorEditor::OnRGBAChanged() { Apply(GetComponentColor(), true); }

void YColorEditor::OnHSVChanged()
{
    uint32_t picked = color.Get();
    HSVToRGB(picked, uint8_t(components[kHue].Get()), uint8_t(components[kSaturation].Get()),
             uint8_t(components[kValue].Get()));
    Apply(picked, true);
}

// SetColor puts the text back as ColorToHex writes it, so what was typed is replaced by the
// uniform form.
void YColorEditor::OnHexEntered() { Apply(ColorFromHex(hex->GetText()), true); }

void YColorEditor::TakePrevious() { Apply(previous->GetColor(), true); }

void YColorEditor::OnModeChanged()
{
    // A negative index means that no box is checked; the field then keeps its mode.
    const int32_t mode = modeGroup.GetCheckedIndex();
    if (mode >= 0)
        field->SetMode(mode);
}

bool YColorEditor::SavePreset(YXMLNode& preset, int32_t, void*, bool, const YString&)
{
    preset.SetAttribute(kPresetValueAttribute, YVariant(ColorToHex(color.Get())));
    return true;
}

bool YColorEditor::LoadPreset(YXMLNode& preset)
{
    // The previous box keeps its colour, so a click on it still undoes the choice of a preset.
    SetColor(YBoundColor(ColorFromHex(preset.GetAttributeString(kPresetValueAttribute, YString()))), true, false);
    return true;
}

bool YColorEditor::GetPresetCaption(const YXMLNode& preset, YSharedCaption& caption)
{
    const uint32_t presetColor = ColorFromHex(preset.GetAttributeString(kPresetValueAttribute, YString()));
    YLook* look = GetLook();
    // A new picture is made on each call and handed to the caption as its owned object; the
    // caption's bitmap pointer leads into that object, so the two must stay together. The size is
    // 48 x 24, scaled by the look when there is one.
    auto* image = new YOwnedCaptionBitmap(look != nullptr ? look->ScaleValue(48) : 48,
                                          look != nullptr ? look->ScaleSize(24) : 24);
    image->bitmap.Fill(presetColor);
    YCaption& edited = caption.Edit();
    edited.SetBitmap(&image->bitmap);
    edited.SetOwnedObject(image, 2);
    return true;
}

void YColorEditor::LoadDefinition(const YXMLNode& definition)
{
    YPanel::LoadDefinition(definition);
    // A colour from the definition counts as a new start, so the previous box takes it too.
    // Without the attribute both boxes stay as they were.
    if (definition.FindAttribute(YHashedName("color")) != nullptr)
        SetColor(YBoundColor(ReadColorAttribute(definition, color.Get())), true, true);
}

void YColorEditor::ComputeOwnSize(int32_t& width, int32_t& height)
{
    YLook* look = GetLook();
    width = look != nullptr ? look->ScaleValue(32) : 32;
    height = look != nullptr ? look->ScaleSize(32) : 32;
}

bool YColorEditor::SaveWindowState(YXMLNode& element)
{
    YPanel::SaveWindowState(element);
    // Written whether or not the flag tested in LoadWindowState is set.
    WriteColorAttribute(element, color.Get());
    return true;
}

void YColorEditor::LoadWindowState(YXMLNode& element)
{
    YPanel::LoadWindowState(element);
    // The constructor clears this flag, so the saved colour is read only by an editor on which it
    // has been set since.
    if (!HasFlag(cf::kSaveSubControlState))
        return;
    SetColor(YBoundColor(ReadColorAttribute(element, color.Get())), true, true);
    // Brings the field to the mode of whichever box is checked once the base has loaded its state.
    OnModeChanged();
}

int32_t YColorEditor::PreviewChildEvent(YControl* child, YControlEvent& event)
{
    // Typed text is applied on Enter, not on every key. Modifier bits outside kButtons send the
    // key to the base instead, while pressed mouse buttons do not matter. Returning 1 ends the
    // handling here, so the panel does not see this Enter.
    if (child == hex && hex != nullptr && event.kind == YControlEvent::kKeyDown &&
        event.key == virtual_keys::kEnter && (event.modifiers & ~YControlEvent::kButtons) == 0)
    {
        OnHexEntered();
        return 1;
    }
    return YPanel::PreviewChildEvent(child, event);
}

YControl* YColorEditor::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* editor = new YColorEditor(owner, YString(), YBoundColor());
    editor->LoadDefinition(element);
    return editor;
}

} // namespace corvale
