/*
 * Builds the preset management window, a folder tree beside a preset list, as two views over the
 * manager's XML index. Selecting a folder, typing a search or flipping a switch leads to
 * Actualise, which relists rows, folder counts and button states from that index. Commands that
 * reorder or mark presets change the XML elements first, then save, then relist. Tree nodes and
 * rows hold plain pointers to elements, so after the index is reloaded the tree has to be rebuilt
 * before they are used again. A successful load records the preset's path, by which the
 * constructor finds it at the next opening.
 */
#include "gui/presets/YPresetBrowser.h"

#include "core/strings/EscapeMarkup.h"
#include "core/strings/YFormatter.h"
#include "core/numbers/YRandomGenerator.h"
#include "core/strings/YSearchFilter.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YControlItem.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDialogButtons.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/presets/YPresetList.h"
#include "gui/standard/buttons/YControlLabels.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/standard/lists/YPresetNode.h"
#include "gui/standard/containers/YSplitter.h"
#include "gui/text/YFormattedText.h"
#include "gui/windows/YWindows.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetTarget.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

namespace corvale
{
namespace
{

namespace cf = control_flags;

// Captions of the browser's buttons and items: centred on one line.
constexpr uint8_t kBrowserCaptionAlignment = 24;
// The bottom side of a control for its side layouts.
constexpr int32_t kBottomSide = 3;
// A new name stops changing after this many changes, even while still taken.
constexpr int32_t kMaximumNameChanges = 100;

// Element names are compared without regard to case, so "directory" and "Directory" both count as
// a folder.
bool IsNamed(const YXMLNode& element, const char* name)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef(name)) == 0;
}

bool IsPreset(const YXMLNode& element) { return IsNamed(element, "preset"); }

bool IsFolder(const YXMLNode& element) { return IsNamed(element, "Directory"); }

// Looks at direct children and does not descend. Actualise asks this of the listed folder to learn
// whether a deep listing may mix presets of several folders.
bool HasFolderChild(const YXMLNode& element)
{
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (IsFolder(*child))
            return true;
    return false;
}

// The first "preset" element below the root, depth first in document order, or null.
YXMLNode* FindFirstPreset(YXMLNode& root)
{
    YXMLTreeIterator walk(root);
    // The walk can stand on the root itself, so the root is excluded explicitly; otherwise a root
    // named "preset" would be returned as its own first preset.
    while (walk.Next())
        if (walk.GetCurrent() != &root && IsPreset(*walk.GetCurrent()))
            return walk.GetCurrent();
    return nullptr;
}

// What a preset is searched by: its "name", a blank and its "info".
YString SearchTextOf(const YXMLNode& preset)
{
    // A missing attribute reads as empty text, so a preset named "Pad" without information is
    // searched as "Pad" and one trailing blank.
    YString text = preset.GetAttributeString("name", YString());
    text.Append(u' ');
    text.Append(preset.GetAttributeString("info", YString()).GetRef());
    return text;
}

// A name's key in the set of names listed so far: accents and A to Z folded, as CompareNoCase
// folds them.
std::u16string NameKey(const YString& name)
{
    std::u16string key;
    key.reserve(size_t(name.GetLength()));
    for (int32_t i = 0; i < name.GetLength(); ++i)
    {
        // The accent goes first because an accented capital can leave a plain capital, which the
        // next step still has to lower. "PAD" and "Pad" both end as the key "pad".
        char16_t unit = RemoveAccent(name.GetAt(i));
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit - u'A' + u'a');
        key.push_back(unit);
    }
    return key;
}

// The next candidate for a name that is taken: "X" for an empty one, the last letter advanced
// for one ending in A to Y, else " A" appended.
YString NextCandidateName(const YString& name)
{
    if (name.IsEmpty())
        return YString(kLiteral, "X");
    // The empty name has returned above, so there is a last letter to read. Only unaccented
    // capitals advance: "Bass" becomes "Bass A", then "Bass B", and so on to "Bass Z", which
    // becomes "Bass Z A". A name that happens to end in such a capital changes in place, as "EQ"
    // to "ER".
    const char16_t last = name.GetAt(name.GetLength() - 1);
    if (last >= u'A' && last <= u'Y')
    {
        YString next = name.Left(name.GetLength() - 1);
        next.Append(char16_t(last + 1));
        return next;
    }
    YString next = name;
    next.Append(" A");
    return next;
}

