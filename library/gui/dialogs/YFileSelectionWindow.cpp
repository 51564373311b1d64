/*
 * Lets the user pick a file to load or name one to save, and closes with result 1 once a choice is
 * accepted. A file selector supplies the folder and the list; the path field mirrors its folder
 * and, in save mode, a name field holds the file name. The chosen filter decides which files show
 * and whether the extension is hidden in the name field and added again by GetFileName. Ok goes
 * through Accept, a file chosen in the list through OnFileChosen, and both end in ConfirmAndClose,
 * which may ask before overwriting. Callers read GetFullPath afterwards, while the window still
 * exists.
 */
#include "gui/dialogs/YFileSelectionWindow.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/strings/YStringArray.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YFileListBox.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/standard/buttons/YControlLabels.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/buttons/YStaticText.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "io/files/YShellExecute.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{
namespace
{

namespace cf = control_flags;

constexpr uint8_t kWindowCaptionAlignment = 24;
constexpr int32_t kSelectorRows = 16;

// Gives each key a window name of its own, for example "File_LoadAudio" for "LoadAudio".
YString WindowName(const YString& key)
{
    return YString(kLiteral, "File_") + key;
}

const YXMLAttribute* FindText(const YXMLNode& element, const char* name)
{
    return element.FindAttribute(name);
}

// The name without its extension (the text after the last "."), or the name when it has none.
YString RemoveFileExtension(const YString& fileName)
{
    const YString extension = GetFileExtension(fileName);
    if (extension.IsEmpty())
        return fileName;
    // The extra 1 is the dot: for "kick.wav" 8 - 3 - 1 = 4 characters remain, "kick".
    return fileName.Mid(0, fileName.GetLength() - extension.GetLength() - 1);
}

} // namespace

YFileSelectionWindow::YFileSelectionWindow(YControl* parent, const YString& key, int32_t saveMode,
                                           const YString& title, const YFileMask* filterList,
                                           const YString& rootPath, uint16_t selectorFlags)
    : YControl(YPopupWindow::GetPopupParent(parent), WindowName(key))
{
    // A null parent or one that is a window container gives a window without an owner; any other
    // parent lends its own window.
    YControl* owner =
        parent != nullptr && !parent->HasFlag(cf::kWindowContainer) ? parent->GetWindow() : nullptr;
    InitTopLevelWindow(owner, title, 1, YPoint{}, YSize{1, 1}, false);
    BuildContents(saveMode, rootPath, filterList, selectorFlags);
}

YFileSelectionWindow::~YFileSelectionWindow()
{
    // Handlers capture this window, so they are disconnected before the members they use go away.
    UnsubscribeAll();
    currentFilter.filters.DeleteAll();
    // ShowFilterMenu leaves the last menu alive after it was shown, so it is deleted here.
    // Deleting null does nothing when no menu was opened.
    delete filterMenu;
    filterMenu = nullptr;
}

