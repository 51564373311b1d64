/*
 * Builds a panel that pairs a directory tree with the list of files in the tree's current folder,
 * and keeps the two in step. The tree is the source of the folder: selecting a node refills the
 * list through RefreshFileList, and full paths are formed by joining the tree's path with a name
 * from the list. Callers move the selection by relative or absolute path, which both end in
 * SelectPath. Double clicks and the step buttons lead to PostFileChosen, while selection changes
 * lead to PostChange; both post to the global event queue, whereas FolderChanged and FileClicked
 * run at once.
 */
#include "gui/dialogs/YFileSelector.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/strings/YStringArray.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YFileListBox.h"
#include "gui/dialogs/YFolderCommands.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/containers/YSplitter.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{
namespace
{

namespace cf = control_flags;

// Standard icons of the step buttons.
constexpr int32_t kIconRightTriangle = 8;
constexpr int32_t kIconLeftTriangle = 9;
constexpr int32_t kIconRandomize = 112;
// The key of a step button's integer user value.
constexpr int32_t kStepValueKey = 0;
// Initial minimum of visible rows for both the tree and the list, in force until SetMinVisibleRows
// replaces it.
constexpr int32_t kStartRows = 4;

YSharedCaption IconCaption(int32_t icon)
{
    YSharedCaption caption;
    caption.Edit().SetIcon(icon);
    return caption;
}

// Called from catch-all handlers, so it must not throw itself: building the text or logging it may
// fail, and that failure is swallowed here.
void LogSystemException(const YString& where) noexcept
{
    try
    {
        LogMessage(YFormatter("SYSTEM EXCEPTION! {0}").AddString(where).GetResult());
    }
    catch (...)
    {
        // Describing the failure must not fail the caller.
    }
}

} // namespace

