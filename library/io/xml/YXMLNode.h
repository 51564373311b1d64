#pragma once

#include "core/maps/YHashedName.h"
#include "core/strings/YString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLAttribute.h"

#include <cstdint>

namespace corvale
{

class YStream;
class YStreamWriteBuffer;
class YXMLNode;

// Elements nested deeper than this are refused by every reader and writer of documents, so that
// neither a hostile file nor a runaway tree can exhaust the stack. Real documents stay far below.
inline constexpr int32_t kMaxXMLNestingDepth = 256;
// Readers refuse documents whose (decompressed) bytes exceed this: well above any real state, it
// keeps a small compressed file from expanding without end.
inline constexpr int64_t kMaxDocumentBytes = int64_t(256) << 20;

// Raise "Invalid file contents. Elements are nested too deeply." and "Invalid file contents. The
// document is larger than 256 MiB." (code 256).
[[noreturn]] void RaiseNestingTooDeep();
[[noreturn]] void RaiseDocumentTooLarge();
// Raises "Invalid file contents. Data follows the document's end." (code 256).
[[noreturn]] void RaiseDataAfterDocument();

// The child elements of an element in document order. Unlinking and deleting go through the
// element (YXMLNode::RemoveSubItem) or through Remove here; both keep the lookup caches of the
// ancestors valid. One thread at a time.
class YXMLNodeList : public YXMLList<YXMLNode>
{
public:
    // Unlinks a child from this list and deletes it with its subtree unless keep is set.
    void Remove(YXMLNode* element, bool keep = false) noexcept;
};

// An element of the element tree behind every persistent thing: settings chunks, presets,
// configuration files, window state and GUI definitions. It has a name, a typed value, ordered
// attributes and ordered children; it is stored as XML text or as the binary form YBX. Elements
// made by the tree come from a process-wide pool; a document's root is usually a member or a
// local of its owner. A tree belongs to one thread at a time: even lookups write (their caches).
class YXMLNode
{
public:
    // Bits of DocumentFlags: set and read by the store routines of other code on a document's
    // root; the tree only clears them.
    enum : uint8_t
    {
        kDocumentFlag1 = 1,
        kDocumentFlag2 = 2,
        kDocumentFlag3 = 4,
    };

    // A root: no links, no attributes, no children, an empty String value.
    YXMLNode() noexcept = default;
    explicit YXMLNode(const YTextRef& elementName);
    YXMLNode(const YXMLNode&) = delete;
    YXMLNode& operator=(const YXMLNode&) = delete;
    // Tears down the whole subtree (and the owned attachment). An element still linked to a parent
    // must be removed with Delete or YXMLNodeList::Remove instead.
    ~YXMLNode();

    // A new element from the element pool with the given name and nothing else.
    static YXMLNode* Create(const YTextRef& elementName);
    // Unlinks the element from its parent, if any, and frees it with its subtree (to the pool for
    // pool elements, to the heap for roots made with new).
    void Delete() noexcept;

    // --- Name and value --------------------------------------------------------------------
    const YString& GetName() const noexcept { return name; }
    void SetName(const YTextRef& elementName) { name.Assign(elementName); }
    YVariant& GetValue() noexcept { return value; }
    const YVariant& GetValue() const noexcept { return value; }
    void SetValue(const YVariant& newValue) { value.Assign(newValue); }
    // A Buffer of non-zero size, any number, or a non-empty String.
    bool HasValue() const noexcept { return !value.IsEmpty(); }
    // The value becomes a Buffer holding the bytes (compressed on request); below 1 byte an empty
    // String.
    void SetValueData(const void* bytes, int64_t length, bool compress);
    // Copies the value's bytes into the caller's block and returns their count. mode 0: the value
    // must fill the block ("Value doesn't have correct format.") and errors pass through; mode 1:
    // shorter values are fine; mode 2: like 1 with the rest of the block zeroed. In modes 1 and 2
    // a value without bytes zeroes the block and gives 0.
    int64_t GetValueData(void* destination, int64_t length, bool inflate, int32_t mode) const;
    // Writes the value's bytes into the stream and seeks it back to 0; nothing without a value.
    void CopyValueToStream(YStream& stream, bool inflate) const;