// Builds the controls once, from the constructor. The mode, the filter list and the filter index
// are set first, because the steps below decide by them which controls to make. The filter list is
// kept as a pointer, so the caller's list has to outlive the window.
void YFileSelectionWindow::BuildContents(int32_t saveMode, const YString& rootPath,
                                         const YFileMask* filterList, uint16_t selectorFlags)
{
    SetFlag(cf::kSaveSubControlState, false);
    // Takes only the save bit from the argument and sets the ask bit in every case.
    // ConfirmAndClose asks only when both are set, so a window for loading never asks.
    modeFlags = uint8_t((saveMode & kSaveMode) | kAskBeforeOverwrite);
    minimalClientSize.width = 600;
    filterIndex = 0;
    filters = filterList;
    SetHelp(YString(
        kLiteral,
        "<name>File selection window</name> serves to select a file to save or load data. You can see a "
        "file selector in the middle of the window. The file selector contains a directory tree that you "
        "use to move across the file system. In many cases the range is limited to a sub-tree to "
        "maintain better organisation. Next to the tree you can see the list of files present in the "
        "selected directory. There is a splitter between both of them that you can use to change the "
        "width of both of the lists."));

    YLayout* top = new YSideLayout(this, 2);
    pathField = new YEdit(this, YString(kLiteral, "path"), YString(), false);
    AddLabel(*this, YSharedCaption("Path", kWindowCaptionAlignment), pathField);
    pathField->layoutBorder.y = 4;
    pathField->onEnter.Subscribe(this, [this](const YEditTextPayload&) { OnPathEnter(); });
    pathField->SetHelp(YString(
        kLiteral, "<name>Path</name> contains the current path. Write a different one and press Enter "
                  "to jump into it."));
    // The field is hidden but still made, since SetPath and UpdatePathField use it without a null
    // check. The Locate button is not made in this case.
    if ((selectorFlags & YFileSelector::kNoSplitter) != 0)
        pathField->SetVisible(false);
    else
    {
        YSharedCaption search;
        search.Edit().SetIcon(kIconSearch);
        locateButton = new YButton(this, YString(), search);
        locateButton->layoutRatio.x = 0;
        locateButton->minimalClientSize.width = 50;
        locateButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OnLocate(); });
        locateButton->SetHelp(YString(kLiteral,
                                      "<name><img icon=search> Locate</name> button shows the selected "
                                      "folder in system explorer/finder."));
        top->Add(locateButton);
    }

    selector =
        new YFileSelector(this, YString(kLiteral, "fileselector"), rootPath, filterList, selectorFlags);
    selector->SetMinVisibleRows(kSelectorRows);
    SetClientControl(this, selector);
    // A click only copies the name into the name field, while a chosen file also closes the
    // window.
    selector->FolderChanged.Subscribe(this, [this](const YControlNotifyPayload&) { OnFolderChanged(); });
    selector->FileClicked.Subscribe(this, [this](const YControlClickPayload&) { OnFileClicked(); });
    selector->FileChosen.Subscribe(this, [this](const YControlNotifyPayload&) { OnFileChosen(); });

    YStaticText* fileNameLabel = nullptr;
    if (IsSaveMode())
    {
        fileNameLabel = new YStaticText(this, YString(kLiteral, "filenamelabel"),
                                        YSharedCaption("Filename", kWindowCaptionAlignment), false);
        fileNameLabel->layoutRatio.x = 0;
        // Made in save mode only. The functions that use the field test it for null, which is how
        // they tell the two modes apart.
        fileNameField = new YEdit(this, YString(kLiteral, "filename"), YString(), false);
        fileNameField->layoutBorder = YPoint{4, 4};
        fileNameField->SetFocus();
        fileNameField->SetHelp(YString(kLiteral,
                                       "<name>Filename</name> contains the current filename into which to "
                                       "save data. It is modified automatically when you select an "
                                       "existing file or you can modify it manually."));
    }

    // With two or more filters the list is narrowed to the chosen one, at first index 0. With
    // fewer there is nothing to choose, so the selector keeps the filter list it was constructed
    // with and only its file list is refreshed.
    if (GetFilterCount() >= 2)
    {
        filterButton =
            new YButton(this, YString(kLiteral, "filter"), YSharedCaption("Filter", kWindowCaptionAlignment));
        filterButton->SetEnabled(true);
        filterButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) { ShowFilterMenu(); });
        filterButton->SetHelp(YString(kLiteral,
                                      "<name>Filter</name> button changes the current filter, which "
                                      "modifies the set of files shown in the file list based on their "
                                      "extension."));
        // Has to follow the creation of the button, whose caption it sets to the current filter.
        ApplyFilter();
    }
    else
        selector->RefreshFileList(YString());

    // Starts out empty; its state is saved and loaded with the window's.
    customPanel = new YPanel(this, YString(kLiteral, "custom"), false);

    okButton = new YButton(this, YString(kLiteral, "ok"), YSharedCaption("Ok", kWindowCaptionAlignment));
    okButton->MakeDefaultButton();
    okButton->minimalClientSize.height = 24;
    okButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) { Accept(); });
    cancelButton =
        new YButton(this, YString(kLiteral, "cancel"), YSharedCaption("Cancel", kWindowCaptionAlignment));
    cancelButton->minimalClientSize.height = 24;
    // Cancel has no click handler; its modal value 2 differs from the 1 that marks an accepted
    // file.
    cancelButton->modalValue = 2;

    YLayout* buttons = new YSideLayout(this, 3);
    buttons->Add(okButton);
    buttons->Add(cancelButton);
    (new YSideLayout(this, 3))->Add(customPanel);
    // The filter and name rows are made only when their controls exist. The keyboard focus starts
    // in the name field when there is one, else in the selector.
    if (filterButton != nullptr)
        (new YSideLayout(this, 3))->Add(filterButton);
    if (fileNameField != nullptr)
    {
        YLayout* name = new YSideLayout(this, 3);
        name->Add(fileNameLabel);
        name->Add(fileNameField);
    }
    else
        selector->SetFocus();
}

