/*
 * Shows folders, and optionally files, as a tree that reads the disk step by step. A node lists
 * its folder on the first EnsureScanned; until then HasNoSubdirectories answers from a short
 * probe, and the scan bits remember the outcome of both. Forget drops a node's children again, so
 * pointers into that branch end there. Look-ups walk names down from the root and scan each folder
 * they enter. Selected paths and open states are stored in XML by name, which lets them outlive
 * the nodes.
 */
#include "gui/standard/lists/YDirectoryTree.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/strings/YStringArray.h"
#include "gui/YFileIcon.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/containers/YScrollBar.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace corvale
{
namespace
{

// The caption fonts a ".dirsettings" "font" names, index 0 to 7.
const char* const kDirectoryFontNames[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
constexpr uint8_t kDirectoryCaptionAlignment = 24;
constexpr int32_t kItalicFont = 2;

void NotifyListing(const YString& path)
{
    if (YDirectoryNode::listingHook != nullptr)
        YDirectoryNode::listingHook(path);
}

// Step 3 of the folder scan: a folder tree hides empty and dot names (none in the drive list;
// "/" hides them too, the Linux file model having no drive letters).
bool IsUnwantedEntry(const YString& folderPath, const YFileFinderEntry& entry)
{
    return YFile::IsHiddenEntry(folderPath, entry.name);
}

// The parent path joined with a name; below the drive list (an empty path) the name itself.
YString JoinPath(const YString& parent, const YString& name)
{
    return parent.IsEmpty() ? name : CombinePath(parent, name);
}

// Trailing slashes are dropped first, but a first character stays, so "/" gives "/". "/home/user/"
// is cut to "/home/user" and gives "user"; a text without a slash comes back whole, and an empty
// one stays empty.
YString LastComponent(const YString& path)
{
    const std::u16string units = path.ToU16String();
    std::size_t end = units.size();
    while (end > 1 && units[end - 1] == u'/')
        --end;
    const std::size_t slash = units.find_last_of(u'/', end == 0 ? 0 : end - 1);
    if (slash == std::u16string::npos || (slash == 0 && end == 1))
        return YString(units.substr(0, end).c_str());
    return YString(units.substr(slash + 1, end - slash - 1).c_str());
}

bool IsItemElement(const YXMLNode& element) { return CompareNoCase(element.GetName().GetRef(), YTextRef("item")) == 0; }

YString ItemId(const YXMLNode& element)
{
    const YXMLAttribute* id = element.FindAttribute("id");
    return id != nullptr ? id->GetValue().GetString() : YString();
}

// The length of the folder path when the path lies in it or is it (compared case- and
// accent-insensitively, as the path look-ups do), else -1.
int32_t IsPathPrefix(const YString& folder, const YString& path)
{
    // The unit after the prefix has to be a slash, unless the folder itself ends in one. Folder
    // "/home/a" gives 7 for "/home/a/x" but -1 for "/home/ab", where the next unit is 'b'. The
    // length counts UTF-16 units, which is what FindNode cuts off the path.
    const std::u16string outer = folder.ToU16String();
    const std::u16string inner = path.ToU16String();
    if (outer.empty() || outer.size() > inner.size())
        return -1;
    if (CompareNoCase(YString(inner.substr(0, outer.size()).c_str()).GetRef(), folder.GetRef()) != 0)
        return -1;
    if (outer.size() == inner.size() || outer.back() == u'/' || inner[outer.size()] == u'/')
        return int32_t(outer.size());
    return -1;
}

YDirectoryNode* AsDirectory(YTreeNode* node) { return dynamic_cast<YDirectoryNode*>(node); }
const YDirectoryNode* AsDirectory(const YTreeNode* node) { return dynamic_cast<const YDirectoryNode*>(node); }

// Searches just the children already read, so callers run EnsureScanned first. When two names
// differ only in case, the first in child order wins.
YDirectoryNode* FindChildNoCase(YDirectoryNode& node, const YString& id)
{
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        if (auto* child = AsDirectory(node.GetChild(i)); child != nullptr && CompareNoCase(child->name.GetRef(), id.GetRef()) == 0)
            return child;
    return nullptr;
}

// Inflates a zlib document into at most limit + 1 bytes; -1 when the bytes are not zlib data.
int64_t InflatedSize(const void* bytes, int64_t count, int64_t limit)
{
    try
    {
        YMemoryStream source;
        source.AttachBuffer(bytes, count);
        YZlibStream zlib;
        zlib.Init(&source, false, YZlibStream::kBestQuality);
        std::vector<uint8_t> chunk(16384);
        int64_t total = 0;
        // Each chunk overwrites the last, so memory stays at one chunk however large the document
        // is. The loop ends with the first chunk that takes total past the limit; the overshoot
        // does not matter, as the caller just compares.
        while (total <= limit)
        {
            const int64_t got = zlib.Read(chunk.data(), int64_t(chunk.size()));
            if (got <= 0)
                break;
            total += got;
        }
        return total;
    }
    catch (const YException&)
    {
        return -1;
    }
}

} // namespace

void (*YDirectoryNode::listingHook)(const YString& path) = nullptr;

// --- Nodes ---------------------------------------------------------------------------------------

YDirectoryNode::YDirectoryNode(const YString& parentPath, bool details, bool listFiles, const YFileFinderEntry& entry)
    : name(entry.name), isDirectory(entry.folder), fullPathName(entry.fullPath),
      priority(int8_t(entry.specialFolder ? 1 : 0)),
      options(uint8_t((listFiles ? kListFiles : 0) | (details ? kDetails : 0)))
{
    state = YTreeNode::kEnabled | YTreeNode::kHasCheckBox;
    // An entry named by its full path shows just the last part; name keeps the whole path, which
    // GetPath and FindNode need.
    displayName = fullPathName ? LastComponent(name) : name;
    if (!details)
        return;
    const YString path = fullPathName ? name : JoinPath(parentPath, name);
    try
    {
        iconImage = GetFileIcon(path);
    }
    catch (const YException&)
    {
        // The row shows no picture.
    }
    // ReadSettings changes fontIndex and priority in place, and just for the attributes it finds,
    // so a special folder otherwise keeps its priority of 1.
    if (isDirectory)
        ReadSettings(path, fontIndex, priority);
}

// The path goes into rootPath as well as name, because GetPath answers rootPath for a node without
// a parent. displayName is not set here: the tree draws its root with rootCaption.
YDirectoryNode::YDirectoryNode(const YString& path, bool listFiles, bool details, int8_t rootPriority)
    : name(path), rootPath(path), isDirectory(true), priority(rootPriority),
      options(uint8_t((listFiles ? kListFiles : 0) | (details ? kDetails : 0)))
{
    state = YTreeNode::kEnabled | YTreeNode::kHasCheckBox;
}

// Reads an optional minus sign and the digits after it, and stops at the first other character:
// "-5x" gives -5, and "" or "x" gives 0. The sum wraps in eight bits: "300" ends as 300 - 256 =
// 44, and "200" becomes -56 as an int8_t.
int8_t YDirectoryNode::ParsePriority(const YString& text) noexcept
{
    const std::u16string units = text.ToU16String();
    std::size_t i = 0;
    const bool negative = !units.empty() && units[0] == u'-';
    if (negative)
        i = 1;
    uint8_t value = 0;
    for (; i < units.size() && units[i] >= u'0' && units[i] <= u'9'; ++i)
        value = uint8_t(value * 10 + (units[i] - u'0'));
    return int8_t(negative ? uint8_t(0u - value) : value);
}

void YDirectoryNode::ReadSettingsBytes(const void* bytes, int64_t count, int32_t& font, int8_t& order)
{
    if (count > kMaxSettingsBytes)
        return;
    // InflatedSize answers -1 for bytes that are not zlib data. That passes the test below, so a
    // plain XML document still goes on to the parser; its size was already bounded by the test on
    // count.
    const int64_t inflated = InflatedSize(bytes, count, kMaxSettingsBytes);
    if (inflated > kMaxSettingsBytes)
        return;
    YXMLNode document;
    try
    {
        YMemoryStream stream;
        stream.AttachBuffer(bytes, count);
        YXMLNode::LoadFromStream(document, stream);
    }
    catch (const YException&)
    {
        return;
    }
    if (const YXMLAttribute* attribute = document.FindAttribute("font"))
    {
        const YString text = attribute->GetValue().GetString();
        // An empty or unknown name falls back to index 0, "normal"; without the attribute, font
        // keeps what the caller passed in.
        int32_t index = 0;
        for (int32_t i = 0; i < 8 && !text.IsEmpty(); ++i)
            if (CompareNoCase(text.GetRef(), YTextRef(kDirectoryFontNames[i])) == 0)
                index = i;
        font = index;
    }
    if (const YXMLAttribute* attribute = document.FindAttribute("priority"))
        order = ParsePriority(attribute->GetValue().GetString());
}

void YDirectoryNode::ReadSettings(const YString& folderPath, int32_t& font, int8_t& order)
{
    try
    {
        const YString path = CombinePath(folderPath, YString(".dirsettings"));
        if (!YFile::DirectoryAccessible(folderPath) || !YFile::IsFile(path))
            return;
        const int64_t size = YFile::GetFileSize(path);
        if (size < 0 || size > kMaxSettingsBytes)
            return;
        YFileStream file(path, YFileStream::kRead);
        // One byte more than the reported size is asked for. With a size right at the limit, a
        // file that has grown since the query reads as one byte over and is ignored.
        std::vector<uint8_t> bytes(std::size_t(size) + 1);
        const int64_t got = file.Read(bytes.data(), size + 1);
        file.Close();
        if (got > kMaxSettingsBytes)
            return;
        ReadSettingsBytes(bytes.data(), got, font, order);
    }
    catch (const YException&)
    {
    }
    catch (const std::exception&)
    {
        LogMessage(YFormatter("SYSTEM EXCEPTION! {0}").AddString(YString("Load directory settings")).GetResult());
    }
}

void YDirectoryNode::EnsureScanned()
{
    if ((scan & kScanned) != 0)
        return;
    // The bit is set before the read, so a folder whose listing fails is not listed again at each
    // call; Forget clears the bit for another try.
    scan |= kScanned;
    ReadChildren();
}

void YDirectoryNode::ReadChildren()
{
    if (!isDirectory)
        return;
    const YString path = GetPath();
    const bool withFiles = (options & kListFiles) != 0;
    const bool withDetails = (options & kDetails) != 0;
    std::vector<std::unique_ptr<YDirectoryNode>> made;
    try
    {
        NotifyListing(path);
        YFileFinderEntry entry;
        {
            YFileFinder folders(path, true, false, nullptr);
            while (folders.Next(entry))
                if (!IsUnwantedEntry(path, entry))
                    made.push_back(std::make_unique<YDirectoryNode>(path, withDetails, withFiles, entry));
        }
        if (withFiles)
        {
            YFileFinder files(path, false, true, nullptr);
            while (files.Next(entry))
                made.push_back(std::make_unique<YDirectoryNode>(path, withDetails, withFiles, entry));
        }
        // Lower priority comes first, then files before folders, then the name. A folder with
        // priority -1 thus precedes a file with 0, a folder with 0 follows that file, and a
        // special folder with 1 comes after them.
        std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) {
            if (a->priority != b->priority)
                return a->priority < b->priority;
            if (a->isDirectory != b->isDirectory)
                return !a->isDirectory;
            return CompareNaturalRuns(a->name, b->name) < 0;
        });
    }
    catch (const YException&)
    {
        // The node keeps what the listing made, unsorted.
    }
    for (auto& child : made)
        AddChild(child.release());
}

