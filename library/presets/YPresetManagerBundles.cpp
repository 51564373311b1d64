// Preset bundles: a folder of an index with everything below it, written to one file and read
// back into another folder, replacing its contents or beside them.

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"

#include <vector>

namespace corvale
{

namespace
{

constexpr YHashedName kBundleInfo = YHashedName::Constant("info");
constexpr YHashedName kBundleFolderName = YHashedName::Constant("Name");

bool IsBundleElement(const YXMLNode& element, const char* name)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef(name)) == 0;
}

// Raises the missing-attribute message for the first folder of the bundle's folder tree (the
// "Directory" children of the root and of its folders, at any depth) without "Name".
void CheckBundleFolderNames(const YXMLNode& bundle)
{
    std::vector<const YXMLNode*> pending{&bundle};
    while (!pending.empty())
    {
        const YXMLNode* folder = pending.back();
        pending.pop_back();
        for (const YXMLNode* child = folder->GetFirstSubItem(); child != nullptr; child = child->GetNext())
        {
            if (!IsBundleElement(*child, "Directory"))
                continue;
            child->GetRequiredAttribute(kBundleFolderName);
            pending.push_back(child);
        }
    }
}

} // namespace

void YPresetManager::WritePresetBundle(const YXMLNode& folder, const YString& path)
{
    YXMLNode::SaveToFile(folder, path, true);
}

void YPresetManager::ReadPresetBundle(const YString& path, YXMLNode& bundle)
{
    YFileStream file(path, YFileStream::kRead);
    YXMLNode::LoadFromStream(bundle, file);
    file.Close();
}

int32_t YPresetManager::PrefixPresetInformation(YXMLNode& bundle, const YString& text)
{
    int32_t count = 0;
    YXMLTreeIterator walk(bundle);
    while (walk.Next())
    {
        YXMLNode& element = *walk.GetCurrent();
        if (&element == &bundle || !IsBundleElement(element, "preset"))
            continue;
        ++count;
        if (text.IsEmpty())
            continue;
        YString info(text);
        info.Append(element.GetAttributeString(kBundleInfo, YString()).GetRef());
        info.TrimLeft();
        info.TrimRight();
        element.SetAttribute(kBundleInfo, YVariant(info));
    }
    return count;
}

int32_t YPresetManager::ImportPresetBundle(YXMLNode& folder, const YXMLNode& bundle, bool replace)
{
    CheckBundleFolderNames(bundle);
    if (!replace)
        return MergePresetTreeWhole(folder, const_cast<YXMLNode&>(bundle), -1, kMergeAdd, false);
    // The copies are made before the folder's contents go, so that a failure leaves them.
    YXMLNode copies(folder.GetName().GetRef());
    copies.CopySubItems(bundle);
    folder.FreeSubItems();
    while (YXMLNode* child = copies.GetFirstSubItem())
        folder.AppendSubItem(child);
    return folder.CountSubItemsRecursive(YTextRef("preset"));
}

} // namespace corvale
