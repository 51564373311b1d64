#include "plugin/parameters/YTextParameter.h"

#include "core/YHashedName.h"
#include "core/YScopedLock.h"
#include "io/YXMLNode.h"

namespace corvale
{

void YTextParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                           const YTinyString& description, const YString& initialText, int32_t kind, int64_t extra)
{
    Initialize(owner, name, shortName, description);
    Flags |= kImmediate;
    Flags &= ~uint32_t(kFollowsControl);
    kindBits = kind == 1 ? kFolderPath : (kind == 2 ? kFilePath : 0);
    if (kindBits != kFilePath)
        Flags |= kNotListed;
    extraValue = extra;
    defaultText = initialText;
    WriteText(initialText);
}

YString YTextParameter::GetValueText() const
{
    const YString current = GetText();
    const int32_t length = current.GetLength();
    int32_t start = 0;
    int32_t end = length;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = current.GetAt(i);
        if (unit == u'\\' || unit == u'/')
            start = i + 1;
    }
    for (int32_t i = length - 1; i >= start; --i)
    {
        if (current.GetAt(i) == u'.')
        {
            end = i;
            break;
        }
    }
    return current.Mid(start, end - start);
}

YString YTextParameter::GetText() const
{
    YScopedLock guard(lock);
    return text;
}

bool YTextParameter::TryCopyText(YString& target) const
{
    if (!lock.Lock(false, true, false))
        return false;
    struct Release
    {
        YCriticalSection& section;
        ~Release() { section.Unlock(true); }
    } release{lock};
    target = text;
    return true;
}

bool YTextParameter::WriteText(const YString& newText)
{
    YScopedLock guard(lock);
    if (text == newText)
        return false;
    text = newText;
    return true;
}

bool YTextParameter::SetText(const YString& newText)
{
    if (!WriteText(newText))
        return false;
    NotifyValueChanged(true, true, true);
    return true;
}

void YTextParameter::Store(YStoreContext& context, bool sectionMode)
{
    if (!TakesPartInStore(context))
        return;
    if (context.IsStoring())
    {
        context.node->SetAttribute(YHashedName(GetStoreKey(true, sectionMode)), YVariant(GetText()));
        return;
    }
    const YXMLAttribute* attribute =
        context.node->FindAttribute(YHashedName(GetStoreKey(context.IsNewFormat(), sectionMode)));
    SetText(attribute != nullptr ? attribute->GetValue().GetString() : YString());
}

} // namespace corvale
