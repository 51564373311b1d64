// The skin elements bound to multiparameters: knobs, switches, menu boxes, sliders, XY pads,
// order controls, images, needles, meters, value texts, texts, value-set buttons and locks.

#include "gui/plugin/YSkinEditor.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/strings/YStringArray.h"
#include "dsp/colors/YColor.h"
#include "gui/meters/YIndicatorControl.h"
#include "gui/plugin/YEditorControlLink.h"
#include "gui/skin/YSkinDefinitions.h"
#include "gui/skin/YSkinImage.h"
#include "gui/skin/YSkinImageButton.h"
#include "gui/skin/YSkinKnob.h"
#include "gui/skin/YSkinMenuBox.h"
#include "gui/skin/YSkinOrderControl.h"
#include "gui/skin/YSkinShape.h"
#include "gui/skin/YSkinSlider.h"
#include "gui/skin/YSkinSwitch.h"
#include "gui/skin/YSkinText.h"
#include "gui/skin/YSkinValueSetElement.h"
#include "gui/skin/YSkinXYPad.h"
#include "gui/standard/buttons/YParameterControlBinding.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/properties/YInt8Property.h"
#include "plugin/properties/YValueListProperty.h"

namespace corvale
{

namespace
{

namespace cf = control_flags;

// GUI editor modes of the meters that run downwards.
constexpr int32_t kMeterDownHorizontal = 25;
constexpr int32_t kMeterDown = 27;

// Compares whole names without regard to case. The length test keeps a type that only begins with
// the name from matching: "sliders" is not "slider".
bool IsElementType(const YString& type, const char* name)
{
    YString wanted(name);
    return type.GetLength() == wanted.GetLength() && type.CompareNoCase(0, wanted.GetRef(), 0, type.GetLength()) == 0;
}

// Takes the number as the skin writes it, counted from 1, and reports it counted from 0. Target
// "12" with 8 multiparameters passes 11, 8 and the text "12" to the message. The number is widened
// before the subtraction, so that the lowest int32_t does not overflow.
[[noreturn]] void ThrowTargetOutOfRange(const char* message, int32_t number, int32_t count, const YString& text)
{
    throw YException(
        YFormatter(message).AddInteger(int64_t(number) - 1).AddInteger(count).AddString(text).GetResult());
}

// A control edits the Value's property; the Value's set copy takes the edit over before the
// parameter announces it (to the host, the links and the other controls).
void TakeOverEdits(YMultiParameterValue& value, YControl& control)
{
    // The multiparameter subscribes: attaching the control to a parameter replaces what the
    // parameter itself subscribed there.
    YMultiParameterValue* const edited = &value;
    // The handler keeps a bare pointer to the Value, which therefore has to outlive the
    // subscription.
    control.onChange.Subscribe(value.GetMultiParameter(),
                               [edited](const YControlNotifyPayload&) { edited->TakeOverPlainValues(); });
}

// Attaches an element to a multiparameter's Value.
void AttachToValue(YMultiParameterValue& value, YControl& control)
{
    // The order matters: the take-over is subscribed ahead of what AttachControl adds, so that the
    // set copy is up to date when the parameter announces the edit.
    TakeOverEdits(value, control);
    AttachControl(value, control);
}

// The second value of an XY pad: the pad's edits and gestures reach the parameter and the
// parameter's changes refresh the pad (the first value is attached as for every element).
void AttachSecondValue(YMultiParameterValue& value, YControl& control)
{
    // The pad stays attached to its first value. Only the take-over and the event connections are
    // added for the second one, since AttachControl would attach the pad a second time.
    TakeOverEdits(value, control);
    ConnectControlEvents(value, control);
}

bool IsMeterDown(const YMultiParameter& multiParameter)
{
    return multiParameter.guiEditorMode == kMeterDownHorizontal || multiParameter.guiEditorMode == kMeterDown;
}

} // namespace

// Makes the control for one skin element whose target is a multiparameter number counted from 1.
// The type picks the branch, and an empty type means a knob. A branch creates the control, gives
// it its skin or size, hands it to FinishElement and then makes what bindings it needs to the
// multiparameter. A bad target throws.
void YSkinEditor::CreateMultiParameterElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    YAudioPlugin* plugin = GetPlugin();
    YXMLNode& element = *build.element;
    YImageMap* images = GetImageSource();
    const YString& type = build.type;
    // Without a plug-in the count is 0, so no number passes the range test below and the null
    // plug-in is never dereferenced.
    const int32_t count = plugin != nullptr ? plugin->GetMultiParameterCount() : 0;
    const int32_t number = ReadSkinDecimal(build.target);
    // A text is the one type whose target may be something other than a multiparameter number; for
    // the others such a target throws.
    const bool text = IsElementType(type, "text");
    YMultiParameter* multi = nullptr;
    if (number >= 1 && number <= count)
        multi = plugin->GetMultiParameter(number - 1);
    else if (!text)
        ThrowTargetOutOfRange("Control attached to multiparameter {0} by specifying '{2}' (mp count is {1}).", number,
                              count, build.target);
    // Elements bound to this multiparameter drop its pairing first; the XY pad branch below is the
    // one that sets it again, on both sides.
    if (multi != nullptr)
        multi->xyPartner = nullptr;
    // Set before the branches run because FinishElement receives the build record. It stays null
    // for a text whose target is not a multiparameter number.
    build.multiParameter = multi;