// --- Filters -------------------------------------------------------------------------------------

YString YFileSelectionWindow::FormatFilterName(int32_t index) const
{
    // An index outside the list gives an empty text. Extensions wav and mp3 under the description
    // "Audio" give "Audio (wav;mp3)", and a filter without extensions gives the description alone.
    if (filters == nullptr || index < 0 || index >= filters->filters.Count())
        return YString();
    const YFileFilter& filter = *filters->filters[index];
    const YString joined = filter.extensions.Join(YString(kLiteral, ";").GetRef());
    if (joined.IsEmpty())
        return YFormatter("{0}").AddString(filter.description).GetResult();
    return YFormatter("{0} ({1})").AddString(filter.description).AddString(joined).GetResult();
}

// Rebuilds currentFilter as a mask that holds just the chosen filter and hands it to the selector.
// The mask is a member because the selector receives its address, which must stay valid after this
// call. It runs after each change of filterIndex, as the index alone changes nothing on screen.
void YFileSelectionWindow::ApplyFilter()
{
    currentFilter.filters.DeleteAll();
    if (filters != nullptr && filterIndex >= 0 && filterIndex < filters->filters.Count())
    {
        const YFileFilter& filter = *filters->filters[filterIndex];
        currentFilter.AddFilter(filter.description, filter.extensions.Join(YString(kLiteral, ";").GetRef()));
    }
    selector->SetFilter(&currentFilter);
    if (filterButton != nullptr)
    {
        filterButton->SetVisible(true);
        filterButton->SetCaption(YSharedCaption(FormatFilterName(filterIndex), kWindowCaptionAlignment));
    }
}

void YFileSelectionWindow::ShowFilterMenu()
{
    // Also covers a missing filter list, which the loop below reads without a test.
    if (GetFilterCount() < 2)
        return;
    delete filterMenu;
    // Cleared before the new menu is made: if making it raises, the destructor does not delete the
    // old menu a second time.
    filterMenu = nullptr;
    filterMenu = new YPopupMenu(this, YString(kLiteral, "FilterMenu"));
    for (int32_t i = 0; i < filters->filters.Count(); ++i)
    {
        // The item's value is its filter's index, which the click handler passes on. A click
        // without an item becomes -1, which OnFilterChosen ignores.
        auto* item = new YListItem(YSharedCaption(FormatFilterName(i), kWindowCaptionAlignment), i);
        filterMenu->GetMenuItems().Add(item);
        item->clickEvent.Subscribe(
            this, [this](const YListItemClick& click)
            { OnFilterChosen(click.item != nullptr ? int32_t(click.item->GetValue()) : -1); });
    }
    filterMenu->Actualise();
    YPoint at{};
    // Places the menu at the button's lower left corner: a button at y 300 with height 24 gives y
    // 324.
    if (filterButton != nullptr)
        at = YPoint{filterButton->windowOrigin.x,
                    filterButton->windowOrigin.y + filterButton->GetEffectiveSize().height};
    filterMenu->ShowPopup(at);
}

void YFileSelectionWindow::OnFilterChosen(int32_t value)
{
    if (value < 0 || value >= GetFilterCount())
        return;
    filterIndex = value;
    ApplyFilter();
}

// --- Path ----------------------------------------------------------------------------------------

