// The multiparameter's editor record: the hooks through which the editor's controls follow the
// multiparameter's settings, and those through which switches, selectors and order controls edit
// it. GUI thread.

#include "plugin/multiparameters/YMultiParameter.h"

#include "core/containers/YAttachedObject.h"
#include "core/threads/YScopedLock.h"
#include "dsp/colors/YCategoryColor.h"
#include "dsp/colors/YColor.h"
#include "module/YEvent.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/parameters/YParameterControl.h"
#include "plugin/properties/YRangedProperty.h"
#include "plugin/properties/YValueListProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// An order item's colour text: a category name, else a hexadecimal colour.
uint32_t OrderItemColor(const YString& text)
{
    const uint32_t category = CategoryColor(text);
    return category != kDefaultCategoryColor ? category : ColorFromHex(text);
}

} // namespace

void YMultiParameter::DestroyControls()
{
    editorControls.Clear(false, true);
    selector = nullptr;
    enablingMultiParameter = nullptr;
    panel = nullptr;
    xyPartner = nullptr;
    upMeters.Clear(false, true);
    downMeters.Clear(false, true);
    editorObjects.DeleteAll();
    menuValue.reset();
    menuItems.Clear();
}

YValueListProperty* YMultiParameter::GetMenuValue() { return BuildValueList(menuItems, menuValue); }

void YMultiParameter::AddMeter(YMultiParameterMeter* meter, bool down, uint32_t first, uint32_t second)
{
    YArray<YMultiParameterMeter*>& meters = down ? downMeters : upMeters;
    uint32_t* colors = down ? downMeterColors : upMeterColors;
    if (meter != nullptr)
        meters.Add(meter);
    colors[0] = first;
    colors[1] = second;
    for (YMultiParameterMeter* shown : meters)
        shown->SetMeterColors(first, second);
}

void YMultiParameter::UpdateControls()
{
    const bool showAdvanced = plugin != nullptr && plugin->showAdvancedMultiParameters;
    const bool enabledNow = enabled.IsOn() && (!guiAdvanced || showAdvanced) &&
                            (enablingMultiParameter == nullptr ||
                             enablingMultiParameter->value.GetNormalizedValue() >= 0.5);
    const bool hidden = !visible.IsOn() || (guiAdvanced && !showAdvanced);
    const bool bypassed = plugin != nullptr && plugin->IsBypassed();
    const bool show = !hidden && !(hideOnBypass && bypassed);
    bool visibilityChanged = false;
    for (YParameterControl* control : editorControls)
    {
        control->SetEnabled(enabledNow);
        if (control->SetVisible(show) != 0)
            visibilityChanged = true;
        if (selector == nullptr)
            continue;
        int32_t index = 0;
        if (mode == kBanks)
        {
            const int32_t banks = std::max(bankCount, int32_t(1));
            const double position = std::nearbyint(GetBankSpan() * value.GetSetValue());
            index = int32_t(std::fmod(position, double(banks)));
        }
        else
        {
            const int32_t positions = std::max(menuItems.Count() - 1, int32_t(0));
            index = int32_t(std::nearbyint(double(positions) * value.GetNormalizedValue()));
        }
        selector->SetSelectorIndex(index);
        selector->RefreshSelector();
    }
    if (menuValue != nullptr && menuItems.Count() > 0)
    {
        // The menu boxes' list follows the value too.
        YValueListProperty* list = menuValue.get();
        int32_t index = 0;
        if (mode == kBanks)
            index = int32_t(std::fmod(std::nearbyint(GetBankSpan() * value.GetSetValue()),
                                      double(std::max(bankCount, int32_t(1)))));
        else
            index = int32_t(std::nearbyint(double(menuItems.Count() - 1) * value.GetNormalizedValue()));
        index = std::clamp(index, int32_t(0), menuItems.Count() - 1);
        if (list->Get() != index)
            list->Write(index);
    }
    if (!visibilityChanged)
        return;
    if (panel != nullptr)
        panel->RefitPanel();
    if (plugin != nullptr)
        plugin->RecomputeEditorLayout();
}

