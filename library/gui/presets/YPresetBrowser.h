#pragma once

#include "core/YException.h"
#include "core/strings/YString.h"
#include "gui/controls/YControl.h"
#include "gui/standard/lists/YPresetTree.h"
#include "presets/YPresetManager.h"

#include <cstdint>

namespace corvale
{

class YButton;
class YEdit;
class YPresetList;
class YPresetNode;
class YSearchFilter;
class YSplitter;
class YXMLNode;

// The preset browser: the window in which a user manages the presets of one preset manager. A
// tree of the index's folders on the left ("tree"), the presets of the selected folder on the
// right ("listbox"), the folder, transfer, preset and exchange command rows below them, and, when
// the index holds named presets, the information field and the search row. Folders and presets are
// records of the manager's index document, not files: every command edits the document in memory
// and writes the index file at once, through SaveIndex.
//
// Commands share one recovery: RunCommand runs a command's body, and a YException from it shows
// its message in an "Error" box, makes the manager re-read its index file and rebuilds the tree,
// so the window shows what is on disk and unsaved changes in memory are dropped.
//
// The manager owns the window (its browser window) and deletes it when the index it shows
// changes. GUI thread only.
class YPresetBrowser : public YControl, public YPresetBrowserWindow, public YPresetDropTarget
{
public:
    // Builds the complete window for the manager, owned by the opening control's window (which may
    // be null in a headless build); showing it is the caller's part. Raises what reading the
    // index's folders raises (a "Directory" without "Name").
    YPresetBrowser(YPresetManager& manager, YControl* openingControl);
    ~YPresetBrowser() override;

    // --- Control operations -----------------------------------------------------------------
    // The base placement, then Actualise.
    void UpdatePlacement() override;
    // The refresh after any change of selection, switches, search text or index: the folder
    // captions, the preset list of the current folder (deep or flat, searched, favourites only,
    // sorted, duplicate names made unique and saved) and the enabled states of the commands.
    void Actualise() override;
    // In two passes (the tree's folder, then the list's selection in the refilled list), then the
    // pending preset is shown.
    void LoadWindowState(YXMLNode& element) override;

    // --- Shared by the commands ---------------------------------------------------------------
    // Runs a command; a YException is shown and recovered from with RecoverFromFailure.
    template <typename Command>
    void RunCommand(Command&& command)
    {
        try
        {
            command();
        }
        catch (const YException& error)
        {
            RecoverFromFailure(error);
        }
    }
    // The error box ("Error") with the exception's message, then the manager re-reads its index
    // file and the tree is rebuilt. Never raises: a failure of the rebuild itself is shown too.
    void RecoverFromFailure(const YException& error);
    // Only the error box, for the commands that do not re-read (loading a preset).
    void ShowCommandError(const YException& error);
    // Writes the index after a change: the manager's save (preset mark, packing, the file, the
    // stamp) for an active manager, nothing for an inactive one. Raises what the write raises.
    void SaveIndex();
    // The selected preset element of the list, or null when the selection is not valid.
    YXMLNode* GetSelectedPreset() const;
    // The tree's current folder node, or null.
    YPresetNode* GetCurrentFolder() const;

    // Replaces the tree's nodes by a fresh build from the manager's index with the root current
    // (the first level closed again with auto-open on), then refreshes.
    void RebuildTree();
    // Makes the folder holding the preset element current in the tree, refreshes and selects the
    // preset in the list (an element no longer listed leaves the list's selection).
    void ShowPreset(YXMLNode* preset);
    // The selected preset's "info" in the information field (nothing without a field or a valid
    // selection).
    void ShowPresetInformation();
    // Makes the preset element the manager's current preset (its path and name) and refreshes the
    // preset bar's caption.
    void RememberCurrentPreset(YXMLNode& preset);
    // Sets the captions of the node and of all its descendants: the folder's name ("Root" for the
    // root) and its preset count, with a filter the matching count "of" the total.
    void UpdateFolderCaptions(YPresetNode* node, const YSearchFilter* filter);
    // The list's rows for the candidate presets, in order: deep (every "preset" element below the
    // folder element, depth first) or flat (the folder element's own "preset" children). Answers
    // the number of presets given a new name.
    int32_t AddPresetItems(YXMLNode& folder, bool deep, const YSearchFilter* filter);
    // Ends the wait cursor of a long command: the forced cursor goes back to none and the control
    // under the mouse updates its cursor.
    void EndWaitCursor();
    // Starts it: the forced cursor becomes the wait cursor.
    void BeginWaitCursor();