// HasChildren is asked before the children go. A read folder that had children ends with kProbed
// alone, an empty one with kProbed and kProbeEmpty, so MayOpen needs no new listing. A folder that
// was not read keeps its earlier probe bits.
void YDirectoryNode::Forget() noexcept
{
    // What the read found answers the probe until the folder is read again.
    if ((scan & kScanned) != 0)
        scan = uint8_t((scan & ~kProbeEmpty) | kProbed | (HasChildren() ? 0 : kProbeEmpty));
    ClearChildren(false, true);
    scan &= uint8_t(~kScanned);
}

// The path grows from the node upwards, and the top contributes rootPath instead of name. With
// root "/music", child "a" and grandchild "b" it goes "b", "a/b", "/music/a/b". Under an empty
// rootPath JoinPath adds nothing, so a child named by a full path keeps it.
YString YDirectoryNode::GetPath() const
{
    if (GetParent() == nullptr)
        return rootPath;
    YString path = name;
    for (const YTreeNode* up = GetParent(); up != nullptr; up = up->GetParent())
    {
        const auto* folder = AsDirectory(up);
        if (folder == nullptr)
            break;
        path = JoinPath(up->GetParent() == nullptr ? folder->rootPath : folder->name, path);
    }
    return path;
}

// The root contributes nothing, so its own relative path is empty. The casts are not checked:
// nodes below the root must be YDirectoryNode objects.
YString YDirectoryNode::GetRelativePath() const
{
    YString path;
    for (const YTreeNode* node = this; node != nullptr && node->GetParent() != nullptr; node = node->GetParent())
        path = path.IsEmpty() ? AsDirectory(node)->name : JoinPath(AsDirectory(node)->name, path);
    return path;
}

