/*
 * Lists the files of one folder in a list box and renames or deletes the selected one on disk.
 * Fill takes the names from the file system, makes an item for each and sorts them. The remembered
 * mask decides whether captions hide the extension, and RenameSelected relies on the same test to
 * put it back. The commands change the disk first and the items afterwards, so a failed operation
 * leaves the list as it was.
 */
#include "gui/dialogs/YFileListBox.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/strings/YStringArray.h"
#include "gui/YFileIcon.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YEditDialog.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <memory>

namespace corvale
{
namespace
{

constexpr uint8_t kFileCaptionAlignment = 24;
constexpr uint8_t kPlacementLeftCenter = 1;

YSharedCaption ErrorCaption(const YString& text)
{
    return YSharedCaption(text, kFileCaptionAlignment);
}

} // namespace

YSharedCaption MakeMarkupCaption(const YString& markup)
{
    YSharedCaption caption;
    YCaption& own = caption.Edit();
    own.SetMarkup(markup);
    own.text = markup;
    return caption;
}

// --- Items ---------------------------------------------------------------------------------------

YFileListItem::YFileListItem(const YString& fileName, const YString& text, YBitmap* fileIcon)
    : name(fileName), captionText(text), icon(fileIcon)
{
    BuildCaption();
}

// Starts from a new caption each time, which drops the icon of the previous one, so the icon has
// to be set again after a rename too.
void YFileListItem::BuildCaption()
{
    caption = YSharedCaption(captionText, kFileCaptionAlignment);
    if (icon != nullptr)
    {
        YCaption& own = caption.Edit();
        own.SetBitmap(icon);
        own.placement = kPlacementLeftCenter;
    }
}

int32_t YFileListItem::CompareName(const YString& text) const noexcept
{
    return CompareNatural(name, text);
}

void YFileListItem::Rename(const YString& fileName, const YString& text)
{
    name = fileName;
    captionText = text;
    BuildCaption();
}

// --- List ----------------------------------------------------------------------------------------

YFileListBox::YFileListBox(YControl* parent, const YString& controlName, bool icons)
    : YListBox(parent, controlName), showIcons(icons)
{
    // The box keeps this typed pointer beside the model it hands to the base class, and both name
    // the same list. Items must therefore be changed in place and the list never replaced on one
    // side alone.
    files = new YFileListItems(true);
    SetModel(files, true);
    boxFlags |= kComputeColumns;
    // Rows that show icons are at least 18 high, and a height already above 17 stays. The new
    // height needs a new layout only when the box or its window has been laid out before.
    if (showIcons && fixedItemHeight <= 17)
    {
        fixedItemHeight = 18;
        if (HasFlag(control_flags::kLaidOut) ||
            (GetWindow() != nullptr && GetWindow()->HasFlag(control_flags::kLaidOut)))
            Actualise();
    }
}

YControl* YFileListBox::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* list = new YFileListBox(owner, YString(), true);
    list->LoadDefinition(element);
    return list;
}

// Sorts by the caption and not by the file name, so under a single-extension mask the hidden
// extension has no part in the order.
void YFileListBox::SortByCaption(YFileListItems& items)
{
    items.Sort([](const YFileListItem* left, const YFileListItem* right)
               { return CompareNaturalRuns(left->GetCaptionText(), right->GetCaptionText()); });
}

// Counts over all filters together: one filter with wav and one with mp3 give 2 and so false,
// while a filter with wav beside one without extensions gives 1 and true. A null mask gives false.
bool YFileListBox::HasSingleExtension(const YFileMask* fileMask) noexcept
{
    if (fileMask == nullptr)
        return false;
    int64_t total = 0;
    for (int32_t i = 0; i < fileMask->filters.Count(); ++i)
        total += fileMask->filters[i]->extensions.Count();
    return total == 1;
}

YString YFileListBox::GetSingleExtension(const YFileMask* fileMask)
{
    if (!HasSingleExtension(fileMask))
        return YString();
    // The one extension need not be in the first filter, so filters without extensions are passed
    // over.
    for (int32_t i = 0; i < fileMask->filters.Count(); ++i)
        if (fileMask->filters[i]->extensions.Count() > 0)
            return fileMask->filters[i]->extensions[0];
    return YString();
}

YString YFileListBox::MakeCaption(const YString& fileName) const
{
    return HasSingleExtension(mask) ? GetFileNameWithoutExtension(fileName) : fileName;
}

void YFileListBox::Fill(const YString& folder, const YFileMask* fileMask)
{
    // The folder and the mask are stored before the items are made, because MakeCaption reads the
    // stored mask and GetSelectedPath later joins the stored folder with an item's name.
    listedFolder = folder;
    mask = fileMask;
    files->Clear();
    YStringArray names;
    YFile::GetFileList(false, true, folder, folder, false, names, fileMask);
    for (int32_t i = 0; i < names.Count(); ++i)
    {
        const YString& fileName = names[i];
        YBitmap* icon = showIcons ? GetFileIcon(CombinePath(folder, fileName)) : nullptr;
        files->Add(new YFileListItem(fileName, MakeCaption(fileName), icon));
    }
    SortByCaption(*files);
    Actualise();
}