    if (text)
    {
        auto* shown = new YSkinText(this, build.target);
        shown->LoadSkin(element, images);
        FinishElement(build, shown, &shown->scaleX, false);
        // A caption (one the background paints, when the element has no text of its own) explains
        // what it names: F1 and the right click find it, where they found only the window.
        const YString help = build.showHelp == 0 ? YString()
                             : multi != nullptr  ? multi->GetDescription()
                                                 : GetNamedElementHelp(build.target);
        if (!help.IsEmpty())
        {
            // FinishElement was told false for the help, so the text sets its own here. The mouse
            // flag is cleared only for a text that has help and is not marked static; other texts
            // keep the flag they had.
            shown->SetHelp(help);
            if (ReadSkinInt(element, "static", 0) == 0)
                shown->SetFlag(cf::kMouseTransparent, false);
        }
        return;
    }
    // From here on the pointer cannot be null: a text has returned above, and another type without
    // a valid number has thrown.
    YMultiParameter& m = *multi;
    // The controls edit this property in place, inside the multiparameter's Value. That is why
    // attaching them goes together with TakeOverEdits.
    YValueProperty* value = &m.value.property;

    if (type.IsEmpty())
    {
        auto* knob = new YSkinKnob(this, build.target, value, false);
        knob->parameter = &m.value;
        knob->LoadSkin(element, images);
        // A knob right after a knob or an XY pad may follow it; it then has no help of its own.
        bool withHelp = true;
        if (ReadSkinInt(element, "followprevctrl", 0) != 0 && state.previousElement != nullptr)
        {
            // The forward link is set whatever the previous element is. The link back exists only
            // when that element is a value control or an XY pad. In both cases the knob goes
            // without its own help.
            knob->followed = state.previousElement;
            if (auto* previous = dynamic_cast<YSkinValueControl*>(state.previousElement))
                previous->follower = knob;
            else if (auto* pad = dynamic_cast<YSkinXYPad*>(state.previousElement))
                pad->follower = knob;
            withHelp = false;
        }
        FinishElement(build, knob, &knob->scaleX, withHelp);
        AttachToValue(m.value, *knob);
        knob->meterDown = IsMeterDown(m);
        knob->continuousDrag = m.IsContinuous();
        // A multiparameter in meter mode only displays its value, so the knob lets the mouse
        // through and cannot be dragged.
        if (m.mode == YMultiParameter::kMeter)
            knob->SetFlag(cf::kMouseTransparent, true);
    }
    else if (IsElementType(type, "switch"))
    {
        auto* button = new YSkinSwitch(this, build.target, value, false);
        button->LoadSkin(element, images);
        FinishElement(build, button, &button->scaleX);
        // A trigger's button is not attached to the value: no edit is taken over, and the click
        // handler calls Toggle instead. The other modes bind the button like a knob.
        if (m.mode == YMultiParameter::kTrigger)
        {
            // A trigger fires from its button: the press toggles the multiparameter, the
            // button shows its pressed state.
            button->AttachValue(kElementTagKey, m.GetIndex());
            // The handler outlives this call, so it captures the multiparameter's address by value
            // and not the local reference.
            YMultiParameter* const owner = &m;
            button->onClick.Subscribe(owner, [owner](const YControlNotifyPayload&) { owner->Toggle(); });
            button->momentary = true;
        }
        else
        {
            AttachToValue(m.value, *button);
        }
    }
    else if (IsElementType(type, "menu"))
    {
        // The box works on the multiparameter's menu list, not on the value property the other
        // controls edit.
        YValueListProperty* list = m.GetMenuValue();
        auto* box = new YSkinMenuBox(this, build.target, list, false);
        box->LoadSkin(element, images);
        FinishElement(build, box, &box->displayScaleX);
        // A choice in the box moves the multiparameter before the parameter hears of it.
        if (m.selector == nullptr)
        {
            // One selector serves a multiparameter: it is made when none exists yet, and stored
            // both in editorObjects and in the selector pointer that the test above reads.
            auto* selector = new YMenuBoxSelector(m, *box, *list);
            m.editorObjects.Add(selector);
            m.selector = selector;
        }
        // AttachControl is called directly, without TakeOverEdits, because the box does not edit
        // the value property. It comes after the selector is made, which keeps the selector ahead
        // of the parameter.
        AttachControl(m.value, *box);
    }
    else if (IsElementType(type, "slider"))
    {
        auto* slider = new YSkinSlider(this, build.target, value, false);
        slider->LoadSkin(element, images);
        FinishElement(build, slider, &slider->scaleX);
        AttachToValue(m.value, *slider);
        YMultiParameter* const owner = &m;
        slider->onChange.Subscribe(owner, [owner](const YControlNotifyPayload&) { owner->OnSliderChanged(); });
    }
    else if (IsElementType(type, "xypad"))
    {
        const YString secondText = ReadSkinText(element, "target2");
        // The second target is read and checked before the pad is created, so a wrong number
        // throws with no pad made.
        const int32_t second = ReadSkinDecimal(secondText);
        if (second < 1 || second > count)
            ThrowTargetOutOfRange("XY pad attached to multiparameter {0} by specifying '{2}' (mp count is {1}).",
                                  second, count, secondText);
        YMultiParameter& p = *plugin->GetMultiParameter(second - 1);
        auto* pad = new YSkinXYPad(this, build.target, value, &p.value.property);
        // The bank layout needs at least three banks, the multiparameter's own xyPad4Banks setting
        // and a further multiparameter after this one. With 8 multiparameters, index 6 qualifies
        // (7 < 8) and index 7 does not.
        if (m.mode == YMultiParameter::kBanks && m.bankCount >= 3 && m.xyPad4Banks && m.GetIndex() + 1 < count)
        {
            pad->SetMode(m.bankCount);
            // The pad gets the address of the power, not a copy, so it refers to the
            // multiparameter's own field, which has to outlive the pad.
            pad->exponent = &m.bankValuePower;
            for (int32_t i = 0; i < pad->GetBankCount(); ++i)
            {
                YString caption = m.GetBankName(i);
                if (caption.IsEmpty())
                {
                    // A bank without a name gets a letter: bank 0 is A, bank 3 is D, and bank 26
                    // starts again at A. The zero ends the string.
                    const char16_t letter[2] = {char16_t(u'A' + i % 26), 0};
                    caption = YString(letter);
                }
                pad->GetBankCaption(i).SetText(caption);
            }
        }
        pad->LoadSkin(element, images);
        FinishElement(build, pad, &pad->scaleX);
        AttachToValue(m.value, *pad);
        AttachSecondValue(p.value, *pad);
        // Each side points to the other's Value, so either multiparameter can reach its partner.
        m.xyPartner = &p.value;
        p.xyPartner = &m.value;
        // The first multiparameter decides for both values. When it is stepped, dragging is
        // stepped on the whole pad, with a step count from each multiparameter.
        if (!m.IsContinuous())
        {
            // The pad's values take whole steps of their multiparameters.
            pad->continuousDrag = false;
            pad->dragSteps[0] = m.value.GetStepCount();
            pad->dragSteps[1] = p.value.GetStepCount();
        }
        if (m.mode == YMultiParameter::kMeter)
            pad->SetFlag(cf::kMouseTransparent, true);
    }
    else if (IsElementType(type, "order"))
    {
        auto* order = new YSkinOrderControl(this, build.target, value);
        order->plugin = plugin;
        // A new order is an edit of the value.
        order->onOrderChanged.Subscribe(
            order, [order](const YControlNotifyPayload& payload) { order->onChange.ExecuteImmediately(payload); });
        m.SetupOrderControl(*order);
        order->LoadSkin(element, images);
        FinishElement(build, order, &order->scaleX);
        // The take-over listens to onChange. The forwarding from onOrderChanged above is what lets
        // a new order reach it.
        AttachToValue(m.value, *order);
        YString enabling = ReadSkinText(element, "enableparams");
        if (!enabling.IsEmpty())
        {
            // Commas become semicolons first, so both separators work, even mixed: "3,5;7" gives
            // three parts.
            enabling.ReplaceAll(u',', YTextRef(";"));
            YStringArray parts;
            enabling.Split(u';', parts);
            // The list must name one multiparameter per item of the order, neither more nor fewer,
            // because the parts are matched to the items by position.
            if (parts.Count() != order->GetItemCount())
                throw YException(YString::Literal("Order has incorrect number of enableparams."));
            order->itemEnableParameters.assign(size_t(parts.Count()), nullptr);
            for (int32_t k = 0; k < parts.Count(); ++k)
            {
                const int32_t enabler = ReadSkinDecimal(parts[k]);
                if (enabler < 1 || enabler > count)
                    throw YException(YFormatter("Control attached to multiparameter {0} (mp count is {1}).")
                                         .AddInteger(int64_t(enabler) - 1)
                                         .AddInteger(count)
                                         .GetResult());
                YParameter& enableParameter = plugin->GetMultiParameter(enabler - 1)->value;
                // Item k keeps the address of its enabling parameter and refreshes when that
                // parameter changes. With "4;2;9", item 0 depends on multiparameter index 3, item
                // 1 on index 1 and item 2 on index 8.
                order->itemEnableParameters[size_t(k)] = &enableParameter;
                enableParameter.ChangedLater.Subscribe(order, [order](const YParameterEventPayload&) { order->Actualise(); });
            }
        }
    }
    else if (IsElementType(type, "image"))
    {
        auto* image = new YSkinImage(this, build.target);
        image->LoadSkin(element, images);
        // No scale pair is passed for an image, so null stands where most other types hand over
        // the address of theirs.
        FinishElement(build, image, nullptr, false);
        AttachToValue(m.value, *image);
    }
    else if (IsElementType(type, "needle"))
    {
        // The parameter's changes refresh the needle (AttachControl subscribes its refresh).
        auto* needle = new YSkinShape(this, build.target, value);
        needle->LoadSkin(element, images);
        FinishElement(build, needle, &needle->scaleX);
        AttachToValue(m.value, *needle);
    }
    else if (IsElementType(type, "meter"))
    {
        auto* meter = new YIndicatorControl(this, build.target, false, false, 0, 0, 0);
        meter->SetFlag(cf::kMouseTransparent, true);
        const uint32_t first = ColorFromHex(ReadSkinText(element, "color1", YString::Literal("000000FF")));
        const uint32_t second = ColorFromHex(ReadSkinText(element, "color2", YString::Literal("000000FF")));
        meter->segmentSize = ReadSkinInt(element, "linesize", 0);
        const bool down = IsMeterDown(m);
        // The same bar is registered in three places: as an object attached to the meter, in the
        // meter's indicators and with the multiparameter, which also gets the direction and both
        // colours.
        auto* bar = new YMultiParameterIndicator(m, down);
        meter->AttachObject(YMultiParameterIndicator::kMeterKey, bar);
        meter->indicators.Add(bar);
        m.AddMeter(bar, down, first, second);
        m.value.ChangedLater.Subscribe(meter, [meter](const YParameterEventPayload&) { meter->Invalidate(); });
        // This control has no LoadSkin call to read its geometry, so the size is read and set
        // here, before FinishElement.
        const YPoint extent = ReadRequiredSkinPair(element, "size");
        meter->SetSize(YSize{extent.x, extent.y});
        FinishElement(build, meter, nullptr, false);
    }
    else if (IsElementType(type, "units"))
    {
        auto* units = new YSkinImageButton(this, build.target, &m.value);
        units->LoadSkin(element, images);
        FinishElement(build, units, &units->scaleX);
        AttachToValue(m.value, *units);
    }
    else if (IsElementType(type, "set"))
    {
        // The element receives the parameter when it is made and is not attached to it afterwards,
        // unlike the units button above.
        auto* setter = new YSkinValueSetElement(this, build.target, &m.value);
        setter->LoadSkin(element, images);
        FinishElement(build, setter, &setter->scaleX, false);
    }
    else
    {
        // An unknown type makes nothing; the element is skipped.
        build.multiParameter = nullptr;
    }
}