// Tries the cheapest answer first: the children if they were read, then the remembered probe, and
// the disk last. Although const, it stores the probe's result in scan for the next call.
bool YDirectoryNode::HasNoSubdirectories() const noexcept
{
    if ((scan & kScanned) != 0)
        return !HasChildren();
    if ((scan & kProbed) != 0)
        return (scan & kProbeEmpty) != 0;
    if (!isDirectory)
        return false;
    // The folder counts as empty until the first wanted subfolder clears the bit and ends the
    // listing.
    scan |= kProbed | kProbeEmpty;
    try
    {
        const YString path = GetPath();
        NotifyListing(path);
        YFileFinder folders(path, true, false, nullptr);
        YFileFinderEntry entry;
        while (folders.Next(entry))
            if (!IsUnwantedEntry(path, entry))
            {
                scan &= uint8_t(~kProbeEmpty);
                break;
            }
    }
    catch (...)
    {
        // A folder that cannot be listed counts as having subfolders, so the tree still offers to
        // open it.
        scan &= uint8_t(~kProbeEmpty);
    }
    return (scan & kProbeEmpty) != 0;
}

int32_t YDirectoryNode::FindChild(const YString& childName) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (const auto* child = AsDirectory(GetChild(i));
            child != nullptr && CompareNatural(child->name, childName) == 0)
            return i;
    return -1;
}