    // --- Attributes ------------------------------------------------------------------------
    // Assigns the value of the first attribute of that name, or appends a new one. Returns the
    // stored value. The caches are not touched.
    YVariant& SetAttribute(const YHashedName& attributeName, const YVariant& attributeValue);
    // Searches and remembers the find (or null) for GetFoundAttribute.
    bool HasAttribute(const YHashedName& attributeName) noexcept;
    // The value found by the last HasAttribute; raises "There is no attribute in the cache.
    // Previous call to HasAttribute probably did not succeed." after a miss.
    YVariant& GetFoundAttribute() const;
    // Raises "Could not find required attribute ({0})." when there is none.
    YVariant& GetRequiredAttribute(const YHashedName& attributeName) const;
    // The attribute's value as text, or the default when there is none.
    YString GetAttributeString(const YHashedName& attributeName, const YString& defaultText) const;
    // The first attribute of that name, or null; touches no cache.
    YXMLAttribute* FindAttribute(const YHashedName& attributeName) const noexcept
    {
        return attributes.Find(attributeName);
    }
    // Removes and destroys the first attribute of that name; false when there was none.
    bool RemoveAttribute(const YHashedName& attributeName) noexcept;
    // Appends an attribute record (not linked anywhere) taken over by this element.
    void AppendAttribute(YXMLAttribute* attribute) noexcept { attributes.Append(attribute); }
    // Moves every record of the list to the end of this element's attributes, in order.
    void TakeAttributes(YXMLAttributeList& list) noexcept { attributes.TakeAll(list); }
    // Destroys every attribute, or with detachOnly only unlinks them.
    void ClearAttributes(bool detachOnly = false) noexcept;
    const YXMLAttributeList& GetAttributes() const noexcept { return attributes; }
    YXMLAttribute* GetFirstAttribute() const noexcept { return attributes.GetFirst(); }
    int32_t GetAttributeCount() const noexcept { return attributes.GetCount(); }

    // --- Children --------------------------------------------------------------------------
    // Element names compare ignoring letter case and accents; the first match in order wins.
    // Searches the direct children and remembers the find (or null) for GetFoundSubItem.
    bool HasSubItem(const YTextRef& elementName) noexcept;
    // The child found by the last HasSubItem or HasSubItemRecursive; raises "There is no subitem
    // in the cache. Previous call to HasSubItem probably did not succeed." after a miss.
    YXMLNode* GetFoundSubItem() const;
    // Searches all descendants depth first in document order and remembers the find.
    bool HasSubItemRecursive(const YTextRef& elementName) noexcept;
    YXMLNode* FindSubItem(const YTextRef& elementName) const noexcept;
    // Raises "Could not find required subitem ({0})." when there is none.
    YXMLNode* GetRequiredSubItem(const YTextRef& elementName) const;
    // The first child of that name, or a new empty one appended.
    YXMLNode* GetOrAddSubItem(const YTextRef& elementName);
    // Appends a new empty child of that name and returns it.
    YXMLNode* AddSubItem(const YTextRef& elementName);
    // Takes over an element as the last child (unlinking it from a parent it has first).
    void AppendSubItem(YXMLNode* child) noexcept;
    // The first child of that name with an attribute of attributeName equal (YVariant::Compare)
    // to attributeValue; each inspected child remembers its attribute lookup.
    YXMLNode* FindSubItemByAttribute(const YTextRef& elementName, const YHashedName& attributeName,
                                     const YVariant& attributeValue);
    YXMLNode* GetOrAddSubItemWithAttribute(const YTextRef& elementName, const YHashedName& attributeName,
                                           const YVariant& attributeValue);
    // The first child of that name whose value equals the text.
    YXMLNode* FindSubItemByValue(const YTextRef& elementName, const YString& text) const;
    // Unlinks a child and deletes it with its subtree unless keep is set.
    void RemoveSubItem(YXMLNode* child, bool keep = false) noexcept { children.Remove(child, keep); }
    // Deletes every child of that name with its subtree.
    void RemoveSubItems(const YTextRef& elementName) noexcept;
    // Elements of that name among all descendants.
    int32_t CountSubItemsRecursive(const YTextRef& elementName) const noexcept;
    // Descendants of that name whose attribute texts of firstAttribute and secondAttribute,
    // joined by one blank, the keyword filter accepts (any object with a Matches(const YString&)
    // member, such as the preset browser's search filter).
    template <typename Filter>
    int32_t CountMatchingSubItems(const YTextRef& elementName, const YHashedName& firstAttribute,
                                  const YHashedName& secondAttribute, const Filter& filter) const;
    const YXMLNodeList& GetSubItems() const noexcept { return children; }
    YXMLNodeList& GetSubItems() noexcept { return children; }
    YXMLNode* GetFirstSubItem() const noexcept { return children.GetFirst(); }
    YXMLNode* GetLastSubItem() const noexcept { return children.GetLast(); }
    int32_t GetSubItemCount() const noexcept { return children.GetCount(); }
    YXMLNode* GetParent() const noexcept { return parent; }
    YXMLNode* GetNext() const noexcept { return next; }
    YXMLNode* GetPrevious() const noexcept { return previous; }