void YFileListBox::Clear()
{
    files->Clear();
    Actualise();
}

// An index of -1 or one past the end gives null, so callers can pass the result of GetSelection
// without checking it first.
YFileListItem* YFileListBox::GetFileItem(int32_t index) const
{
    return index >= 0 && index < files->GetCount() ? files->GetEntry(index) : nullptr;
}

YString YFileListBox::GetSelectedFile() const
{
    const YFileListItem* item = GetFileItem(GetSelection());
    return item != nullptr ? item->GetFileName() : YString();
}

YString YFileListBox::GetSelectedPath() const
{
    const YString fileName = GetSelectedFile();
    return fileName.IsEmpty() ? YString() : CombinePath(listedFolder, fileName);
}

// Compares file names and not captions, so under a single-extension mask the text must include the
// extension to match.
int32_t YFileListBox::FindFile(const YString& fileName) const
{
    for (int32_t i = 0; i < files->GetCount(); ++i)
        if (files->GetEntry(i)->CompareName(fileName) == 0)
            return i;
    return -1;
}

void YFileListBox::CreateFileCommandBar(YLayout* layout)
{
    if (layout == nullptr)
        layout = new YSideLayout(this, 3);
    auto* rename =
        new YButton(this, YString(kLiteral, "rename"), YSharedCaption("Rename", kFileCaptionAlignment));
    auto* remove =
        new YButton(this, YString(kLiteral, "delete"), YSharedCaption("Delete", kFileCaptionAlignment));
    for (YButton* button : {rename, remove})
    {
        layout->Add(button);
        button->ShowBackground(true);
        // Leaves the buttons out of the Tab order.
        button->SetFlag(control_flags::kTabStop, false);
    }
    rename->onClick.Subscribe(this, [this](const YButtonValuePayload&) { RenameSelected(); });
    remove->onClick.Subscribe(this, [this](const YButtonValuePayload&) { DeleteSelected(); });
}

// Renames the file on disk, then its item. Under a wav-only mask "kick.wav" is offered as "kick";
// typing "snare" renames it to "snare.wav", shown as "snare". Cancelling changes nothing, and an
// invalid name or a failed rename ends in an error box.
void YFileListBox::RenameSelected()
{
    const YString selectedPath = GetSelectedPath();
    if (selectedPath.IsEmpty())
        return;
    YFileListItem* item = GetFileItem(GetSelection());
    YFormatter title(YFile::DirectoryExists(selectedPath) ? "Rename directory \"{0}\" to"
                                                          : "Rename file \"{0}\" to");
    title.AddString(item->GetCaptionText());
    YString text = item->GetCaptionText();
    if (!ShowEditDialog(this, title.GetResult(), text, true, nullptr, false))
        return;
    text.TrimLeft();
    text.TrimRight();
    try
    {
        // Tested before the extension is added, so the check sees what the user typed. The text
        // has to be one file name, since it is joined with the parent folder below.
        if (!IsSingleFileName(text))
            throw YException(YFormatter("Invalid file name \"{0}\".").AddString(text).GetResult());
        if (HasSingleExtension(mask))
            text = text + YString(kLiteral, ".") + GetSingleExtension(mask);
        // The disk comes first: when this raises, the item keeps its old name and the list still
        // matches the folder.
        YFile::Rename(selectedPath, CombinePath(GetParentPath(selectedPath), text));
        item->Rename(text, MakeCaption(text));
        SortByCaption(*files);
        // Sorting can move the item, so its index is looked up again by the new name to keep it
        // selected.
        const int32_t index = FindFile(text);
        if (index >= 0)
            SelectItem(index, false);
        Actualise();
    }
    catch (const YException& exception)
    {
        ShowErrorMessage(this, ErrorCaption(exception.GetMessage()));
    }
}

void YFileListBox::DeleteSelected()
{
    const YString selectedPath = GetSelectedPath();
    if (selectedPath.IsEmpty())
        return;
    // Taken before the question, so that the caption shown and the item removed below belong to
    // the same index.
    const int32_t index = GetSelection();
    YFormatter question("Are you sure you want to delete the file?<p><p singleline=1><cred>{0}</cred>");
    question.AddString(GetFileItem(index)->GetCaptionText());
    if (!AskQuestion(this, MakeMarkupCaption(question.GetResult()), false, YString()))
        return;
    try
    {
        YFile::Delete(selectedPath);
        // Reached only when the delete did not raise, so a file that could not be deleted stays
        // listed.
        files->RemoveAt(index);
    }
    catch (const YException& exception)
    {
        ShowErrorMessage(this, ErrorCaption(exception.GetMessage()));
    }
    Actualise();
}

bool YFileListBox::OnDeleteKey()
{
    // The key counts as handled even when nothing is selected or the user declines the question.
    DeleteSelected();
    return true;
}

} // namespace corvale
