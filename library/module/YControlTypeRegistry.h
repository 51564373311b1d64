#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YXMLNode;

// The factory of one registered type name of the GUI definition language: a layout or control
// type (Create with the parent, the element and 0 gives the new control, or null), or a value
// type (CreateValue with the element gives the value). The registry owns its factories.
class YControlTypeFactory
{
public:
    explicit YControlTypeFactory(const YString& typeName) : typeName(typeName) {}
    YControlTypeFactory(const YControlTypeFactory&) = delete;
    YControlTypeFactory& operator=(const YControlTypeFactory&) = delete;
    virtual ~YControlTypeFactory();

    virtual YControl* Create(YControl* parent, const YXMLNode& element, int32_t options);
    // Value types answer the new value object; other factories null.
    virtual void* CreateValue(const YXMLNode& element);

    const YString& GetTypeName() const noexcept { return typeName; }

private:
    YString typeName;
};

// The registry of named element types of the GUI definition language (layouts, controls, value
// types) and their factories: element types in 32 buckets and value types in 8, each bucket kept
// sorted without regard to case or accents. The shared-resource manager creates the one
// registry of the process on its first use and deletes it when the shared resources are
// released; it is filled once and read afterwards on the GUI thread.
class YControlTypeRegistry
{
public:
    static constexpr int32_t kElementBuckets = 32;
    static constexpr int32_t kValueBuckets = 8;

    using Bucket = YArray<YControlTypeFactory*>;

    YControlTypeRegistry() = default;
    YControlTypeRegistry(const YControlTypeRegistry&) = delete;
    YControlTypeRegistry& operator=(const YControlTypeRegistry&) = delete;
    virtual ~YControlTypeRegistry();

    // Takes ownership; the factory is inserted in its bucket's sorted order.
    void RegisterElementType(YControlTypeFactory* factory);
    void RegisterValueType(YControlTypeFactory* factory);

    // Registrations per map (a name registered twice counts twice).
    int32_t GetElementCount() const noexcept { return elementCount; }
    int32_t GetValueCount() const noexcept { return valueCount; }
    const Bucket& GetElementBucket(int32_t index) const noexcept { return elementBuckets[index]; }
    const Bucket& GetValueBucket(int32_t index) const noexcept { return valueBuckets[index]; }
    // Deletes every factory of both maps (a registration that failed half way).
    void Clear() noexcept;
    // Whether the GUI's built-in types have been registered (the GUI fills the registry on its
    // first look-up).
    bool HasBuiltInTypes() const noexcept { return builtInTypes; }
    void SetHasBuiltInTypes() noexcept { builtInTypes = true; }

    // The factory of the element's name, null for an unknown name.
    YControlTypeFactory* Find(const YXMLNode& element) const;
    YControlTypeFactory* FindElementType(const YTextRef& typeName) const;
    YControlTypeFactory* FindValueType(const YTextRef& typeName) const;

    // The bucket hash of a type name: the one-at-a-time steps over its units (A to Z folded),
    // then times 9 and the exclusive-or with itself shifted right by 11.
    static uint32_t TypeNameHash(const YTextRef& typeName) noexcept;

    // Bisection over a sorted bucket; null for an empty bucket or a missing name.
    static YControlTypeFactory* SearchBucket(const Bucket& bucket, const YTextRef& typeName) noexcept;

private:
    static void Insert(Bucket& bucket, YControlTypeFactory* factory);

    Bucket elementBuckets[kElementBuckets];
    Bucket valueBuckets[kValueBuckets];
    int32_t elementCount = 0;
    int32_t valueCount = 0;
    bool builtInTypes = false;
};

} // namespace corvale
