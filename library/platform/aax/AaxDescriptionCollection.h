#pragma once

// The host's collection of effect descriptions that a plug-in fills once at registration: effects
// with names, category and creation callbacks, each with processing components that list their
// context fields and carry a property map and a native process procedure. Our own stand-in: it
// records what the plug-in describes so that it can be read back. The factory operations are
// virtual so that a host can refuse a new descriptor.

#include "platform/aax/AaxTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvale::platform::aax
{

// The process procedure of a component: the instance contexts from first up to, not including,
// last.
using NativeProcessProc = void (*)(void* const* first, const void* last);
// A creation callback of an effect (its parameter object or its GUI object).
using CreateProc = void* (*)();

// Property identifiers a component's map uses.
enum PropertyId : uint32_t
{
    kPropertyManufacturerId = 11,
    kPropertyProductId = 12,
    kPropertyPlugInId = 13,
    kPropertySecondPlugInId = 14,
    kPropertyInputStemFormat = 51,
    kPropertyOutputStemFormat = 52,
    kPropertyCanBypass = 60,
};

// Selectors of the creation callbacks.
enum CreateProcSelector : int32_t
{
    kCreateEffectParameters = 0,
    kCreateEffectGUI = 1,
};

class PropertyMap
{
public:
    virtual ~PropertyMap() = default;
    // Adds the property, or gives an existing one the new value in place.
    virtual void AddProperty(uint32_t id, int64_t value);
    // False when the map lacks the property.
    bool GetProperty(uint32_t id, int64_t* value) const noexcept;
    // In the order first added.
    const std::vector<std::pair<uint32_t, int64_t>>& GetProperties() const noexcept { return properties; }

private:
    std::vector<std::pair<uint32_t, int64_t>> properties;
};

// One field of a component's processing context as the plug-in described it.
struct FieldDescription
{
    enum class Kind : int32_t
    {
        AudioIn,
        SideChainIn,
        AudioOut,
        AuxOutputStem,
        AudioBufferLength,
        DataInPort,
        PrivateData,
        MidiNode,
    };

    Kind kind = Kind::AudioIn;
    int32_t fieldIndex = 0;
    // Stem format (auxiliary output), packet size (data port), byte size (private data) or node
    // type (MIDI: 0 local input, 1 local output).
    int64_t size = 0;
    // Port type (data port), options (private data) or channel mask (MIDI).
    int64_t options = 0;
    std::string name;
};

class ComponentDescriptor
{
public:
    virtual ~ComponentDescriptor() = default;

    void AddAudioIn(int32_t field) { Add(FieldDescription::Kind::AudioIn, field); }
    void AddSideChainIn(int32_t field) { Add(FieldDescription::Kind::SideChainIn, field); }
    void AddAudioOut(int32_t field) { Add(FieldDescription::Kind::AudioOut, field); }
    void AddAuxOutputStem(int32_t field, uint32_t stemFormat, std::string name)
    {
        Add(FieldDescription::Kind::AuxOutputStem, field, stemFormat, 0, std::move(name));
    }
    void AddAudioBufferLength(int32_t field) { Add(FieldDescription::Kind::AudioBufferLength, field); }
    void AddDataInPort(int32_t field, uint32_t packetSize, int32_t portType)
    {
        Add(FieldDescription::Kind::DataInPort, field, packetSize, portType);
    }
    void AddPrivateData(int32_t field, int32_t byteSize, int32_t options)
    {
        Add(FieldDescription::Kind::PrivateData, field, byteSize, options);
    }
    void AddMidiNode(int32_t field, int32_t nodeType, std::string name, uint32_t channelMask)
    {
        Add(FieldDescription::Kind::MidiNode, field, nodeType, channelMask, std::move(name));
    }
    // A new property map, owned by the descriptor.
    virtual PropertyMap* NewPropertyMap();
    // The native process procedure with its properties (copied); the instance-initialisation and
    // background procedures may be null.
    Result AddProcessProc(NativeProcessProc proc, const PropertyMap* properties, void* initProc = nullptr,
                          void* backgroundProc = nullptr, uint32_t* procId = nullptr);

    const std::vector<FieldDescription>& GetFields() const noexcept { return fields; }
    NativeProcessProc GetProcessProc() const noexcept { return processProc; }
    const PropertyMap& GetProcessProperties() const noexcept { return processProperties; }

private:
    void Add(FieldDescription::Kind kind, int32_t field, int64_t size = 0, int64_t options = 0, std::string name = {})
    {
        FieldDescription description;
        description.kind = kind;
        description.fieldIndex = field;
        description.size = size;
        description.options = options;
        description.name = std::move(name);
        fields.push_back(std::move(description));
    }

    std::vector<FieldDescription> fields;
    std::vector<std::unique_ptr<PropertyMap>> maps;
    NativeProcessProc processProc = nullptr;
    PropertyMap processProperties;
};

class EffectDescriptor
{
public:
    virtual ~EffectDescriptor() = default;

    void AddName(std::string name) { names.push_back(std::move(name)); }
    void AddCategory(uint32_t category) { categories.push_back(category); }
    void AddProcPtr(CreateProc proc, int32_t selector) { procs.push_back({selector, proc}); }
    // A new component descriptor, owned by the effect descriptor; null when the host gives none.
    virtual ComponentDescriptor* NewComponentDescriptor();
    // Adds a descriptor this effect made.
    Result AddComponent(ComponentDescriptor* component);

    const std::vector<std::string>& GetNames() const noexcept { return names; }
    const std::vector<uint32_t>& GetCategories() const noexcept { return categories; }
    // The callback registered under the selector, or null.
    CreateProc GetProc(int32_t selector) const noexcept;
    const std::vector<ComponentDescriptor*>& GetComponents() const noexcept { return components; }

private:
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<std::pair<int32_t, CreateProc>> procs;
    std::vector<std::unique_ptr<ComponentDescriptor>> made;
    std::vector<ComponentDescriptor*> components;
};

class DescriptionCollection
{
public:
    virtual ~DescriptionCollection() = default;

    // A new effect descriptor, owned by the collection; null when the host gives none.
    virtual EffectDescriptor* NewDescriptor();
    Result AddEffect(std::string effectId, EffectDescriptor* descriptor);
    void SetManufacturerName(std::string name) { manufacturerName = std::move(name); }
    void AddPackageName(std::string name) { packageNames.push_back(std::move(name)); }
    void SetPackageVersion(uint32_t version) noexcept { packageVersion = version; }

    const std::vector<std::pair<std::string, EffectDescriptor*>>& GetEffects() const noexcept { return effects; }
    const std::string& GetManufacturerName() const noexcept { return manufacturerName; }
    const std::vector<std::string>& GetPackageNames() const noexcept { return packageNames; }
    uint32_t GetPackageVersion() const noexcept { return packageVersion; }

private:
    std::vector<std::unique_ptr<EffectDescriptor>> made;
    std::vector<std::pair<std::string, EffectDescriptor*>> effects;
    std::string manufacturerName;
    std::vector<std::string> packageNames;
    uint32_t packageVersion = 0;
};

} // namespace corvale::platform::aax