// Makes one switch that locks several multiparameters together. The target lists their numbers,
// counted from 1 and separated by commas, and the first one supplies the lock state. With "3,5,6",
// the multiparameters at index 2, 4 and 5 all point their presetLock at the lockState of index 2.
void YSkinEditor::CreateLockElement(YSkinElementBuild& build, YSkinBuildState& state)
{
    (void)state;
    YAudioPlugin* plugin = GetPlugin();
    YXMLNode& element = *build.element;
    // Two frames: unlocked and locked.
    element.SetAttribute("count", YVariant(YString::Literal("2")));
    YStringArray parts;
    build.target.Split(u',', parts);
    if (parts.IsEmpty())
        throw YException(YString::Literal("Lock doesn't have any targets."));
    // A count of 0 without a plug-in makes the check below throw on the first number, so the
    // plug-in is dereferenced only when it exists.
    const int32_t count = plugin != nullptr ? plugin->GetMultiParameterCount() : 0;
    // Every number is checked before any multiparameter is tied to the lock.
    for (int32_t i = 0; i < parts.Count(); ++i)
    {
        const int32_t number = ReadSkinDecimal(parts[i]);
        if (number < 1 || number > count)
            throw YException(YFormatter("Invalid lock multiparameter number {0}.").AddInteger(number).GetResult());
    }
    // The list is known to have at least one entry here. The first multiparameter is also tied to
    // its own state by the loop, like the rest.
    YMultiParameter* lock = plugin->GetMultiParameter(ReadSkinDecimal(parts[0]) - 1);
    for (int32_t i = 0; i < parts.Count(); ++i)
        plugin->GetMultiParameter(ReadSkinDecimal(parts[i]) - 1)->presetLock = &lock->lockState;
    // The switch stands for a whole group, so the build record names no single multiparameter.
    build.multiParameter = nullptr;
    // The property is made just for this button, hence the true where the multiparameter switch
    // passes false for a property it shares. It edits lockState directly within 0 to 1, so one
    // click changes what all the presetLock pointers see, with no AttachToValue.
    auto* button = new YSkinSwitch(this, build.target, new YInt8Property(&lock->lockState, 0, 1), true);
    button->LoadSkin(element, GetImageSource());
    FinishElement(build, button, &button->scaleX);
}

} // namespace corvale