// The mask is kept as a pointer and read again at each refill, so it must stay alive until
// SetFilter replaces it or the selector is gone. Null is accepted, as CreateFromDefinition passes
// it. The tree and list are created in every configuration; the flags only decide what surrounds
// them.
YFileSelector::YFileSelector(YControl* parent, const YString& controlName, const YString& rootPath,
                             const YFileMask* fileMask, uint16_t constructionFlags)
    : YPanel(parent, controlName, false), mask(fileMask), flags(constructionFlags),
      noRootGiven(rootPath.IsEmpty())
{
    // Marks this control and its ancestors as accepting files, up to and including the nearest
    // top-level window; parents beyond that window are left alone.
    for (YControl* control = this; control != nullptr; control = control->GetParent())
    {
        control->SetFlag(cf::kAcceptsFiles, true);
        if (control->IsTopLevelWindow())
            break;
    }
    YControl* holder = this;
    if ((flags & kNoSplitter) == 0)
    {
        splitter = new YSplitter(this, YString(kLiteral, "splitter"), false);
        splitter->SetGridSize(2, 1);
        splitter->SetFlag(cf::kUseParentHelp, true);
        SetClientControl(this, splitter);
        holder = splitter;
    }

    directoryTree = new YDirectoryTree(holder, YString(kLiteral, "DirectoryTree"), rootPath, false,
                                       (flags & kTreeDetails) != 0);
    if ((flags & kCaptions) != 0)
        directoryTree->SetCaption(YString(kLiteral, "Directory tree"), 1);
    // Three separate handlers for one selection: the first refills the list, the second tells
    // FolderChanged subscribers within the same call, the third queues the general change event
    // for later.
    directoryTree->onSelect.Subscribe(this, [this](const YControlNotifyPayload&) { OnFolderSelected(); });
    directoryTree->onSelect.Subscribe(this, [this](const YControlNotifyPayload& payload)
                                      { FolderChanged.ExecuteImmediately(payload); });
    directoryTree->onSelect.Subscribe(this, [this](const YControlNotifyPayload&) { PostChange(); });
    directoryTree->SetFlag(cf::kUseParentHelp, true);
    directoryTree->minVisibleRows = kStartRows;
    if ((flags & kFolderCommands) != 0)
        CreateFolderCommandBar(directoryTree, nullptr, false);

    // Icons need kFileIcons, but kNoIconsForSingleExtension cancels them when the mask has one
    // extension, since every row would then show the same kind of file. With both flags set, a
    // mask of just "wav" gives no icons, while "wav" and "aiff" together keep them.
    const bool icons = (flags & kFileIcons) != 0 &&
                       !((flags & kNoIconsForSingleExtension) != 0 && YFileListBox::HasSingleExtension(mask));
    fileList = new YFileListBox(holder, YString(kLiteral, "FileList"), icons);
    if ((flags & kCaptions) != 0)
        fileList->SetCaption(YString(kLiteral, "Available files"), 1);
    fileList->SetFlag(cf::kUseParentHelp, true);
    fileList->minVisibleRows = kStartRows;
    fileList->onLeftDoubleClick.Subscribe(this, [this](const YControlClickPayload&) { OnFileDoubleClick(); });
    if ((flags & kFileCommands) != 0)
        fileList->CreateFileCommandBar(nullptr);
    fileList->onLeftClick.Subscribe(this, [this](const YControlClickPayload& payload)
                                    { FileClicked.ExecuteImmediately(payload); });
    fileList->onSelect.Subscribe(this, [this](const YControlNotifyPayload&) { PostChange(); });

    if ((flags & kStepButtons) != 0)
    {
        auto* top = new YSideLayout(fileList, 2);
        new YOccupyBorderLayout(fileList, 0, 5, 0, 0);
        // The order of this table fixes the slots in stepButtons, and GetStepButton relies on it:
        // 0 is Previous, 1 is Random, 2 is Next. Reordering the rows means changing that method
        // too.
        const struct
        {
            const char* name;
            int32_t icon;
            int32_t step;
        } steps[3] = {{"Previous", kIconLeftTriangle, -1},
                      {"Random", kIconRandomize, 0},
                      {"Next", kIconRightTriangle, 1}};
        for (int32_t i = 0; i < 3; ++i)
        {
            auto* button = new YButton(fileList, YString(steps[i].name), IconCaption(steps[i].icon));
            top->Add(button);
            stepButtons[i] = button;
            if (steps[i].step == 0)
                button->onClick.Subscribe(this, [this](const YButtonValuePayload&) { OnRandomClick(); });
            else
            {
                // The step travels with the button, so one handler serves both directions and
                // reads it back in OnStepClick.
                button->AttachValue(kStepValueKey, steps[i].step);
                button->onClick.Subscribe(this, [this](const YButtonValuePayload& payload)
                                          { OnStepClick(payload.button); });
            }
        }
    }

    if (splitter != nullptr)
    {
        splitter->SetCell(0, 0, directoryTree);
        splitter->SetCell(1, 0, fileList);
    }
    else
    {
        // Without a splitter the list fills the panel and the tree is only hidden. It must still
        // exist, because GetSelectedFolder and the path selection methods work through it.
        directoryTree->SetVisible(false);
        SetClientControl(this, fileList);
    }

    // Creating the root comes before the first refill below, so that a folder made here can
    // already be listed. A failure does not stop construction.
    try
    {
        if (!rootPath.IsEmpty())
            YFile::CreatePath(rootPath);
    }
    catch (const YException&)
    {
        // A root that cannot be made leaves the list disabled while the folder is missing.
    }
    catch (...)
    {
        LogSystemException(YString(kLiteral, "YFileSelector::YFileSelector create root path ") + rootPath);
    }
    RefreshFileList(YString());
}

YFileSelector::~YFileSelector() = default;

YControl* YFileSelector::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* selector = new YFileSelector(owner, YString(), YString(), nullptr, kStandardFlags);
    selector->LoadDefinition(element);
    return selector;
}

YButton* YFileSelector::GetStepButton(int32_t step) const noexcept
{
    return step < 0 ? stepButtons[0] : step > 0 ? stepButtons[2] : stepButtons[1];
}

YString YFileSelector::GetSelectedFolder() const
{
    return directoryTree->GetNodePath(directoryTree->GetCurrent());
}