YSharedCaption YDirectoryNode::GetCaption() const
{
    YSharedCaption caption(displayName, kDirectoryCaptionAlignment);
    if (fontIndex != -1)
        caption.Edit().fontIndex = fontIndex;
    if (iconImage != nullptr)
        caption.Edit().SetBitmap(iconImage);
    else if (!ownBitmap.IsEmpty())
        caption.Edit().SetBitmap(const_cast<YBitmap*>(&ownBitmap));
    return caption;
}

// --- Tree ----------------------------------------------------------------------------------------

YDirectoryTree::YDirectoryTree(YControl* parent, const YString& name, const YString& rootPath, bool files, bool withDetails)
    : YTreeControl(parent, name), listFiles(files), details(withDetails)
{
    treeFlags &= uint8_t(~kCloseOtherBranches);
    rootCaption = YSharedCaption(YString("Root"), kDirectoryCaptionAlignment);
    rootCaption.Edit().fontIndex = kItalicFont;
    auto* root = new YDirectoryNode(rootPath, listFiles, details, 0);
    // The qualified call reaches the base class's SetRoot; this class's own one takes a path,
    // rebuilds the rows and can post events.
    YTreeControl::SetRoot(root);
    root->SetOpen(true);
    // Rows with details hold the icons.
    if (details && fixedItemHeight <= 17)
    {
        fixedItemHeight = 18;
        const YControl* owner = GetWindow();
        if (owner != nullptr && owner->HasFlag(control_flags::kLaidOut))
        {
            SetCurrentNode(nullptr);
            Actualise();
        }
    }
}

YDirectoryTree::~YDirectoryTree() { delete pathMenu; }

YPopupMenu* YDirectoryTree::ReplacePathMenu()
{
    // One path menu is kept at a time. The handler below clears pathMenu when that menu is
    // destroyed, so neither this delete nor the destructor's meets a menu that is already gone;
    // the comparison keeps another menu's event from clearing the current pointer.
    delete pathMenu;
    pathMenu = new YPopupMenu(this, YString());
    // The module's root may delete the menu before the tree goes.
    pathMenu->onDestroy.Subscribe(this, [this](const YControlNotifyPayload& payload) {
        if (payload.control == pathMenu)
            pathMenu = nullptr;
    });
    return pathMenu;
}

