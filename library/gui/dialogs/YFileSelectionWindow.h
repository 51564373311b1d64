#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YControl.h"
#include "io/files/YFileMask.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

// The style icon (a magnifier) of the buttons that open a file or folder chooser.
inline constexpr int32_t kIconSearch = 121;

class YButton;
class YEdit;
class YFileSelector;
class YPanel;
class YPopupMenu;
class YSampleBuffer;
class YXMLNode;

// The modal window in which load and save commands ask for their file: a path field and a
// "Locate" button above the file selector, a file-name field in save mode, a filter button when
// the caller offers several file types, a panel for the caller's options, Ok and Cancel. Named
// "File_" followed by the caller's key, so each command keeps its own placement, folder, filter
// and file name in its window state file. Built on the caller's stack, run with ShowModal (1: a
// file was accepted), read, destroyed. The filter list is the caller's and must outlive the
// window. GUI thread.
class YFileSelectionWindow : public YControl
{
public:
    static constexpr uint8_t kSaveMode = 0x01;
    static constexpr uint8_t kAskBeforeOverwrite = 0x02;

    // saveMode bit 0 chooses saving; an empty root path leaves the selector on the whole file
    // system; selectorFlags go to the selector (callers pass YFileSelector::kStandardFlags).
    YFileSelectionWindow(YControl* parent, const YString& key, int32_t saveMode, const YString& title,
                         const YFileMask* filters, const YString& rootPath, uint16_t selectorFlags);
    ~YFileSelectionWindow() override;

    bool SaveWindowState(YXMLNode& element) override;
    void LoadWindowState(YXMLNode& element) override;

    void BuildContents(int32_t saveMode, const YString& rootPath, const YFileMask* filters,
                       uint16_t selectorFlags);

    // --- Filters -------------------------------------------------------------------------------
    // "{description} ({extensions joined by ;})", the description alone without extensions, or an
    // empty text without a filter list or for an index outside it.
    YString FormatFilterName(int32_t index) const;
    // The filter at the filter index becomes the selector's mask and the filter button's caption.
    void ApplyFilter();
    void ShowFilterMenu();
    void OnFilterChosen(int32_t value);
    int32_t GetFilterIndex() const noexcept { return filterIndex; }
    int32_t GetFilterCount() const noexcept { return filters != nullptr ? filters->filters.Count() : 0; }

    // --- Path and file name ----------------------------------------------------------------------
    // Selects the folder given relative to the tree's root when it is accessible; keepFromState
    // keeps it over the stored state.
    void SetPath(const YString& relativePath, bool keepFromState);
    void UpdatePathField();
    void UpdateFileNameField();
    void SetFileName(const YString& fileName, bool keepFromState);
    // The chosen name without folder: in load mode the listed file under the cursor, in save mode
    // the file-name field with the current filter's single extension appended when it does not
    // end with it already.
    YString GetFileName() const;
    // The tree's selected folder (the root when none) joined with GetFileName.
    YString GetFullPath() const;
    // The current filter's only extension, or an empty text.
    YString GetCurrentSingleExtension() const;

    // --- Accepting and closing ---------------------------------------------------------------
    void Accept();
    void ConfirmAndClose(int32_t result);

    // --- Event handlers ------------------------------------------------------------------------
    void OnPathEnter();
    void OnLocate();
    void OnFolderChanged();
    void OnFileClicked();
    void OnFileChosen();

    YEdit* GetPathField() const noexcept { return pathField; }
    YFileSelector* GetSelector() const noexcept { return selector; }
    YEdit* GetFileNameField() const noexcept { return fileNameField; }
    YButton* GetFilterButton() const noexcept { return filterButton; }
    YButton* GetLocateButton() const noexcept { return locateButton; }
    YPanel* GetCustomPanel() const noexcept { return customPanel; }
    YPopupMenu* GetFilterMenu() const noexcept { return filterMenu; }
    YButton* GetOkButton() const noexcept { return okButton; }
    YButton* GetCancelButton() const noexcept { return cancelButton; }
    const YFileMask& GetCurrentFilterMask() const noexcept { return currentFilter; }
    bool IsSaveMode() const noexcept { return (modeFlags & kSaveMode) != 0; }

    // Posted with the change event when a file is chosen by double click or stepping.
    YEvent<YControlNotifyPayload> onActivated;

private:
    // The listed file under the list's cursor when it is a file, else an empty text.
    YString GetFileUnderCursor() const;
    YString ApplyExtensionRule(const YString& fileName) const;

    YEdit* pathField = nullptr;
    YFileSelector* selector = nullptr;
    YEdit* fileNameField = nullptr;
    YButton* filterButton = nullptr;
    YButton* locateButton = nullptr;
    YPanel* customPanel = nullptr;
    YPopupMenu* filterMenu = nullptr;
    const YFileMask* filters = nullptr;
    int32_t filterIndex = 0;
    YFileMask currentFilter;
    uint8_t modeFlags = 0;
    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;
};

// Asks for an audio file in the file selection window (an empty title is "Load audio file", an
// empty key "LoadAudio") and loads it into the buffer. A result path, when given, receives the
// full path as soon as a file is chosen. True when a file was chosen and loaded; a file that
// cannot be loaded shows "Error loading file "{0}"." and gives false.
bool SelectAndLoadAudioFile(YControl* parent, YSampleBuffer& buffer, const YString& title, const YString& key,
                            YString* resultPath, const YString& rootPath);

} // namespace corvale