void YFileSelectionWindow::SetPath(const YString& relativePath, bool keepFromState)
{
    // The path is relative to the tree's root. If the joined folder cannot be accessed, nothing
    // changes: the selection stays and the field keeps what was typed.
    const YDirectoryTree* tree = selector->GetDirectoryTree();
    const YString folder = CombinePath(tree->GetNodePath(nullptr), relativePath);
    if (!YFile::DirectoryAccessible(folder))
        return;
    selector->SelectPath(relativePath, YString());
    // Reads the path back from the tree, so the field shows the folder that is really selected.
    UpdatePathField();
    // LoadWindowState restores the stored path only while this flag is set. With keepFromState
    // true a path given by the caller before loading therefore wins over the stored one.
    pathField->SetFlag(cf::kEnableSaveState, !keepFromState);
}

void YFileSelectionWindow::UpdatePathField()
{
    // With no selected folder the field becomes empty.
    const YDirectoryNode* selected = selector->GetDirectoryTree()->GetSelected();
    pathField->SetText(selected != nullptr ? selected->GetRelativePath() : YString());
}

void YFileSelectionWindow::OnPathEnter()
{
    SetPath(pathField->GetText(), false);
}

void YFileSelectionWindow::OnFolderChanged()
{
    UpdatePathField();
}

void YFileSelectionWindow::OnLocate()
{
    const YString folder = selector->GetSelectedFolder();
    if (folder.IsEmpty())
        return;
    try
    {
        // The desktop's opener gets the folder as one argument; nothing goes through a shell.
        YShellExecute::Execute(folder, nullptr, YString(), false, true);
    }
    catch (const YException&)
    {
        // Nothing could show the folder; the window stays as it is.
    }
}

// --- File name -----------------------------------------------------------------------------------

YString YFileSelectionWindow::GetCurrentSingleExtension() const
{
    // Looks at the chosen filter alone, unlike YFileListBox::HasSingleExtension, which counts over
    // a whole mask. With the filters wav and wav;mp3, index 0 gives "wav" and index 1 an empty
    // text.
    if (filters == nullptr || filterIndex < 0 || filterIndex >= filters->filters.Count())
        return YString();
    const YFileFilter& filter = *filters->filters[filterIndex];
    return filter.extensions.Count() == 1 ? filter.extensions[0] : YString();
}

// Makes the text for the name field. Under a wav filter "kick.WAV" becomes "kick", as case does
// not matter, while "kick.mp3" stays whole so that its real ending can be seen. GetFileName does
// the reverse.
YString YFileSelectionWindow::ApplyExtensionRule(const YString& fileName) const
{
    const YString single = GetCurrentSingleExtension();
    if (!single.IsEmpty() && CompareNoCase(GetFileExtension(fileName).GetRef(), single.GetRef()) == 0)
        return RemoveFileExtension(fileName);
    return fileName;
}

YString YFileSelectionWindow::GetFileUnderCursor() const
{
    const YFileListBox* list = selector->GetFileList();
    const YString fileName = list->GetSelectedFile();
    // The list may have a folder selected; it counts as no file, so the answer is empty.
    if (fileName.IsEmpty() || YFile::DirectoryExists(list->GetSelectedPath()))
        return YString();
    return fileName;
}

// Does nothing in a window for loading. The text is selected so that typing replaces it.
void YFileSelectionWindow::UpdateFileNameField()
{
    if (fileNameField == nullptr)
        return;
    fileNameField->SetText(ApplyExtensionRule(GetFileUnderCursor()));
    fileNameField->SelectAll();
}

void YFileSelectionWindow::SetFileName(const YString& fileName, bool keepFromState)
{
    YFileListBox* list = selector->GetFileList();
    // A name missing from the list is no error: the selection stays, and the name still goes into
    // the field, as a new file to save would.
    if (const int32_t index = list->FindFile(fileName); index >= 0)
        list->SelectItem(index, false);
    // The flag sits on the selector, and LoadWindowState tests it for both the selector's stored
    // state and the stored file name.
    selector->SetFlag(cf::kEnableSaveState, !keepFromState);
    if (fileNameField != nullptr)
    {
        fileNameField->SetText(ApplyExtensionRule(fileName));
        fileNameField->SelectAll();
    }
}