    // --- Whole elements --------------------------------------------------------------------
    // Empties everything but the name and the links: value, attributes, children, caches, flags.
    void Reset() noexcept;
    // Deletes every child (and the child list's owned attached object); the rest stays.
    void Clear() noexcept;
    // Deletes every child.
    void FreeSubItems() noexcept;
    // Frees every element of the list with its subtree; with detachOnly the elements are only
    // unlinked (links and parent null) for a caller that holds them elsewhere.
    static void DeleteXMLNodeList(YXMLNodeList& list, bool detachOnly) noexcept;
    // Becomes a deep copy of the other's name, value, attributes and children; the links stay. The
    // copy is built first, so a failure (or copying from an own descendant) leaves this intact.
    void CopyFrom(const YXMLNode& other);
    // Sets every attribute of the other here, then appends deep copies of its children.
    void Merge(const YXMLNode& other);
    // Appends deep copies of the source's children (all of them or none).
    void CopySubItems(const YXMLNode& source);
    // Exchanges name, value, attributes and children with the other element; links, attachments
    // and list attachments stay. Both elements' caches and flags are cleared.
    void SwapContents(YXMLNode& other) noexcept;

    // An object hung on this element; with owned set it is deleted with the element.
    void SetAttachment(YXMLAttachment* object, bool owned) noexcept;
    YXMLAttachment* GetAttachment() const noexcept { return attachment; }

    // --- Binary form YBX -------------------------------------------------------------------
    // Writes this element and its subtree as YBX commands; the root is written with depth 0.
    // Raises the nesting error for trees deeper than kMaxXMLNestingDepth.
    void WriteYBXTree(YStreamWriteBuffer& writer, int32_t depth) const;
    // Reads a whole YBX document (magic first) from the stream's position into this element,
    // which becomes its root. On any failure this element is left exactly as it was. With
    // wholeStream, bytes after the root's end raise RaiseDataAfterDocument's exception; otherwise
    // they are ignored.
    void ReadYBX(YStream& stream, bool wholeStream = false);
    // Reads the YBX commands of a document held in memory, from offset (just after the magic).
    // Parses into this element, which should be empty; on failure it holds what was read.
    // Answers the offset just after the root's end.
    int64_t ReadYBXTree(const YBuffer& data, int64_t offset);

    // --- Documents -------------------------------------------------------------------------
    // Writes the tree as zlib-compressed or plain YBX, or as XML text while "DisableYBX" is on.
    static void SaveYBX(const YXMLNode& root, YStream& stream, bool compress);
    // Builds the whole document in memory first, then replaces the file with it.
    static void SaveToFile(const YXMLNode& root, const YString& path, bool compress);
    // Writes indented XML text (zlib-compressed on request) into a newly created file.
    static void SaveToFileDirect(const YXMLNode& root, const YString& path, bool compress);
    // Replaces the tree by the document read from the stream's position, in any of the five
    // forms. Raises "Invalid file contents. ..." (code 256) for bytes of no known form and leaves
    // the root as it was on every failure. With wholeStream, the document must take the rest of
    // the stream: bytes after it (after its compressed data, inside that data after the tree, or
    // anything but white space after XML text or a "$" line) make the bytes of no known form.
    static void LoadFromStream(YXMLNode& root, YStream& stream, bool wholeStream = false);
    static void LoadFromFile(YXMLNode& root, const YString& path);
    // "$" and the Base64 text of the zlib-compressed document, on one line.
    static YString SaveToText(const YXMLNode& root);
    // Reads zlib-compressed YBX, or plain YBX when that fails; the last failure passes.
    static void LoadYBXCompressed(YXMLNode& root, YStream& stream);

    uint8_t DocumentFlags = 0;

private:
    friend class YXMLList<YXMLNode>;
    friend class YXMLNodeList;
    friend class YXMLSubItemIterator;
    friend class YXMLTreeIterator;

