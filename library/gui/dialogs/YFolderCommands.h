#pragma once

#include <cstdint>

namespace corvale
{

class YDirectoryTree;
class YLayout;
struct YButtonValuePayload;

// The command bar of a directory tree: "Create", "Rename" and "Delete" into the layout (null: a
// new bottom side layout of the tree); for a tree whose root is the drive list also the location
// buttons "Root", "Home", "Desktop", "Documents" and "Downloads", then "Drives" and "Favourites",
// in a new left side layout. Plain buttons draw without a background frame. GUI thread.
void CreateFolderCommandBar(YDirectoryTree* tree, YLayout* layout, bool plainButtons);

// The commands of a directory tree's command bar (CreateFolderCommandBar). Each works on
// the tree's selected folder (the root when nothing is selected), asks through the edit dialog and
// the question box, and shows a failed file operation's message in an error box. The choice
// handlers read the chosen value of the tree's path menu. GUI thread.

// Asks "Enter new directory name", creates the folder (a name holding "/" makes nested ones) below
// the selected folder and selects it. A name with a ".." level, an absolute path or a level too
// long for the file system keeps the dialog open with its hint (ShowNameDialog, a folder path);
// below the drive list any name is refused with an error box.
void CreateDirectoryCommand(YDirectoryTree* tree);
// Asks for the selected folder's new name and renames it on disk and in its row. A name holding
// "/", the name "..", or one too long for the file system keeps the dialog open with its hint
// (ShowNameDialog, a folder name).
void RenameDirectoryCommand(YDirectoryTree* tree);
// Asks (default "No") and deletes the selected folder with everything in it; the node leaves the
// tree. When the deletion fails part-way the error is shown and the parent reads its folders
// again, so the tree shows what is left. The drive list and a drive ("/", the home folder) are
// never deleted.
void DeleteDirectoryCommand(YDirectoryTree* tree);
// The location button of the event's button: its path (the button's kLocationIndexKey value into
// the tree's location paths) becomes the root, captioned with the path ("Root" for the drive list).
void LocationButtonCommand(YDirectoryTree* tree, const YButtonValuePayload& event);
// Opens the drives as the tree's path menu; PathMenuChoiceCommand handles the choice.
void DrivesMenuCommand(YDirectoryTree* tree);
// Opens the favourites (sorted, then "Add selected directory to favourites" and "Remove selected
// directory from favourites") as the tree's path menu; FavouritePathsCommand handles the choice.
void FavouritesMenuCommand(YDirectoryTree* tree);
// The chosen drive becomes the root, captioned with its path; a negative value does nothing.
void PathMenuChoiceCommand(YDirectoryTree* tree);
// Adds the current folder to the favourites (10000), removes it (10001), or goes to the chosen
// favourite, offering to remove one whose folder is gone.
void FavouritePathsCommand(YDirectoryTree* tree);

} // namespace corvale
