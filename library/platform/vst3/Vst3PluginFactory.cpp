#include "platform/vst3/Vst3PluginFactory.h"

#include "platform/vst3/Vst3FObject.h"

#include <cstring>
#include <mutex>

namespace corvale::platform::vst3
{
namespace
{

// The process's factory. Its count drops to 0 only under this lock, so a GetProcessFactory call
// never revives a factory that is being freed.
std::mutex& ProcessFactoryLock()
{
    static std::mutex lock;
    return lock;
}

PluginFactory* processFactory = nullptr;

} // namespace

PluginFactory* PluginFactory::GetProcessFactory(PluginFactory* (*build)())
{
    std::lock_guard<std::mutex> guard(ProcessFactoryLock());
    if (processFactory != nullptr)
    {
        processFactory->referenceCount.fetch_add(1, std::memory_order_relaxed);
        return processFactory;
    }
    processFactory = build();
    return processFactory;
}

PluginFactory* PluginFactory::PeekProcessFactory()
{
    std::lock_guard<std::mutex> guard(ProcessFactoryLock());
    return processFactory;
}

void PluginFactory::RegisterClass(const PClassInfo2& info, CreateInstanceFunction create, void* context)
{
    classes.push_back({info, create, context});
}

tresult PluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (AnswerInterface<FUnknown>(iid, kFUnknownIid, this, obj)
        || AnswerInterface<IPluginFactory>(iid, kIPluginFactoryIid, this, obj)
        || AnswerInterface<IPluginFactory2>(iid, kIPluginFactory2Iid, this, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32_t PluginFactory::addRef()
{
    return referenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t PluginFactory::release()
{
    uint32_t remaining;
    {
        std::lock_guard<std::mutex> guard(ProcessFactoryLock());
        remaining = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (remaining == 0 && processFactory == this)
            processFactory = nullptr;
    }
    if (remaining == 0)
        delete this;
    return remaining;
}

tresult PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32_t PluginFactory::countClasses()
{
    return static_cast<int32_t>(classes.size());
}

tresult PluginFactory::getClassInfo(int32_t index, PClassInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
        return kInvalidArgument;
    const PClassInfo2& entry = classes[static_cast<size_t>(index)].info;
    std::memcpy(info->cid, entry.cid, sizeof(TUID));
    info->cardinality = entry.cardinality;
    std::memcpy(info->category, entry.category, sizeof(info->category));
    std::memcpy(info->name, entry.name, sizeof(info->name));
    return kResultOk;
}

tresult PluginFactory::getClassInfo2(int32_t index, PClassInfo2* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
        return kInvalidArgument;
    *info = classes[static_cast<size_t>(index)].info;
    return kResultOk;
}

tresult PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr)
        return kInvalidArgument;
    for (const ClassEntry& entry : classes)
    {
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0)
            continue;
        FUnknown* instance = entry.create(entry.context);
        if (instance == nullptr)
            break;
        const tresult answer = instance->queryInterface(iid, obj);
        instance->release();
        if (answer == kResultOk && *obj != nullptr)
            return kResultOk;
        *obj = nullptr;
        break;
    }
    return kNoInterface;
}

} // namespace corvale::platform::vst3
