#pragma once

#include "core/strings/YStringArray.h"
#include "gui/YBitmap.h"
#include "gui/standard/lists/YTreeControl.h"
#include "io/files/YFileFinder.h"

#include <cstdint>

namespace corvale
{

class YPopupMenu;
class YXMLNode;

// One folder (or, when the tree lists files, file) of a directory tree: the entry's name, its
// row text, its sort priority and font from the folder's ".dirsettings", and children read from
// the file system only when they are needed (EnsureScanned). Owned by its parent node or by the
// tree. GUI thread.
class YDirectoryNode : public YTreeNode
{
public:
    // Scan bits.
    static constexpr uint8_t kScanned = 0x01;     // the children have been read
    static constexpr uint8_t kProbed = 0x02;      // the quick sub-folder probe has run
    static constexpr uint8_t kProbeEmpty = 0x04;  // it found no sub-folder
    // Options, every child takes its parent's.
    static constexpr uint8_t kListFiles = 0x01;
    static constexpr uint8_t kDetails = 0x02;
    // ".dirsettings" documents (the file, or what it inflates to) above this are ignored.
    static constexpr int64_t kMaxSettingsBytes = 64 * 1024;

    // A child from one listing entry; with details the folder's ".dirsettings" is read. The
    // caller links it (YTreeNode::AddChild).
    YDirectoryNode(const YString& parentPath, bool details, bool listFiles, const YFileFinderEntry& entry);
    // A root node on the path (empty: the drives and personal folders).
    YDirectoryNode(const YString& rootPath, bool listFiles, bool details, int8_t priority);

    // Reads the folder when it has not been read (sets kScanned first).
    void EnsureScanned();
    // Lists the folder into new children, sorted; a listing that fails keeps what it made.
    void ReadChildren();
    // Deletes the children and clears kScanned, so the folder is read again when next needed.
    void Forget() noexcept;
    // The full path; the relative path below the root (empty for the root).
    YString GetPath() const;
    YString GetRelativePath() const;
    // True when the node is known to hold no sub-folder (probes the folder once). Never raises.
    bool HasNoSubdirectories() const noexcept;
    // The first child whose name equals the text in natural order, or -1.
    int32_t FindChild(const YString& childName) const;
    // The row caption of a non-root node: the display name in its own font, alignment 24, with
    // the icon image, or else the own bitmap when it is not empty.
    YSharedCaption GetCaption() const;

    // Reads ".dirsettings" of a folder into font index and priority (left unchanged without the
    // attributes, or when the file is missing, broken or larger than kMaxSettingsBytes). Never
    // raises a framework exception.
    static void ReadSettings(const YString& folderPath, int32_t& fontIndex, int8_t& priority);
    // Parses a ".dirsettings" document's bytes as ReadSettings does.
    static void ReadSettingsBytes(const void* bytes, int64_t count, int32_t& fontIndex, int8_t& priority);
    // The priority text's value: an optional "-", then digits accumulated as a signed 8-bit
    // number (wrapping); anything else gives 0.
    static int8_t ParsePriority(const YString& text) noexcept;

    // Test hook: called with the path of every folder listing a node opens (scan and probe).
    static void (*listingHook)(const YString& path);

    YString name;
    YString displayName;
    YString rootPath;
    bool isDirectory = false;
    bool fullPathName = false;
    int8_t priority = 0;
    mutable uint8_t scan = 0;
    uint8_t options = 0;
    int32_t fontIndex = -1;
    // Empty unless a user of the node fills it.
    YBitmap ownBitmap;
    // With details, the picture GetFileIcon gives for the node's path (shared, not owned).
    YBitmap* iconImage = nullptr;
};

// The folder browser of the file and folder dialogs: the tree control over directory nodes
// below one root path (empty: the drives and the user's folders), read lazily, with the root
// caption, path look-ups, selection by path, removal of deleted folders and the view (selection,
// open states) in the window state. GUI thread.
class YDirectoryTree : public YTreeControl
{
public:
    // The value key under which a location button keeps its index into locationPaths.
    static constexpr int32_t kLocationIndexKey = 0x4C6F6331;