// Takes a snapshot of the direct children in document order. Reordering works on this vector,
// since unlinking elements while following GetNext would lose the way through the list.
std::vector<YXMLNode*> ChildrenOf(const YXMLNode& element)
{
    std::vector<YXMLNode*> children;
    children.reserve(size_t(element.GetSubItemCount()));
    for (YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        children.push_back(child);
    return children;
}

// Links the element's children again in the given order (the same children).
void RelinkChildren(YXMLNode& element, const std::vector<YXMLNode*>& order)
{
    // Every child is unlinked before the first is appended, so the final order is that of the
    // vector alone. The elements are used again right after their removal, so this relies on
    // RemoveSubItem with true leaving them alive. A child missing from the vector would stay
    // linked ahead of the others.
    for (YXMLNode* child : order)
        element.RemoveSubItem(child, true);
    for (YXMLNode* child : order)
        element.AppendSubItem(child);
}

// Moves the child at one position to another: nothing for equal positions, fewer than two
// children or a start outside them; a target at or below 0 puts it first, one at or beyond the
// remaining count last.
void MoveChild(std::vector<YXMLNode*>& children, int32_t from, int32_t to)
{
    const int32_t count = int32_t(children.size());
    if (from == to || count < 2 || from < 0 || from >= count)
        return;
    // The target is a position in the list after the removal, so the moved child ends at exactly
    // that index. Moving 0 to 2 in a, b, c, d first leaves b, c, d and then gives b, c, a, d. With
    // four children the target is clamped to 0 to 3, and 3 inserts at the end of the three that
    // remain.
    YXMLNode* moved = children[size_t(from)];
    children.erase(children.begin() + from);
    const int32_t at = std::clamp(to, 0, count - 1);
    children.insert(children.begin() + at, moved);
}

// A button of a command row under the parent: a shared caption, no tab stop, the help and the
// command on click.
YButton* AddRowButton(YControl* parent, YLayout* row, const char* name, const char* caption, const char* help,
                      YPresetBrowser* browser, void (YPresetBrowser::*command)())
{
    auto* button = new YButton(parent, YString(name), YSharedCaption(caption, kBrowserCaptionAlignment));
    button->SetFlag(cf::kTabStop, false);
    button->SetHelp(YString(help));
    // The command is stored as a member pointer and called on the browser, which is also the
    // subscriber. The same helper therefore serves buttons under the tree, the list and the window
    // itself.
    button->onClick.Subscribe(browser, [browser, command](const YButtonValuePayload&) { (browser->*command)(); });
    row->Add(button);
    return button;
}

// A push item (or, bound to a cell, a switch) of the owner, drawn in its caption bar.
YControlItem* AddBrowserItem(YControl* owner, const char* name, const YSharedCaption& caption, const char* help,
                             uint8_t* switchCell, YPresetBrowser* browser, void (YPresetBrowser::*handler)())
{
    const uint8_t itemFlags =
        uint8_t(YControlItem::kFlagShown | (switchCell != nullptr ? YControlItem::kFlagCheckable : 0));
    auto* item = new YControlItem(owner, YString(name), caption, itemFlags);
    item->help = YString(help);
    // A switch shares the browser's own byte, so its new value is already in the field when the
    // handler runs and the handler needs no argument. It listens to onChange, while a push item
    // has no state and listens to onClick. The cell's address must stay valid for as long as the
    // item may use it.
    if (switchCell != nullptr)
    {
        item->ShareCheckedCell(switchCell);
        item->onChange.Subscribe(browser, [browser, handler](const YControlItemPayload&) { (browser->*handler)(); });
    }
    else
    {
        item->onClick.Subscribe(browser, [browser, handler](const YControlItemPayload&) { (browser->*handler)(); });
    }
    owner->AddItem(item);
    return item;
}

YSharedCaption IconCaption(const char* icon, const char* text = "")
{
    return YSharedCaption(text, YStandardNames::FindIcon(YString(icon)), YCaption::kImageLeft);
}

// The caption document of a folder row; a name whose mark-up does not parse is shown as text.
YFormattedText* ParseFolderCaption(const YString& text, const YString& escapedText)
{
    // The name is tried as mark-up first, so a folder name may carry formatting of its own. The
    // unique_ptr keeps the document until the end: if the escaped text raises as well, the
    // document is freed and the exception goes on to the caller. On success the caller receives a
    // raw pointer and has to pass it on.
    auto document = std::make_unique<YFormattedText>();
    document->SetSingleLine(true);
    try
    {
        document->SetText(text);
    }
    catch (const YException&)
    {
        document->SetText(escapedText);
    }
    return document.release();
}

// The folder's name and its count, the count dimmed as far as it still reads at 4.5:1 over the
// tree's rows (alpha 150 of the text colour).
YString FormatFolderCaption(const YString& name, const YSearchFilter* filter, int32_t total, int32_t matching)
{
    // Without a search a folder "Bass" with 12 presets reads "Bass (12)"; with a search that
    // matches 3 of them it reads "Bass (3 of 12)". The name goes in unescaped, so the caller
    // decides whether to pass it raw or escaped.
    if (filter == nullptr)
        return YFormatter("<p singleline=1>{0} <alpha value=150><i>({1})").AddString(name).AddInteger(total).GetResult();
    return YFormatter("<p singleline=1>{0} <alpha value=150><i>({1} of {2})")
        .AddString(name)
        .AddInteger(matching)
        .AddInteger(total)
        .GetResult();
}

// "Presets_" and the preset type: each type keeps its own window state.
YString BrowserWindowName(const YPresetManager& manager)
{
    YString name(kLiteral, "Presets_");
    name.Append(manager.GetTypeName().GetRef());
    return name;
}

} // namespace

// Both results are written on each call. Without a filter the matching count equals the total, so
// a caller can subtract or print either one without asking whether a search is on.
void CountFolderPresets(const YXMLNode& folder, const YSearchFilter* filter, int32_t& total, int32_t& matching)
{
    total = folder.CountSubItemsRecursive(YTextRef("preset"));
    matching = filter != nullptr ? folder.CountMatchingSubItems(YTextRef("preset"), "name", "info", *filter) : total;
}

// --- Construction ------------------------------------------------------------------------------