// Refills the list for the tree's current folder, then selects fileName if the new list contains
// it; an empty name skips that step. An empty folder path leaves the list enabled but cleared,
// while a missing tree root or an inaccessible folder disables it as well.
void YFileSelector::RefreshFileList(const YString& fileName)
{
    const YString folder = GetSelectedFolder();
    // The drive list (an empty folder, or a tree without root) holds no files.
    if (directoryTree->GetRoot() != nullptr && (folder.IsEmpty() || YFile::DirectoryAccessible(folder)))
    {
        fileList->SetEnabled(true);
        if (folder.IsEmpty())
            fileList->Clear();
        else
            fileList->Fill(folder, mask);
        if (!fileName.IsEmpty())
            if (const int32_t index = fileList->FindFile(fileName); index >= 0)
                fileList->SelectItem(index, false);
        return;
    }
    fileList->SetEnabled(false);
    fileList->Clear();
}

// Paths are compared without regard to case, and a match returns before anything is touched, so
// the tree keeps its selection and pathAsCaption is not applied in that case.
void YFileSelector::SetRootPath(const YString& path, bool pathAsCaption)
{
    const YDirectoryNode* root = directoryTree->GetDirectoryRoot();
    if (root != nullptr && CompareNoCase(root->GetPath().GetRef(), path.GetRef()) == 0)
        return;
    directoryTree->SetRoot(path, false, pathAsCaption);
    RefreshFileList(YString());
}

// The folder is relative to the tree's root, and no selected node counts as the empty relative
// path. If the folder already matches, ignoring case, the list is not refilled and only the file
// selection moves.
void YFileSelector::SelectPath(const YString& relativeFolder, const YString& fileName)
{
    const YDirectoryNode* selected = directoryTree->GetSelected();
    const YString current = selected != nullptr ? selected->GetRelativePath() : YString();
    if (CompareNoCase(current.GetRef(), relativeFolder.GetRef()) != 0)
    {
        directoryTree->SelectRelativePath(relativeFolder, false);
        // The handler for folder selection refills with an empty name, so this explicit refresh is
        // what carries the requested file into the new list.
        RefreshFileList(fileName);
        return;
    }
    if (const int32_t index = fileList->FindFile(fileName); index >= 0)
        fileList->SelectItem(index, false);
}

void YFileSelector::SelectFile(const YString& relativeFilePath)
{
    SelectPath(GetParentPath(relativeFilePath), GetFileNameFromPath(relativeFilePath));
}

// A path that is not an existing directory is split into parent folder and file name, even if no
// such file exists. With root "C:/Samples", the file "C:/Samples/Drums/kick.wav" becomes folder
// "Drums" and name "kick.wav". When the root path is empty, the folder is passed on unshortened.
void YFileSelector::SelectAbsolutePath(const YString& path)
{
    YString folder = path;
    YString fileName;
    if (!YFile::DirectoryExists(path))
    {
        fileName = GetFileNameFromPath(path);
        folder = GetParentPath(path);
    }
    const YDirectoryNode* root = directoryTree->GetDirectoryRoot();
    const YString rootPath = root != nullptr ? root->GetPath() : YString();
    SelectPath(rootPath.IsEmpty() ? folder : GetRelativePath(folder, rootPath), fileName);
}

// Passing the currently selected name to the refill keeps that file selected if the new mask still
// lists it.
void YFileSelector::SetFilter(const YFileMask* newMask)
{
    mask = newMask;
    RefreshFileList(fileList->GetSelectedFile());
}

void YFileSelector::SetMinVisibleRows(int32_t rows)
{
    directoryTree->minVisibleRows = rows;
    fileList->minVisibleRows = rows;
}

// Appends full paths without clearing the array. Marked items are taken in multi-select mode; if
// none were added, the selected file is used instead.
void YFileSelector::GetSelectedFiles(YStringArray& files) const
{
    const YString folder = GetSelectedFolder();
    // Comparing with the starting count keeps earlier entries from hiding an empty result: with 2
    // paths on entry and nothing marked, the count is still 2 and the selected file is added.
    const int32_t before = files.Count();
    if (fileList->IsMultiSelect())
        for (int32_t i = 0; i < fileList->GetCount(); ++i)
            if ((fileList->GetItemState(i) & list_item_state::kMarked) != 0)
                files.Add(CombinePath(folder, fileList->GetFileItem(i)->GetFileName()));
    if (files.Count() == before)
    {
        const YString current = fileList->GetSelectedFile();
        if (!current.IsEmpty())
            files.Add(CombinePath(folder, current));
    }
}

