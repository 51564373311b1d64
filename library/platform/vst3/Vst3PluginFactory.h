#pragma once

#include "platform/vst3/Vst3Interfaces.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvale::platform::vst3
{

// Makes a new instance of a registered class, holding one reference, or answers null.
using CreateInstanceFunction = FUnknown* (*)(void* context);

// The plug-in factory a VST3 module hands to hosts: the factory information, the registered class
// records with their creation functions, and instance creation that asks the new object for the
// interface the host wants. One factory may be the process's own (MakeProcessFactory): it stays
// registered until its last release, so that every GetPluginFactory call in between answers the
// same object. Any thread; registration happens before the factory is handed out.
class PluginFactory final : public IPluginFactory2
{
public:
    explicit PluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}
    PluginFactory(const PluginFactory&) = delete;
    PluginFactory& operator=(const PluginFactory&) = delete;

    // The process's factory with one more reference when there is one; otherwise a new factory
    // built by build (which registers its classes), made the process's. Null when build gives
    // null.
    static PluginFactory* GetProcessFactory(PluginFactory* (*build)());
    // The process's factory now, without a reference (for tests).
    static PluginFactory* PeekProcessFactory();

    void RegisterClass(const PClassInfo2& info, CreateInstanceFunction create, void* context);

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32_t countClasses() override;
    tresult getClassInfo(int32_t index, PClassInfo* info) override;
    // Creates the class named by cid and answers the interface iid of it (kResultOk); kNoInterface
    // with a null pointer when the class is unknown, creation fails or the object does not
    // answer iid (the new object is released then).
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult getClassInfo2(int32_t index, PClassInfo2* info) override;

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        CreateInstanceFunction create;
        void* context;
    };

    ~PluginFactory() = default;

    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    std::atomic<uint32_t> referenceCount{1};
};

} // namespace corvale::platform::vst3
