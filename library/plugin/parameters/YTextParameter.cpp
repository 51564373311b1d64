/*
 * Holds a text under one lock and, for the file kind, a scanned folder listing with a selected
 * index under a second lock. RescanFiles fills the list from the current path; SetNormalizedValue
 * then picks an entry and swaps the file name in the text, while NormalizedToText names an entry
 * without changing anything. Where both locks are held, the list lock is taken first. The selected
 * position is also published in an atomic, so GetNormalizedValue needs no lock.
 */
#include "plugin/parameters/YTextParameter.h"

#include "core/maps/YHashedName.h"
#include "core/threads/YScopedLock.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The file of a list that a normalised value selects: the integer nearest to (n - 1) x.
int32_t SelectedFileFor(double normalized, int32_t count)
{
    // Non-finite input selects the first file; clamp alone would let a NaN through to lround.
    const double x = std::isfinite(normalized) ? std::clamp(normalized, 0.0, 1.0) : 0.0;
    // With 5 files, 0.6 gives 4 x 0.6 = 2.4 and selects index 2.
    return int32_t(std::lround(double(count - 1) * x));
}

} // namespace

void YTextParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                           const YTinyString& description, const YString& initialText, int32_t kind, int64_t extra)
{
    Initialize(owner, name, shortName, description);
    Flags |= kImmediate;
    Flags &= ~uint32_t(kFollowsControl);
    kindBits = kind == 1 ? kFolderPath : (kind == 2 ? kFilePath : 0);
    customPath = false;
    visibleRows = 8;
    {
        YScopedLock guard(listLock);
        // A negative index makes the next RescanFiles list the folder even when the path is
        // unchanged.
        selectedIndex = -1;
    }
    if (kindBits != kFilePath)
        Flags |= kNotListed;
    extraValue = extra;
    defaultText = initialText;
    // WriteText, unlike SetText, announces nothing during set-up.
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
    // The search stops at the last separator, so a dot in a folder name is not taken for an
    // extension: "a.b/hall" gives "hall", and "x/hall.v2.txt" gives "hall.v2".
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
    // Releases the lock on every way out, also when copying the text throws.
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
    // WriteText has released the text lock by now, so code reached from here can read the text.
    NotifyValueChanged(true, true, true);
    return true;
}

void YTextParameter::Store(YStoreContext& context, bool sectionMode)
{
    if (!TakesPartInStore(context))
        return;
    const bool fileKind = (kindBits & kFilePath) != 0;
    if (context.IsStoring())
    {
        const YString key = GetStoreKey(true, sectionMode);
        context.node->SetAttribute(YHashedName(key), YVariant(GetText()));
        // The mark is written only when on; a load without it turns the custom path off.
        if (fileKind && customPath)
            context.node->SetAttribute(YHashedName(key + "CustomPath"), YVariant(int8_t(1)));
        return;
    }
    const YString key = GetStoreKey(context.IsNewFormat(), sectionMode);
    const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(key));
    if (fileKind)
    {
        const YXMLAttribute* custom = context.node->FindAttribute(YHashedName(key + "CustomPath"));
        // Set before SetText, so that whatever its notification reaches sees the path mode
        // belonging to the new text.
        customPath = custom != nullptr && custom->GetValue().GetInt() != 0;
    }
    SetText(attribute != nullptr ? attribute->GetValue().GetString() : YString());
}

YString YTextParameter::GetFullPath() const
{
    const YString current = GetText();
    if (customPath || baseFolder.IsEmpty())
        return MakeAbsolutePath(current);
    return MakeAbsolutePath(CombinePath(baseFolder, current));
}

const YFileMask* YTextParameter::GetFileFilter() const noexcept
{
    // The file kind's extra value is the address of its filter, which its creator keeps.
    return reinterpret_cast<const YFileMask*>(static_cast<intptr_t>(extraValue));
}