YPresetBrowser::YPresetBrowser(YPresetManager& presetManager, YControl* openingControl)
    : YControl(YPopupWindow::GetPopupParent(openingControl), BrowserWindowName(presetManager)),
      manager(&presetManager)
{
    // The owner is the window the opening control lies in. An opener that is itself a window
    // container gives no owner here, and neither does a null opener.
    YControl* ownerWindow = openingControl != nullptr && !openingControl->HasFlag(cf::kWindowContainer)
                                ? openingControl->GetWindow()
                                : nullptr;
    InitTopLevelWindow(ownerWindow, manager->defaultCaption, 1, YPoint{}, YSize{1, 1}, false);
    SetCaptionType(1);
    // The index has to be loaded before GetIndex is used below: the folder tree, namedPresets,
    // autoOpen and the initial selection are all derived from it.
    manager->LoadXML();
    YXMLNode& index = manager->GetIndex();
    SetHelp(YString(kLiteral, "<name>Preset management window</name> provides management for your presets."));

    AddBrowserItem(this, "Backup", YSharedCaption("Backup", kBrowserCaptionAlignment),
                   "<name>Backup</name> button lets you backup presets for all Quenfold software into a single file, "
                   "so you can transfer it to a different machine and restore the presets there for example.",
                   nullptr, this, &YPresetBrowser::OnBackupPresets);
    AddBrowserItem(this, "Restore", YSharedCaption("Restore from backup", kBrowserCaptionAlignment),
                   "<name>Restore from backup</name> button lets you restore presets for all Quenfold software from "
                   "a single file created by the <reference>Backup</reference> button.",
                   nullptr, this, &YPresetBrowser::OnRestorePresets);

    // Building the tree can raise, so the root stays in a unique_ptr until the tree control takes
    // it. The root node stands for the index element itself and has no folder name of its own.
    auto root = std::make_unique<YPresetNode>();
    root->element = &index;
    YPresetNode::BuildFolderTree(root.get(), index);

    // The first preset in document order decides for the whole window. When it has a "name"
    // attribute, the favourite, sort, rename, search and information controls are made; otherwise
    // their pointers stay null and later code has to test them. An index without presets counts as
    // unnamed.
    const YXMLNode* firstPreset = FindFirstPreset(index);
    namedPresets = firstPreset != nullptr && firstPreset->FindAttribute("name") != nullptr;
    // Large structures start with auto-open on: 19 folders at all depths leave it off, 20 turn it
    // on. The user can flip it afterwards through the item that shares this byte.
    autoOpen = index.CountSubItemsRecursive(YTextRef("Directory")) >= 20 ? 1 : 0;

    splitter = new YSplitter(this, YString(kLiteral, "splitter"), false);
    splitter->SetGridSize(2, 1);
    SetClientControl(this, splitter);

    // The folder tree.
    folderTree = new YPresetTree(splitter, YString(kLiteral, "tree"));
    folderTree->dropTarget = this;
    folderTree->SetCaption(YString(kLiteral, "Folders"), 1);
    folderTree->onSelect.Subscribe(this, [this](const YControlNotifyPayload&) { Refresh(); });
    folderTree->layoutRatio.x = 1;
    // However tall the window, the tree and the list end on a whole row.
    folderTree->wholeRows = true;
    folderTree->SetOpenPathOnSelect(autoOpen != 0);
    folderTree->SetHelp(YString(
        kLiteral,
        "<name>Folders tree</name> lets you organize your presets into any number of folders. Use the buttons at the "
        "bottom of the window to create, rename or delete sub-folders. Note that these are not actual files & folders "
        "on disk, but are records in the preset database."));
    // The tree takes the root over, and rootNode remains as a plain pointer to it. RebuildTree has
    // to clear that pointer whenever it has the tree delete its root.
    rootNode = root.release();
    folderTree->SetRoot(rootNode);
    // With auto-open on, the first level starts closed, and selecting a folder then opens the path
    // to it. Without this a structure of 20 or more folders could fill the tree at once.
    if (autoOpen != 0)
        CloseFirstLevel();

    AddBrowserItem(folderTree, "AutoOpen", YSharedCaption("Auto-open", kBrowserCaptionAlignment),
                   "<name>Auto-open</name> switch makes the tree automatically open selected items, so that all "
                   "sub-folders are visible, whenever you select one. This makes it easier to browse through large "
                   "structures containing many folders. The switch also makes the browser show all presets available "
                   "in the selected folder including all sub-folders (except when you select the root folder).",
                   &autoOpen, this, &YPresetBrowser::OnAutoOpen);
    AddBrowserItem(folderTree, "OpenAll", YSharedCaption("Open all", kBrowserCaptionAlignment),
                   "<name>Open all</name> button expands the whole tree, so you can see all of the folders. This may "
                   "be handy when editing large preset structures.",
                   nullptr, this, &YPresetBrowser::OnOpenAll);
    AddBrowserItem(folderTree, "CloseAll", YSharedCaption("Close all", kBrowserCaptionAlignment),
                   "<name>Close all</name> button collapses the whole tree except for the root folder. This may be "
                   "handy when editing large preset structures.",
                   nullptr, this, &YPresetBrowser::OnCloseAll);

    YLayout* transferRow = new YSideLayout(folderTree, kBottomSide);
    YLayout* folderRow = new YSideLayout(folderTree, kBottomSide);
    folderAddButton = AddRowButton(folderTree, folderRow, "add", "Add",
                                   "<name>Add</name> button creates a new folder in the tree", this,
                                   &YPresetBrowser::OnAddFolder);
    folderRenameButton = AddRowButton(folderTree, folderRow, "rename", "Rename",
                                      "<name>Rename</name> button lets you rename the selected folder.", this,
                                      &YPresetBrowser::OnRenameFolder);
    folderDeleteButton =
        AddRowButton(folderTree, folderRow, "delete", "Delete",
                     "<name>Delete</name> button deletes the folder including all the presets and subfolders in it.",
                     this, &YPresetBrowser::OnDeleteFolder);
    exportButton = AddRowButton(
        folderTree, transferRow, "export", "Export",
        "<name><img icon=export> Export</name> button lets you export the selected folder including all presets and "
        "sub-folders into a file, which you can then transfer to any computer. Or just use as a back-up.",
        this, &YPresetBrowser::OnExportFolder);
    importButton = AddRowButton(
        folderTree, transferRow, "import", "Import",
        "<name><img icon=import> Import</name> button lets you import a file containing presets and sub-folders and "
        "add it to the selected folder. The importer will ask you whether to destroy the original contents, so that "
        "the new presets replace previous ones, or to keep both.",
        this, &YPresetBrowser::OnImportFolder);

    // The preset list.
    presetList = new YPresetList(splitter, YString(kLiteral, "listbox"), this);
    presetList->SetCaption(YString(kLiteral, "Presets"), 1);
    presetList->minimalClientSize = YSize{150, 300};
    presetList->wholeRows = true;
    presetList->onSelect.Subscribe(this, [this](const YControlNotifyPayload&) { OnPresetSelected(); });
    presetList->onLeftDoubleClick.Subscribe(this, [this](const YControlClickPayload&) { OnLoadPreset(); });
    presetList->onActivate.Subscribe(this, [this](const YControlNotifyPayload&) { OnLoadPreset(); });
    // The list reports row positions and leaves the document alone; OnPresetMoved carries the move
    // over to the XML elements.
    presetList->onItemsMoved.Subscribe(
        this, [this](const YListMovePayload& move) { OnPresetMoved(move.origin, move.target); });
    presetList->SetHelp(YString(
        kLiteral,
        "<name>Presets list</name> contains all presets available in the selected folder. <control>Double-click</control> "
        "on a preset or use <control>Load</control> button to load a preset. Use the buttons at the bottom of the list "
        "to perform additional changes. Please note that these are not actual files & folders on disk, but are "
        "records in the preset database."));

    if (namedPresets)
    {
        AddBrowserItem(presetList, "Favourite", IconCaption("heartfull"),
                       "<name><img icon=heartfull> Favourite</name> button toggles the 'favourite' indicator for the "
                       "selected preset.",
                       nullptr, this, &YPresetBrowser::OnToggleFavourite);
        YSharedCaption showCaption = IconCaption("heartfull", "Show");
        // Refresh serves directly as the handler: the item has already changed showFavourites
        // through the shared byte, and the relisting reads it. The Sort switch works the same way
        // on sortedView. Neither switch changes the index.
        AddBrowserItem(presetList, "ShowFavourite", showCaption,
                       "<name><img icon=heartfull> Show</name> button shows only the favourite presets and hides the "
                       "others.",
                       &showFavourites, this, &YPresetBrowser::Refresh)
            ->flags |= kItemSeparator;
        AddBrowserItem(presetList, "Sort", YSharedCaption("Sort", kBrowserCaptionAlignment),
                       "<name><img icon=rotate> Sort</name> button shows the presets sorted alphabetically.",
                       &sortedView, this, &YPresetBrowser::Refresh)
            ->flags |= kItemSeparator;
    }
    AddBrowserItem(presetList, "RandomPreset", IconCaption("randomize"),
                   "<name><img icon=randomize> Random</name> button selects and loads a random preset from the current "
                   "folder. This way you can quickly browse the presets in the folder in a completely random order.",
                   nullptr, this, &YPresetBrowser::OnRandomPreset);
    AddBrowserItem(presetList, "Previous", IconCaption("lefttriangle"),
                   "<name><img icon=lefttriangle> Previous</name> button selects and loads the previous preset from "
                   "the current folder.",
                   nullptr, this, &YPresetBrowser::OnPreviousPreset);
    AddBrowserItem(presetList, "Next", IconCaption("righttriangle"),
                   "<name><img icon=righttriangle> Next</name> button selects and loads the next preset from the "
                   "current folder.",
                   nullptr, this, &YPresetBrowser::OnNextPreset);

    YLayout* exchangeRow = new YSideLayout(presetList, kBottomSide);
    YLayout* presetRow = new YSideLayout(presetList, kBottomSide);
    submitButton = AddRowButton(
        presetList, exchangeRow, "OnlinePresetExchange", "Submit preset",
        "<name><img icon=network> Submit preset</name> button submits the selected preset to the online exchange "
        "servers and retrieves all the presets currently in the database. This feature serves as an online database "
        "of presets available for all the user community. Please do not submit garbage presets.",
        this, &YPresetBrowser::OnSubmitPreset);
    downloadButton = AddRowButton(
        presetList, exchangeRow, "OnlinePresetExchange", "Download presets",
        "<name><img icon=network> Download presets</name> button retrieves all the presets currently in the database. "
        "This feature serves as an online database of presets available for all the user community. Please consider "
        "participating by submitting your presets as well.",
        this, &YPresetBrowser::OnDownloadPresets);
    loadButton = AddRowButton(presetList, presetRow, "load", "Load",
                              "<name>Load</name> button loads the specified preset. Please note that you can do the "
                              "same thing by double-clicking the preset itself or pressing the Enter key.",
                              this, &YPresetBrowser::OnLoadPreset);
    presetAddButton = AddRowButton(presetList, presetRow, "add", "Add",
                                   "<name>Add</name> button creates a new preset using the current settings.", this,
                                   &YPresetBrowser::OnAddPreset);
    // For unnamed presets this button does not exist, which is why Actualise tests each button of
    // its list for null before enabling it.
    if (namedPresets)
        presetRenameButton = AddRowButton(presetList, presetRow, "rename", "Rename",
                                          "<name>Rename</name> button lets you rename the selected preset.", this,
                                          &YPresetBrowser::OnRenamePreset);
    replaceButton = AddRowButton(
        presetList, presetRow, "replace", "Replace",
        "<name><img icon=replace> Replace</name> button replaces the selected preset by one with current settings.",
        this, &YPresetBrowser::OnReplacePreset);
    presetDeleteButton = AddRowButton(presetList, presetRow, "delete", "Delete",
                                      "<name>Delete</name> button deletes the selected preset.", this,
                                      &YPresetBrowser::OnDeletePreset);

    splitter->SetCell(0, 0, folderTree);
    splitter->SetCell(1, 0, presetList);

    // The manager's current preset is selected at once and again after the window state loaded.
    std::vector<YXMLNode*> presets;
    YPresetManager::CollectPresets(index, presets, false);
    // The stored path is looked up among the presets of the index as it is now. A path that no
    // longer leads to a preset gives an index outside the vector, and the window then opens
    // without a pending preset.
    const int32_t current = YPresetManager::FindPresetIndex(index, presets, manager->GetCurrentPreset().path);
    if (current >= 0 && current < int32_t(presets.size()))
    {
        // The pointer is kept as well as shown, because restoring the window state later selects a
        // folder and a row of its own. LoadWindowState then applies the pending preset over them.
        pendingPreset = presets[size_t(current)];
        ShowPreset(pendingPreset);
    }

    AddCloseButton(*this, YSharedCaption());

    if (namedPresets)
    {
        YLayout* searchRow = new YSideLayout(this, kBottomSide);
        searchField = new YEdit(this, YString(kLiteral, "Search"), YString(), true);
        AddLabel(*this, YSharedCaption("Search", kBrowserCaptionAlignment), searchField);
        searchField->layoutRatio.x = 100;
        searchField->layoutBorder.y = 8;
        searchField->colorize = 0xFF7F0000u;
        searchField->SetHelp(YString(kLiteral, "<name>Search</name> filters the list of available presets to those "
                                               "containing the keywords in name or information."));
        // Each change of the text relists at once. The filter is built anew from the field in
        // every pass, so there is no separate search state to keep in step.
        searchField->onTextChanged.Subscribe(this, [this](const YEditTextPayload&) { Refresh(); });
        YButton* clear = AddRowButton(this, searchRow, "Clear", "Clear",
                                      "<name>Clear</name> button deletes all text in the search field.", this,
                                      &YPresetBrowser::OnClearSearch);
        clear->layoutRatio.x = 0;

        YLayout* infoRow = new YSideLayout(this, kBottomSide);
        infoField = new YEdit(this, YString(kLiteral, "info"), YString(), true);
        // As the "multilineedit" type makes it.
        infoField->SetMultiline(true);
        infoField->layoutRatio.y = 100;
        infoField->SetVisibleLineCount(YEdit::kMultilineVisibleLines);
        infoField->SetCaption(YString(kLiteral, "Preset information"), 1);
        infoField->SetFlag(cf::kCollapsable, true);
        infoField->SetCollapsed(true);
        // The field mirrors the selected preset's "info" attribute and is overwritten when another
        // preset is selected. Typing into it directly would therefore be lost, so editing goes
        // through the Edit item.
        infoField->SetReadOnly(true);
        infoField->minimalClientSize.height = 80;
        infoField->SetHelp(YString(kLiteral, "<name>Preset information</name> field contains optional information "
                                             "about the preset, which you can edit when creating or renaming the "
                                             "preset."));
        AddBrowserItem(infoField, "Edit", YSharedCaption("Edit", kBrowserCaptionAlignment), "", nullptr, this,
                       &YPresetBrowser::OnEditInformation);
        infoRow->Add(infoField);
    }
    // The focus starts in the list, where activating a row loads the preset, and not in the search
    // field made after it.
    presetList->SetFocus();
}