YControl* YDirectoryTree::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* tree = new YDirectoryTree(owner, YString(), YString(), false, true);
    tree->LoadDefinition(element);
    return tree;
}

void YDirectoryTree::PostChange(bool withControl)
{
    // Both events are queued, so their handlers run after the caller has finished changing the
    // tree. SetRoot asks for both, onChange first; the moves of the current node in RemoveNode and
    // SelectRelativePath post onSelect alone.
    if (withControl)
        onChange.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
    onSelect.ExecuteLater(&GetGlobalEventQueue(), YControlNotifyPayload{nullptr, this, 0});
}

void YDirectoryTree::OpenAncestors(YTreeNode* node)
{
    for (YTreeNode* up = node != nullptr ? node->GetParent() : nullptr; up != nullptr; up = up->GetParent())
        up->SetOpen(true);
}

// Asks the probe instead of calling EnsureScanned, so finding out whether a row can open does not
// create its children. The node must not be null.
bool YDirectoryTree::MayOpen(const YTreeNode* node) const
{
    const auto* folder = AsDirectory(node);
    return folder != nullptr ? !folder->HasNoSubdirectories() : node->HasChildren();
}

void YDirectoryTree::ScanNode(YTreeNode* node)
{
    if (auto* folder = AsDirectory(node))
        folder->EnsureScanned();
}

void YDirectoryTree::ForgetNode(YTreeNode* node)
{
    if (auto* folder = AsDirectory(node))
        folder->Forget();
}

YSharedCaption YDirectoryTree::GetNodeCaption(YTreeNode* node)
{
    if (node == GetRoot())
        return rootCaption;
    const auto* folder = AsDirectory(node);
    return folder != nullptr ? folder->GetCaption() : node->caption;
}

void YDirectoryTree::SetRoot(const YString& path, bool notify, bool pathAsCaption)
{
    if (const YDirectoryNode* old = GetDirectoryRoot())
    {
        listFiles = (old->options & YDirectoryNode::kListFiles) != 0;
        details = (old->options & YDirectoryNode::kDetails) != 0;
    }
    auto* root = new YDirectoryNode(path, listFiles, details, 0);
    // The old root goes whatever the ownership option.
    treeFlags |= kOwnsRoot;
    // The current node belongs to the tree of the old root, so it is let go before that tree is
    // replaced.
    SetCurrentNode(nullptr);
    YTreeControl::SetRoot(root);
    root->SetOpen(true);
    rootCaption = YSharedCaption(pathAsCaption && !path.IsEmpty() ? path : YString("Root"), kDirectoryCaptionAlignment);
    rootCaption.Edit().fontIndex = kItalicFont;
    RebuildRows();
    Invalidate();
    if (notify)
        PostChange(true);
}

// Follows the names from the root and reads each folder it enters. For "a/b/c" with no "c" under
// "b", nearest answers the node "b"; without it the result is null. An empty path answers the
// root.
YDirectoryNode* YDirectoryTree::FindNode(const YString& relativePath, bool nearest)
{
    YDirectoryNode* node = GetDirectoryRoot();
    if (node == nullptr)
        return nullptr;
    node->EnsureScanned();
    YString rest = relativePath;
    // Below the drive list an absolute path starts at the drive or personal folder holding it.
    if (node->rootPath.IsEmpty() && !rest.IsEmpty() && rest.ToU16String()[0] == u'/')
    {
        YDirectoryNode* holder = nullptr;
        int32_t holderLength = -1;
        for (int32_t i = 0; i < node->GetChildCount(); ++i)
        {
            auto* child = AsDirectory(node->GetChild(i));
            const int32_t length = child != nullptr ? IsPathPrefix(child->name, rest) : -1;
            // The longest match wins: for "/home/u/x" with children "/" and "/home/u" the lengths
            // are 1 and 7, so the second is the holder and rest becomes "/x". A child that does
            // not match gives -1 and is not taken.
            if (length > holderLength)
            {
                holder = child;
                holderLength = length;
            }
        }
        if (holder == nullptr)
            return nearest ? node : nullptr;
        node = holder;
        node->EnsureScanned();
        rest = YString(rest.ToU16String().substr(std::size_t(holderLength)).c_str());
    }
    YStringArray parts;
    if (!rest.IsEmpty())
        rest.Split(u'/', parts);
    for (int32_t i = 0; i < parts.Count(); ++i)
    {
        // Leading, trailing and doubled slashes give empty parts, which are skipped; the "/x" left
        // over from the search for the holder therefore reads as "x".
        if (parts[i].IsEmpty())
            continue;
        const int32_t index = node->FindChild(parts[i]);
        if (index < 0)
            return nearest ? node : nullptr;
        node = static_cast<YDirectoryNode*>(node->GetChild(index));
        node->EnsureScanned();
    }
    return node;
}