    YDirectoryTree(YControl* parent, const YString& name, const YString& rootPath, bool listFiles, bool details);
    // Deletes the path menu.
    ~YDirectoryTree() override;
    // The element type "directorytree": the empty root path (the drives), folders only, details
    // on; then the tree control's definition reader.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    YDirectoryNode* GetDirectoryRoot() const noexcept { return static_cast<YDirectoryNode*>(GetRoot()); }
    YDirectoryNode* GetSelected() const noexcept { return static_cast<YDirectoryNode*>(GetCurrent()); }

    // Replaces the root (options of the current one, or of the construction without a root).
    void SetRoot(const YString& path, bool notify, bool pathAsCaption);
    // The node of a relative path ("/"-separated), reading folders on the way; with nearest the
    // deepest one found, else null when a part is missing. Null without a root.
    YDirectoryNode* FindNode(const YString& relativePath, bool nearest);
    void SelectRelativePath(const YString& relativePath, bool notify);
    void SelectPath(const YString& fullPath, bool notify);
    void ShowNode(YTreeNode* node);
    // Takes a (deleted) folder's node out; a selection inside it moves to the previous sibling's
    // last descendant, or the parent. The root leaves the tree without one.
    void RemoveNode(YDirectoryNode* node, bool notify);
    // The node's path; the root's for null (empty without a root).
    YString GetNodePath(const YTreeNode* node) const;
    // Null stands for the root. Opening reads and opens everything below; closing closes each
    // child and forgets its content.
    void SetSubtreeOpen(YTreeNode* node, bool open);
    // As SetSubtreeOpen; with open the ancestors open too. Closing a node below the root does
    // nothing (the caller still holds it).
    void SetNodeOpen(YTreeNode* node, bool open, bool rebuild);
    // Clears the node's open and check states, forgets and rereads it, and rescans its scanned
    // children the same way.
    void RescanTree(YTreeNode* node);
    bool StoreNodePath(YTreeNode* node, YXMLNode& state, const YTextRef& elementName);
    YDirectoryNode* LoadNodePath(YXMLNode& state, const YTextRef& elementName);
    // The node forgets its content and its probe answer (scan bits 0 and 1), so the next look-up
    // reads the folder again; a selection inside it moves to the node. The rows are not rebuilt.
    void ForgetFolder(YDirectoryNode* node);

    // A new empty path menu for the tree; it replaces (and deletes) the previous one. The folder
    // commands of the dialogs (CreateFolderCommandBar) fill and open it.
    YPopupMenu* ReplacePathMenu();

    bool SaveWindowState(YXMLNode& element) override;
    bool SaveItemStates(YTreeNode* node, YXMLNode& element) override;
    void LoadItemStates(YTreeNode* node, YXMLNode& element) override;
    YSharedCaption GetNodeCaption(YTreeNode* node) override;

    YSharedCaption rootCaption;
    // The latest Drives or Favourites menu (owned; null until one opened).
    YPopupMenu* pathMenu = nullptr;
    // The folders behind the location buttons, resolved when the bar is built (index = button).
    YStringArray locationPaths;
    // The paths behind the entries of the current path menu, index for index.
    YStringArray menuPaths;

protected:
    bool MayOpen(const YTreeNode* node) const override;
    // Closes and forgets every folder below the root off the path to the clicked node.
    void CloseOtherBranches(YTreeNode* clicked) override;
    void ScanNode(YTreeNode* node) override;
    void ForgetNode(YTreeNode* node) override;
    void ResetStatesForLoad(YTreeNode* node) override { RescanTree(node); }
    bool SaveSelectedPath(YXMLNode& element) override;
    YTreeNode* FindSelectedPath(YXMLNode& element) override;

private:
    void PostChange(bool withControl);
    void OpenAncestors(YTreeNode* node);

    bool listFiles;
    bool details;
    int32_t itemLoadDepth = 0;
};

} // namespace corvale