YPresetBrowser::~YPresetBrowser() = default;

void YPresetBrowser::CloseFirstLevel()
{
    // Closes the direct children of the root and leaves the root itself open or closed as it was.
    // Folders further down keep their own state but are hidden with their parents. The root must
    // exist: both callers set rootNode just before. The rows are rebuilt once, after all nodes
    // have changed.
    for (int32_t i = 0; i < rootNode->GetChildCount(); ++i)
        rootNode->GetChild(i)->SetOpen(false);
    folderTree->RebuildRows();
}

// --- Refresh -----------------------------------------------------------------------------------

void YPresetBrowser::UpdatePlacement()
{
    YControl::UpdatePlacement();
    Refresh();
}

void YPresetBrowser::Refresh()
{
    // Event handlers come in through RunCommand. Code that already runs inside a command calls
    // Actualise directly.
    RunCommand([&] { Actualise(); });
}

// Brings everything shown in line with the index, in a fixed order: the current folder, the search
// filter, the folder captions, the rows, the column width, the buttons and the information field.
// It is more than a repaint, since duplicate names may be changed in the index and saved on the
// way.
void YPresetBrowser::Actualise()
{
    Invalidate();
    // Placement and selection events can arrive while the constructor is still making the
    // children. Until both the tree and the list exist there is nothing to fill.
    if (folderTree == nullptr || presetList == nullptr)
        return;
    folderTree->SetOpenPathOnSelect(autoOpen != 0);
    YPresetNode* folder = GetCurrentFolder();
    listedFolder = folder;
    // Without a current folder the root is selected, so that something is listed. This comes
    // before the entries are cleared: should the selection announce itself through onSelect, a
    // nested refresh fills the list first, and clearing afterwards keeps its rows from appearing
    // twice.
    if (folder == nullptr && rootNode != nullptr)
    {
        folderTree->SelectNode(rootNode);
        folder = rootNode;
        listedFolder = folder;
    }
    YItemPointerList<YTextListItem>* entries = presetList->GetEntries();
    entries->Clear();

    YString searchText = searchField != nullptr ? searchField->GetText() : YString();
    // Whether a search is on is decided from the text as typed. After that "warm pad" goes to the
    // filter as "warm&pad".
    const bool searching = !searchText.IsEmpty();
    searchText.ReplaceChar(u' ', u'&');
    YSearchFilter filter;
    filter.SetText(searchText);
    if (rootNode != nullptr)
        UpdateFolderCaptions(rootNode, searching ? &filter : nullptr);

    bool subTreeWithFolders = false;
    if (folder != nullptr && folder->element != nullptr)
    {
        // A deep listing takes in the presets of all sub-folders. Auto-open asks for it in any
        // folder but the root, where it would list the whole index. A search asks for it
        // everywhere, so searching from the root covers every folder.
        const bool deep = (autoOpen != 0 && folder != rootNode) || searching;
        // Once rows may come from several folders, a row's position no longer names a place among
        // one folder's children. Moving rows is therefore turned off for such listings further
        // down, and turned on again for the others.
        subTreeWithFolders = deep && HasFolderChild(*folder->element);
        // The result counts the presets that were given a new name. The index is saved only when
        // there were any, so ordinary refreshes do not write it.
        if (AddPresetItems(*folder->element, deep, searching ? &filter : nullptr) > 0)
            SaveIndex();
    }
    presetList->boxFlags = uint8_t(presetList->boxFlags | YListBox::kComputeColumns);
    // AddPresetItems has just measured the widest caption. A widest caption of 140 gives columns
    // of 150, and a listing without rows leaves the bare margin of 10.
    presetList->columnWidth = widestCaption + 10;
    if (subTreeWithFolders)
        presetList->boxFlags = uint8_t(presetList->boxFlags & ~YListBox::kItemMovable);
    else
        presetList->boxFlags = uint8_t(presetList->boxFlags | YListBox::kItemMovable);
    presetList->Actualise();
    presetList->Invalidate();

    // Below the root, a folder named "ONLINE EXCHANGE" in any case accepts no new folders and no
    // imports. It can still be renamed or deleted like other folders, since those buttons depend
    // only on not being the root.
    const bool exchangeFolder = folder != nullptr && folder != rootNode &&
                                CompareNoCase(folder->name.GetRef(), YTextRef("ONLINE EXCHANGE")) == 0;
    const bool belowRoot = folder != nullptr && folder != rootNode;
    const bool hasRows = presetList->GetCount() > 0;
    folderAddButton->SetEnabled(!exchangeFolder);
    importButton->SetEnabled(!exchangeFolder);
    folderRenameButton->SetEnabled(belowRoot);
    folderDeleteButton->SetEnabled(belowRoot);
    for (YButton* button : {loadButton, presetRenameButton, replaceButton, presetDeleteButton, submitButton})
        if (button != nullptr)
            button->SetEnabled(hasRows);
    ShowPresetInformation();
}

