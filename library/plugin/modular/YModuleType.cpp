/*
 * Resolves a module kind to a factory and builds plug-ins with it. SetModuleFactory edits a
 * process-wide list of id and factory pairs under its lock, and FindModuleFactory searches that
 * list under the same lock. A kind without a factory of its own asks the list again at each
 * GetFactory call, so a registration made after the kind was constructed still takes effect.
 */
#include "plugin/modular/YModuleType.h"

#include "core/threads/YCriticalSection.h"
#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginOptions.h"

#include <memory>
#include <utility>
#include <vector>

namespace corvale
{

namespace
{

struct YFactoryTable
{
    YCriticalSection lock;
    std::vector<std::pair<YString, YModuleFactory>> entries;
};

YFactoryTable& GetFactoryTable()
{
    // Built on the first call, so a registration made during static initialisation already finds a
    // constructed table.
    static YFactoryTable table;
    return table;
}

} // namespace

YModuleType::YModuleType(const YString& id, const YString& name, const YString& caption, const YString& group,
                         YModuleFactory factory, int32_t inputCount, int32_t outputCount, bool midiInput,
                         bool moduleFlag)
    : id(id), name(name.IsEmpty() ? id : name), caption(caption), group(group), inputCount(inputCount),
      outputCount(outputCount), midiInput(midiInput), moduleFlag(moduleFlag), factory(factory)
{
    if (this->caption.IsEmpty())
        this->caption = this->name;
}

YModuleFactory YModuleType::GetFactory() const noexcept
{
    return factory != nullptr ? factory : FindModuleFactory(id);
}

YAudioPlugin* YModuleType::CreatePlugin(const YPluginCreateInfo& record) const
{
    const YModuleFactory create = GetFactory();
    if (create == nullptr)
        throw YException(YString() + "Module not found: " + name, 0);
    YAudioPlugin* plugin = create(record);
    // A factory may return null, which goes to the caller as it is; only a real plug-in gets the
    // flag.
    if (plugin != nullptr && moduleFlag)
        plugin->options.pluginFlags |= YPluginOptions::kProcessorModule;
    return plugin;
}

void SetModuleFactory(const YString& kindId, YModuleFactory factory)
{
    YFactoryTable& table = GetFactoryTable();
    YScopedLock hold(table.lock);
    for (auto entry = table.entries.begin(); entry != table.entries.end(); ++entry)
    {
        if (CompareNoCase(entry->first, kindId) == 0)
        {
            // Erasing invalidates the loop's iterator, so the return below must follow without
            // another step.
            if (factory == nullptr)
                table.entries.erase(entry);
            else
                entry->second = factory;
            return;
        }
    }
    if (factory != nullptr)
        table.entries.emplace_back(kindId, factory);
}

YModuleFactory FindModuleFactory(const YString& kindId) noexcept
{
    YFactoryTable& table = GetFactoryTable();
    // A lock that cannot be taken gives the same null as an unknown id.
    if (!table.lock.Lock(true, true, false))
        return nullptr;
    YModuleFactory found = nullptr;
    for (const auto& [key, factory] : table.entries)
    {
        if (CompareNoCase(key, kindId) == 0)
        {
            found = factory;
            break;
        }
    }
    // The lock is released by hand, which is why the search leaves its loop by break and not by
    // return.
    table.lock.Unlock(true);
    return found;
}

} // namespace corvale
