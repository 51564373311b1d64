/*
 * Builds a directory tree's command bar and carries out what its buttons and two popup menus ask
 * for. Each click handler captures the tree and calls a command below, which asks the user where
 * needed, changes the disk through YFile and brings the tree's nodes into line. The menus work in
 * two steps: one command fills the tree's menuPaths and opens the path menu with list indices as
 * entry values, and the handler run on closing looks the chosen value up in that same list. So
 * menuPaths must stay unchanged while a menu is open, and locationPaths must keep the order of
 * kLocations.
 */
#include "gui/dialogs/YFolderCommands.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/strings/YStringArray.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YListItem.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/dialogs/YFavouritePaths.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLEntities.h"
#include "module/YDataFolders.h"
#include "plugin/configuration/YPluginDefinition.h"

namespace corvale
{
namespace
{

constexpr uint8_t kCommandAlignment = 24;
constexpr uint32_t kDrivesColour = 0xFF007F1Bu;
constexpr uint32_t kFavouritesColour = 0xFF7F0000u;

// The location buttons in their order, with the system folders behind them ("Root": the drive
// list) and the standard icon each shows above its caption, as "Drives" and "Favourites" do.
struct LocationRow
{
    // Also gives the button its name, with whitespace removed.
    const char* caption;
    // Handed to GetSystemFolderPath; a negative kind skips that lookup and gives the empty path.
    int32_t folderKind;
    const char* icon;
};
// A row's position links button and path: "Desktop" is row 2, so its button carries 2 and
// locationPaths[2] holds its folder.
constexpr LocationRow kLocations[] = {
    {"Root", -1, "directoryup"},
    {"Home", kFolderUserHome, "user"},
    {"Desktop", kFolderDesktop, "layout"},
    {"Documents", kFolderDocuments, "report"},
    {"Downloads", kFolderDownloads, "download"},
};

YString FormatWith(const char* messageTemplate, const YString& value)
{
    return YFormatter(messageTemplate).AddString(value).GetResult();
}

void ShowError(YDirectoryTree* tree, const YString& message)
{
    ShowErrorMessage(tree, YSharedCaption(message, kCommandAlignment));
}

void Inform(YDirectoryTree* tree, const char* messageTemplate, const YString& folder)
{
    ShowInformation(tree, YSharedCaption(FormatWith(messageTemplate, folder), kCommandAlignment), YString());
}

void RefuseName(YDirectoryTree* tree, const YString& name)
{
    ShowError(tree, FormatWith("Invalid directory name \"{0}\".", name));
}

// A drive stands for a whole file system: "/" or the home folder.
bool IsDrive(const YString& path)
{
    YStringArray drives;
    YFile::GetDrives(drives);
    for (int32_t i = 0; i < drives.Count(); ++i)
        if (drives[i] == path)
            return true;
    return false;
}

// Posts the tree's selection event to the global queue instead of raising it here, so listeners
// run after the command has finished with the nodes.
void QueueListChange(YDirectoryTree* tree)
{
    tree->onSelect.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, tree, 0});
}

// The empty path stands for the drive list. A system folder that cannot be determined gives it
// too: the exception ends here, so the rest of the bar is still built.
YString LocationPath(int32_t folderKind)
{
    if (folderKind < 0)
        return YString();
    try
    {
        return GetSystemFolderPath(folderKind);
    }
    catch (const YException&)
    {
        return YString();
    }
}

// The tree is the button's parent whichever layout places it; OpenPathMenu later looks among the
// tree's children for a button by this name.
YButton* AddButton(YDirectoryTree* tree, YLayout* layout, const YString& name, const YSharedCaption& caption,
                   bool plainButtons)
{
    auto* button = new YButton(tree, name, caption);
    if (plainButtons)
        button->ShowBackground(false);
    layout->Add(button);
    return button;
}

// Opens the tree's path menu below the button that asked for it (the tree's corner without one).
void OpenPathMenu(YDirectoryTree* tree, YPopupMenu* menu, const char* buttonName)
{
    menu->Actualise();
    YPoint at{tree->windowOrigin.x, tree->windowOrigin.y};
    // A button at (10, 40) that is 30 high puts the menu at (10, 70), directly under its left
    // edge. The loop does not stop at a match, so with equal names the later child decides.
    for (int32_t i = 0; i < tree->GetChildCount(); ++i)
        if (YControl* child = tree->GetChild(i); child->GetName() == YString(buttonName))
            at = YPoint{child->windowOrigin.x, child->windowOrigin.y + child->size.height};
    menu->ShowPopup(at);
}