void YDirectoryTree::SelectRelativePath(const YString& relativePath, bool notify)
{
    YDirectoryNode* node = FindNode(relativePath, true);
    if (node == nullptr)
        return;
    OpenAncestors(node);
    Actualise();
    ShowNode(node);
    if (node != GetCurrent())
    {
        SetCurrentNode(node);
        ShowNode(node);
        Invalidate();
        if (notify)
            PostChange(false);
    }
}

void YDirectoryTree::SelectPath(const YString& fullPath, bool notify)
{
    const YDirectoryNode* root = GetDirectoryRoot();
    if (root == nullptr)
        return;
    // Under an empty rootPath the full path goes on unchanged, and FindNode looks for the child
    // that holds it.
    YString relative = root->rootPath.IsEmpty() ? fullPath : GetRelativePath(fullPath, root->rootPath);
    // A path outside the root selects the root.
    if (!root->rootPath.IsEmpty() &&
        (relative.Left(2) == YString("..") || (relative == fullPath && !fullPath.IsEmpty())))
        relative = YString();
    SelectRelativePath(relative, notify);
}

void YDirectoryTree::ShowNode(YTreeNode* node)
{
    if (node == nullptr)
        return;
    if (GetRowCount() == 0)
    {
        OpenAncestors(node);
        Actualise();
    }
    EnsureNodeVisible(node);
}

YString YDirectoryTree::GetNodePath(const YTreeNode* node) const
{
    if (node == nullptr)
        node = GetRoot();
    const auto* folder = AsDirectory(node);
    return folder != nullptr ? folder->GetPath() : YString();
}

void YDirectoryTree::RemoveNode(YDirectoryNode* node, bool notify)
{
    if (node == nullptr || GetRoot() == nullptr)
        return;
    if (node == GetRoot())
    {
        const bool had = GetCurrent() != nullptr;
        SetCurrentNode(nullptr);
        Invalidate();
        if (had && notify)
            PostChange(false);
        YTreeControl::SetRoot(nullptr);
        return;
    }
    YTreeNode* selected = GetCurrent();
    // The current node must not lie in the branch that goes. It moves to the previous sibling, or
    // to the parent when there is none. When the removed node has children, the move goes on to
    // the last node under that sibling: with siblings A (holding A1 and A2) and B (holding B1),
    // removing B selects A2, provided A2 is empty.
    if (selected == node || (selected != nullptr && selected->IsDescendantOf(node)))
    {
        node->EnsureScanned();
        YTreeNode* next = node->GetParent();
        if (YTreeNode* previous = node->GetPreviousSibling())
        {
            next = previous;
            if (node->HasChildren())
                for (;;)
                {
                    ScanNode(next);
                    if (!next->HasChildren())
                        break;
                    next = next->GetChild(next->GetChildCount() - 1);
                }
        }
        if (next != selected)
        {
            SetCurrentNode(next);
            ShowNode(next);
            Invalidate();
            if (notify)
                PostChange(false);
        }
    }
    YTreeNode* parent = node->GetParent();
    for (int32_t i = 0; i < parent->GetChildCount(); ++i)
        if (parent->GetChild(i) == node)
        {
            parent->RemoveChild(i, false, true);
            break;
        }
    Actualise();
}

// Opening recurses and so lists each folder below the node, which can take long on a deep tree.
// Closing needs no recursion, because forgetting a child drops what is under it. The node's own
// open flag is left alone.
void YDirectoryTree::SetSubtreeOpen(YTreeNode* node, bool open)
{
    if (node == nullptr)
        node = GetRoot();
    if (node == nullptr)
        return;
    ScanNode(node);
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
    {
        YTreeNode* child = node->GetChild(i);
        child->SetOpen(open);
        if (open)
            SetSubtreeOpen(child, true);
        else
            ForgetNode(child);
    }
}