void YMultiParameter::Toggle()
{
    const double before = value.GetSetValue();
    const double toggled = mode == kTrigger ? 1.0 : (before < 0.5 ? 1.0 : 0.0);
    WriteValueFromEditor(toggled);
    const bool pulse = ((mode == kTrigger && randomizer) || actLikeRandomizer) && switchTime.property.Get() < 1e-10;
    if (pulse && plugin != nullptr)
    {
        YScopedLock processingHold(plugin->GetProcessingLock());
        YScopedLock parameterHold(plugin->GetParameterLock());
        value.WriteBothValues(0.0);
        plugin->UndoStoreSettings(false);
        plugin->HoldUndoSnapshots();
        // The counter goes down again on every way out, the locks with their holders.
        struct YUndoRelease
        {
            YAudioPlugin& plugin;
            ~YUndoRelease() { plugin.ReleaseUndoSnapshots(); }
        } release{*plugin};
        triggerLastValue.store(0.0, std::memory_order_release);
        transitionPosition.store(1.0, std::memory_order_release);
        NoteBlockStateChanged();
        if (actLikeRandomizer)
        {
            value.WriteBothValues(1.0);
            PropagateValue(false, false);
            triggerLastValue.store(1.0, std::memory_order_release);
            transitionPosition.store(0.0, std::memory_order_release);
            NoteBlockStateChanged();
            value.WriteBothValues(0.0);
            PropagateValue(false, false);
        }
        else
        {
            PropagateValue(false, false);
            triggerLastValue.store(0.0, std::memory_order_release);
            transitionPosition.store(0.0, std::memory_order_release);
            NoteBlockStateChanged();
            value.WriteBothValues(0.0);
        }
        GetGlobalEventQueue().ExecutePending();
    }
    else
    {
        if (mode == kSwitch || mode == kTrigger)
        {
            transitionTarget.store(value.GetSetValue() >= 0.5 ? 1.0 : -1.0, std::memory_order_release);
            transitionRunning.store(true, std::memory_order_release);
            NoteBlockStateChanged();
        }
        PropagateValue(false, false);
    }
    if (plugin != nullptr)
    {
        for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
            plugin->GetMultiParameter(i)->UpdateControls();
        plugin->RelayoutEditor();
    }
    if (!pulse || plugin == nullptr)
        value.NotifyValueChanged(true, false, true);
}

void YMultiParameter::OnSelectorChanged()
{
    if (selector != nullptr)
    {
        const double positions = mode == kBanks ? GetBankSpan() : double(menuItems.Count() - 1);
        // A selector with a single position has nowhere to go: the value is 0.
        const double selected = positions > 0.0 ? double(selector->GetSelectorIndex()) / positions : 0.0;
        value.WriteBothValues(selected);
        PropagateValue(false, false);
    }
    value.NotifyValueChanged(true, false, true);
}

void YMultiParameter::OnSliderChanged()
{
    PropagateValue(false, false);
    value.NotifyValueChanged(true, false, true);
}

bool YMultiParameter::SetupOrderControl(YMultiParameterOrderList& order)
{
    if (info.IsEmpty())
        return false;
    // The first position of a unit in a text, or -1.
    const auto find = [](const YString& text, char16_t unit) {
        for (int32_t i = 0; i < text.GetLength(); ++i)
        {
            if (text.GetAt(i) == unit)
                return i;
        }
        return int32_t(-1);
    };
    const YString text(info);
    const int32_t helpStart = find(text, u'<');
    const YString list = helpStart >= 0 ? text.Left(helpStart) : text;
    const YString help = helpStart >= 0 ? text.Mid(helpStart, text.GetLength() - helpStart) : YString();
    YStringArray items;
    list.Split(u';', items);
    // The order is a permutation of at most twelve items; the rest are not shown.
    const int32_t count = std::min(items.Count(), YMultiParameterOrderList::kMaxItems);
    order.SetOrderCount(count);
    const int32_t multiCount = plugin != nullptr ? plugin->GetMultiParameterCount() : 0;
    bool linking = false;
    for (int32_t i = 0; i < count; ++i)
    {
        YString item = items[i];
        item.TrimLeft();
        item.TrimRight();
        const int32_t hash = find(item, u'#');
        const int32_t star = find(item, u'*');
        uint32_t color = 0;
        if (hash >= 0)
        {
            const int32_t end = star > hash ? star : item.GetLength();
            color = OrderItemColor(item.Mid(hash + 1, end - hash - 1));
        }
        else
        {
            MakeIndexColor(color, i, 128, 128);
        }
        if (i == 0 || linking)
        {
            if (star >= 0)
            {
                const int32_t k = property_text::ReadInteger(item.Mid(star + 1, item.GetLength() - star - 1));
                YParameter* linked = k >= 1 && k <= multiCount ? &plugin->GetMultiParameter(k - 1)->value : nullptr;
                order.AddLinkedParameter(linked);
                linking = true;
            }
            else if (linking)
            {
                order.AddLinkedParameter(nullptr);
            }
        }
        YString caption = item;
        if (hash >= 0)
            caption = caption.Left(hash);
        const int32_t captionStar = find(caption, u'*');
        if (captionStar >= 0)
            caption = caption.Left(captionStar);
        order.AddOrderItem(caption, color);
    }
    order.SetOrderHelp(help);
    order.ReadOrderValue();
    return true;
}

} // namespace corvale