YString YFileSelectionWindow::GetFileName() const
{
    // When loading, the name comes from the list; when saving, from the field, which may name a
    // file that does not exist yet.
    if (!IsSaveMode())
        return GetFileUnderCursor();
    YString text = fileNameField != nullptr ? fileNameField->GetText() : YString();
    const YString single = GetCurrentSingleExtension();
    // With no extension or several in the filter, none can be picked for the user, so the text is
    // returned as typed.
    if (single.IsEmpty())
        return text;
    // The field holds names without the extension; a typed name that already ends with it
    // keeps it once.
    const YString suffix = YString(kLiteral, ".") + single;
    // With the suffix ".wav", "kick" gives start 0, and "kick" differs from ".wav", so the result
    // is "kick.wav". For "kick.WAV" start is 4, the ending matches and the text stays. A text
    // shorter than the suffix gives a negative start and is extended without calling Mid.
    const int32_t start = text.GetLength() - suffix.GetLength();
    if (start < 0 || CompareNoCase(text.Mid(start, suffix.GetLength()).GetRef(), suffix.GetRef()) != 0)
        text = text + suffix;
    return text;
}

YString YFileSelectionWindow::GetFullPath() const
{
    return CombinePath(selector->GetSelectedFolder(), GetFileName());
}

void YFileSelectionWindow::OnFileClicked()
{
    // Clicking a folder leaves a name the user has typed in place.
    if (!GetFileUnderCursor().IsEmpty())
        UpdateFileNameField();
}

void YFileSelectionWindow::OnFileChosen()
{
    // An empty list has no file to choose, so the window stays open.
    if (selector->GetFileList()->GetCount() == 0)
        return;
    UpdateFileNameField();
    // Both events are queued instead of run here, and before the overwrite question, so they do
    // not depend on its answer. Accept runs its change event through ExecuteOnChange instead.
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
    onActivated.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
    ConfirmAndClose(1);
}

// --- Accepting and closing -----------------------------------------------------------------------

void YFileSelectionWindow::Accept()
{
    const YString fullPath = GetFullPath();
    // An empty name field names no file: the filter's extension alone would save a hidden file
    // such as ".png".
    const bool named = !IsSaveMode() || fileNameField == nullptr || !fileNameField->GetText().IsEmpty();
    // Saving needs a typed name, loading an existing file, and neither takes the path of a folder.
    // Otherwise a message shows and the window stays open.
    if (named && (IsSaveMode() || YFile::Exists(fullPath)) && !YFile::DirectoryExists(fullPath))
    {
        ExecuteOnChange();
        ConfirmAndClose(1);
        return;
    }
    ShowInformation(this, YSharedCaption("You have to select a file.", kWindowCaptionAlignment), YString());
}

// The last step for both ways of accepting. Declining the question returns without closing, so the
// user can choose another name.
void YFileSelectionWindow::ConfirmAndClose(int32_t result)
{
    if (result == 1 && (modeFlags & (kSaveMode | kAskBeforeOverwrite)) == (kSaveMode | kAskBeforeOverwrite))
    {
        const YString fullPath = GetFullPath();
        if (YFile::Exists(fullPath))
        {
            YString question;
            // With multiple selection the question speaks of the selected files and names none;
            // otherwise it shows the full path.
            if (selector->GetFileList()->IsMultiSelect())
                question = YString(kLiteral, "Are you sure you want to rewrite selected files?");
            else
                question =
                    YFormatter(
                        "Are you sure you want to rewrite the file?<p><p singleline=1><cred>{0}</cred>")
                        .AddString(fullPath)
                        .GetResult();
            if (!AskQuestion(this, MakeMarkupCaption(question), false, YString()))
                return;
        }
    }
    CloseWindow(result);
}

// --- Window state --------------------------------------------------------------------------------

bool YFileSelectionWindow::SaveWindowState(YXMLNode& element)
{
    YControl::SaveWindowState(element);
    selector->SaveWindowState(*element.GetOrAddSubItem(YString(kLiteral, "Selector")));
    customPanel->SaveWindowState(*element.GetOrAddSubItem(YString(kLiteral, "Custom")));
    if (GetFilterCount() >= 2)
        element.SetAttribute("filterindex", YVariant(int32_t(filterIndex)));
    // The root is stored only when the caller gave none, and LoadWindowState reads it under the
    // same condition, so a root set by the caller is not replaced.
    if (selector->HasNoRootGiven())
        element.SetAttribute("RootPath", YVariant(selector->GetDirectoryTree()->GetNodePath(nullptr)));
    const YDirectoryNode* selected = selector->GetDirectoryTree()->GetSelected();
    element.SetAttribute("Path", YVariant(selected != nullptr ? selected->GetRelativePath() : YString()));
    // Stored with the extension that GetFileName adds; SetFileName takes it off again for the
    // field.
    element.SetAttribute("FileName", YVariant(GetFileName()));
    return true;
}

