#pragma once

#include "core/maps/YHashedName.h"
#include "io/xml/YVariant.h"

#include <cstdint>
#include <utility>

namespace corvale
{

// The base of objects that other code hangs on an element or on one of its lists, so that the
// tree can delete them (through this virtual destructor) together with their holder when it is
// marked as their owner. Belongs to the thread that owns the tree.
class YXMLAttachment
{
public:
    virtual ~YXMLAttachment() = default;
};

// A doubly linked list of records that carry their own `previous` and `next` links: the children
// of an element and its attributes. It keeps first, last and count right and holds an optional
// attached object, deleted with the list when the list owns it. The list never creates or
// destroys its entries; its users do. One thread at a time.
template <typename Entry>
class YXMLList
{
public:
    YXMLList() noexcept = default;
    YXMLList(const YXMLList&) = delete;
    YXMLList& operator=(const YXMLList&) = delete;
    ~YXMLList() { DeleteAttached(); }

    Entry* GetFirst() const noexcept { return first; }
    Entry* GetLast() const noexcept { return last; }
    int32_t GetCount() const noexcept { return count; }
    bool IsEmpty() const noexcept { return count == 0; }

    // Links an entry that belongs to no list at the end.
    void Append(Entry* entry) noexcept
    {
        entry->previous = last;
        entry->next = nullptr;
        if (last != nullptr)
            last->next = entry;
        else
            first = entry;
        last = entry;
        ++count;
    }
    // Unlinks an entry of this list; its links become null.
    void Unlink(Entry* entry) noexcept
    {
        if (entry->previous != nullptr)
            entry->previous->next = entry->next;
        else
            first = entry->next;
        if (entry->next != nullptr)
            entry->next->previous = entry->previous;
        else
            last = entry->previous;
        entry->previous = nullptr;
        entry->next = nullptr;
        --count;
    }
    // Moves every entry of the other list to the end of this one; the other is left empty.
    void TakeAll(YXMLList& other) noexcept
    {
        if (other.first == nullptr || &other == this)
            return;
        if (last != nullptr)
        {
            last->next = other.first;
            other.first->previous = last;
        }
        else
            first = other.first;
        last = other.last;
        count += other.count;
        other.Forget();
    }
    // Exchanges the entries (not the attached objects) with the other list.
    void SwapEntries(YXMLList& other) noexcept
    {
        Entry* const otherFirst = other.first;
        Entry* const otherLast = other.last;
        const int32_t otherCount = other.count;
        other.first = first;
        other.last = last;
        other.count = count;
        first = otherFirst;
        last = otherLast;
        count = otherCount;
    }
    // Drops every entry from the list without touching the entries.
    void Forget() noexcept
    {
        first = nullptr;
        last = nullptr;
        count = 0;
    }

    // The attached object; with owned set the list deletes it when it is replaced or the list ends.
    void SetAttached(YXMLAttachment* object, bool owned) noexcept
    {
        if (object != attached)
            DeleteAttached();
        attached = object;
        ownsAttached = owned;
    }
    YXMLAttachment* GetAttached() const noexcept { return attached; }
    // Deletes the attached object when owned and forgets it.
    void DeleteAttached() noexcept
    {
        if (ownsAttached)
            delete attached;
        attached = nullptr;
        ownsAttached = false;
    }

protected:
    Entry* first = nullptr;
    Entry* last = nullptr;
    int32_t count = 0;
    bool ownsAttached = false;
    YXMLAttachment* attached = nullptr;
};

// A named, typed value of an element of the element tree. Records come from the process-wide
// attribute pool (Create and Destroy); the XML parser makes them for each tag it reads and the
// tree builders move them into elements. One thread at a time; the pool is shared.
class YXMLAttribute
{
public:
    YXMLAttribute(const YHashedName& attributeName, const YVariant& attributeValue)
        : name(attributeName), value(attributeValue)
    {
    }
    YXMLAttribute(YHashedName&& attributeName, YVariant&& attributeValue) noexcept
        : name(std::move(attributeName)), value(std::move(attributeValue))
    {
    }
    YXMLAttribute(const YXMLAttribute&) = delete;
    YXMLAttribute& operator=(const YXMLAttribute&) = delete;
    // Releases the value (its buffer record back to its pool) and the name.
    ~YXMLAttribute() = default;

    // A new record from the attribute pool holding copies of name and value.
    static YXMLAttribute* Create(const YHashedName& name, const YVariant& value);
    // A new record that takes over name and value.
    static YXMLAttribute* Create(YHashedName&& name, YVariant&& value);
    // Destroys the record and returns its block to the pool; null is ignored.
    static void Destroy(YXMLAttribute* attribute) noexcept;

    const YHashedName& GetName() const noexcept { return name; }
    YVariant& GetValue() noexcept { return value; }
    const YVariant& GetValue() const noexcept { return value; }
    YXMLAttribute* GetNext() const noexcept { return next; }
    YXMLAttribute* GetPrevious() const noexcept { return previous; }

    YXMLAttribute* previous = nullptr;
    YXMLAttribute* next = nullptr;
    YHashedName name;
    YVariant value;
};

// The ordered attributes of an element (or of a tag being parsed). Owns its records: they are
// destroyed and returned to the pool with the list. Names need not be unique; lookups take the
// first match. One thread at a time.
class YXMLAttributeList : public YXMLList<YXMLAttribute>
{
public:
    YXMLAttributeList() noexcept = default;
    // Copies every attribute (name with its hash, and value) into new records.
    YXMLAttributeList(const YXMLAttributeList& other);
    YXMLAttributeList& operator=(const YXMLAttributeList& other)
    {
        Assign(other);
        return *this;
    }
    ~YXMLAttributeList() { Clear(false); }

    // Replaces the list by copies of the other's attributes. The copies are made first, so a
    // failure leaves this list as it was.
    void Assign(const YXMLAttributeList& other);
    // Destroys every attribute, or with detachOnly unlinks them all and destroys nothing.
    void Clear(bool detachOnly = false) noexcept;
    // Unlinks one attribute of this list and destroys it unless keep is set.
    void Remove(YXMLAttribute* attribute, bool keep = false) noexcept;
    // Appends a new attribute holding copies of name and value and returns it.
    YXMLAttribute* Add(const YHashedName& name, const YVariant& value);
    // The first attribute of that name, or null.
    YXMLAttribute* Find(const YHashedName& name) const noexcept;
};

} // namespace corvale