// The value chosen in the tree's path menu; -1 when nothing was chosen.
int32_t ChosenMenuValue(const YDirectoryTree* tree)
{
    return tree->pathMenu != nullptr ? tree->pathMenu->chosenValue : -1;
}

// The value is what ChosenMenuValue reports when this entry is picked: a path entry passes its
// index in menuPaths, the two favourites commands pass constants of their own.
void AddMenuEntry(YPopupMenu* menu, const YString& text, const char* icon, int32_t value)
{
    menu->GetMenuItems().Add(new YListItem(text, YStandardNames::FindIcon(YString(icon)), value, 0));
}

} // namespace

// --- The bar ---------------------------------------------------------------------------------------

void CreateFolderCommandBar(YDirectoryTree* tree, YLayout* layout, bool plainButtons)
{
    YLayout* bottom = layout != nullptr ? layout : new YSideLayout(tree, 3);
    const auto command = [tree, bottom, plainButtons](const char* name, const char* caption, void (*run)(YDirectoryTree*)) {
        YButton* button = AddButton(tree, bottom, YString(name), YSharedCaption(caption, kCommandAlignment), plainButtons);
        // Captured by value, because the handler runs after this function's locals are gone.
        button->onClick.Subscribe(tree, [tree, run](const YButtonValuePayload&) { run(tree); });
    };
    command("create", "Create", &CreateDirectoryCommand);
    command("rename", "Rename", &RenameDirectoryCommand);
    command("delete", "Delete", &DeleteDirectoryCommand);
    // The other buttons serve only a tree whose root is the drive list.
    if (tree->GetDirectoryRoot() == nullptr || !tree->GetDirectoryRoot()->GetPath().IsEmpty())
        return;
    // Emptied first so that entry i belongs to row i of kLocations, even when a bar is built again
    // for the same tree.
    tree->locationPaths.Clear();
    auto* left = new YSideLayout(tree, 0);
    for (int32_t i = 0; i < int32_t(std::size(kLocations)); ++i)
    {
        // The path is resolved once, while the bar is built; a click uses this stored value.
        tree->locationPaths.Add(LocationPath(kLocations[i].folderKind));
        YString name(kLocations[i].caption);
        name.RemoveWhitespace();
        YButton* button = AddButton(
            tree, left, name,
            YSharedCaption(kLocations[i].caption, YStandardNames::FindIcon(YString(kLocations[i].icon)), YCaption::kImageAbove),
            plainButtons);
        // The location buttons share one command, and this index is how it tells them apart.
        button->AttachValue(YDirectoryTree::kLocationIndexKey, i);
        button->onClick.Subscribe(tree, [tree](const YButtonValuePayload& event) { LocationButtonCommand(tree, event); });
    }
    // DrivesMenuCommand finds this button by the name "Drives" to place its menu; a new name has
    // to be changed there as well. "Favourites" is tied to FavouritesMenuCommand in the same way.
    YButton* drives = AddButton(tree, left, YString("Drives"),
                                YSharedCaption("Drives", YStandardNames::FindIcon(YString("drive")), YCaption::kImageAbove),
                                plainButtons);
    drives->colorize = kDrivesColour;
    drives->onClick.Subscribe(tree, [tree](const YButtonValuePayload&) { DrivesMenuCommand(tree); });
    YButton* favourites =
        AddButton(tree, left, YString("Favourites"),
                  YSharedCaption("Favourites", YStandardNames::FindIcon(YString("heartfull")), YCaption::kImageAbove),
                  plainButtons);
    favourites->colorize = kFavouritesColour;
    favourites->onClick.Subscribe(tree, [tree](const YButtonValuePayload&) { FavouritesMenuCommand(tree); });
}

// --- Folder commands -------------------------------------------------------------------------------

