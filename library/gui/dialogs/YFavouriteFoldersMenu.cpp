/*
 * Shows a modal menu of remembered folders for a text parameter, then either copies the chosen
 * folder into the parameter or adds or removes the parameter's current text as a favourite. Run
 * works on a vector read from the XML file for that one call: the menu values are indexes into it,
 * and kCommandValue marks the command item. Only the command writes the file, and it writes the
 * whole vector, so a favourite keeps its place by its position there.
 */
#include "gui/dialogs/YFavouriteFoldersMenu.h"

#include "core/YException.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YListItem.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/windows/YGuiModule.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "plugin/parameters/YTextParameter.h"

#include <vector>

namespace corvale
{

namespace
{

// One remembered folder. Its index in the vector serves as its menu value and gives its place
// among the Dir elements of the file.
struct YFavouriteFolder
{
    YString path;
    bool global = false;
};

// Reads the favourites; a missing or unreadable file gives none. Answers whether the file read.
bool ReadFavouriteFolders(const YString& filePath, std::vector<YFavouriteFolder>& favourites) noexcept
{
    // The document loads completely before the first favourite is appended, so a load error leaves
    // the vector as it came in. Everything is caught because the function is noexcept, where an
    // escaping exception would end the program.
    try
    {
        YXMLNode document(YTextRef("FavoriteDirectories"));
        YFileStream file(filePath, YFileStream::kRead);
        YXMLNode::LoadFromStream(document, file);
        for (YXMLNode* item = document.GetFirstSubItem(); item != nullptr; item = item->GetNext())
        {
            if (CompareNoCase(item->GetName().GetRef(), YTextRef("Dir")) != 0)
                continue;
            YFavouriteFolder favourite;
            const YXMLAttribute* path = item->FindAttribute("Path");
            favourite.path = path != nullptr ? path->GetValue().GetString() : item->GetValue().GetString();
            const YXMLAttribute* global = item->FindAttribute("Global");
            favourite.global = global != nullptr && global->GetValue().GetBool();
            favourites.push_back(favourite);
        }
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// Builds a new document instead of changing the one that was read, so elements other than Dir and
// attributes other than these two do not survive a rewrite.
void WriteFavouriteFolders(const YString& filePath, const std::vector<YFavouriteFolder>& favourites)
{
    YXMLNode document(YTextRef("FavoriteDirectories"));
    for (const YFavouriteFolder& favourite : favourites)
    {
        YXMLNode* item = document.AddSubItem(YTextRef("Dir"));
        item->SetAttribute("Path", YVariant(favourite.path));
        item->SetAttribute("Global", YVariant(favourite.global));
    }
    YXMLNode::SaveToFileDirect(document, filePath, false);
}

} // namespace

YString YFavouriteFoldersMenu::GetFilePath(const YControl* control)
{
    const YString name(kLiteral, "FavoriteDirectories.xml");
    // A null control, or one without a module, falls back to the data folders of the process.
    if (const YGuiModule* module = control != nullptr ? control->GetModule() : nullptr)
        return module->GetDataPath_File_User(name, false);
    return YDataFolders::Process()->GetDataPath_File_User(YString(), name, false);
}

bool YFavouriteFoldersMenu::Run(YControl* panel, YTextParameter& parameter)
{
    try
    {
        const YString filePath = GetFilePath(panel);
        std::vector<YFavouriteFolder> favourites;
        const bool read = ReadFavouriteFolders(filePath, favourites);
        const YString text = parameter.GetText();
        // The loop runs to its end, so with duplicates the last match counts: for "C:/A" and
        // "c:/a" with the text "C:/a" matching becomes 1, and the delete command removes that one
        // and keeps the first.
        int32_t matching = -1;
        for (size_t i = 0; i < favourites.size(); ++i)
            if (CompareNoCase(favourites[i].path.GetRef(), text.GetRef()) == 0)
                matching = int32_t(i);

        YPopupMenu menu(panel, YString(kLiteral, "FavoriteDirectoriesMenu"));
        for (size_t i = 0; i < favourites.size(); ++i)
        {
            // An empty path is a valid favourite. It shows as "default", and choosing it sets the
            // parameter's text to the empty text.
            const YString caption = favourites[i].path.IsEmpty() ? YString(kLiteral, "default") : favourites[i].path;
            menu.GetMenuItems().Add(new YListItem(YSharedCaption(caption, uint8_t(24)), intptr_t(i)));
        }
        menu.AddSeparator();
        menu.GetMenuItems().Add(new YListItem(
            YSharedCaption(matching >= 0 ? "Delete this favorite" : "Create new favorite", uint8_t(24)), kCommandValue));
        menu.Actualise();
        // The menu opens at the panel's lower left corner: a panel at y 100 with height 24 puts it
        // at y 124.
        const YPoint at{panel->windowOrigin.x, panel->windowOrigin.y + panel->size.height};
        if (menu.ShowModal(at) != 1 || menu.chosenValue < 0)
            return false;
        const int32_t chosen = menu.chosenValue;
        if (chosen != kCommandValue)
        {
            if (chosen >= int32_t(favourites.size()))
                return false;
            parameter.customPath = favourites[size_t(chosen)].global;
            parameter.SetText(favourites[size_t(chosen)].path);
            return true;
        }
        // A file that exists but did not read is not written over: reading it again raises its
        // error for the box.
        if (!read && YFile::Exists(filePath))
        {
            YFileStream file(filePath, YFileStream::kRead);
            YXMLNode document;
            YXMLNode::LoadFromStream(document, file);
        }
        if (matching >= 0)
            favourites.erase(favourites.begin() + matching);
        else
            favourites.push_back(YFavouriteFolder{text, parameter.customPath});
        WriteFavouriteFolders(filePath, favourites);
    }
    catch (const YException& error)
    {
        ShowErrorMessage(panel, YSharedCaption(error.GetMessage(), uint8_t(24)));
    }
    // Reached after the command and after an error. The parameter is unchanged in both cases, so
    // the caller has nothing to announce.
    return false;
}

} // namespace corvale
