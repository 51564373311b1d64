/*
 * Composes what a multiparameter tells hosts and the editor about itself: its name, its
 * description and the entries of a value list. YMultiParameterValue forwards its queries to the
 * multiparameter it points to and, without one, answers with an empty name or the base class's
 * description. BuildValueList takes its entries from the bank names or from GetValueText and keeps
 * them in storage the caller owns, so a second call can reuse them.
 */
#include "plugin/multiparameters/YMultiParameter.h"

#include "module/YSharedResources.h"
#include "plugin/multiparameters/YMultiParameterStoredNames.h"
#include "plugin/properties/YValueListProperty.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

int32_t FindUnit(const YString& text, char16_t unit) noexcept
{
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] == unit)
            return i;
    }
    return -1;
}

// The negated test also sends NaN to 0, and the upper end is compared as a double before the cast,
// so a huge index cannot overflow int32_t. With count 4, 2.0 gives 2 and 7.0 gives 3.
int32_t LimitIndex(double index, int32_t count) noexcept
{
    if (!(index > 0.0) || count <= 0)
        return 0;
    return index >= double(count - 1) ? count - 1 : int32_t(index);
}

} // namespace

bool YMultiParameterValue::HasCustomHostName() const
{
    return multiParameter != nullptr && !multiParameter->name.IsEmpty();
}

YString YMultiParameterValue::GetCustomHostName(bool longForm) const
{
    return multiParameter != nullptr ? multiParameter->GetCustomName(longForm) : YString();
}

YString YMultiParameterValue::GetDescription() const
{
    return multiParameter != nullptr ? multiParameter->GetDescription() : YPropertyParameterOf<YMultiParameterValueProperty>::GetDescription();
}

// Group "Amp" and name "Drive" give "Amp -> Drive" in the long form and "Drive (Amp)" in the short
// one.
YString YMultiParameter::GetCustomName(bool longForm) const
{
    if (name.IsEmpty())
        return {};
    YString text;
    if (longForm)
    {
        if (group.IsEmpty())
            return name;
        text = group;
        text += " -> ";
        text += name.GetRef();
        return text;
    }
    // A name that begins with "*" is shown in the editor only.
    if (name[0] == u'*')
        return {};
    if (group.IsEmpty())
        return name;
    text = name;
    text += " (";
    text += group.GetRef();
    text += u')';
    return text;
}

YString YMultiParameter::GetDescription() const
{
    YString text = info;
    if (guiEditorMode == kEditorModeOrder || guiEditorMode == kEditorModeOrderBig)
    {
        // An order list's information holds its caption before the first tag.
        const int32_t tag = FindUnit(text, u'<');
        if (tag < 0)
            return {};
        text.Delete(0, tag);
    }
    // An order list does not take this branch, since its text now starts at the tag; other texts
    // use what follows the mark as a resource key.
    if (!text.IsEmpty() && text[0] == u'#')
        text = YSharedResources::Get().GetText(text.Mid(1, text.GetLength() - 1).GetRef());
    if (FindUnit(text, u'<') >= 0 && FindUnit(text, u'>') >= 0)
        return text;
    text.ReplaceAll(u'\n', YTextRef::FromBytes("<p>"));
    return text;
}

bool YMultiParameter::IsContinuous() const
{
    if (mode == kSwitch || mode == kTrigger)
        return false;
    return !(mode == kBanks && guiEditorMode >= kEditorModeCheckBoxes && guiEditorMode <= kEditorModeSelectorBig);
}

YValueListProperty* YMultiParameter::BuildValueList(YStringArray& items, std::unique_ptr<YValueListProperty>& slot)
{
    // The cached list is returned unrefreshed: new names or a changed value show only after the
    // caller empties items or resets slot.
    if (!items.IsEmpty() && slot != nullptr)
        return slot.get();
    items.Clear();
    int32_t selected = 0;
    int32_t defaultIndex = 0;
    const double defaultValue = value.property.defaultValue;
    if (mode == kBanks)
    {
        const int32_t banks = std::max(bankCount, int32_t(1));
        for (int32_t i = 0; i < banks; ++i)
        {
            if (valueMode == kValueModeByBankNumber)
            {
                items.Add(YString::FromInteger(i + 1));
                continue;
            }
            const YString check = i < bankNameChecks.Count() ? YString(bankNameChecks[i]) : YString();
            // A label that begins with "~" keeps its mark: the editor shows it as formatted text.
            items.Add(!check.IsEmpty() ? check : i < bankNames.Count() ? YString(bankNames[i]) : YString());
        }
        // A cyclic range has one more interval, which leads back to the first bank: with 4 banks,
        // 1.0 gives position 4, which wraps to 0; without cycling it gives 3.
        const int32_t span = cyclicMode ? banks : banks - 1;
        const double position = std::rint(double(span) * value.GetSetValue());
        const double wrapped = std::fmod(position, double(banks));
        selected = LimitIndex(wrapped, items.Count());
        defaultIndex = LimitIndex(std::rint(double(banks - 1) * defaultValue), items.Count());
    }
    else
    {
        // At least two steps keep the divisor steps - 1 above zero.
        const int32_t steps = stepCount.property.Get() > 2 ? stepCount.property.Get() : 2;
        for (int32_t j = 0; j < steps; ++j)
            items.Add(GetValueText(double(j) / double(steps - 1)));
        selected = LimitIndex(std::rint(value.GetNormalizedValue() * double(steps - 1)), steps);
        defaultIndex = LimitIndex(std::rint(double(steps - 1) * defaultValue), steps);
    }
    slot = std::make_unique<YValueListProperty>(&items);
    slot->defaultIndex = defaultIndex;
    slot->Write(selected);
    return slot.get();
}

} // namespace corvale