void CreateDirectoryCommand(YDirectoryTree* tree)
{
    // With nothing selected the new folder goes below the root; the parent is null only when the
    // tree has no root either.
    YDirectoryNode* parent = tree->GetSelected() != nullptr ? tree->GetSelected() : tree->GetDirectoryRoot();
    const YString parentPath = parent != nullptr ? parent->GetPath() : YString();
    // The name may make nested folders ("a/b"); one that would leave the folder, shows nothing or
    // is too long for its file system keeps the dialog open with what is wrong with it.
    YString name;
    if (!ShowNameDialog(tree, YString("Enter new directory name"), name, YNamedEntry::kFolderPath,
                        parentPath))
        return;
    if (parent == nullptr)
        return;
    // Below the drive list a name would be made relative to the process's working folder.
    if (parentPath.IsEmpty())
    {
        RefuseName(tree, name);
        return;
    }
    // For the parent "/data" and the name "a/b" this is "/data/a/b", and CreatePath makes both
    // levels.
    const YString path = CombinePath(parentPath, name);
    try
    {
        YFile::CreatePath(path);
    }
    catch (const YException& error)
    {
        ShowError(tree, error.GetMessage());
    }
    // Runs after a failure too, since some levels of a nested name may already exist. The parent
    // has to forget its folders before SelectPath, so that they are read again and the new one can
    // be found.
    tree->ForgetFolder(parent);
    tree->SelectPath(path, true);
    tree->Actualise();
}

void RenameDirectoryCommand(YDirectoryTree* tree)
{
    YDirectoryNode* node = tree->GetSelected();
    // The root is the folder the whole tree stands on.
    if (node == nullptr || node == tree->GetRoot())
        return;
    const YString oldPath = node->GetPath();
    // Goes in as the current name for the user to edit and comes back as the new one.
    YString answer = node->displayName;
    if (!ShowNameDialog(tree, FormatWith("Rename directory \"{0}\" to", node->displayName), answer,
                        YNamedEntry::kFolder, GetParentPath(oldPath)))
        return;
    // Only the last level changes: "/data/old" with the answer "new" becomes "/data/new".
    const YString newPath = CombinePath(GetParentPath(oldPath), answer);
    try
    {
        // The disk comes first: when Rename throws, both assignments below are skipped and the
        // node keeps the name the folder still has.
        YFile::Rename(oldPath, newPath);
        // A personal folder of the drive list is named by its full path.
        node->name = node->fullPathName ? newPath : answer;
        // The row shows the last level alone, even where the node's name is the full path: "new"
        // for "/data/new".
        node->displayName = answer;
    }
    catch (const YException& error)
    {
        ShowError(tree, error.GetMessage());
    }
    tree->Actualise();
    QueueListChange(tree);
}

void DeleteDirectoryCommand(YDirectoryTree* tree)
{
    YDirectoryNode* node = tree->GetSelected();
    if (node == nullptr)
        return;
    // A copy, so it stays usable after the node itself has left the tree.
    const YString path = node->GetPath();
    // The drive list stands for all drives; a drive is a whole file system.
    if (path.IsEmpty() || IsDrive(path))
        return;
    YSharedCaption question;
    // The text is markup, so the folder's name is encoded; a folder called "a<b" would otherwise
    // be read as the start of a tag.
    question.Edit().SetMarkup(FormatWith("Are you sure you want to delete directory<p><p singleline=1><cred>{0}</cred><p><p>and "
                                         "all subdirectories?",
                                         EncodeXMLEntities(node->name)));
    question.Edit().alignment = kCommandAlignment;
    if (!AskQuestion(tree, question, false, YString()))
        return;
    try
    {
        YFile::DeleteAllFiles(path);
    }
    catch (const YException& error)
    {
        ShowError(tree, error.GetMessage());
        // What was deleted before the failure is gone: the folder above reads what is left.
        auto* parent = static_cast<YDirectoryNode*>(node->GetParent());
        // A node without a parent forgets its own folders instead. The node may go with its
        // parent's list, so from here on only the copied path is used.
        tree->ForgetFolder(parent != nullptr ? parent : node);
        tree->SelectPath(path, true);
        tree->Actualise();
        return;
    }
    // Reached only when the deletion went through, so the row never disappears while its folder is
    // still on disk. The node must not be used after this.
    tree->RemoveNode(node, false);
    QueueListChange(tree);
}

void LocationButtonCommand(YDirectoryTree* tree, const YButtonValuePayload& event)
{
    if (event.button == nullptr)
        return;
    // A button without an attached index yields -1, which the range check below turns away. The
    // value is narrowed to 32 bits only after it is known to lie within the list.
    const int64_t index = event.button->GetAttached().GetValue(YDirectoryTree::kLocationIndexKey, -1);
    if (index < 0 || index >= tree->locationPaths.Count())
        return;
    tree->SetRoot(tree->locationPaths[int32_t(index)], true, true);
}

// --- Path menus ------------------------------------------------------------------------------------

