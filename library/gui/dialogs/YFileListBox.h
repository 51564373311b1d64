#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YListItem.h"
#include "gui/standard/lists/YListBox.h"
#include "gui/standard/lists/YTextListItem.h"

#include <cstdint>

namespace corvale
{

class YBitmap;
class YFileMask;
class YLayout;
class YXMLNode;

// A caption showing the mark-up (questions with "<p>" and "<cred>"); the source text is kept as
// the caption's text, which the formatted document shadows when drawn and measured.
YSharedCaption MakeMarkupCaption(const YString& markup);

// One file of a file list: its name relative to the listed folder (with its extension), the
// caption text the list shows and the shared icon of the file's type (not owned; null without
// icons). Named by the file name, compared with texts in natural order (numbers as numbers,
// letters without regard to case and accents). GUI thread.
class YFileListItem : public YTextListItem
{
public:
    YFileListItem(const YString& fileName, const YString& captionText, YBitmap* fileIcon);

    bool HasNames() override { return true; }
    YString GetName() override { return name; }
    // The natural-order comparison of the name with the text; 0 when they are equal.
    int32_t CompareName(const YString& text) const noexcept;
    // Replaces the name and the caption text (the icon stays).
    void Rename(const YString& fileName, const YString& captionText);

    const YString& GetFileName() const noexcept { return name; }
    const YString& GetCaptionText() const noexcept { return captionText; }
    YBitmap* GetIcon() const noexcept { return icon; }

private:
    void BuildCaption();

    YString name;
    YString captionText;
    YBitmap* icon = nullptr;
};

// The file items of a file list box, owned.
using YFileListItems = YItemPointerList<YFileListItem>;

// The list of the files of one folder that pass a file mask, sorted in natural order by caption,
// with the file commands "Rename" and "Delete" (and the Delete key). Under a mask whose filters
// hold one extension in all, captions and renames leave that extension out. The mask belongs to
// the caller, who keeps it alive while the list uses it. GUI thread.
class YFileListBox : public YListBox
{
public:
    YFileListBox(YControl* parent, const YString& name, bool showIcons);

    // The element type "filelistbox": an unnamed list with icons, then the list box's definition.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    // True when the mask's filters hold exactly one extension in all.
    static bool HasSingleExtension(const YFileMask* mask) noexcept;
    // That extension (the first extension of the first filter that has one), or an empty text.
    static YString GetSingleExtension(const YFileMask* mask);

    // Stable ascending order by caption text in natural order (equal captions keep their order).
    static void SortByCaption(YFileListItems& items);
    // Lists the files of the folder that pass the mask (null: every file), sorted; remembers both.
    void Fill(const YString& folder, const YFileMask* mask);
    // Deletes every item.
    void Clear();
    // The selected item's name, or an empty text when the list is empty.
    YString GetSelectedFile() const;
    // The listed folder joined with the selected name; empty without a selection or name.
    YString GetSelectedPath() const;
    // The name without its extension under a single-extension mask, else the name.
    YString MakeCaption(const YString& fileName) const;
    // The first item whose name compares equal with the text, or -1.
    int32_t FindFile(const YString& fileName) const;
    YFileListItem* GetFileItem(int32_t index) const;

    // The buttons "rename" and "delete" in the layout (null: a new bottom side layout).
    void CreateFileCommandBar(YLayout* layout);
    void RenameSelected();
    void DeleteSelected();
    // The Delete key: deletes the selected file and takes the key.
    bool OnDeleteKey() override;

    const YString& GetListedFolder() const noexcept { return listedFolder; }
    const YFileMask* GetMask() const noexcept { return mask; }
    bool ShowsIcons() const noexcept { return showIcons; }
    YFileListItems& GetFileItems() noexcept { return *files; }

private:
    YFileListItems* files = nullptr;
    YString listedFolder;
    const YFileMask* mask = nullptr;
    bool showIcons = false;
};

} // namespace corvale
