/*
 * Sorts registered factories into hash buckets by type name and finds them again by the same hash.
 * Registration and look-up both pick the bucket with TypeNameHash and order names with
 * CompareNoCase, so these two must change together on both sides. The buckets own their factories
 * until Clear, which the destructor also runs.
 */
#include "module/YControlTypeRegistry.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

YControlTypeFactory::~YControlTypeFactory() = default;

YControl* YControlTypeFactory::Create(YControl*, const YXMLNode&, int32_t)
{
    return nullptr;
}

void* YControlTypeFactory::CreateValue(const YXMLNode&)
{
    return nullptr;
}

YControlTypeRegistry::~YControlTypeRegistry() { Clear(); }

// Each bucket is emptied after its factories are deleted, so a later Clear, such as the
// destructor's, finds no stale pointers. Resetting the flag lets the built-in types be registered
// again.
void YControlTypeRegistry::Clear() noexcept
{
    for (Bucket& bucket : elementBuckets)
    {
        for (YControlTypeFactory* factory : bucket)
            delete factory;
        bucket.Clear();
    }
    for (Bucket& bucket : valueBuckets)
    {
        for (YControlTypeFactory* factory : bucket)
            delete factory;
        bucket.Clear();
    }
    elementCount = 0;
    valueCount = 0;
    builtInTypes = false;
}

uint32_t YControlTypeRegistry::TypeNameHash(const YTextRef& typeName) noexcept
{
    uint32_t hash = 0;
    for (int32_t i = 0; i < typeName.length; ++i)
        hash = detail::AddNameHashUnit(hash, typeName[i]);
    const uint32_t times9 = hash * 9u;
    return times9 ^ (times9 >> 11);
}

// A new factory goes before existing ones of an equal name. If the insertion throws, the factory
// is deleted here, so the caller must not delete it, and the count stays unchanged.
void YControlTypeRegistry::Insert(Bucket& bucket, YControlTypeFactory* factory)
{
    int32_t index = 0;
    while (index < bucket.Count() && CompareNoCase(bucket[index]->GetTypeName(), factory->GetTypeName()) < 0)
        ++index;
    try
    {
        bucket.InsertAt(index, factory);
    }
    catch (...)
    {
        delete factory;
        throw;
    }
}

void YControlTypeRegistry::RegisterElementType(YControlTypeFactory* factory)
{
    Insert(elementBuckets[TypeNameHash(factory->GetTypeName()) % kElementBuckets], factory);
    ++elementCount;
}

void YControlTypeRegistry::RegisterValueType(YControlTypeFactory* factory)
{
    Insert(valueBuckets[TypeNameHash(factory->GetTypeName()) % kValueBuckets], factory);
    ++valueCount;
}

YControlTypeFactory* YControlTypeRegistry::SearchBucket(const Bucket& bucket, const YTextRef& typeName) noexcept
{
    int32_t low = 0;
    int32_t high = bucket.Count() - 1;
    // Narrows to one entry or none: four entries test index 1 first, two test index 0. A smaller
    // name then leaves high below low, which ends in null.
    while (high - low + 1 > 1)
    {
        const int32_t n = high - low + 1;
        const int32_t middle = low + (n + 1) / 2 - 1;
        const int32_t order = CompareNoCase(bucket[middle]->GetTypeName(), typeName);
        if (order == 0)
            return bucket[middle];
        if (order > 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    if (low == high && CompareNoCase(bucket[low]->GetTypeName(), typeName) == 0)
        return bucket[low];
    return nullptr;
}

YControlTypeFactory* YControlTypeRegistry::FindElementType(const YTextRef& typeName) const
{
    return SearchBucket(elementBuckets[TypeNameHash(typeName) % kElementBuckets], typeName);
}

YControlTypeFactory* YControlTypeRegistry::FindValueType(const YTextRef& typeName) const
{
    return SearchBucket(valueBuckets[TypeNameHash(typeName) % kValueBuckets], typeName);
}

YControlTypeFactory* YControlTypeRegistry::Find(const YXMLNode& element) const
{
    return FindElementType(element.GetName());
}

} // namespace corvale