void YDirectoryTree::SetNodeOpen(YTreeNode* node, bool open, bool rebuild)
{
    if (GetRoot() == nullptr)
        return;
    // Closing a node below the root would forget the node its caller holds.
    if (!open && node != nullptr && node != GetRoot())
        return;
    SetSubtreeOpen(node, open);
    // A null node stood for the root, which has no ancestors to open; this return also skips the
    // rebuild.
    if (node == nullptr)
        return;
    if (open)
        for (YTreeNode* up = node->GetParent(); up != nullptr; up = up->GetParent())
            up->SetOpen(true);
    if (rebuild)
        Actualise();
}

void YDirectoryTree::RescanTree(YTreeNode* node)
{
    auto* folder = AsDirectory(node);
    if (folder == nullptr)
        return;
    folder->SetCheck(0);
    folder->SetOpen(false);
    // The current node may be among those about to be deleted, so it moves up to the folder first.
    if (GetCurrent() != nullptr && GetCurrent()->IsDescendantOf(folder))
        SetCurrentNode(folder);
    // Which children were read before: they are read again after the folder.
    std::vector<YString> scanned;
    for (int32_t i = 0; i < folder->GetChildCount(); ++i)
        if (const auto* child = AsDirectory(folder->GetChild(i)); child != nullptr && (child->scan & YDirectoryNode::kScanned) != 0)
            scanned.push_back(child->name);
    folder->Forget();
    folder->EnsureScanned();
    // Names were kept instead of pointers, since Forget deletes the children. A child found again
    // is a new node without children, so its own rescan reads it and goes no deeper; folders
    // further down wait for their next EnsureScanned.
    for (const YString& childName : scanned)
        if (YDirectoryNode* child = FindChildNoCase(*folder, childName))
            RescanTree(child);
}

bool YDirectoryTree::StoreNodePath(YTreeNode* node, YXMLNode& state, const YTextRef& elementName)
{
    if (node == nullptr || GetRoot() == nullptr)
        return false;
    std::vector<YString> names;
    for (YTreeNode* up = node; up != nullptr && up != GetRoot(); up = up->GetParent())
        if (const auto* folder = AsDirectory(up); folder != nullptr && !folder->name.IsEmpty())
            names.push_back(folder->name);
    // The names were collected from the node upwards, so they are written in reverse: for "b"
    // inside "a" below the root, the element gets the items "a" and then "b". The root itself
    // leaves an empty element and the result false.
    YXMLNode* path = state.AddSubItem(YString(elementName));
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path->AddSubItem(YString(kLiteral, "item"))->SetAttribute("id", YVariant(*it));
    return !names.empty();
}

YDirectoryNode* YDirectoryTree::LoadNodePath(YXMLNode& state, const YTextRef& elementName)
{
    YDirectoryNode* node = GetDirectoryRoot();
    if (node == nullptr)
        return nullptr;
    YXMLNode* path = state.FindSubItem(elementName);
    if (path == nullptr)
        path = state.AddSubItem(YString(elementName));
    // Goes down as far as the stored names still exist and answers the last node reached, which is
    // the root when none matches.
    for (YXMLNode* item = path->GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        if (!IsItemElement(*item))
            continue;
        const YString id = ItemId(*item);
        if (id.IsEmpty())
            break;
        node->EnsureScanned();
        YDirectoryNode* child = FindChildNoCase(*node, id);
        if (child == nullptr)
            break;
        node = child;
    }
    return node;
}

void YDirectoryTree::ForgetFolder(YDirectoryNode* node)
{
    if (node == nullptr)
        return;
    if (GetCurrent() != nullptr && GetCurrent()->IsDescendantOf(node))
        SetCurrentNode(node);
    // Unlike Forget, this drops the probe's result too, so the next question about subfolders
    // lists the folder again. kProbeEmpty may stay set, as it is not read until kProbed is set
    // anew.
    node->ClearChildren(false, true);
    node->scan &= uint8_t(~(YDirectoryNode::kScanned | YDirectoryNode::kProbed));
}

