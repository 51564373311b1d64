/*
 * Keeps a list of favourite folders in an XML file and holds nothing in memory between calls. Add
 * and Remove each load the document, change one element and save it whole, so elements they do not
 * recognise stay in it. ReadPaths swallows errors, while the other functions let them reach the
 * caller.
 */
#include "gui/dialogs/YFavouritePaths.h"

#include "core/YException.h"
#include "core/strings/YStringArray.h"
#include "gui/controls/YControl.h"
#include "gui/windows/YGuiModule.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"

namespace corvale
{
namespace
{

bool IsPathElement(const YXMLNode& element)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef("Path")) == 0;
}

// The stream lives only for this call, so the file is no longer held open when Add or Remove
// writes to the same path.
void ReadInto(const YString& filePath, YXMLNode& document)
{
    YFileStream file(filePath, YFileStream::kRead);
    YXMLNode::LoadFromStream(document, file);
}

} // namespace

YString YFavouritePaths::GetFilePath(const YControl* control)
{
    const YString name(kFileName);
    if (const YGuiModule* module = control != nullptr ? control->GetModule() : nullptr)
        return module->GetDataPath_File_User(name, false);
    return YDataFolders::Process()->GetDataPath_File_User(YString(), name, false);
}

// Appends to the array without clearing it, so a caller that wants just the stored paths passes an
// empty one.
void YFavouritePaths::ReadPaths(const YString& filePath, YStringArray& paths) noexcept
{
    try
    {
        YXMLNode document;
        ReadInto(filePath, document);
        for (YXMLNode* item = document.GetFirstSubItem(); item != nullptr; item = item->GetNext())
            if (IsPathElement(*item))
                paths.Add(item->GetValue().GetString());
    }
    catch (...)
    {
        // A missing or unreadable file has no favourites.
    }
}

void YFavouritePaths::Load(const YString& filePath, YXMLNode& document) { ReadInto(filePath, document); }

void YFavouritePaths::Add(const YString& filePath, const YString& folder)
{
    YXMLNode document(YTextRef("FavouritePaths"));
    // Only a missing file starts an empty list: one that cannot be read stays as it is.
    if (YFile::Exists(filePath))
        Load(filePath, document);
    // No search for an equal folder comes first, so adding a folder twice stores it twice, and
    // Remove then takes out one per call.
    document.AddSubItem(YTextRef("Path"))->SetValue(YVariant(folder));
    YXMLNode::SaveToFileDirect(document, filePath, false);
}

bool YFavouritePaths::Remove(const YString& filePath, const YString& folder)
{
    YXMLNode document(YTextRef("FavouritePaths"));
    Load(filePath, document);
    for (YXMLNode* item = document.GetFirstSubItem(); item != nullptr; item = item->GetNext())
        if (IsPathElement(*item) && CompareNoCase(item->GetValue().GetString().GetRef(), folder.GetRef()) == 0)
        {
            // The loop must end here: the deleted item can no longer be asked for its next one.
            item->Delete();
            YXMLNode::SaveToFileDirect(document, filePath, false);
            return true;
        }
    return false;
}

} // namespace corvale