    // --- Folder tree (drop target, switches) ----------------------------------------------------
    // Moves the list's selected preset to the end of the folder the node stands for and saves.
    void MovePresetToFolder(YPresetNode* target) override;
    void OnAutoOpen();
    void OnOpenAll();
    void OnCloseAll();

    // --- Preset list and navigation -------------------------------------------------------------
    void OnPresetSelected();
    // Loads the selected preset and makes it current; a failure only shows its message.
    void OnLoadPreset();
    void OnRandomPreset();
    void OnPreviousPreset();
    void OnNextPreset();
    // Moves the dragged preset element in the index (origin and target rows of the list).
    void OnPresetMoved(int32_t origin, int32_t target);
    void OnToggleFavourite();
    void OnClearSearch();
    // Neither sends nor fetches anything: both only rebuild the tree.
    void OnSubmitPreset();
    void OnDownloadPresets();

    // --- Preset editing commands (YPresetBrowserPresetCommands.cpp) -----------------------------
    void OnAddPreset();
    void OnRenamePreset();
    void OnReplacePreset();
    void OnDeletePreset();
    void OnEditInformation();

    // --- Folder commands (YPresetBrowserFolderCommands.cpp) -------------------------------------
    void OnAddFolder();
    void OnRenameFolder();
    void OnDeleteFolder();

    // --- Bundles (YPresetBrowserBundles.cpp) ----------------------------------------------------
    void OnExportFolder();
    void OnImportFolder();

    // --- Backup and restore (YPresetBrowserBackup.cpp): the window's "Backup" and "Restore" ----
    void OnBackupPresets();
    void OnRestorePresets();

    // --- Members ---------------------------------------------------------------------------------
    // Switch values are bytes so that the switch items share them as their checked cells.
    // The index holds named presets (the first preset below the root, depth first, has "name").
    bool namedPresets = false;
    uint8_t autoOpen = 0;
    // Only favourite presets are listed.
    uint8_t showFavourites = 0;
    // The list is shown sorted by caption.
    uint8_t sortedView = 0;
    YPresetNode* rootNode = nullptr;
    YPresetTree* folderTree = nullptr;
    // The tree's current folder at the last refresh (null when it had none).
    YPresetNode* listedFolder = nullptr;
    YButton* folderAddButton = nullptr;
    YButton* folderRenameButton = nullptr;
    YButton* folderDeleteButton = nullptr;
    YButton* exportButton = nullptr;
    YButton* importButton = nullptr;
    YButton* loadButton = nullptr;
    YButton* presetAddButton = nullptr;
    // Only with named presets.
    YButton* presetRenameButton = nullptr;
    YButton* replaceButton = nullptr;
    YButton* presetDeleteButton = nullptr;
    YButton* submitButton = nullptr;
    YButton* downloadButton = nullptr;
    YPresetManager* manager = nullptr;
    // The manager's current preset, selected once the window state has been loaded.
    YXMLNode* pendingPreset = nullptr;
    YSplitter* splitter = nullptr;
    YPresetList* presetList = nullptr;
    // Only with named presets.
    YEdit* infoField = nullptr;
    YEdit* searchField = nullptr;
    // The widest caption of the last refresh's rows, in pixels.
    int32_t widestCaption = 0;

    // The item flag that sets an item apart from the items before it by a gap.
    static constexpr uint8_t kItemSeparator = 0x04;

    // Actualise for the events and the placement: a failure of its save recovers as a command's.
    void Refresh();

private:
    // Closes the root's direct children (the tree shows the first level) and rebuilds the rows.
    void CloseFirstLevel();
    // Selects the row a random draw (0), the previous (-1) or the next (+1) step gives and loads it.
    void StepSelection(int32_t step);
};

// The number of "preset" elements at any depth below the folder element, and of those whose
// "name", a blank and "info" the filter accepts (all of them without a filter).
void CountFolderPresets(const YXMLNode& folder, const YSearchFilter* filter, int32_t& total, int32_t& matching);

// Opens the manager's browser for the opening control as the manager's browser window: shown as
// an owned modeless window when modal is asked or the opening control's window is modal, else as
// an ordinary window. A failure while building leaves the manager without a window (an error box
// shows it). The preset bar's presets button reaches it through InstallPresetBrowserOpener.
void OpenPresetBrowserWindow(YPresetManager& manager, YControl* openingControl, bool modal);
// Installs OpenPresetBrowserWindow as the browser opener of the preset controls.
void InstallPresetBrowserOpener();

} // namespace corvale