void YTextParameter::PublishSelection() noexcept
{
    const int32_t count = fileList.Count();
    // With 5 files, index 2 publishes 2 / 4 = 0.5, which SelectedFileFor maps back to 2. A single
    // file would make the divisor zero, so short lists publish 0.
    selectionValue.store(count < 2 ? 0.0 : double(std::max(selectedIndex, 0)) / double(count - 1),
                         std::memory_order_relaxed);
}

void YTextParameter::RescanFiles()
{
    if ((kindBits & kFilePath) == 0)
        return;
    // The text lock is taken and released in here, before the list lock, so waiting for it does
    // not keep the list busy.
    const YString full = GetFullPath();
    YScopedLock guard(listLock);
    // The test is on the full path alone: new files in the folder do not cause a scan, while a
    // step to another file by SetNormalizedValue does.
    if (selectedIndex >= 0 && CompareNoCase(full.GetRef(), lastScannedPath.GetRef()) == 0)
        return;
    lastScannedPath = full;
    const YString name = GetFileNameFromPath(full);
    const YString folder = GetParentPath(full);
    fileList.Clear();
    YStringArray names;
    YFile::GetFileList(false, true, folder, folder, false, names, GetFileFilter());
    for (const YString& entry : names)
    {
        if (YFile::IsFile(CombinePath(folder, entry)))
            fileList.Add(entry);
    }
    // Index 0 stands when no entry matches or the list is empty; being no longer negative, it also
    // prevents a second scan of the same path.
    selectedIndex = 0;
    for (int32_t i = 0; i < fileList.Count(); ++i)
    {
        if (CompareNoCase(fileList[i].GetRef(), name.GetRef()) == 0)
        {
            selectedIndex = i;
            break;
        }
    }
    PublishSelection();
}

YStringArray YTextParameter::GetFileList() const
{
    YScopedLock guard(listLock);
    return fileList;
}

int32_t YTextParameter::GetSelectedIndex() const
{
    YScopedLock guard(listLock);
    return selectedIndex;
}

double YTextParameter::GetNormalizedValue() const
{
    if ((kindBits & kFilePath) == 0)
        return 0.0;
    return selectionValue.load(std::memory_order_relaxed);
}

bool YTextParameter::SetNormalizedValue(double normalized)
{
    if ((kindBits & kFilePath) == 0)
        return false;
    {
        // The list lock, then the text lock, both only tried: a busy one leaves everything as it was.
        YTriedLock listHold(listLock);
        if (!listHold.IsHeld() || fileList.Count() < 1)
            return false;
        const int32_t chosen = SelectedFileFor(normalized, fileList.Count());
        // With five files, 0.5 and 0.6 both select index 2, so moving between them changes
        // nothing.
        if (chosen == selectedIndex)
            return false;
        YTriedLock textHold(lock);
        if (!textHold.IsHeld())
            return false;
        // The later of the two separators ends the folder part: "halls/big.txt" keeps "halls/" and
        // gets the chosen name.
        const int32_t separator = std::max(text.ReverseFindNoCase(YString::Literal("/")),
                                           text.ReverseFindNoCase(YString::Literal("\\")));
        YString changed = separator >= 0 ? text.Left(separator + 1) : YString();
        changed.Append(fileList[chosen].GetRef());
        text = changed;
        selectedIndex = chosen;
        PublishSelection();
    }
    // Posted once the block above has released both locks.
    PostChangedLater();
    return true;
}

YString YTextParameter::NormalizedToText(double normalized) const
{
    if ((kindBits & kFilePath) == 0)
        return GetValueText();
    YString file;
    {
        YTriedLock hold(listLock);
        // A busy list gives the current text's name, whatever value was asked for.
        if (!hold.IsHeld())
            return GetValueText();
        if (fileList.Count() < 1)
            return YString::Literal("Undefined");
        file = fileList[SelectedFileFor(normalized, fileList.Count())];
    }
    const int32_t dot = file.ReverseFindNoCase(YString::Literal("."));
    return dot >= 0 ? file.Left(dot) : file;
}

} // namespace corvale
