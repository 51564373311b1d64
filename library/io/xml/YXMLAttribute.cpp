/*
 * Keeps attribute records in blocks of the attribute pool and links them into the list of their
 * element. A record made by Create has to end in Destroy, which runs the destructor and hands back
 * the block; plain delete would bypass the pool. The list pairs linking with creation in Add, and
 * unlinking with destruction in Remove and Clear.
 */
#include "io/xml/YXMLAttribute.h"

#include "core/memory/YBlockPool.h"

#include <new>
#include <utility>

namespace corvale
{

YXMLAttribute* YXMLAttribute::Create(const YHashedName& name, const YVariant& value)
{
    void* block = AllocateXMLAttribute<YXMLAttribute>();
    try
    {
        return ::new (block) YXMLAttribute(name, value);
    }
    catch (...)
    {
        // Copying the name or value can throw before a record exists, so the bare block goes back
        // without a destructor call.
        FreeXMLAttribute<YXMLAttribute>(block);
        throw;
    }
}

YXMLAttribute* YXMLAttribute::Create(YHashedName&& name, YVariant&& value)
{
    void* block = AllocateXMLAttribute<YXMLAttribute>();
    return ::new (block) YXMLAttribute(std::move(name), std::move(value));
}

void YXMLAttribute::Destroy(YXMLAttribute* attribute) noexcept
{
    if (attribute == nullptr)
        return;
    attribute->~YXMLAttribute();
    FreeXMLAttribute<YXMLAttribute>(attribute);
}

YXMLAttributeList::YXMLAttributeList(const YXMLAttributeList& other) : YXMLList()
{
    try
    {
        for (const YXMLAttribute* attribute = other.first; attribute != nullptr; attribute = attribute->next)
            Add(attribute->name, attribute->value);
    }
    catch (...)
    {
        // The destructor does not run for a list whose constructor throws, and the base class
        // never destroys entries, so the copies made so far are freed here.
        Clear(false);
        throw;
    }
}

void YXMLAttributeList::Assign(const YXMLAttributeList& other)
{
    if (&other == this)
        return;
    YXMLAttributeList copies(other);
    Clear(false);
    // Leaves copies empty, so its destructor destroys none of the records moved here.
    TakeAll(copies);
}

void YXMLAttributeList::Clear(bool detachOnly) noexcept
{
    YXMLAttribute* attribute = first;
    Forget();
    while (attribute != nullptr)
    {
        // Read before Destroy, which ends the life of the record holding the link.
        YXMLAttribute* const following = attribute->next;
        attribute->previous = nullptr;
        attribute->next = nullptr;
        if (!detachOnly)
            YXMLAttribute::Destroy(attribute);
        attribute = following;
    }
}

void YXMLAttributeList::Remove(YXMLAttribute* attribute, bool keep) noexcept
{
    if (attribute == nullptr)
        return;
    Unlink(attribute);
    if (!keep)
        YXMLAttribute::Destroy(attribute);
}

YXMLAttribute* YXMLAttributeList::Add(const YHashedName& name, const YVariant& value)
{
    YXMLAttribute* attribute = YXMLAttribute::Create(name, value);
    Append(attribute);
    return attribute;
}

YXMLAttribute* YXMLAttributeList::Find(const YHashedName& name) const noexcept
{
    for (YXMLAttribute* attribute = first; attribute != nullptr; attribute = attribute->next)
    {
        if (attribute->name.Compare(name) == 0)
            return attribute;
    }
    return nullptr;
}

} // namespace corvale