void DrivesMenuCommand(YDirectoryTree* tree)
{
    tree->menuPaths.Clear();
    YFile::GetDrives(tree->menuPaths);
    // Leaves before a menu is made, so an empty one is never opened.
    if (tree->menuPaths.Count() == 0)
        return;
    YPopupMenu* menu = tree->ReplacePathMenu();
    for (int32_t i = 0; i < tree->menuPaths.Count(); ++i)
        AddMenuEntry(menu, tree->menuPaths[i], "drive", i);
    // The event's data is not needed: the handler reads the choice from the tree's path menu.
    menu->onClosed.Subscribe(tree, [tree](const YControlNotifyPayload&) { PathMenuChoiceCommand(tree); });
    OpenPathMenu(tree, menu, "Drives");
}

void PathMenuChoiceCommand(YDirectoryTree* tree)
{
    const int32_t value = ChosenMenuValue(tree);
    // Turns away the -1 of a menu closed without a choice as well as an index past the list.
    if (value < 0 || value >= tree->menuPaths.Count())
        return;
    tree->SetRoot(tree->menuPaths[value], true, true);
}

void FavouritesMenuCommand(YDirectoryTree* tree)
{
    YPopupMenu* menu = tree->ReplacePathMenu();
    tree->menuPaths.Clear();
    // A failed read is not reported here, and the menu still opens with its two commands.
    try
    {
        YFavouritePaths::ReadPaths(YFavouritePaths::GetFilePath(tree), tree->menuPaths);
    }
    catch (const YException&)
    {
        // No data folder: no favourites.
    }
    // Must come before the entries are made, because each entry's value is its index: "/b" and
    // "/A" become "/A" with 0 and "/b" with 1. Sorting later would pair entries with the wrong
    // paths.
    tree->menuPaths.SortNoCase();
    for (int32_t i = 0; i < tree->menuPaths.Count(); ++i)
        AddMenuEntry(menu, tree->menuPaths[i], "directory", i);
    if (tree->menuPaths.Count() > 0)
        menu->AddSeparator();
    AddMenuEntry(menu, YString("Add selected directory to favourites"), "add", YFavouritePaths::kAddValue);
    AddMenuEntry(menu, YString("Remove selected directory from favourites"), "delete", YFavouritePaths::kRemoveValue);
    menu->onClosed.Subscribe(tree, [tree](const YControlNotifyPayload&) { FavouritePathsCommand(tree); });
    OpenPathMenu(tree, menu, "Favourites");
}

void FavouritePathsCommand(YDirectoryTree* tree)
{
    const int32_t value = ChosenMenuValue(tree);
    if (value < 0)
        return;
    const YString current = tree->GetNodePath(tree->GetSelected());
    try
    {
        // Inside the try block because finding the file can fail; here the user has asked for
        // something, so the error is shown.
        const YString file = YFavouritePaths::GetFilePath(tree);
        // Both commands are handled before the value is taken as an index into menuPaths.
        if (value == YFavouritePaths::kRemoveValue)
        {
            if (!YFavouritePaths::Remove(file, current))
                Inform(tree, "Directory '{0}' is not present in the Favourites.", current);
            return;
        }
        if (value == YFavouritePaths::kAddValue)
        {
            // Compares with the list read when the menu was opened, ignoring case: "/Data" counts
            // as present when "/data" is stored.
            for (int32_t i = 0; i < tree->menuPaths.Count(); ++i)
                if (CompareNoCase(tree->menuPaths[i].GetRef(), current.GetRef()) == 0)
                {
                    Inform(tree, "Directory '{0}' already is in the Favourites.", current);
                    return;
                }
            YFavouritePaths::Add(file, current);
            return;
        }
        if (value >= tree->menuPaths.Count())
            return;
        const YString favourite = tree->menuPaths[value];
        if (YFile::DirectoryExists(favourite))
        {
            // The root goes back to the drive list first, since the favourite may lie outside the
            // folder the tree currently stands on.
            tree->SetRoot(YString(), true, true);
            tree->SelectPath(favourite, true);
            return;
        }
        const YSharedCaption question(
            FormatWith("Directory '{0}' doesn't exist. Do you want to remove it from the favourites?", favourite),
            kCommandAlignment);
        // Here "Yes" is the default, unlike when deleting a folder: only an entry of the list is
        // lost, its folder being gone already.
        if (AskQuestion(tree, question, true, YString()))
            YFavouritePaths::Remove(file, favourite);
    }
    catch (const YException& error)
    {
        ShowError(tree, error.GetMessage());
    }
}

} // namespace corvale
