#include "plugin/parameters/YParameter.h"

#include "core/strings/JoinNameParts.h"
#include "core/values/YValueText.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YModulator.h"
#include "plugin/parameters/YParameterControl.h"
#include "plugin/parameters/YParameterOwner.h"

namespace corvale
{

// --- YParameterBase ---

void YParameterBase::ApplyRoot()
{
    if ((Flags & kMarksOwnerChanged) != 0 && Owner != nullptr)
        Owner->MarkSettingsChanged();
    Applied.ExecuteImmediately(MakePayload());
}

void YParameterBase::ApplyNormalizedValue(double) { ApplyRoot(); }

bool YParameterBase::SetNormalizedValue(double)
{
    PostChangedLater();
    return true;
}

YString YParameterBase::GetName(bool) const { return {}; }

void YParameterBase::PostChangedLater() noexcept
{
    YEventPostResult result = YEventPostResult::Skipped;
    try
    {
        PublishShownValue();
        result = ChangedLater.PostOnceWithoutWaiting(&GetGlobalEventQueue(), MakePayload());
    }
    catch (...)
    {
        // Out of memory for the queue entry: the next post or tick tries again.
        result = YEventPostResult::Busy;
    }
    missedChange.store(result == YEventPostResult::Busy, std::memory_order_relaxed);
}

bool YParameterBase::PostMissedChange() noexcept
{
    if (!missedChange.load(std::memory_order_relaxed))
        return false;
    PostChangedLater();
    return true;
}

// --- YParameter ---

YParameter::~YParameter() = default;

double YParameterBase::TextToNormalized(const YString& text) const { return ParseNumberText(text); }

YString YParameter::GetName(bool forHost) const
{
    if (forHost && (Flags & kUsesHostName) != 0)
        return YString(HostName);
    return YString(Name);
}

int32_t YParameter::UpdateControl()
{
    if (Control == nullptr)
        return 0;
    Control->SetEnabled((Flags & kEnabled) != 0);
    return Control->SetVisible((ViewFlags & kVisible) != 0);
}

void YParameter::Initialize(YParameterOwner* owner, const YString& name, const YString& shortName,
                            const YTinyString& description)
{
    if (shortName.GetLength() == 1 && shortName.GetAt(0) == u'~')
    {
        Name = YTinyString(name);
        Flags &= ~uint32_t(kStored);
    }
    else if (!name.IsEmpty())
    {
        Name = YTinyString(name);
        ShortName = YTinyString(shortName.IsEmpty() ? name : shortName);
    }
    Description = description;
    if (owner != nullptr)
    {
        Owner = owner;
        owner->AddOwnedParameter(this);
    }
}

void YParameter::NotifyValueChanged(bool notify, bool force, bool post)
{
    if (!force && (Flags & (kInTable | kImmediate)) == kInTable)
        EditRequested.ExecuteImmediately(MakePayload());
    else
        ApplyNormalizedValue(GetNormalizedValue());
    if (notify)
        Changed.ExecuteImmediately(MakePayload());
    if (post)
        PostChangedLater();
}

namespace
{

bool IsStrippedKeyUnit(char16_t unit) noexcept { return (unit >= u'0' && unit <= u'9') || unit <= 32; }

} // namespace

YString YParameter::GetStoreKey(bool newFormat, bool sectionMode) const
{
    YString key(YString::Literal(newFormat ? "#" : "parameter"));
    key.Append(ShortName.GetRef());
    if (!sectionMode || (ViewFlags & kGenericKey) == 0)
        return key;
    const int32_t length = key.GetLength();
    const bool keepLast = (Flags & kKeyKeepsLast) != 0 && length >= 1;
    const bool keepSecondLast = (Flags & kKeyKeepsSecondLast) != 0 && length >= 2;
    const char16_t last = keepLast ? key.GetAt(length - 1) : 0;
    const char16_t secondLast = keepSecondLast ? key.GetAt(length - 2) : 0;
    int32_t start = 0;
    while (start < length && IsStrippedKeyUnit(key.GetAt(start)))
        ++start;
    int32_t end = length;
    while (end > start && IsStrippedKeyUnit(key.GetAt(end - 1)))
        --end;
    YString stripped = key.Mid(start, end - start);
    if (keepSecondLast)
        stripped.Append(secondLast);
    if (keepLast)
        stripped.Append(last);
    return stripped;
}

void YParameter::StoreModulator(YStoreContext& context, const YString& key)
{
    YModulator* modulator = GetModulator();
    if (modulator == nullptr || context.node == nullptr)
        return;
    YString itemName(YString::Literal("MOD"));
    itemName.Append(key.GetRef());
    YXMLNode* item = context.node->GetOrAddSubItem(itemName.GetRef());
    YStoreContext child = context.ChildContext(item);
    modulator->Store(child);
    if (item->GetAttributeCount() == 0 && item->GetFirstSubItem() == nullptr)
        context.node->RemoveSubItem(item);
}

void YParameter::AddNamePrefix(const YString& prefix)
{
    if (HostName.IsEmpty())
        HostName = Name;
    Name = YTinyString(JoinNameParts(prefix, YString(Name)));
}

void YParameter::ControlValueChanged()
{
    if ((Flags & kFollowsControl) != 0)
        NotifyValueChanged(true, false, true);
}

void YParameter::ControlTouched(int32_t gesture)
{
    if ((Flags & kForwardsGestures) != 0)
        GestureRequested.ExecuteImmediately({nullptr, this, 0, gesture});
}

bool YParameter::TakesPartInStore(const YStoreContext& context) const
{
    if ((Flags & kStored) == 0 || context.node == nullptr)
        return false;
    if ((Flags & kInPresets) == 0 && context.IsPresetDocument())
        return false;
    return true;
}

} // namespace corvale