void YDirectoryTree::CloseOtherBranches(YTreeNode* clicked)
{
    // Goes down level by level from the root to the clicked node. At each level the child on the
    // way stays, and its siblings are closed and forgotten. The children of clicked are left
    // alone, unless clicked is the root, in which case they are closed. clicked must not be null.
    YTreeNode* level = GetRoot();
    while (level != nullptr)
    {
        YTreeNode* onPath = nullptr;
        for (int32_t i = 0; i < level->GetChildCount(); ++i)
        {
            YTreeNode* child = level->GetChild(i);
            if (child == clicked || clicked->IsDescendantOf(child))
            {
                onPath = child;
                continue;
            }
            child->SetOpen(false);
            if (GetCurrent() != nullptr && GetCurrent()->IsDescendantOf(child))
                SetCurrentNode(child);
            ForgetNode(child);
        }
        level = onPath != nullptr && onPath != clicked ? onPath : nullptr;
    }
}

bool YDirectoryTree::SaveSelectedPath(YXMLNode& element) { return StoreNodePath(GetCurrent(), element, YTextRef("selected")); }

YTreeNode* YDirectoryTree::FindSelectedPath(YXMLNode& element) { return LoadNodePath(element, YTextRef("selected")); }

bool YDirectoryTree::SaveWindowState(YXMLNode& element)
{
    element.Reset();
    YTreeControl::SaveWindowState(element);
    return true;
}

bool YDirectoryTree::SaveItemStates(YTreeNode* node, YXMLNode& element)
{
    bool wrote = SaveNodeFlags(node, element);
    // The children of a closed folder are kept only for their check boxes.
    if (!node->IsOpen() && !ShowsCheckBoxes())
        return wrote;
    ScanNode(node);
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
    {
        auto* child = AsDirectory(node->GetChild(i));
        if (child == nullptr)
            continue;
        // The item is added before it is known to hold anything, and removed again when the child
        // has nothing to store. Items that stay get the id by which LoadItemStates finds the
        // folder. A child not yet read is not read for saving: just its check mark is stored, as
        // 1.
        YXMLNode* item = element.AddSubItem(YString(kLiteral, "item"));
        bool stored = false;
        if ((child->scan & YDirectoryNode::kScanned) != 0)
            stored = SaveItemStates(child, *item);
        else if (ShowsCheckBoxes() && child->GetCheck() != 0)
        {
            item->SetAttribute("check", YVariant(int32_t(1)));
            stored = true;
        }
        if (stored)
        {
            item->SetAttribute("id", YVariant(child->name));
            wrote = true;
        }
        else
            element.RemoveSubItem(item);
    }
    return wrote;
}

void YDirectoryTree::LoadItemStates(YTreeNode* node, YXMLNode& element)
{
    auto* folder = AsDirectory(node);
    if (folder == nullptr)
        return;
    // The depth counts nested calls, so the steps after the loop run once, in the outermost call.
    // The null return above comes before the count and leaves it balanced.
    ++itemLoadDepth;
    if (ShowsCheckBoxes())
    {
        const YXMLAttribute* check = element.FindAttribute("check");
        folder->SetCheck(check != nullptr ? check->GetValue().GetInt() & 3 : 0);
    }
    const YXMLAttribute* open = element.FindAttribute("open");
    if (open != nullptr && open->GetValue().GetInt() != 0)
        folder->SetOpen(true);
    else
    {
        folder->SetOpen(false);
        if (GetCurrent() != nullptr && GetCurrent()->IsDescendantOf(folder))
            SetCurrentNode(folder);
        // The children go, and come back through EnsureScanned below when the element holds items
        // for them, as it can for the check boxes of a closed folder.
        folder->Forget();
    }
    for (YXMLNode* item = element.GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        if (!IsItemElement(*item))
            continue;
        const YString id = ItemId(*item);
        if (id.IsEmpty())
            continue;
        folder->EnsureScanned();
        if (YDirectoryNode* child = FindChildNoCase(*folder, id))
            LoadItemStates(child, *item);
    }
    if (--itemLoadDepth > 0)
        return;
    // With kOpenPathOnSelect the folders right under the root end up closed, whatever the element
    // said.
    if ((treeFlags & kOpenPathOnSelect) != 0 && GetRoot() != nullptr)
    {
        ScanNode(GetRoot());
        for (int32_t i = 0; i < GetRoot()->GetChildCount(); ++i)
        {
            GetRoot()->GetChild(i)->SetOpen(false);
            ForgetNode(GetRoot()->GetChild(i));
        }
    }
    Actualise();
}

} // namespace corvale
