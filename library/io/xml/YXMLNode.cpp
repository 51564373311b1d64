/*
 * Keeps a tree of named elements consistent while it is built, searched, copied, rearranged and
 * torn down. Children sit in linked lists and point back at their parent, and walks over whole
 * subtrees climb those parent links instead of recursing. Searches such as HasSubItem leave a
 * pointer to their find in the element, so removing or swapping children starts by clearing the
 * pointers that ancestors hold into the affected subtree; only then are links cut or records
 * freed. Deep copies are completed in detached form before they join the destination. A freed
 * record goes back to where it came from, the element pool or the heap.
 */
#include "io/xml/YXMLNode.h"

#include "core/memory/YBlockPool.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "io/streams/YMemoryStream.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace corvale
{

namespace
{

// True when element lies in the subtree of top (top included).
bool IsWithin(const YXMLNode* element, const YXMLNode* top) noexcept
{
    // Climbs from element towards the root, so the cost is the depth of element, not the size of
    // the subtree. The parent links up to top must still be intact, and a null element gives
    // false.
    for (; element != nullptr; element = element->GetParent())
    {
        if (element == top)
            return true;
    }
    return false;
}

// The one rule for matching names in this code: the whole name must be equal, and letter case does
// not count.
bool NameMatches(const YString& name, const YTextRef& wanted) noexcept
{
    return CompareNoCase(name.GetRef(), wanted) == 0;
}

} // namespace

void RaiseNestingTooDeep()
{
    throw YException(YString::Literal("Invalid file contents. Elements are nested too deeply."), kErrorStream);
}

void RaiseDocumentTooLarge()
{
    // The text repeats the limit of kMaxDocumentBytes (256 << 20 = 268435456 bytes) as words, so
    // the two have to change together.
    throw YException(YString::Literal("Invalid file contents. The document is larger than 256 MiB."), kErrorStream);
}

void RaiseDataAfterDocument()
{
    throw YException(YString::Literal("Invalid file contents. Data follows the document's end."), kErrorStream);
}

// --- Child lists ---------------------------------------------------------------------------------

void YXMLNodeList::Remove(YXMLNode* element, bool keep) noexcept
{
    if (element == nullptr)
        return;
    // Has to come before the unlinking: the search for stale caches climbs through
    // element->parent, which is null two lines further down.
    YXMLNode::ForgetCachedSubtree(element, true);
    Unlink(element);
    element->parent = nullptr;
    // With keep set the element leaves as a detached root with its subtree whole, and the caller
    // has to free it or append it elsewhere. Its own caches stay valid because what they point to
    // moves along with it.
    if (!keep)
        YXMLNode::DestroyTree(element);
}

// --- Life cycle ----------------------------------------------------------------------------------

YXMLNode::YXMLNode(const YTextRef& elementName)
{
    name.Assign(elementName);
}

YXMLNode::~YXMLNode()
{
    ReleaseOwnData();
    DestroyList(children);
}

// Construction happens in two steps, raw storage from the pool and then the constructor in place,
// so a constructor that throws must have its block handed back here by hand.
YXMLNode* YXMLNode::Create(const YTextRef& elementName)
{
    void* block = AllocateXMLNode<YXMLNode>();
    YXMLNode* element;
    try
    {
        element = ::new (block) YXMLNode(elementName);
    }
    catch (...)
    {
        FreeXMLNode<YXMLNode>(block);
        throw;
    }
    // FreeRecord decides by this flag; without it a pool block would be passed to delete.
    element->pooled = true;
    return element;
}

// The element is gone on return. An element with a parent takes the way through Remove so that
// ancestor caches are cleared. A root that is a member or a local must not be deleted this way,
// since FreeRecord would pass it to delete.
void YXMLNode::Delete() noexcept
{
    if (parent != nullptr)
        parent->children.Remove(this, false);
    else
        DestroyTree(this);
}

void YXMLNode::ReleaseOwnData() noexcept
{
    if (ownsAttachment)
        delete attachment;
    attachment = nullptr;
    ownsAttachment = false;
    // The cache points at a record of the list that the next line destroys.
    attributeCache = nullptr;
    attributes.Clear(false);
    value.Clear();
}

void YXMLNode::FreeRecord(YXMLNode* element) noexcept
{
    if (element->pooled)
    {
        // Pool storage was not obtained with new, so the destructor runs on its own and the block
        // then returns to the pool.
        element->~YXMLNode();
        FreeXMLNode<YXMLNode>(element);
    }
    else
    {
        delete element;
    }
}

// For a top with children A and B, where A holds A1, repeated calls starting from A give A1, then
// B, then null. From A1 the loop climbs to A, which has a next sibling. Reaching top while
// climbing ends the walk, so siblings of top are never entered.
YXMLNode* YXMLNode::NextInSubtree(const YXMLNode* element, const YXMLNode* top) noexcept
{
    if (YXMLNode* const child = element->children.GetFirst())
        return child;
    while (element != top && element->next == nullptr)
        element = element->parent;
    return element != top ? element->next : nullptr;
}

// For a top with children A and B, where A holds A1, the records go in the order A1, A, B, top.
// Each one has no children left when it is freed, so the DestroyList call in its destructor finds
// an empty list. top must already be detached, because its own links are not touched here.
void YXMLNode::DestroyTree(YXMLNode* top) noexcept
{
    // Frees leaves first, climbing back up through the parent links, so the depth of the tree
    // never reaches the stack.
    YXMLNode* element = top;
    for (;;)
    {
        YXMLNode* const child = element->children.GetFirst();
        if (child != nullptr)
        {
            element = child;
            continue;
        }
        if (element == top)
            break;
        // The parent is saved first, as the record that names it is freed before the climb.
        YXMLNode* const up = element->parent;
        up->children.Unlink(element);
        element->parent = nullptr;
        FreeRecord(element);
        element = up;
    }
    top->subItemCache = nullptr;
    FreeRecord(top);
}

// Clears no cache of the list's owner or of the ancestors above it; callers whose element lives on
// do that themselves before calling.
void YXMLNode::DestroyList(YXMLNodeList& list) noexcept
{
    while (YXMLNode* element = list.GetFirst())
    {
        list.Unlink(element);
        element->parent = nullptr;
        element->subItemCache = nullptr;
        DestroyTree(element);
    }
}

void YXMLNode::DeleteXMLNodeList(YXMLNodeList& list, bool detachOnly) noexcept
{
    if (YXMLNode* first = list.GetFirst(); first != nullptr && first->parent != nullptr)
    {
        ForgetCachedSubtree(first->parent, false);
        // ForgetCachedSubtree starts above the element it is given, so the parent's own cache
        // needs this separate reset.
        first->parent->subItemCache = nullptr;
    }
    if (!detachOnly)
    {
        DestroyList(list);
        return;
    }
    // The first element is fetched before the list forgets its entries, and each following one
    // before the links are nulled; the chain is the only way to reach the rest.
    YXMLNode* element = list.GetFirst();
    list.Forget();
    while (element != nullptr)
    {
        YXMLNode* const following = element->next;
        element->previous = nullptr;
        element->next = nullptr;
        element->parent = nullptr;
        element = following;
    }
}

// Say A has cached C on the path A > B > C. Removing B clears the cache of A, because C lies
// within B. With includeElement false, a cache that points at element itself survives, which suits
// callers that empty an element but leave it in place. The cache of element itself is not looked
// at. Must run while the cached elements are alive and linked, since IsWithin reads their parents.
void YXMLNode::ForgetCachedSubtree(YXMLNode* element, bool includeElement) noexcept
{
    // Only ancestors can hold a cached pointer into the subtree.
    for (YXMLNode* ancestor = element->parent; ancestor != nullptr; ancestor = ancestor->parent)
    {
        YXMLNode* const cached = ancestor->subItemCache;
        if (cached != nullptr && (includeElement || cached != element) && IsWithin(cached, element))
            ancestor->subItemCache = nullptr;
    }
}

// --- Value ---------------------------------------------------------------------------------------

void YXMLNode::SetValueData(const void* bytes, int64_t length, bool compress)
{
    value.SetData(bytes, length, compress);
}

// For a block of 8 bytes and a value of 5, mode 0 throws, mode 1 returns 5 and leaves the last 3
// bytes as they were, and mode 2 returns 5 with those 3 zeroed. A negative length counts as 0.
int64_t YXMLNode::GetValueData(void* destination, int64_t length, bool inflate, int32_t mode) const
{
    if (length < 0)
        length = 0;
    auto* const bytes = static_cast<uint8_t*>(destination);
    if (!HasValue())
    {
        // In mode 0 a missing value raises nothing: the block stays untouched and the answer is 0,
        // so callers have to look at the count.
        if (mode != 0 && length > 0)
            std::memset(bytes, 0, static_cast<size_t>(length));
        return 0;
    }
    int64_t written = 0;
    try
    {
        YMemoryStream memory;
        memory.AttachBuffer(destination, length);
        written = value.WriteToStream(memory, inflate, true, length);
    }
    catch (const YException&)
    {
        if (mode == 0)
            throw;
        // The failed write may already have filled part of the block, so all of it is zeroed, in
        // mode 1 as well.
        if (length > 0)
            std::memset(bytes, 0, static_cast<size_t>(length));
        return 0;
    }
    if (written < length)
    {
        if (mode == 0)
            throw YException(YString::Literal("Value doesn't have correct format."));
        if (mode == 2)
            std::memset(bytes + written, 0, static_cast<size_t>(length - written));
    }
    return written;
}

void YXMLNode::CopyValueToStream(YStream& stream, bool inflate) const
{
    if (!HasValue())
        return;
    value.WriteToStream(stream, inflate, true, std::numeric_limits<int64_t>::max());
    try
    {
        stream.Seek(0, YStream::kSeekFromStart);
    }
    catch (const YException&)
    {
        // A stream that cannot seek back still holds the bytes; the caller reads on from there.
    }
}

// --- Attributes ----------------------------------------------------------------------------------

YVariant& YXMLNode::SetAttribute(const YHashedName& attributeName, const YVariant& attributeValue)
{
    if (YXMLAttribute* attribute = attributes.Find(attributeName))
    {
        // Assigning in place keeps the record, so an attributeCache that points at it stays valid
        // and sees the new value.
        attribute->value.Assign(attributeValue);
        return attribute->value;
    }
    return attributes.Add(attributeName, attributeValue)->value;
}

bool YXMLNode::HasAttribute(const YHashedName& attributeName) noexcept
{
    // A miss overwrites an earlier find with null, so GetFoundAttribute answers for the latest
    // search only.
    attributeCache = attributes.Find(attributeName);
    return attributeCache != nullptr;
}

YVariant& YXMLNode::GetFoundAttribute() const
{
    if (attributeCache == nullptr)
        throw YException(YString::Literal(
            "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed."));
    return attributeCache->value;
}

YVariant& YXMLNode::GetRequiredAttribute(const YHashedName& attributeName) const
{
    YXMLAttribute* attribute = attributes.Find(attributeName);
    if (attribute == nullptr)
    {
        YFormatter message("Could not find required attribute ({0}).");
        message.AddShortString(attributeName.GetName());
        throw YException(YString(), message, kErrorGeneral);
    }
    return attribute->value;
}

YString YXMLNode::GetAttributeString(const YHashedName& attributeName, const YString& defaultText) const
{
    if (const YXMLAttribute* attribute = attributes.Find(attributeName))
        return attribute->value.GetString();
    return defaultText;
}

bool YXMLNode::RemoveAttribute(const YHashedName& attributeName) noexcept
{
    YXMLAttribute* attribute = attributes.Find(attributeName);
    if (attribute == nullptr)
        return false;
    // The cache must let go before the record is destroyed. A cache that points at another
    // attribute is kept.
    if (attributeCache == attribute)
        attributeCache = nullptr;
    attributes.Remove(attribute, false);
    return true;
}

void YXMLNode::ClearAttributes(bool detachOnly) noexcept
{
    attributeCache = nullptr;
    attributes.Clear(detachOnly);
}

// --- Children ------------------------------------------------------------------------------------

bool YXMLNode::HasSubItem(const YTextRef& elementName) noexcept
{
    subItemCache = FindSubItem(elementName);
    return subItemCache != nullptr;
}

YXMLNode* YXMLNode::GetFoundSubItem() const
{
    if (subItemCache == nullptr)
        throw YException(YString::Literal(
            "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed."));
    return subItemCache;
}

// If this element holds Group and Group holds the match, both get the match as their cached find,
// so GetFoundSubItem works on either. After a miss only this element's cache is null; descendants
// keep what they had found earlier.
bool YXMLNode::HasSubItemRecursive(const YTextRef& elementName) noexcept
{
    // The first match in document order; the find is cached here and on every element of the
    // path down to it.
    subItemCache = nullptr;
    // The walk starts at the first child, so this element is never its own match.
    for (YXMLNode* element = children.GetFirst(); element != nullptr; element = NextInSubtree(element, this))
    {
        if (!NameMatches(element->name, elementName))
            continue;
        for (YXMLNode* ancestor = element->parent; ancestor != nullptr; ancestor = ancestor->parent)
        {
            ancestor->subItemCache = element;
            if (ancestor == this)
                break;
        }
        return true;
    }
    return false;
}

YXMLNode* YXMLNode::FindSubItem(const YTextRef& elementName) const noexcept
{
    for (YXMLNode* child = children.GetFirst(); child != nullptr; child = child->next)
    {
        if (NameMatches(child->name, elementName))
            return child;
    }
    return nullptr;
}

YXMLNode* YXMLNode::GetRequiredSubItem(const YTextRef& elementName) const
{
    YXMLNode* child = FindSubItem(elementName);
    if (child == nullptr)
    {
        YFormatter message("Could not find required subitem ({0}).");
        message.AddString(YString(elementName));
        throw YException(YString(), message, kErrorGeneral);
    }
    return child;
}

YXMLNode* YXMLNode::GetOrAddSubItem(const YTextRef& elementName)
{
    if (YXMLNode* child = FindSubItem(elementName))
        return child;
    return AddSubItem(elementName);
}

YXMLNode* YXMLNode::AddSubItem(const YTextRef& elementName)
{
    YXMLNode* child = Create(elementName);
    AppendSubItem(child);
    return child;
}

// The child must be a record from Create or from new, because the tree frees it later. It must not
// be this element or one of its ancestors, which would close the parent links into a loop. A child
// that is already here moves to the end.
void YXMLNode::AppendSubItem(YXMLNode* child) noexcept
{
    if (child->parent != nullptr)
        child->parent->children.Remove(child, true);
    child->parent = this;
    children.Append(child);
}

YXMLNode* YXMLNode::FindSubItemByAttribute(const YTextRef& elementName, const YHashedName& attributeName,
                                           const YVariant& attributeValue)
{
    for (YXMLNode* child = children.GetFirst(); child != nullptr; child = child->next)
    {
        // The order of the tests matters: HasAttribute fills the child's attributeCache, and only
        // its success makes the access that follows valid.
        if (NameMatches(child->name, elementName) && child->HasAttribute(attributeName) &&
            child->attributeCache->value.Compare(attributeValue) == 0)
            return child;
    }
    return nullptr;
}

YXMLNode* YXMLNode::GetOrAddSubItemWithAttribute(const YTextRef& elementName, const YHashedName& attributeName,
                                                 const YVariant& attributeValue)
{
    if (YXMLNode* child = FindSubItemByAttribute(elementName, attributeName, attributeValue))
        return child;
    // The new element gets its attribute while still detached, so a failure frees it and leaves
    // the list of children unchanged.
    YXMLNode* child = Create(elementName);
    try
    {
        child->SetAttribute(attributeName, attributeValue);
    }
    catch (...)
    {
        DestroyTree(child);
        throw;
    }
    AppendSubItem(child);
    return child;
}

YXMLNode* YXMLNode::FindSubItemByValue(const YTextRef& elementName, const YString& text) const
{
    const YVariant wanted(text);
    for (YXMLNode* child = children.GetFirst(); child != nullptr; child = child->next)
    {
        if (NameMatches(child->name, elementName) && child->value.Compare(wanted) == 0)
            return child;
    }
    return nullptr;
}

void YXMLNode::RemoveSubItems(const YTextRef& elementName) noexcept
{
    YXMLNode* child = children.GetFirst();
    while (child != nullptr)
    {
        // Fetched before the removal, which frees the child together with its link.
        YXMLNode* const following = child->next;
        if (NameMatches(child->name, elementName))
            children.Remove(child, false);
        child = following;
    }
}

int32_t YXMLNode::CountSubItemsRecursive(const YTextRef& elementName) const noexcept
{
    int32_t matches = 0;
    for (const YXMLNode* element = children.GetFirst(); element != nullptr; element = NextInSubtree(element, this))
    {
        if (NameMatches(element->name, elementName))
            ++matches;
    }
    return matches;
}

// --- Whole elements ------------------------------------------------------------------------------

void YXMLNode::Reset() noexcept
{
    value.Clear();
    ClearAttributes(false);
    // Comes before DestroyList, because the check reads the parent links of cached elements, which
    // may be among those about to be freed.
    ForgetCachedSubtree(this, false);
    DestroyList(children);
    subItemCache = nullptr;
    DocumentFlags = 0;
}

void YXMLNode::Clear() noexcept
{
    ForgetCachedSubtree(this, false);
    DestroyList(children);
    // This call is the difference from FreeSubItems, which leaves the object attached to the list
    // alone.
    children.DeleteAttached();
    subItemCache = nullptr;
}

void YXMLNode::FreeSubItems() noexcept
{
    ForgetCachedSubtree(this, false);
    DestroyList(children);
    subItemCache = nullptr;
}

// The copy takes name, value and attributes of each element; attachments, caches and DocumentFlags
// are not carried over.
YXMLNode* YXMLNode::CopyTree(const YXMLNode& source)
{
    const auto copyOne = [](const YXMLNode& original) {
        YXMLNode* copy = Create(original.name.GetRef());
        try
        {
            copy->value.Assign(original.value);
            copy->attributes.Assign(original.attributes);
        }
        catch (...)
        {
            // The record has no children yet, so freeing it alone is enough.
            FreeRecord(copy);
            throw;
        }
        return copy;
    };

    YXMLNode* const top = copyOne(source);
    try
    {
        // Pre-order over the source's subtree, building the copy alongside it.
        const YXMLNode* from = &source;
        // to is always the copy of from, and both step down and climb together. For a source with
        // children A and B, where A holds A1, the copies are made in the order source, A, A1, B.
        // After A1 both climb one level, and B is appended to the parent of the copy of A.
        YXMLNode* to = top;
        for (;;)
        {
            if (from->children.GetFirst() != nullptr)
            {
                from = from->children.GetFirst();
                YXMLNode* copy = copyOne(*from);
                to->AppendSubItem(copy);
                to = copy;
                continue;
            }
            while (from != &source && from->next == nullptr)
            {
                from = from->parent;
                to = to->parent;
            }
            if (from == &source)
                break;
            from = from->next;
            YXMLNode* copy = copyOne(*from);
            to->parent->AppendSubItem(copy);
            to = copy;
        }
    }
    catch (...)
    {
        // Every finished copy was linked below top at once, so this frees them all.
        DestroyTree(top);
        throw;
    }
    return top;
}

// The top copies come back with a null parent, which the caller sets after it has taken the list.
// On failure the list is emptied before the exception passes on.
void YXMLNode::CopyChildren(const YXMLNode& source, YXMLNodeList& copies)
{
    try
    {
        for (const YXMLNode* child = source.children.GetFirst(); child != nullptr; child = child->next)
            copies.Append(CopyTree(*child));
    }
    catch (...)
    {
        DestroyList(copies);
        throw;
    }
}

void YXMLNode::CopyFrom(const YXMLNode& other)
{
    if (&other == this)
        return;
    // Everything is copied before anything here changes: other may be a descendant of this.
    YString newName(other.name);
    YVariant newValue(other.value);
    YXMLAttributeList newAttributes(other.attributes);
    YXMLNodeList copies;
    CopyChildren(other, copies);

    // From here on other may no longer exist, as it could have been among the children just
    // destroyed; only the local copies are used below.
    Reset();
    name = std::move(newName);
    value = std::move(newValue);
    attributes.TakeAll(newAttributes);
    for (YXMLNode* child = copies.GetFirst(); child != nullptr; child = child->next)
        child->parent = this;
    children.TakeAll(copies);
}

// The child copies are made first, so a failure there changes nothing. If setting an attribute
// fails, the copies are freed, but attributes set up to then stay.
void YXMLNode::Merge(const YXMLNode& other)
{
    YXMLNodeList copies;
    CopyChildren(other, copies);
    try
    {
        for (const YXMLAttribute* attribute = other.attributes.GetFirst(); attribute != nullptr;
             attribute = attribute->next)
            SetAttribute(attribute->name, attribute->value);
    }
    catch (...)
    {
        DestroyList(copies);
        throw;
    }
    for (YXMLNode* child = copies.GetFirst(); child != nullptr; child = child->next)
        child->parent = this;
    children.TakeAll(copies);
}

void YXMLNode::CopySubItems(const YXMLNode& source)
{
    // The detached list also makes it possible to copy an element's children into the element
    // itself: the walk over the source ends before the first copy is appended.
    YXMLNodeList copies;
    CopyChildren(source, copies);
    for (YXMLNode* child = copies.GetFirst(); child != nullptr; child = child->next)
        child->parent = this;
    children.TakeAll(copies);
}

// Neither element may lie within the other, or the exchanged lists would make an element its own
// ancestor.
void YXMLNode::SwapContents(YXMLNode& other) noexcept
{
    if (&other == this)
        return;
    // The children move to the other element: caches above either one must not follow them.
    ForgetCachedSubtree(this, false);
    ForgetCachedSubtree(&other, false);
    std::swap(name, other.name);
    std::swap(value, other.value);
    attributes.SwapEntries(other.attributes);
    children.SwapEntries(other.children);
    // The lists changed owners but the children still name the old parent; climbing walks and
    // cache clearing depend on this correction.
    for (YXMLNode* child = children.GetFirst(); child != nullptr; child = child->next)
        child->parent = this;
    for (YXMLNode* child = other.children.GetFirst(); child != nullptr; child = child->next)
        child->parent = &other;
    attributeCache = nullptr;
    subItemCache = nullptr;
    other.attributeCache = nullptr;
    other.subItemCache = nullptr;
    DocumentFlags = 0;
    other.DocumentFlags = 0;
}

void YXMLNode::SetAttachment(YXMLAttachment* object, bool owned) noexcept
{
    // Setting the same object again does not delete it and only changes who owns it. A previous
    // object that is not owned is simply let go.
    if (object != attachment && ownsAttachment)
        delete attachment;
    attachment = object;
    ownsAttachment = owned;
}

// --- Iterators -----------------------------------------------------------------------------------

YXMLSubItemIterator::YXMLSubItemIterator(const YXMLNode& element, const YTextRef& elementName)
    : list(&element.children), name(elementName)
{
}

// Each call steps past the last match before it searches, so the current child must still exist
// when the next call comes. After the end current stays null and further calls keep giving false.
bool YXMLSubItemIterator::Advance(bool prefix) noexcept
{
    if (firstStep)
    {
        current = list->GetFirst();
        firstStep = false;
    }
    else if (current != nullptr)
    {
        current = current->next;
    }
    for (; current != nullptr; current = current->next)
    {
        // In prefix mode only as many characters as the iterator's name has are compared, so
        // "item" accepts "Item" and "Items" alike.
        const bool matches = prefix ? name.CompareNoCase(0, current->name.GetRef(), 0, name.GetLength()) == 0
                                    : CompareNoCase(current->name.GetRef(), name.GetRef()) == 0;
        if (matches)
            return true;
    }
    return false;
}

bool YXMLSubItemIterator::Next() noexcept
{
    return Advance(false);
}

void YXMLTreeIterator::Start(YXMLNode& root)
{
    top = &root;
    current = &root;
    // Marks that the root has not been handed out yet; the first Next reports it without moving.
    started = true;
}

bool YXMLTreeIterator::Next()
{
    if (started)
    {
        started = false;
        return current != nullptr;
    }
    // At the end current becomes null, so later calls give false until Start is called again. An
    // iterator that was never started gives false as well.
    if (current != nullptr)
        current = YXMLNode::NextInSubtree(current, top);
    return current != nullptr;
}

} // namespace corvale
