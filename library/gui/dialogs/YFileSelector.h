#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YControl.h"
#include "gui/dialogs/YFileListBox.h"
#include "gui/standard/containers/YPanel.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YButton;
class YDirectoryTree;
class YFileMask;
class YSplitter;
class YStringArray;
class YXMLNode;

// The control with which the user picks a file below a root folder: the directory tree on the
// left, the file list of the selected folder on the right and a splitter between them, with
// optional folder and file command bars and "Previous", "Random" and "Next" buttons. Files
// dropped onto it move it to the dropped file. The mask belongs to the caller, who keeps it
// alive while the selector uses it. GUI thread.
class YFileSelector : public YPanel
{
public:
    // Construction flags.
    static constexpr uint16_t kCaptions = 0x01;
    static constexpr uint16_t kFolderCommands = 0x02;
    static constexpr uint16_t kFileCommands = 0x04;
    static constexpr uint16_t kTreeDetails = 0x08;
    static constexpr uint16_t kFileIcons = 0x10;
    static constexpr uint16_t kNoIconsForSingleExtension = 0x20;
    static constexpr uint16_t kNoSplitter = 0x40;
    static constexpr uint16_t kStepButtons = 0x80;
    // What the element type "fileselector" and the file selection window pass.
    static constexpr uint16_t kStandardFlags = 0x3E;

    YFileSelector(YControl* parent, const YString& name, const YString& rootPath, const YFileMask* mask,
                  uint16_t flags);
    ~YFileSelector() override;

    // The element type "fileselector": unnamed, no root, no mask, the standard flags, then the
    // panel's definition.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    // Refills the file list for the tree's selected folder (the root when none) and selects the
    // named file when it is listed; an inaccessible folder disables and empties the list.
    void RefreshFileList(const YString& fileName);
    // Re-roots the tree unless the path equals the current root (case- and accent-insensitive).
    void SetRootPath(const YString& path, bool pathAsCaption);
    // Selects a folder given relative to the root, then a file in it; silent.
    void SelectPath(const YString& relativeFolder, const YString& fileName);
    void SelectFile(const YString& relativeFilePath);
    void SelectAbsolutePath(const YString& path);
    // Replaces the mask and refills, keeping the selected file when it still passes.
    void SetFilter(const YFileMask* mask);
    void SetMinVisibleRows(int32_t rows);
    // Appends the full paths of the marked files of a multiple-selection list, or, when none is
    // marked, of the current file.
    void GetSelectedFiles(YStringArray& files) const;
    // The folder the list shows files of: the tree's selected folder, or the root.
    YString GetSelectedFolder() const;

    YDirectoryTree* GetDirectoryTree() const noexcept { return directoryTree; }
    YFileListBox* GetFileList() const noexcept { return fileList; }
    const YFileMask* GetMask() const noexcept { return mask; }
    uint16_t GetFlags() const noexcept { return flags; }
    bool HasNoRootGiven() const noexcept { return noRootGiven; }
    YButton* GetStepButton(int32_t step) const noexcept;

    // --- Control operations ----------------------------------------------------------------
    void GetResizableAxes(uint8_t& axes) override
    {
        ComputeLayoutBorders();
        axes = 3;
    }
    void UpdatePlacement() override;
    void BuildHelp(YXMLNode& help) override;
    bool IsDerivedQuery() override { return true; }
    // Dropped files: the first path is selected; false for none or a disabled selector.
    bool AcceptFiles(const YStringArray& files) override;
    // Two passes, so that the file list's stored selection finds its file in the restored folder.
    void LoadWindowState(YXMLNode& element) override;

    // The tree's selection changed (run inside the delivery of the tree's own posted event).
    YEvent<YControlNotifyPayload> FolderChanged;
    // The file list was clicked (the same way).
    YEvent<YControlClickPayload> FileClicked;
    // A file was chosen: a double click, "Previous", "Next" or "Random" (posted).
    YEvent<YControlNotifyPayload> FileChosen;

private:
    void OnFolderSelected();
    void OnFileDoubleClick();
    void OnStepClick(YControl* button);
    void OnRandomClick();
    void PostChange();
    void PostFileChosen();

    YDirectoryTree* directoryTree = nullptr;
    YFileListBox* fileList = nullptr;
    YSplitter* splitter = nullptr;
    YButton* stepButtons[3] = {};
    const YFileMask* mask = nullptr;
    uint16_t flags = 0;
    bool noRootGiven = false;
};

} // namespace corvale