    // The element after element in document order within the subtree of top (each element
    // before its children; top itself never comes), or null at the end. The walks built on it
    // need no recursion, so any depth is safe.
    static YXMLNode* NextInSubtree(const YXMLNode* element, const YXMLNode* top) noexcept;
    // Frees a detached element and its subtree; no recursion, so any depth is safe.
    static void DestroyTree(YXMLNode* element) noexcept;
    // Empties a child list, freeing every element with its subtree.
    static void DestroyList(YXMLNodeList& list) noexcept;
    // A detached copy of the element with its subtree.
    static YXMLNode* CopyTree(const YXMLNode& source);
    // Builds copies of the source's children in a detached list.
    static void CopyChildren(const YXMLNode& source, YXMLNodeList& copies);
    // Clears every ancestor cache that points into the subtree of element (element itself
    // included or not).
    static void ForgetCachedSubtree(YXMLNode* element, bool includeElement) noexcept;
    // Frees the record only (the subtree is already gone): to the pool or to the heap.
    static void FreeRecord(YXMLNode* element) noexcept;
    // Releases value, attributes and attachment; the element's children must be gone.
    void ReleaseOwnData() noexcept;
    template <typename Filter>
    static int32_t CountMatchingIn(const YXMLNode& top, const YTextRef& elementName,
                                   const YHashedName& firstAttribute, const YHashedName& secondAttribute,
                                   const Filter& filter);

    YXMLNode* previous = nullptr;
    YXMLNode* next = nullptr;
    YXMLNode* parent = nullptr;
    YXMLNodeList children;
    YString name;
    YVariant value;
    YXMLAttributeList attributes;
    YXMLAttribute* attributeCache = nullptr;
    YXMLNode* subItemCache = nullptr;
    YXMLAttachment* attachment = nullptr;
    bool ownsAttachment = false;
    // Set for records taken from the element pool, which go back there.
    bool pooled = false;
};

// Walks the children of an element whose name matches, in order. Changing the children during
// the walk is allowed only for the current child's successors. One thread at a time.
class YXMLSubItemIterator
{
public:
    YXMLSubItemIterator(const YXMLNode& element, const YTextRef& elementName);

    // Moves to the first, then each following, child whose name equals the iterator's name
    // (ignoring case and accents); false after the last.
    bool Next() noexcept;
    // The same for children whose name begins with the iterator's name.
    bool NextWithPrefix() noexcept;
    YXMLNode* GetCurrent() const noexcept { return current; }

private:
    bool Advance(bool prefix) noexcept;

    const YXMLNodeList* list;
    YXMLNode* current = nullptr;
    bool firstStep = true;
    YString name;
};

// A depth-first walk over a whole tree in document order, each element before its children,
// the root first. The tree must not change during the walk. One thread at a time.
class YXMLTreeIterator
{
public:
    YXMLTreeIterator() noexcept = default;
    explicit YXMLTreeIterator(YXMLNode& root) { Start(root); }

    void Start(YXMLNode& root);
    // Moves to the next element; false when the walk is over.
    bool Next();
    YXMLNode* GetCurrent() const noexcept { return current; }

private:
    YXMLNode* top = nullptr; // the root of the walk
    YXMLNode* current = nullptr;
    bool started = false;
};

template <typename Filter>
int32_t YXMLNode::CountMatchingIn(const YXMLNode& top, const YTextRef& elementName,
                                  const YHashedName& firstAttribute, const YHashedName& secondAttribute,
                                  const Filter& filter)
{
    int32_t matches = 0;
    for (const YXMLNode* element = top.children.GetFirst(); element != nullptr; element = NextInSubtree(element, &top))
    {
        if (CompareNoCase(element->name.GetRef(), elementName) != 0)
            continue;
        YString text = element->GetAttributeString(firstAttribute, YString());
        text.Append(u' ');
        text.Append(element->GetAttributeString(secondAttribute, YString()).GetRef());
        if (filter.Matches(text))
            ++matches;
    }
    return matches;
}

template <typename Filter>
int32_t YXMLNode::CountMatchingSubItems(const YTextRef& elementName, const YHashedName& firstAttribute,
                                        const YHashedName& secondAttribute, const Filter& filter) const
{
    return CountMatchingIn(*this, elementName, firstAttribute, secondAttribute, filter);
}

} // namespace corvale
