/*
 * Keeps stored plug-in states as element trees and loads one into the hosted plug-in when the bank
 * parameter changes. The deferred notice runs OnBankChanged, which records the new value and calls
 * SwitchToCurrentBank; that loads the element through the plug-in's own StoreInto and then
 * propagates the listed multiparameters. Both the switch and Store call Normalise before they
 * index the element list.
 */
#include "plugin/modular/YProcessorBanks.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/multiparameters/YMultiParameter.h"

#include <algorithm>
#include <cstdio>

namespace corvale
{

namespace
{

// "Bank" followed by the index in decimal.
YString BankName(int32_t index)
{
    char buffer[24];
    std::snprintf(buffer, sizeof(buffer), "Bank%d", index);
    return YString(buffer);
}

} // namespace

YProcessorBanks::YProcessorBanks()
{
    bankParameter.property.minimum = 0;
    bankParameter.property.maximum = 1;
    bankParameter.property.RangeChanged();
    bankParameter.Setup(nullptr, YString::Literal("Bank"), YString::Literal("~"), YTinyString(), 0);
    bankParameter.ChangedLater.Subscribe(this, [this](const YParameterEventPayload&) { OnBankChanged(); });
}

YProcessorBanks::~YProcessorBanks()
{
    // The subscribed lambda holds this, so the subscription ends before the elements are deleted.
    UnsubscribeAll();
    ClearBanks();
}

void YProcessorBanks::ClearBanks() noexcept
{
    for (YXMLNode* bank : banks)
        bank->Delete();
    banks.Clear();
}

void YProcessorBanks::Normalise(bool trim)
{
    bankParameter.property.minimum = 0;
    // One bank still gives a maximum of 1, so the range never shrinks to a single value; five
    // banks give 4.
    bankParameter.property.maximum = std::max(bankCount, 2) - 1;
    bankParameter.property.RangeChanged();
    currentBank = std::max(0, std::min(currentBank, bankCount - 1));
    while (banks.Count() < bankCount)
        banks.Add(YXMLNode::Create(YTextRef("Bank")));
    // Without trim the surplus elements stay, so lowering the count and raising it again finds
    // their states intact.
    if (trim && banks.Count() > bankCount)
    {
        for (int32_t index = bankCount; index < banks.Count(); ++index)
            banks[index]->Delete();
        banks.SetCount(bankCount);
    }
}

void YProcessorBanks::OnBankChanged()
{
    Normalise(false);
    // The parameter can read 1 even with a single bank, where there is no second element to load.
    if (bankCount < 2)
        return;
    const int32_t value = bankParameter.property.Get();
    // Loading the same bank again would overwrite edits made in the plug-in since the last switch.
    if (value == currentBank)
        return;
    currentBank = value;
    SwitchToCurrentBank();
}

void YProcessorBanks::SwitchToCurrentBank()
{
    Normalise(false);
    if (plugin == nullptr)
        return;
    YStoreContext load(0, banks[currentBank]);
    plugin->StoreInto(load);

    if (updateList.IsEmpty() || host == nullptr)
        return;
    YAudioPlugin* target = FindAncestor(*host, updateLevel);
    const int32_t count = target->GetMultiParameterCount();
    for (const int32_t number : ParseUpdateList(updateList))
    {
        // Empty or unreadable items were parsed as 0 and are dropped here together with negative
        // and too large numbers.
        if (number < 1 || number > count)
            continue;
        YMultiParameter* multiParameter = target->GetMultiParameter(number - 1);
        if (multiParameter != nullptr && !multiParameter->controlsMPs)
            multiParameter->PropagateValue(true, true);
    }
}

YSmallVector<int32_t, 8> YProcessorBanks::ParseUpdateList(const YString& text)
{
    YSmallVector<int32_t, 8> numbers;
    const int32_t length = text.GetLength();
    int32_t position = 0;
    // Position may equal the length, so a trailing comma yields one more empty item: "3,,-2,"
    // gives 3, 0, -2, 0.
    while (position <= length)
    {
        int32_t end = position;
        while (end < length && text[end] != u',')
            ++end;
        bool negative = false;
        int32_t cursor = position;
        if (cursor < end && text[cursor] == u'-')
        {
            negative = true;
            ++cursor;
        }
        // The value saturates at 2147483647 after each digit, so a long run of digits cannot
        // overflow. Reading stops at the first other character: "12a" gives 12 and " 5" gives 0.
        int64_t value = 0;
        for (; cursor < end && text[cursor] >= u'0' && text[cursor] <= u'9'; ++cursor)
            value = std::min<int64_t>(value * 10 + (text[cursor] - u'0'), int64_t(2147483647));
        numbers.Add(static_cast<int32_t>(negative ? -value : value));
        position = end + 1;
    }
    return numbers;
}

YAudioPlugin* YProcessorBanks::FindAncestor(YAudioPlugin& start, int32_t level) noexcept
{
    YAudioPlugin* plugin = &start;
    // Level 0 or less returns the start itself; level 2 with only one parent above returns that
    // parent.
    for (int32_t step = 0; step < level && plugin->GetParent() != nullptr; ++step)
        plugin = plugin->GetParent();
    return plugin;
}

void YProcessorBanks::Store(YStoreContext& context)
{
    StoreSparseInt(context, "BankCount", bankCount, 1);
    if (context.IsLoading())
        bankCount = std::clamp(bankCount, 1, kMaxBankCount);
    StoreSparseInt(context, "CurrentBank", currentBank, 0);
    StoreSparseText(context, "BankUpdateMP", updateList, YString());
    StoreSparseInt(context, "BankUpdateLevel", updateLevel, 0);
    if (context.IsLoading())
    {
        // When present, this attribute replaces whatever level was just read: true selects the
        // topmost plug-in, false the host itself.
        if (const YVariant* root = FindStoredValue(context.node, "BankUpdateRoot"))
            updateLevel = root->GetBool() ? kTopmostLevel : 0;
    }

    // Has to come after the counts and before the bank loop, which indexes an element for every
    // number below the bank count.
    Normalise(true);
    bankParameter.StoreValue(context, YString::Literal("Bank"), 0);

    for (int32_t index = 0; index < bankCount; ++index)
    {
        const YString name = BankName(index);
        if (context.IsStoring())
        {
            YXMLNode* child = context.node->AddSubItem(name.GetRef());
            child->CopyFrom(*banks[index]);
            // Set after the copy, so the numbered name stands whatever name the copied element
            // brought along.
            child->SetName(name.GetRef());
            continue;
        }
        // A bank the element does not hold is empty.
        YXMLNode* child = context.node->FindSubItem(name.GetRef());
        if (child != nullptr)
        {
            banks[index]->CopyFrom(*child);
        }
        else
        {
            // Replaced by a fresh element, so that a state from an earlier load does not survive
            // under this number.
            banks[index]->Delete();
            banks[index] = YXMLNode::Create(YTextRef("Bank"));
        }
    }
}

} // namespace corvale