// The order matters: the filter comes before the names, because the extension rule depends on it,
// the root before the path, which is relative to it, and the folder before the file name, which is
// looked up in that folder's list.
void YFileSelectionWindow::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    if (selector->HasFlag(cf::kEnableSaveState))
        if (YXMLNode* stored = element.FindSubItem(YString(kLiteral, "Selector")))
            selector->LoadWindowState(*stored);
    if (YXMLNode* stored = element.FindSubItem(YString(kLiteral, "Custom")))
        customPanel->LoadWindowState(*stored);
    if (GetFilterCount() >= 2)
        if (const YXMLAttribute* stored = FindText(element, "filterindex"))
        {
            // A stored index outside the list (a changed caller, an edited file) is ignored.
            const int32_t index = ParseLeadingDecimal(stored->GetValue().GetString());
            if (index >= 0 && index < GetFilterCount())
            {
                filterIndex = index;
                ApplyFilter();
            }
        }
    if (fileNameField != nullptr)
    {
        // Selects the file that the name field already holds, if the list has it.
        YFileListBox* list = selector->GetFileList();
        if (const int32_t index = list->FindFile(GetFileName()); index >= 0)
            list->SelectItem(index, false);
    }
    // Skipped when SetPath was called with keepFromState, so the folder the caller asked for
    // stays.
    if (pathField->HasFlag(cf::kEnableSaveState))
    {
        if (selector->HasNoRootGiven())
            if (const YXMLAttribute* root = FindText(element, "RootPath"))
                selector->SetRootPath(root->GetValue().GetString(), true);
        if (const YXMLAttribute* path = FindText(element, "Path"))
            SetPath(path->GetValue().GetString(), false);
    }
    // Comes last and tests the flag before SetFileName, called with true, clears it.
    if (selector->HasFlag(cf::kEnableSaveState))
        if (const YXMLAttribute* fileName = FindText(element, "FileName"))
            SetFileName(fileName->GetValue().GetString(), true);
}

// --- Loading an audio file -----------------------------------------------------------------------

bool SelectAndLoadAudioFile(YControl* parent, YSampleBuffer& buffer, const YString& title, const YString& key,
                            YString* resultPath, const YString& rootPath)
{
    // Without a dialog parent no window opens, and neither the buffer nor resultPath is touched.
    if (GetDialogParent(parent) == nullptr)
        return false;
    YString fullPath;
    {
        // The inner block destroys the window before the file is loaded, so the path is copied out
        // while it still exists. An empty key or title takes the default, and save mode 0 makes it
        // a window for loading.
        YFileSelectionWindow window(parent, key.IsEmpty() ? YString(kLiteral, "LoadAudio") : key, 0,
                                    title.IsEmpty() ? YString(kLiteral, "Load audio file") : title,
                                    &AudioFileMask, rootPath, YFileSelector::kStandardFlags);
        if (window.ShowModal() != 1)
            return false;
        fullPath = window.GetFullPath();
    }
    // Set before loading, so it holds the chosen path even when the load fails; after a cancel it
    // keeps its old value.
    if (resultPath != nullptr)
        *resultPath = fullPath;
    // The file is read into a buffer of its own, so a file that fails to load leaves the caller's
    // sample as it was.
    try
    {
        YSampleBuffer loaded;
        loaded.LoadFile(fullPath);
        loaded.fileName = fullPath;
        // The last step, after everything that can fail while loading. The caller's former sample
        // ends up in the local buffer and goes with it.
        buffer.Swap(loaded);
    }
    catch (const YException&)
    {
        ShowErrorMessage(parent, YSharedCaption(YFormatter("Error loading file \"{0}\".").AddString(fullPath),
                                                kWindowCaptionAlignment));
        return false;
    }
    return true;
}

} // namespace corvale
