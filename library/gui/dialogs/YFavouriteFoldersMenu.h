#pragma once

#include "core/strings/YString.h"

namespace corvale
{

class YControl;
class YTextParameter;

// The "Favourites" menu of a file-path text parameter's selector panel: the remembered folders of
// "FavoriteDirectories.xml" in the user's data folder (root "FavoriteDirectories", one "Dir" per
// favourite in menu order with its "Path", else its value text, and its custom path flag
// "Global"), then "Create new favorite" or, when the parameter's text is a favourite, "Delete
// this favorite". A missing or unreadable file lists nothing; a file that exists but does not
// read is never written over (the command shows its error). Errors show in an error box owned by
// the panel. GUI thread.
class YFavouriteFoldersMenu
{
public:
    static constexpr int32_t kCommandValue = 10000;

    // The file's path in the data folder of the control's module.
    static YString GetFilePath(const YControl* control);
    // Runs the menu below the panel; answers true when a favourite was chosen (the parameter's
    // custom path flag and text then are the favourite's: the caller announces the change and
    // lays the panel out again).
    static bool Run(YControl* panel, YTextParameter& parameter);
};

} // namespace corvale