void YFileSelector::UpdatePlacement()
{
    YControl::UpdatePlacement();
    directoryTree->colorize = GetColorize();
    fileList->colorize = GetColorize();
}

void YFileSelector::BuildHelp(YXMLNode& help)
{
    YControl::BuildHelp(help);
    help.SetAttribute("controlname", YVariant(YString(kLiteral, "File selector")));
    help.SetAttribute(
        "control",
        YVariant(YString(
            kLiteral,
            "File selector contains a directory tree that you use to move across the file system. In "
            "many cases the range is limited to a sub-tree to maintain better organisation. Next to the "
            "tree you can see the list of files present in the selected directory. There is a splitter "
            "between both of them that you can use to change the width of both of the lists.")));
}

// Uses only the first path and ignores the rest. An empty array, a disabled selector or an
// exception gives false.
bool YFileSelector::AcceptFiles(const YStringArray& files)
{
    if (files.Count() == 0 || !IsEnabledInTree())
        return false;
    try
    {
        SelectAbsolutePath(files[0]);
        return true;
    }
    catch (const YException&)
    {
        return false;
    }
    catch (...)
    {
        LogSystemException(YString(kLiteral, "YFileSelector::AcceptFiles"));
        return false;
    }
}

// State is loaded in two passes because a stored file selection only makes sense once the list
// holds the right folder. The first pass skips the list and restores the tree, the refresh fills
// the list, and the second pass skips the tree and restores the list.
void YFileSelector::LoadWindowState(YXMLNode& element)
{
    fileList->SetFlag(cf::kEnableSaveState, false);
    YControl::LoadWindowState(element);
    fileList->SetFlag(cf::kEnableSaveState, true);
    RefreshFileList(YString());
    directoryTree->SetFlag(cf::kEnableSaveState, false);
    YControl::LoadWindowState(element);
    directoryTree->SetFlag(cf::kEnableSaveState, true);
}

void YFileSelector::OnFolderSelected()
{
    RefreshFileList(YString());
}

void YFileSelector::OnFileDoubleClick()
{
    // With no file item at the selection there is nothing to choose, so the double click is
    // ignored.
    if (fileList->GetFileItem(fileList->GetSelection()) != nullptr)
        PostFileChosen();
}

void YFileSelector::OnStepClick(YControl* button)
{
    const int32_t count = fileList->GetCount();
    if (count < 2 || button == nullptr)
        return;
    // Adding in 64 bits keeps the sum from overflowing before it is clamped. With 10 files, Next
    // on index 9 gives 10 and is held at 9, and Previous on index 0 gives -1 and is held at 0;
    // both events are still posted.
    const int64_t step = button->GetAttached().GetValue(kStepValueKey);
    // An empty list has no selection; a list with files always has one.
    int64_t index = int64_t(fileList->GetSelection()) + step;
    if (index > count - 1)
        index = count - 1;
    if (index <= 0)
        index = 0;
    fileList->SelectItem(int32_t(index), false);
    PostChange();
    PostFileChosen();
}

void YFileSelector::OnRandomClick()
{
    const int32_t count = fileList->GetCount();
    if (count < 2)
        return;
    uint32_t r = YRandomGenerator::DrawUInt32();
    // Reduces the draw to a valid index: with 10 files, 4294967295 becomes 5. The result may be
    // the file already selected.
    if (r >= uint32_t(count))
        r %= uint32_t(count);
    fileList->SelectItem(int32_t(r), true);
    PostChange();
    PostFileChosen();
}

// Queued rather than run at once, so subscribers are called after the current handler has finished
// its work on the tree and list.
void YFileSelector::PostChange()
{
    onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

void YFileSelector::PostFileChosen()
{
    FileChosen.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

} // namespace corvale
