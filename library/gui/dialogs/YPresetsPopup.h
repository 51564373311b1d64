#pragma once

#include "core/strings/YString.h"
#include "core/strings/YStringArray.h"
#include "gui/controls/YControl.h"

#include <memory>

namespace corvale
{

class YAudioPlugin;
class YButton;
class YListBox;
class YPluginDefinition;

// The presets popup of a preset ID: a top-level window listing the ID's preset folders (when the
// product keeps presets in folders) and the ".preset" files of the selected folder, with commands
// to load, create, replace and delete presets and to create folders. It owns no preset data: the
// name lists are rebuilt after every command from the files below the ID's folder, and every
// command goes through the plug-in definition's preset file operations. A new preset's or
// folder's name that could leave the folder, shows nothing or is too long for the folder's file
// system keeps the name dialog open with what is wrong with it (ShowNameDialog); blanks at its
// ends are no part of it. Other errors are
// shown in an error box; the popup stays open. GUI thread.
class YPresetsPopup : public YControl
{
public:
    YPresetsPopup(YControl* box, YAudioPlugin& plugin, YPluginDefinition& definition, const YString& id);
    ~YPresetsPopup() override;

    // Rebuilds the folder list ("Root", then the folders directly in the ID folder without the
    // named IDs' "@" folders) and selects the ID's current folder.
    void FillFolders();
    // Rebuilds the preset list from the selected folder and selects the ID's current preset.
    void FillPresets();
    void OnFolderSelected();
    void OnNewFolder();
    void OnLoad();
    void OnNewPreset();
    void OnReplace();
    void OnDelete();

    // The selected folder relative to the ID folder (empty: the ID folder itself).
    YString GetSelectedFolder() const;
    const YStringArray& GetFolderNames() const noexcept { return folderNames; }
    const YStringArray& GetPresetNames() const noexcept { return presetNames; }
    const YString& GetPresetFolder() const noexcept { return presetFolder; }
    YListBox* GetFolderList() const noexcept { return folderList; }
    YListBox* GetPresetList() const noexcept { return presetList; }

private:
    // The selected preset's name, or empty when the list is empty.
    YString GetSelectedPreset() const;
    // Runs a command; a framework exception is shown in an error box owned by the popup.
    template <typename Command>
    void Guarded(Command command);
    // Saves the plug-in's settings as a preset of the selected folder.
    void SaveNamedPreset(const YString& name);

    YAudioPlugin& plugin;
    YPluginDefinition& definition;
    YString id;
    YString presetFolder;
    bool foldersShown = true;
    YListBox* folderList = nullptr;
    YListBox* presetList = nullptr;
    YStringArray folderNames;
    YStringArray presetNames;
};

// The question before the preset of the name is replaced (a taken name given to "New", or
// "Replace"): "Are you sure you want to replace preset '{0}'?", "No" the default; true for "Yes".
bool AskToReplacePreset(YControl* owner, const YString& name);

// The presets box's click: closes and forgets the popup in the slot when it is shown (a second
// click closes it), else replaces it with a new popup of the ID and shows it. A framework
// exception is shown in an error box owned by the box.
void ShowPresetsPopup(std::unique_ptr<YPresetsPopup>& slot, YControl* box, YAudioPlugin& plugin,
                      YPluginDefinition& definition, const YString& id);

} // namespace corvale