// Works in stages: collect the candidates, give each a unique name where that applies, drop the
// ones hidden by the favourites switch or the search, make the rows, sort them and hand them to
// the list. Answers how many presets were renamed in the index, which the caller has to save. It
// adds to the list without clearing it and also sets widestCaption.
int32_t YPresetBrowser::AddPresetItems(YXMLNode& folder, bool deep, const YSearchFilter* filter)
{
    std::vector<YXMLNode*> candidates;
    if (deep)
    {
        YXMLTreeIterator walk(folder);
        while (walk.Next())
            if (walk.GetCurrent() != &folder && IsPreset(*walk.GetCurrent()))
                candidates.push_back(walk.GetCurrent());
    }
    else
    {
        for (YXMLNode* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
            if (IsPreset(*child))
                candidates.push_back(child);
    }

    // When the manager has no target, a default one supplies the captions. It is a local of the
    // whole function because the reference below may refer to it until the last row is made.
    const YPresetTarget fallbackTarget{};
    const YPresetTarget& target = manager->GetTarget() != nullptr ? *manager->GetTarget() : fallbackTarget;
    // Names are made unique only when the candidates are one folder's own presets: with auto-open
    // off and no search the listing is not deep. Presets of different folders may share a name,
    // and a deep listing would wrongly rename them.
    const bool makeUnique = namedPresets && filter == nullptr && autoOpen == 0;
    const int32_t heart = YStandardNames::FindIcon(YString(kLiteral, "heartfull"));
    std::unordered_set<std::u16string> listedNames;
    std::vector<std::unique_ptr<YPresetListItem>> rows;
    int32_t renamed = 0;
    widestCaption = 0;
    for (YXMLNode* preset : candidates)
    {
        if (makeUnique)
        {
            const YString original = preset->GetAttributeString("name", YString());
            YString name = original;
            // Three presets named "Pad" come out as "Pad", "Pad A" and "Pad B": the third meets
            // "pad" in the set, then "pad a", and stops at "pad b". The first holder in document
            // order keeps its name. Two changes are counted here, and the next pass finds nothing
            // to change.
            std::u16string key = NameKey(name);
            for (int32_t changes = 0; changes < kMaximumNameChanges && listedNames.count(key) != 0; ++changes)
            {
                name = NextCandidateName(name);
                key = NameKey(name);
            }
            if (name != original)
            {
                preset->SetAttribute("name", YVariant(name));
                ++renamed;
            }
            // The name is reserved before the favourites test below. A preset that the switch
            // hides still keeps its name from being given to another one in the folder.
            listedNames.insert(std::move(key));
        }
        if (showFavourites != 0 && preset->FindAttribute("Favourite") == nullptr)
            continue;
        if (filter != nullptr && namedPresets && !filter->Matches(SearchTextOf(*preset)))
            continue;

        YString captionText;
        bool captioned = false;
        // The content of a compressed preset is read only when the target needs it for the
        // caption, as this would otherwise be done for every row in every refresh. In all other
        // cases the element itself is passed.
        if (target.CaptionNeedsContent() && preset->FindAttribute("compressed") != nullptr)
        {
            YXMLNode content;
            YPresetManager::ReadPresetContent(*preset, content);
            captioned = target.GetPresetCaption(content, captionText);
        }
        else
        {
            captioned = target.GetPresetCaption(*preset, captionText);
        }
        // A preset for which the target gives no caption gets no row. This is decided before
        // anything is added to the rows.
        if (!captioned)
            continue;
        YSharedCaption caption(captionText, kBrowserCaptionAlignment);
        if (namedPresets && preset->FindAttribute("Favourite") != nullptr)
        {
            caption.Edit().SetIcon(heart);
            caption.Edit().imagePosition = YCaption::kImageLeft;
        }
        auto row = std::make_unique<YPresetListItem>(caption, preset);
        // The rows wait in unique_ptrs until all of them are made. If a later preset raises, those
        // made so far are freed and the list is not left half filled.
        widestCaption = std::max(widestCaption, row->GetCaptionWidth(presetList));
        rows.push_back(std::move(row));
    }
    // Sorting arranges the rows and leaves the document order alone, so turning the switch off
    // brings that order back at the next refresh. Rows whose captions compare equal keep their
    // document order.
    if (sortedView != 0)
        std::stable_sort(rows.begin(), rows.end(), [](const auto& left, const auto& right) {
            return CompareNoCase(left->GetText().GetRef(), right->GetText().GetRef()) < 0;
        });
    YItemPointerList<YTextListItem>* entries = presetList->GetEntries();
    for (auto& row : rows)
        entries->Add(row.release());
    return renamed;
}

void YPresetBrowser::UpdateFolderCaptions(YPresetNode* node, const YSearchFilter* filter)
{
    if (node == nullptr)
        return;
    // Walks the tree with a stack of its own instead of recursion, so deep folder structures do
    // not use up the call stack. Each folder's counts are taken from its element and do not depend
    // on captions set earlier.
    std::vector<YPresetNode*> pending{node};
    while (!pending.empty())
    {
        YPresetNode* folder = pending.back();
        pending.pop_back();
        const YString name = folder->GetParent() == nullptr ? YString(kLiteral, "Root") : folder->name;
        int32_t total = 0;
        int32_t matching = 0;
        if (folder->element != nullptr)
        {
            CountFolderPresets(*folder->element, filter, total, matching);
            // Only the element at the top of the document passes this test, so the two named
            // folders are taken out of the root's count alone. With 120 presets in all and 15 of
            // them in "Randomizer", the root shows 105. The matching count is reduced in the same
            // way, which keeps "{1} of {2}" consistent.
            if (folder->element->GetParent() == nullptr)
            {
                for (const char* hidden : {"Randomizer", "Randomizer Multi"})
                {
                    const YXMLNode* randomizer =
                        folder->element->FindSubItemByAttribute(YTextRef("Directory"), "Name", YVariant(YString(hidden)));
                    if (randomizer == nullptr)
                        continue;
                    int32_t hiddenTotal = 0;
                    int32_t hiddenMatching = 0;
                    CountFolderPresets(*randomizer, filter, hiddenTotal, hiddenMatching);
                    total -= hiddenTotal;
                    matching -= hiddenMatching;
                }
            }
        }
        // The raw text is tried first and the one with the escaped name is its fallback. Both
        // carry the same counts and the same mark-up around the name.
        const YString text = FormatFolderCaption(name, filter, total, matching);
        YFormattedText* document =
            ParseFolderCaption(text, FormatFolderCaption(EscapeMarkup(name), filter, total, matching));
        YSharedCaption caption;
        YCaption& edited = caption.Edit();
        edited.SetFormattedText(document);
        // The source stays readable as the caption's text (it is not drawn: the text flag is off).
        edited.text = text;
        // Adds one alignment bit and keeps the others as the caption had them.
        edited.alignment = uint8_t(edited.alignment | 0x10);
        folder->caption = caption;
        // Children are pushed last to first, so they are taken off the stack first to last and the
        // folders are visited in tree order.
        for (int32_t i = folder->GetChildCount() - 1; i >= 0; --i)
            if (auto* child = dynamic_cast<YPresetNode*>(folder->GetChild(i)))
                pending.push_back(child);
    }
}

void YPresetBrowser::RebuildTree()
{
    // The selection moves to the root before the nodes are deleted, so no folder further down is
    // still the current one when the tree is taken apart.
    if (folderTree->GetCurrent() != rootNode && rootNode != nullptr)
        folderTree->SelectNode(rootNode);
    folderTree->DeleteRoot();
    // Both pointers refer to nodes just deleted. They are cleared before the build, which can
    // raise, so that nothing reached from here can follow them.
    rootNode = nullptr;
    listedFolder = nullptr;
    auto root = std::make_unique<YPresetNode>();
    root->element = &manager->GetIndex();
    try
    {
        YPresetNode::BuildFolderTree(root.get(), manager->GetIndex());
    }
    catch (const YException&)
    {
        // The folders read so far are shown; the failure goes on to the caller.
        rootNode = root.release();
        folderTree->SetRoot(rootNode);
        Actualise();
        throw;
    }
    // All nodes are new at this point, so which folders were open is not carried over. The first
    // level is closed again under auto-open, as when the window was made.
    rootNode = root.release();
    folderTree->SetRoot(rootNode);
    if (autoOpen != 0)
        CloseFirstLevel();
    folderTree->Actualise();
    Actualise();
}

// --- Shared by the commands --------------------------------------------------------------------

void YPresetBrowser::ShowCommandError(const YException& error)
{
    ShowErrorMessage(this, YSharedCaption(error.GetMessage(), kBrowserCaptionAlignment), YString(kLiteral, "Error"));
}

void YPresetBrowser::RecoverFromFailure(const YException& error)
{
    // The order matters: the message first, then the index is read again to drop a half-made
    // change, then the tree is rebuilt, because its nodes still point to the elements from before
    // the reload. An error of the rebuilding itself is shown and goes no further, and RebuildTree
    // has by then put up the folders it could read.
    ShowCommandError(error);
    manager->ReloadIndex();
    try
    {
        RebuildTree();
    }
    catch (const YException& rebuildError)
    {
        ShowCommandError(rebuildError);
    }
}

void YPresetBrowser::SaveIndex()
{
    // While the manager is not active, changes stay in memory and nothing is written.
    if (manager->IsActive())
        manager->SaveIndex();
}

YXMLNode* YPresetBrowser::GetSelectedPreset() const
{
    // Null stands for "no preset selected", and the commands that start from here return without a
    // message in that case.
    if (presetList == nullptr || presetList->GetCount() == 0)
        return nullptr;
    return presetList->GetPresetAt(presetList->GetSelection());
}

YPresetNode* YPresetBrowser::GetCurrentFolder() const
{
    // The cast gives null both when no node is current and when the current one is not a preset
    // folder, so callers have one case to test.
    return folderTree != nullptr ? dynamic_cast<YPresetNode*>(folderTree->GetCurrent()) : nullptr;
}

void YPresetBrowser::BeginWaitCursor()
{
    // Must be followed by EndWaitCursor on every way out, failures included, or the forced cursor
    // stays. Without a YWindows object the call does nothing.
    if (YWindows* hub = YWindows::Get())
        hub->ForceCursor();
}

void YPresetBrowser::EndWaitCursor()
{
    if (YWindows* hub = YWindows::Get())
        hub->ClearForcedCursor();
    // Once the forced cursor is cleared, the pointer is worked out again at once and does not wait
    // for the next mouse movement.
    UpdateMouseCursor();
}

// --- Window state ----------------------------------------------------------------------------

void YPresetBrowser::LoadWindowState(YXMLNode& element)
{
    // The tree gets its folder first, the list its selection in the list of that folder.
    presetList->SetFlag(cf::kEnableSaveState, false);
    // First pass: with the list left out, the state restores the folder tree and the rest of the
    // window.
    YControl::LoadWindowState(element);
    presetList->SetFlag(cf::kEnableSaveState, true);
    // The rows must be those of the restored folder before the second pass, or the saved selection
    // would be applied to the rows of another folder. The tree is left out of that pass so that it
    // is not set a second time.
    Refresh();
    folderTree->SetFlag(cf::kEnableSaveState, false);
    YControl::LoadWindowState(element);
    folderTree->SetFlag(cf::kEnableSaveState, true);
    // The manager's current preset takes precedence over the selection just restored. It is used
    // once: the pointer is cleared before the call, so loading the state again later cannot reach
    // an element that a reload has replaced.
    if (pendingPreset != nullptr)
    {
        YXMLNode* preset = pendingPreset;
        pendingPreset = nullptr;
        ShowPreset(preset);
    }
}

// --- Preset list and navigation ----------------------------------------------------------------

void YPresetBrowser::ShowPreset(YXMLNode* preset)
{
    if (preset == nullptr || rootNode == nullptr)
        return;
    // Climbs to the nearest folder above the preset. For a preset directly in the index the climb
    // ends at the top element, which is the root node's own element.
    YXMLNode* folder = preset;
    while (!IsFolder(*folder) && folder->GetParent() != nullptr)
        folder = folder->GetParent();
    // A folder that has no node in the tree falls back to the root, so there is a node to select
    // in any case.
    YPresetNode* node = rootNode->FindByElement(folder);
    if (node == nullptr)
        node = rootNode;
    if (node != folderTree->GetCurrent())
        folderTree->SelectNode(node);
    folderTree->EnsureNodeVisible(node);
    // The list is filled from the folder just selected before the preset's row is searched, since
    // rows are matched by the element pointer they hold.
    Actualise();
    const int32_t count = presetList->GetCount();
    int32_t row = 0;
    while (row < count && presetList->GetPresetAt(row) != preset)
        ++row;
    presetList->SetSelection(YBoundValue<int32_t>(row), false);
    ShowPresetInformation();
}

void YPresetBrowser::ShowPresetInformation()
{
    // The field exists only for named presets; for the others there is nothing to show.
    if (infoField == nullptr)
        return;
    if (YXMLNode* preset = GetSelectedPreset())
        infoField->SetText(preset->GetAttributeString("info", YString()));
}

void YPresetBrowser::OnPresetSelected() { ShowPresetInformation(); }

void YPresetBrowser::RememberCurrentPreset(YXMLNode& preset)
{
    std::vector<YXMLNode*> presets;
    YPresetManager::CollectPresets(manager->GetIndex(), presets, true);
    YCurrentPresetRecord& record = manager->GetCurrentPreset();
    // The path describes the preset's place in the index and is what the constructor later
    // resolves to select it again. The record is completed before the caption is updated, so that
    // the caption is made after the new path and name are in place.
    record.path = YPresetManager::GetPresetPath(preset, presets);
    record.name = preset.GetAttributeString("name", YString());
    manager->UpdatePresetCaption();
}

void YPresetBrowser::OnLoadPreset()
{
    YXMLNode* preset = GetSelectedPreset();
    if (preset == nullptr)
        return;
    // A failed load is only reported. Unlike RecoverFromFailure, this leaves the index and the
    // tree alone, so the folder and the selected row stay as they were. The record of the current
    // preset changes only when the manager answers that the preset was loaded.
    try
    {
        if (manager->LoadPresetNode(*preset))
            RememberCurrentPreset(*preset);
    }
    catch (const YException& error)
    {
        ShowCommandError(error);
    }
}

void YPresetBrowser::StepSelection(int32_t step)
{
    // An empty list ends here, which also protects the remainders below from a division by zero.
    const int32_t count = presetList->GetCount();
    if (count <= 0)
        return;
    const int32_t selected = presetList->GetSelection();
    // The steps wrap around. With 5 rows, previous from row 0 gives (5 + 0 - 1) % 5 = 4, and next
    // from row 4 gives 5 % 5 = 0. The count is added before subtracting because -1 % 5 is -1 in
    // C++. A random draw may give the row already selected.
    int32_t row = 0;
    if (step == 0)
        row = int32_t(YRandomGenerator::DrawUInt32() % uint32_t(count));
    else if (step < 0)
        row = (count + selected - 1) % count;
    else
        row = (selected + 1) % count;
    presetList->SetSelection(YBoundValue<int32_t>(row), true);
    OnLoadPreset();
}

void YPresetBrowser::OnRandomPreset() { StepSelection(0); }

void YPresetBrowser::OnPreviousPreset() { StepSelection(-1); }

void YPresetBrowser::OnNextPreset() { StepSelection(1); }

void YPresetBrowser::OnPresetMoved(int32_t origin, int32_t target)
{
    RunCommand([&] {
        YPresetNode* folder = GetCurrentFolder();
        if (folder == nullptr || folder->element == nullptr)
        {
            // Without a folder to change, the rows are listed again from the document, so the list
            // does not go on showing a move that was not made.
            Actualise();
            return;
        }
        YXMLNode& element = *folder->element;
        // Folders sort before presets, so the presets follow every sub-folder in document order.
        std::vector<YXMLNode*> children = ChildrenOf(element);
        // The sort compares element names and not preset names, and being stable it keeps the
        // order within the folders and within the presets.
        std::stable_sort(children.begin(), children.end(), [](const YXMLNode* left, const YXMLNode* right) {
            return CompareNoCase(left->GetName().GetRef(), right->GetName().GetRef()) < 0;
        });
        // Row numbers count presets, while child positions count the sub-folders too, so both ends
        // of the move are shifted by the first preset's position. After 2 sub-folders, a move from
        // row 0 to row 3 is one from child 2 to child 5.
        int32_t first = 0;
        while (first < int32_t(children.size()) && !IsPreset(*children[size_t(first)]))
            ++first;
        MoveChild(children, origin + first, target + first);
        RelinkChildren(element, children);
        SaveIndex();
        Actualise();
    });
}

void YPresetBrowser::OnToggleFavourite()
{
    RunCommand([&] {
        YXMLNode* preset = GetSelectedPreset();
        if (preset == nullptr)
            return;
        // The presence of the attribute is what marks a favourite, and its value is not read when
        // listing. Unmarking therefore removes it: writing 0 would still show the heart. When the
        // list shows favourites only, an unmarked preset leaves it with the relisting.
        if (!preset->RemoveAttribute("Favourite"))
            preset->SetAttribute("Favourite", YVariant(int8_t(1)));
        SaveIndex();
        Actualise();
    });
}

void YPresetBrowser::OnClearSearch()
{
    if (searchField != nullptr)
        searchField->SetText(YString());
    // Called explicitly, so the full list comes back whether or not SetText announces the change
    // by itself.
    Refresh();
}

void YPresetBrowser::OnSubmitPreset()
{
    if (GetSelectedPreset() == nullptr)
        return;
    RunCommand([&] { RebuildTree(); });
}

void YPresetBrowser::OnDownloadPresets()
{
    RunCommand([&] { RebuildTree(); });
}

// --- Folder tree ---------------------------------------------------------------------------------

void YPresetBrowser::MovePresetToFolder(YPresetNode* target)
{
    RunCommand([&] {
        YXMLNode* preset = GetSelectedPreset();
        if (preset == nullptr || target == nullptr || target->element == nullptr)
            return;
        target->element->AppendSubItem(preset);
        SaveIndex();
    });
}

void YPresetBrowser::OnAutoOpen()
{
    // The switch has already changed autoOpen through the shared byte. The refresh is needed as
    // well, because the same flag decides whether presets of sub-folders are listed and whether
    // names are made unique.
    folderTree->SetOpenPathOnSelect(autoOpen != 0);
    Refresh();
}

void YPresetBrowser::OnOpenAll()
{
    if (rootNode == nullptr)
        return;
    folderTree->OpenAll(rootNode, true);
    // A node is visible only when everything above it is open, so the nodes above the root are
    // opened too. For a root without a parent the loop does nothing.
    for (YTreeNode* up = rootNode->GetParent(); up != nullptr; up = up->GetParent())
        up->SetOpen(true);
    folderTree->RebuildRows();
}

void YPresetBrowser::OnCloseAll()
{
    YTreeNode* top = rootNode != nullptr ? rootNode : folderTree->GetRoot();
    if (top == nullptr)
        return;
    // Only the first level is closed. Deeper folders keep their state, so opening one of these
    // again shows its sub-folders as they were left. The top node is opened at the end, which
    // keeps the first level in view.
    for (int32_t i = 0; i < top->GetChildCount(); ++i)
        top->GetChild(i)->SetOpen(false);
    for (YTreeNode* up = top->GetParent(); up != nullptr; up = up->GetParent())
        up->SetOpen(false);
    folderTree->RebuildRows();
    for (YTreeNode* up = top; up != nullptr; up = up->GetParent())
        up->SetOpen(true);
    folderTree->RebuildRows();
}

// --- Opening -----------------------------------------------------------------------------------

void OpenPresetBrowserWindow(YPresetManager& manager, YControl* openingControl, bool modal)
{
    YPresetBrowser* browser = nullptr;
    try
    {
        // Building the window reads the index and may raise, in which case the manager is given
        // nothing and the error is shown over the opening control. Ownership passes to the
        // manager, so the plain pointer is taken before the move for the calls below.
        auto built = std::make_unique<YPresetBrowser>(manager, openingControl);
        browser = built.get();
        manager.SetBrowserWindow(std::move(built));
    }
    catch (const YException& error)
    {
        ShowErrorMessage(openingControl, YSharedCaption(error.GetMessage(), kBrowserCaptionAlignment),
                         YString(kLiteral, "Error"));
        return;
    }
    const YControl* openerWindow = openingControl != nullptr ? openingControl->GetWindow() : nullptr;
    if (modal || (openerWindow != nullptr && openerWindow->HasFlag(cf::kModalLoop)))
        browser->ShowModeless();
    else
        browser->ShowWindow();
}

// Registers the opening function as a callback, so code that opens the browser through it need not
// know the window class.
void InstallPresetBrowserOpener() { SetPresetBrowserOpener(&OpenPresetBrowserWindow); }

} // namespace corvale
